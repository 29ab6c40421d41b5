/*
 * Keeps one record per document, which owns the document and lists its frames, and runs new, open,
 * save, reload and close through these records. A document enters by AddDocument and then gets its
 * first frame from CreateNewFrame, which needs the record to be there. Closing a frame takes it
 * off the open list at once, but the record lasts until the last living frame reports its
 * destruction. The recovery keeper, when one is set, is told as documents are added, saved,
 * discarded and erased.
 */
#include "app/DocManager.h"

#include "app/ChildFrame.h"
#include "app/FileChangePrompts.h"
#include "app/StringTable.h"
#include "app/UserPrompts.h"
#include "interaction/VantorelView.h"
#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"
#include "storage/RecoveryKeeper.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLayout>
#include <QMdiArea>

#include <algorithm>

using StringTable::DocString;

namespace {

// Lets two spellings of one file compare equal, for example a link and its target. The canonical
// path is empty when the file does not exist, hence the fallback.
QString CanonicalOrAbsolute(const QString& strPath)
{
    const QFileInfo info(strPath);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

// The area, the prompts and the recent list are plain pointers that are not owned here and must
// outlive their use by the manager; the watcher is its child object.
CDocManager::CDocManager(QMdiArea* pMdiArea, IUserPrompts* pPrompts, CRecentFileList* pRecent)
    : m_pMdiArea(pMdiArea), m_pPrompts(pPrompts), m_pRecent(pRecent),
      m_pChangePrompts(std::make_unique<CDialogFileChangePrompts>(pMdiArea)), m_pWatcher(new QFileSystemWatcher(this))
{
    // Queued: a question must not open inside the watcher's own signal.
    connect(m_pWatcher, &QFileSystemWatcher::fileChanged, this, &CDocManager::OnFileChanged, Qt::QueuedConnection);
}

void CDocManager::SetFileChangePrompts(std::unique_ptr<IFileChangePrompts> pPrompts)
{
    m_pChangePrompts = std::move(pPrompts);
}

void CDocManager::RememberFile(CDocRecord* pRecord)
{
    const QString path = pRecord->pDoc->GetPathName();
    // Has to run after the document's path is set, since both the identity and the watch are taken
    // from that path. A document without one gets an empty identity.
    pRecord->file = path.isEmpty() ? CFileIdentity() : CFileIdentity::Of(path);
    pRecord->bWarnedChanged = false;
    // A save renames a new file over the old one, which ends a watch.
    if (!path.isEmpty() && pRecord->file.bExists)
        m_pWatcher->addPath(path);
}

void CDocManager::OnFileChanged(const QString& strPath)
{
    for (CVantorelDoc* pDoc : GetDocuments()) {
        // A plain string comparison is enough, because the watch was added under this same
        // GetPathName string.
        if (pDoc->GetPathName() == strPath)
            CheckFileChanged(pDoc);
    }
}

void CDocManager::CheckFileChanged(CVantorelDoc* pDoc)
{
    CDocRecord* pRecord = FindRecord(pDoc);
    if (!pRecord || pDoc->GetPathName().isEmpty())
        return;
    const QString path = pDoc->GetPathName();
    if (QFileInfo::exists(path))
        m_pWatcher->addPath(path); // replaced files need a new watch
    // This program's own saves wake the watcher too. The signal is queued, so DoSave has
    // remembered the new file by the time it is handled, and no question follows.
    if (!pRecord->file.ChangedOnDisk(path))
        return;
    // Text still in an open editor must be stored before IsModified is asked, or a reload could be
    // offered over it.
    EndEdits(pDoc);
    if (pDoc->IsModified()) {
        if (!pRecord->bWarnedChanged) {
            pRecord->bWarnedChanged = true;
            m_pChangePrompts->WarnChanged(path);
        }
        return;
    }
    if (!m_pChangePrompts->AskReload(path)) {
        // Not asked again for this change; the save still asks.
        pRecord->bWarnedChanged = true;
        return;
    }
    QString strError;
    // Read into a separate document, so that a failed read leaves the open one as it was.
    CVantorelDoc fresh;
    if (!ReadDocumentFile(fresh, path, strError)) {
        m_pPrompts->ShowError(strError);
        return;
    }
    // The document object stays the same, so the record, frames and views keep valid pointers to
    // it.
    pDoc->ReplaceContents(fresh);
    RememberFile(pRecord);
    if (m_pRecovery)
        m_pRecovery->DocumentSaved(pDoc); // the copy of the old state goes
    emit DocumentsChanged();
}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
CDocManager::~CDocManager() = default;

CDocManager::CDocRecord* CDocManager::FindRecord(const CVantorelDoc* pDoc)
{
    for (auto& pRecord : m_docs) {
        if (pRecord->pDoc.get() == pDoc)
            return pRecord.get();
    }
    return nullptr;
}

const CDocManager::CDocRecord* CDocManager::FindRecord(const CVantorelDoc* pDoc) const
{
    // The search changes nothing, so the const form can borrow it and hand the result back as
    // const.
    return const_cast<CDocManager*>(this)->FindRecord(pDoc);
}

std::vector<CVantorelDoc*> CDocManager::GetDocuments() const
{
    std::vector<CVantorelDoc*> docs;
    for (const auto& pRecord : m_docs) {
        // A document whose frames are all closed but not yet destroyed is left out, so
        // SaveAllModified does not ask about it a second time.
        if (!pRecord->frames.empty())
            docs.push_back(pRecord->pDoc.get());
    }
    return docs;
}

std::vector<CChildFrame*> CDocManager::GetFrames(const CVantorelDoc* pDoc) const
{
    const CDocRecord* pRecord = FindRecord(pDoc);
    return pRecord ? pRecord->frames : std::vector<CChildFrame*>{};
}

CVantorelDoc* CDocManager::AddDocument(std::unique_ptr<CVantorelDoc> pDoc, const QString& strRecoveryEntry)
{
    auto pRecord = std::make_unique<CDocRecord>();
    pRecord->pDoc = std::move(pDoc);
    // Taken before the record is moved into the list. The document sits on the heap, so the
    // pointer holds while m_docs grows.
    CVantorelDoc* pResult = pRecord->pDoc.get();
    m_docs.push_back(std::move(pRecord));
    if (m_pRecovery)
        m_pRecovery->Watch(pResult, strRecoveryEntry);
    return pResult;
}

void CDocManager::EraseRecord(const CDocRecord* pRecord)
{
    // The keeper and the watcher must let go while the document and its path still exist. After
    // the erase below, pRecord points to nothing.
    if (m_pRecovery)
        m_pRecovery->Unwatch(pRecord->pDoc.get());
    if (!pRecord->pDoc->GetPathName().isEmpty())
        m_pWatcher->removePath(pRecord->pDoc->GetPathName());
    std::erase_if(m_docs, [pRecord](const auto& p) { return p.get() == pRecord; });
}

void CDocManager::SetRecoveryKeeper(CRecoveryKeeper* pKeeper)
{
    // The old keeper releases every document before the new one takes them over, including those
    // already open.
    if (m_pRecovery) {
        for (const auto& pRecord : m_docs)
            m_pRecovery->Unwatch(pRecord->pDoc.get());
    }
    m_pRecovery = pKeeper;
    if (m_pRecovery) {
        for (const auto& pRecord : m_docs)
            m_pRecovery->Watch(pRecord->pDoc.get());
    }
}

CVantorelDoc* CDocManager::OpenRecovered(std::unique_ptr<CVantorelDoc> pDoc, const QString& strEntryName)
{
    if (!pDoc->GetPathName().isEmpty()) {
        const QString key = CanonicalOrAbsolute(pDoc->GetPathName());
        for (const auto& pRecord : m_docs) {
            const QString open = pRecord->pDoc->GetPathName();
            if (!open.isEmpty() && CanonicalOrAbsolute(open) == key && !pRecord->pDoc->IsModified()) {
                // A copy, because each delete comes back through FrameDestroyed, which erases from
                // alive. The last one also erases the record.
                const std::vector<CChildFrame*> frames = pRecord->alive;
                for (CChildFrame* pFrame : frames)
                    delete pFrame;
                // The loop cannot go on: the record it stood on is gone and m_docs has changed.
                break;
            }
        }
    }
    // New documents are numbered past a recovered one's name.
    const QString strName = StringTable::GetDocString(DocString::DocName);
    if (pDoc->GetPathName().isEmpty() && pDoc->GetTitle().startsWith(strName)) {
        bool bNumber = false;
        const int n = pDoc->GetTitle().mid(strName.size()).toInt(&bNumber);
        // After recovering "Vantorel3" the count is at least 3, so the next new document is
        // Vantorel4. A title whose rest is not a number leaves the count alone.
        if (bNumber)
            m_nUntitledCount = std::max(m_nUntitledCount, n);
    }
    CVantorelDoc* pResult = AddDocument(std::move(pDoc), strEntryName);
    // NOTE: what the file held when the program died is not known; it is
    // taken as it is now, so a save after recovery asks only about changes
    // made from here on.
    RememberFile(FindRecord(pResult));
    CreateNewFrame(pResult);
    // Modified, so that closing asks; this also writes its copy anew.
    pResult->SetModifiedFlag(true);
    emit DocumentsChanged();
    return pResult;
}

// ---- new, open -------------------------------------------------------------------

CVantorelDoc* CDocManager::OnFileNew()
{
    auto pDoc = std::make_unique<CVantorelDoc>();
    // Failing here, before the name is given, uses up no number.
    if (!pDoc->OnNewDocument())
        return nullptr;
    return AddUntitledDocument(std::move(pDoc));
}

CVantorelDoc* CDocManager::AddUntitledDocument(std::unique_ptr<CVantorelDoc> pDoc)
{
    pDoc->SetTitle(StringTable::GetDocString(DocString::DocName) + QString::number(++m_nUntitledCount));
    CVantorelDoc* pResult = AddDocument(std::move(pDoc));
    CreateNewFrame(pResult);
    emit DocumentsChanged();
    return pResult;
}

void CDocManager::OnFileOpen()
{
    const QString path = m_pPrompts->GetOpenFileName();
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

std::unique_ptr<CVantorelDoc> CDocManager::LoadDocument(const QString& strPath, QString& strError)
{
    auto pDoc = std::make_unique<CVantorelDoc>();
    const QString path = QFileInfo(strPath).absoluteFilePath();
    if (!ReadDocumentFile(*pDoc, path, strError)) {
        // Makes sure the caller has some text to show when the reader gave none.
        if (strError.isEmpty())
            strError = QStringLiteral("Failed to open document.");
        return nullptr;
    }
    pDoc->SetPathName(path);
    pDoc->SetTitle(QFileInfo(path).fileName());
    // Cleared last, so that a freshly read document starts unmodified whatever reading and naming
    // it did to the flag.
    pDoc->SetModifiedFlag(false);
    return pDoc;
}

CVantorelDoc* CDocManager::OpenDocumentFile(const QString& strPath)
{
    const QString key = CanonicalOrAbsolute(strPath);
    for (const auto& pRecord : m_docs) {
        const QString open = pRecord->pDoc->GetPathName();
        // A record with no open frame is passed over: its document is about to go, so the file is
        // read anew.
        if (!open.isEmpty() && CanonicalOrAbsolute(open) == key && !pRecord->frames.empty()) {
            m_pMdiArea->setActiveSubWindow(pRecord->frames.front());
            return pRecord->pDoc.get();
        }
    }
    QString strError;
    std::unique_ptr<CVantorelDoc> pLoaded = LoadDocument(strPath, strError);
    if (!pLoaded) {
        m_pPrompts->ShowError(strError);
        return nullptr;
    }
    // The path must be fetched before pLoaded is moved away.
    m_pRecent->Add(pLoaded->GetPathName());
    CVantorelDoc* pDoc = AddDocument(std::move(pLoaded));
    RememberFile(FindRecord(pDoc));
    CreateNewFrame(pDoc);
    emit DocumentsChanged();
    return pDoc;
}

void CDocManager::OpenRecentFile(int nIndex)
{
    // An index outside the list gives an empty path, which ends the call.
    const QString path = m_pRecent->GetPaths().value(nIndex);
    if (path.isEmpty())
        return;
    if (!OpenDocumentFile(path)) {
        // Found again by its path instead of trusting nIndex, since an error prompt has been shown
        // in between.
        m_pRecent->Remove(m_pRecent->GetPaths().indexOf(path));
        emit DocumentsChanged();
    }
}

// ---- save --------------------------------------------------------------------------

bool CDocManager::DoFileSave(CVantorelDoc* pDoc)
{
    return DoSave(pDoc, pDoc->GetPathName().isEmpty());
}

void CDocManager::EndEdits(const CVantorelDoc* pDoc)
{
    if (const CDocRecord* pRecord = FindRecord(pDoc)) {
        // Runs over a copy, so the loop does not depend on the list staying unchanged while
        // EndEdit works.
        const std::vector<CChildFrame*> frames = pRecord->frames;
        for (CChildFrame* pFrame : frames)
            if (CVantorelView* pView = pFrame->GetView())
                pView->EndEdit();
    }
}

bool CDocManager::DoSave(CVantorelDoc* pDoc, bool bReplace)
{
    EndEdits(pDoc);
    QString path = pDoc->GetPathName();
    if (bReplace) {
        QString proposed = path;
        if (proposed.isEmpty()) {
            proposed = pDoc->GetTitle();
            // "Vantorel1" gets the extension added, while a title that already has a dot, such as
            // "plan.v2", is proposed as it is.
            if (!proposed.contains(u'.'))
                proposed += StringTable::GetDocString(DocString::FilterExt);
        }
        path = m_pPrompts->GetSaveFileName(proposed);
        if (path.isEmpty())
            return false;
    }
    path = QFileInfo(path).absoluteFilePath();
    CDocRecord* pRecord = FindRecord(pDoc);
    // Over its own file that another program changed since: asked first.
    if (pRecord && !pDoc->GetPathName().isEmpty() && CanonicalOrAbsolute(path) == CanonicalOrAbsolute(pDoc->GetPathName())
        && pRecord->file.ChangedOnDisk(path)) {
        switch (m_pChangePrompts->AskSaveOverChanged(path)) {
        case IFileChangePrompts::SaveOverAnswer::Overwrite:
            break;
        case IFileChangePrompts::SaveOverAnswer::SaveAs:
            // Starts over with the file prompt. Choosing the same changed file again brings the
            // same question back.
            return DoSave(pDoc, true);
        case IFileChangePrompts::SaveOverAnswer::Cancel:
            return false;
        }
    }
    QString strError;
    // A failed write returns before path, title or modified flag are touched, so the document
    // still counts as unsaved.
    if (!WriteDocumentFile(*pDoc, path, strError)) {
        m_pPrompts->ShowError(strError.isEmpty() ? QStringLiteral("Failed to save document.") : strError);
        return false;
    }
    // The old watch has to go before SetPathName overwrites the only copy of the old path.
    if (!pDoc->GetPathName().isEmpty() && pDoc->GetPathName() != path)
        m_pWatcher->removePath(pDoc->GetPathName());
    pDoc->SetPathName(path);
    pDoc->SetTitle(QFileInfo(path).fileName());
    pDoc->SetModifiedFlag(false);
    // Must follow SetPathName and the write, so that the identity is that of the file just written
    // and the next check does not take this save for a foreign change.
    if (pRecord)
        RememberFile(pRecord);
    if (m_pRecovery)
        m_pRecovery->DocumentSaved(pDoc);
    m_pRecent->Add(path);
    UpdateFrameTitles(pDoc);
    emit DocumentsChanged();
    return true;
}

// True means the caller may go on: nothing to save, saved, or discarded by the user. EndEdits
// comes first so that text just typed counts as a change.
bool CDocManager::SaveModified(CVantorelDoc* pDoc)
{
    EndEdits(pDoc);
    if (!pDoc->IsModified())
        return true;
    const QString name = pDoc->GetPathName().isEmpty() ? pDoc->GetTitle() : pDoc->GetPathName();
    switch (m_pPrompts->AskToSave(name)) {
    case IUserPrompts::SaveAnswer::Save:
        return DoFileSave(pDoc);
    case IUserPrompts::SaveAnswer::Discard:
        if (m_pRecovery)
            m_pRecovery->DocumentDiscarded(pDoc);
        return true;
    case IUserPrompts::SaveAnswer::Cancel:
        break;
    }
    return false;
}

bool CDocManager::SaveAllModified()
{
    // Stops at the first refusal; documents handled before it stay saved.
    for (CVantorelDoc* pDoc : GetDocuments()) {
        if (!SaveModified(pDoc))
            return false;
    }
    return true;
}

// ---- close -------------------------------------------------------------------------

void CDocManager::OnFileClose(CVantorelDoc* pDoc)
{
    if (!pDoc || !SaveModified(pDoc))
        return;
    // The record goes with the last frame; copy the list first.
    const CDocRecord* pRecord = FindRecord(pDoc);
    // Uses alive, not frames, so that frames closed but still awaiting deletion go too and the
    // record ends right here.
    const std::vector<CChildFrame*> frames = pRecord ? pRecord->alive : std::vector<CChildFrame*>{};
    // Deleting a frame directly sends no close event, so the user is not asked a second time.
    for (CChildFrame* pFrame : frames)
        delete pFrame;
}

void CDocManager::CloseAllDocuments()
{
    // Each round removes the front record: deleting its last frame erases it through
    // FrameDestroyed, and one without any frame is erased here. Without that branch such a record
    // would keep the loop running forever.
    while (!m_docs.empty()) {
        const std::vector<CChildFrame*> frames = m_docs.front()->alive;
        if (frames.empty()) {
            EraseRecord(m_docs.front().get());
            continue;
        }
        for (CChildFrame* pFrame : frames)
            delete pFrame;
    }
}

bool CDocManager::CanCloseFrame(CChildFrame* pFrame)
{
    const CDocRecord* pRecord = FindRecord(pFrame->GetDocument());
    // Another open window still shows the document, so nothing would be lost and no question is
    // needed.
    if (!pRecord || pRecord->frames.size() > 1)
        return true;
    return SaveModified(pFrame->GetDocument());
}

void CDocManager::FrameClosed(CChildFrame* pFrame)
{
    CDocRecord* pRecord = FindRecord(pFrame->GetDocument());
    if (!pRecord)
        return;
    // The frame stays in alive, which keeps the document in existence for its view until the frame
    // is destroyed.
    std::erase(pRecord->frames, pFrame);
    UpdateFrameTitles(pRecord->pDoc.get());
    emit DocumentsChanged();
}

void CDocManager::FrameDestroyed(CChildFrame* pFrame)
{
    CDocRecord* pRecord = FindRecord(pFrame->GetDocument());
    if (!pRecord)
        return;
    // Does nothing if FrameClosed already took the frame out; a frame that was deleted directly is
    // still listed.
    std::erase(pRecord->frames, pFrame);
    std::erase(pRecord->alive, pFrame);
    if (pRecord->alive.empty()) {
        // pRecord and the document are gone after this call, so only the other branch may use
        // them.
        EraseRecord(pRecord);
    } else {
        UpdateFrameTitles(pRecord->pDoc.get());
    }
    emit DocumentsChanged();
}

// ---- windows -----------------------------------------------------------------------

CChildFrame* CDocManager::CreateNewFrame(CVantorelDoc* pDoc)
{
    CDocRecord* pRecord = FindRecord(pDoc);
    if (!pRecord)
        return nullptr;
    auto* pFrame = new CChildFrame(this, pDoc);
    // Both lists must hold the frame: frames for numbering and prompts, alive so that its
    // destruction can end the record.
    pRecord->frames.push_back(pFrame);
    pRecord->alive.push_back(pFrame);
    m_pMdiArea->addSubWindow(pFrame);
    // Before the main window is first shown its layout has not placed the
    // area yet.
    if (QLayout* pLayout = m_pMdiArea->window()->layout())
        pLayout->activate();
    const QSize area = m_pMdiArea->size();
    // An area of 1000 by 800 gives a frame of 750 by 600. One still too small to be meaningful
    // gets the fixed size instead.
    if (area.width() > 200 && area.height() > 150)
        pFrame->resize(area.width() * 3 / 4, area.height() * 3 / 4);
    else
        pFrame->resize(480, 360);
    // Renames the earlier frames as well: with a second window, "a.vtl" becomes "a.vtl:1" and the
    // new one "a.vtl:2".
    UpdateFrameTitles(pDoc);
    pFrame->show();
    pFrame->GetView()->OnInitialUpdate();
    m_pMdiArea->setActiveSubWindow(pFrame);
    pFrame->GetView()->setFocus();
    return pFrame;
}

void CDocManager::UpdateFrameTitles(const CVantorelDoc* pDoc)
{
    const CDocRecord* pRecord = FindRecord(pDoc);
    if (!pRecord)
        return;
    const size_t n = pRecord->frames.size();
    for (size_t i = 0; i < n; ++i) {
        QString title = pDoc->GetTitle();
        // Numbers follow the position in frames, so closing ":1" of three moves the others up to
        // ":1" and ":2", and a single remaining window has no number.
        if (n > 1)
            title += QStringLiteral(":%1").arg(i + 1);
        pRecord->frames[i]->setWindowTitle(title);
    }
}
