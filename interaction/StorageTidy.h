#pragma once

#include "model/VantorelDoc.h"

#include <QBasicTimer>
#include <QObject>

#include <memory>

// Stores a document's items in tree order (CVantorelDoc::StoreItemsInTreeOrder)
// once the user pauses, after a window's walk over the whole outline found
// them scattered in memory. One per document, shared by its windows, so that
// two windows on a document tidy it once: the first window on a document
// makes it and the last one to go takes it, timer and all, with it. A window
// goes before its document, so the timer never outlives the document.
class CStorageTidy : public QObject, private CDocumentObserver
{
public:
    // How long the user must pause before a scattered outline is tidied: it
    // takes a moment on a large one.
    static constexpr int kPauseMs = 1500;

    // The one of pDoc, made when no window of it holds one yet.
    static std::shared_ptr<CStorageTidy> For(CVantorelDoc* pDoc);
    ~CStorageTidy() override;
    CStorageTidy(const CStorageTidy&) = delete;
    CStorageTidy& operator=(const CStorageTidy&) = delete;

    // A window of the document painted; bScattered: its last walk over the
    // whole outline found the items scattered. Every paint puts the tidy
    // off, so that it runs once the user pauses (an open editor's blinking
    // caret repaints the window beneath it, so an edit is no pause).
    void Painted(bool bScattered);
    // Whether a tidy waits for the pause.
    bool IsPending() const { return m_timer.isActive(); }
    // How often the pause ended with the document asked to tidy.
    int GetTidyCount() const { return m_nTidies; }

protected:
    void timerEvent(QTimerEvent* pEvent) override;

private:
    explicit CStorageTidy(CVantorelDoc* pDoc);
    void Tidy();

    void DocumentModifiedFlagWritten() override {}
    void DocumentNeedsRepaint(bool) override {}
    void DocumentItemsMoved() override {}
    // Only new items and new links can put the items out of tree order.
    void DocumentItemsChanged(const CItemChanges& changes) override;

    CVantorelDoc* m_pDoc;
    QBasicTimer m_timer;
    // The items stand in tree order, or the links make no tree, and no link
    // changed since: a window's record of an older walk asks in vain.
    bool m_bSettled = false;
    int m_nTidies = 0;
};
