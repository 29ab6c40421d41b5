#pragma once

#include "app/RecentFileList.h"
#include "storage/FileIdentity.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class CChildFrame;
class CRecoveryKeeper;
class CVantorelDoc;
class IFileChangePrompts;
class IUserPrompts;
class QFileSystemWatcher;
class QMdiArea;

// Our own document management in place of a framework's template: creates
// and names documents, opens and saves them, gives each its windows, and
// destroys a document with its last window.
class CDocManager : public QObject
{
    Q_OBJECT

public:
    CDocManager(QMdiArea* pMdiArea, IUserPrompts* pPrompts, CRecentFileList* pRecent);
    ~CDocManager() override;

    // File New: a document with its first item, named Vantorel1, 2, ...
    CVantorelDoc* OnFileNew();
    // A document read some other way (an import) in a window, named as a
    // new one is.
    CVantorelDoc* AddUntitledDocument(std::unique_ptr<CVantorelDoc> pDoc);
    // File Open: asks for a file.
    void OnFileOpen();
    // Opens strPath in a window, or brings forward the window already showing
    // it. Shows the error and gives null when the file cannot be read.
    CVantorelDoc* OpenDocumentFile(const QString& strPath);
    // Opens the recent file nIndex; an entry that fails is dropped.
    void OpenRecentFile(int nIndex);

    // Reads a file into a new document without a window (printing from the
    // command line). Null with strError set on failure.
    std::unique_ptr<CVantorelDoc> LoadDocument(const QString& strPath, QString& strError);

    // Save writes to the document's file, asking for one if it has none;
    // Save As always asks. False if nothing was written.
    bool DoFileSave(CVantorelDoc* pDoc);
    bool DoSave(CVantorelDoc* pDoc, bool bReplace);
    // Asks whether to save a modified document; false when the user cancels
    // or the save fails.
    bool SaveModified(CVantorelDoc* pDoc);
    bool SaveAllModified();
    // File Close: asks to save, then closes every window of the document.
    void OnFileClose(CVantorelDoc* pDoc);
    // Closes every window without asking (after SaveAllModified).
    void CloseAllDocuments();

    // Keeps recovery copies of every document from now on; null stops it.
    void SetRecoveryKeeper(CRecoveryKeeper* pKeeper);
    // Opens a document read back from a recovery copy: modified, under its
    // original path or as untitled, its copy kept under strEntryName. An
    // unmodified window on the same file gives way to it.
    CVantorelDoc* OpenRecovered(std::unique_ptr<CVantorelDoc> pDoc, const QString& strEntryName);

    // Tests answer the questions about files changed by another program.
    void SetFileChangePrompts(std::unique_ptr<IFileChangePrompts> pPrompts);
    // Looks whether another program changed the document's file, as the
    // watcher does when the file changes: an unmodified document offers to
    // read it again, a modified one warns once.
    void CheckFileChanged(CVantorelDoc* pDoc);

    // Window > New Window.
    CChildFrame* CreateNewFrame(CVantorelDoc* pDoc);

    std::vector<CVantorelDoc*> GetDocuments() const;
    std::vector<CChildFrame*> GetFrames(const CVantorelDoc* pDoc) const;
    CRecentFileList& GetRecentFiles() { return *m_pRecent; }

    // ---- called by the frames ---------------------------------------------
    bool CanCloseFrame(CChildFrame* pFrame);
    // A frame was closed and goes at the next turn of the event loop; it no
    // longer counts as a window of its document.
    void FrameClosed(CChildFrame* pFrame);
    void FrameDestroyed(CChildFrame* pFrame);

signals:
    // A document was opened, saved, renamed or closed: titles and menus may
    // have to follow.
    void DocumentsChanged();

private:
    struct CDocRecord
    {
        std::unique_ptr<CVantorelDoc> pDoc;
        std::vector<CChildFrame*> frames; // open, in the order of their numbers
        std::vector<CChildFrame*> alive;  // not destroyed yet; the document outlives them
        CFileIdentity file;               // the file as read or saved last
        bool bWarnedChanged = false;
    };
    CDocRecord* FindRecord(const CVantorelDoc* pDoc);
    const CDocRecord* FindRecord(const CVantorelDoc* pDoc) const;
    CVantorelDoc* AddDocument(std::unique_ptr<CVantorelDoc> pDoc, const QString& strRecoveryEntry = QString());
    // Every way a document goes passes here.
    void EraseRecord(const CDocRecord* pRecord);
    void UpdateFrameTitles(const CVantorelDoc* pDoc);
    // Stores the text of every open in-place editor on the document, so that
    // a save or a save prompt sees what the user typed.
    void EndEdits(const CVantorelDoc* pDoc);
    // Remembers the file as the document now knows it, and watches it.
    void RememberFile(CDocRecord* pRecord);
    void OnFileChanged(const QString& strPath);

    QMdiArea* m_pMdiArea;
    IUserPrompts* m_pPrompts;
    CRecentFileList* m_pRecent;
    CRecoveryKeeper* m_pRecovery = nullptr;
    std::unique_ptr<IFileChangePrompts> m_pChangePrompts;
    QFileSystemWatcher* m_pWatcher;
    std::vector<std::unique_ptr<CDocRecord>> m_docs;
    int m_nUntitledCount = 0;
};
