#include "app/DocManager.h"

#include "app/ChildFrame.h"
#include "app/StringTable.h"
#include "app/UserPrompts.h"
#include "interaction/VantorelView.h"
#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"

#include <QFileInfo>
#include <QLayout>
#include <QMdiArea>

#include <algorithm>

using StringTable::DocString;

namespace {

QString CanonicalOrAbsolute(const QString& strPath)
{
    const QFileInfo info(strPath);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

CDocManager::CDocManager(QMdiArea* pMdiArea, IUserPrompts* pPrompts, CRecentFileList* pRecent)
    : m_pMdiArea(pMdiArea), m_pPrompts(pPrompts), m_pRecent(pRecent)
{
}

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
    return const_cast<CDocManager*>(this)->FindRecord(pDoc);
}

std::vector<CVantorelDoc*> CDocManager::GetDocuments() const
{
    std::vector<CVantorelDoc*> docs;
    for (const auto& pRecord : m_docs) {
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

CVantorelDoc* CDocManager::AddDocument(std::unique_ptr<CVantorelDoc> pDoc)
{
    auto pRecord = std::make_unique<CDocRecord>();
    pRecord->pDoc = std::move(pDoc);
    CVantorelDoc* pResult = pRecord->pDoc.get();
    m_docs.push_back(std::move(pRecord));
    return pResult;
}

// ---- new, open -------------------------------------------------------------------

CVantorelDoc* CDocManager::OnFileNew()
{
    auto pDoc = std::make_unique<CVantorelDoc>();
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
        if (strError.isEmpty())
            strError = QStringLiteral("Failed to open document.");
        return nullptr;
    }
    pDoc->SetPathName(path);
    pDoc->SetTitle(QFileInfo(path).fileName());
    pDoc->SetModifiedFlag(false);
    return pDoc;
}

CVantorelDoc* CDocManager::OpenDocumentFile(const QString& strPath)
{
    const QString key = CanonicalOrAbsolute(strPath);
    for (const auto& pRecord : m_docs) {
        const QString open = pRecord->pDoc->GetPathName();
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
    m_pRecent->Add(pLoaded->GetPathName());
    CVantorelDoc* pDoc = AddDocument(std::move(pLoaded));
    CreateNewFrame(pDoc);
    emit DocumentsChanged();
    return pDoc;
}

void CDocManager::OpenRecentFile(int nIndex)
{
    const QString path = m_pRecent->GetPaths().value(nIndex);
    if (path.isEmpty())
        return;
    if (!OpenDocumentFile(path)) {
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
            if (!proposed.contains(u'.'))
                proposed += StringTable::GetDocString(DocString::FilterExt);
        }
        path = m_pPrompts->GetSaveFileName(proposed);
        if (path.isEmpty())
            return false;
    }
    path = QFileInfo(path).absoluteFilePath();
    QString strError;
    if (!WriteDocumentFile(*pDoc, path, strError)) {
        m_pPrompts->ShowError(strError.isEmpty() ? QStringLiteral("Failed to save document.") : strError);
        return false;
    }
    pDoc->SetPathName(path);
    pDoc->SetTitle(QFileInfo(path).fileName());
    pDoc->SetModifiedFlag(false);
    m_pRecent->Add(path);
    UpdateFrameTitles(pDoc);
    emit DocumentsChanged();
    return true;
}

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
        return true;
    case IUserPrompts::SaveAnswer::Cancel:
        break;
    }
    return false;
}

bool CDocManager::SaveAllModified()
{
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
    const std::vector<CChildFrame*> frames = pRecord ? pRecord->alive : std::vector<CChildFrame*>{};
    for (CChildFrame* pFrame : frames)
        delete pFrame;
}

void CDocManager::CloseAllDocuments()
{
    while (!m_docs.empty()) {
        const std::vector<CChildFrame*> frames = m_docs.front()->alive;
        if (frames.empty()) {
            m_docs.erase(m_docs.begin());
            continue;
        }
        for (CChildFrame* pFrame : frames)
            delete pFrame;
    }
}

bool CDocManager::CanCloseFrame(CChildFrame* pFrame)
{
    const CDocRecord* pRecord = FindRecord(pFrame->GetDocument());
    if (!pRecord || pRecord->frames.size() > 1)
        return true;
    return SaveModified(pFrame->GetDocument());
}

void CDocManager::FrameClosed(CChildFrame* pFrame)
{
    CDocRecord* pRecord = FindRecord(pFrame->GetDocument());
    if (!pRecord)
        return;
    std::erase(pRecord->frames, pFrame);
    UpdateFrameTitles(pRecord->pDoc.get());
    emit DocumentsChanged();
}

void CDocManager::FrameDestroyed(CChildFrame* pFrame)
{
    CDocRecord* pRecord = FindRecord(pFrame->GetDocument());
    if (!pRecord)
        return;
    std::erase(pRecord->frames, pFrame);
    std::erase(pRecord->alive, pFrame);
    if (pRecord->alive.empty()) {
        std::erase_if(m_docs, [pRecord](const auto& p) { return p.get() == pRecord; });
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
    pRecord->frames.push_back(pFrame);
    pRecord->alive.push_back(pFrame);
    m_pMdiArea->addSubWindow(pFrame);
    // Before the main window is first shown its layout has not placed the
    // area yet.
    if (QLayout* pLayout = m_pMdiArea->window()->layout())
        pLayout->activate();
    const QSize area = m_pMdiArea->size();
    if (area.width() > 200 && area.height() > 150)
        pFrame->resize(area.width() * 3 / 4, area.height() * 3 / 4);
    else
        pFrame->resize(480, 360);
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
        if (n > 1)
            title += QStringLiteral(":%1").arg(i + 1);
        pRecord->frames[i]->setWindowTitle(title);
    }
}
