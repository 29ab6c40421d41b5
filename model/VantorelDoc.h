#pragma once

#include "model/BankSnapshot.h"
#include "model/ItemChanges.h"
#include "model/NodeBank.h"

#include <QString>

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <vector>

class CArchive;

// What a document tells the windows that show it. The model never includes
// a view; views register themselves here.
class CDocumentObserver
{
public:
    // The modified flag was written (set or cleared): layouts are stale.
    virtual void DocumentModifiedFlagWritten() = 0;
    // The document wants every view repainted.
    virtual void DocumentNeedsRepaint(bool bErase) = 0;
    // The items moved in memory: every item pointer held died.
    virtual void DocumentItemsMoved() = 0;
    // A command ended with the document modified (the outermost undo scope
    // closed with the flag set, or the flag was set outside any scope, as
    // Undo does): the outline is as the user will see it until the next one.
    virtual void DocumentChangeCompleted() {}
    // Items were written: which, and what of them (see CItemChanges). Told
    // before the modified flag is written, when a command ends, and when a
    // view asks (FlushChanges) before it lays out in the middle of a
    // command; undo, redo, a rollback, a load and a reload tell everything.
    virtual void DocumentItemsChanged(const CItemChanges& changes) = 0;

protected:
    ~CDocumentObserver() = default;
};

// One outline document: the node bank, the view options saved with it, and
// the snapshot undo history.
class CVantorelDoc
{
public:
    static constexpr size_t kMaxUndo = 20;

    // The chart box width counts widths of the character "1". Every place
    // that stores it (the file reader, the width grip) passes it through
    // BoundBoxWidth, so the layout never divides by a width below 1 and never
    // turns an infinite or huge one into pixels.
    static constexpr double kDefaultBoxWidth = 20.0;
    static constexpr double kMinBoxWidth = 1.0;
    static constexpr double kMaxBoxWidth = 4096.0;
    // Not a number gives the default; the rest is clamped into the range.
    static double BoundBoxWidth(double dWidth);

    CVantorelDoc() = default;
    virtual ~CVantorelDoc();
    CVantorelDoc(const CVantorelDoc&) = delete;
    CVantorelDoc& operator=(const CVantorelDoc&) = delete;

    // Bank states replaced by Undo, newest first; Redo takes them back, and
    // a command that ends modified empties the list.
    std::deque<CBankSnapshot> m_listRedo;
    CTreeNodeRootWithBank m_bank;
    // Snapshots taken at the start of commands, newest first, at most 20.
    std::deque<CBankSnapshot> m_listUndo;
    int m_nLayoutOption = 1;
    int m_nNumberingOption = 0;
    int m_bSimpleSpacing = 0;
    double m_dBoxWidth = kDefaultBoxWidth;

    // Gives an empty document its first item, as File New does.
    bool OnNewDocument();

    void Serialize(CArchive& ar);
    void StoreFormat2(CArchive& ar);
    void LoadFormat0(CArchive& ar);
    void LoadFormat1(CArchive& ar);
    void LoadFormat2(CArchive& ar);

    // Writes the modified flag and tells every view to drop its layout.
    virtual void SetModifiedFlag(bool bModified = true);
    bool IsModified() const { return m_bModified; }
    // Whether a command on this document is under way: an undo scope on it is
    // open. A command may hold item pointers of this document, and its change
    // is finished only when its outermost scope closes. A scope on another
    // document says nothing about this one: a command that changes two
    // documents opens a scope on each.
    bool IsCommandRunning() const { return m_nCommandDepth != 0; }

    CEntity* GetFirstItem() const { return m_bank.LookupEntity(m_bank.m_nFirstChild); }
    CEntity* GetEntity(NodeId id) const { return m_bank.LookupEntity(id); }

    // The selection as a window shows it: the selected items in visible
    // order. Hidden items keep their flags, and none of these touch them.
    void GetVisibleSelection(CEntityList& list) const;
    void DeselectVisible();

    // Gives back the oldest snapshot when the list was full and dropped it.
    std::optional<CBankSnapshot> PushUndoSnapshot();
    // Puts back the bank, the undo list and the modified flag as they were
    // before the command whose snapshot is the newest undo step: that command
    // failed half-way. Needs no memory beyond what the failed command held,
    // which it frees.
    void RollBackCommand(bool bWasModified, std::optional<CBankSnapshot> dropped) noexcept;
    // Requires a non-empty undo list.
    void Undo();
    bool CanUndo() const { return !m_listUndo.empty(); }
    // The reverse of Undo: the state it leaves goes back on the undo list,
    // which keeps its bound. Requires a non-empty redo list.
    void Redo();
    bool CanRedo() const { return !m_listRedo.empty(); }

    // Whether the items may move in memory now. A move kills every item
    // pointer, so it may happen only when no item pointer survives a return
    // to the event loop. The one holder that does is a command under way: it
    // keeps its pointers on the stack while a dialog or message box it opened
    // runs an event loop of its own. Everything else that outlasts an event
    // keeps ids or document coordinates (the in-place editor, a drag, a
    // pending press, the clipboard), or is a cache that drops its pointers
    // when told DocumentItemsMoved (the layouts).
    bool MayMoveItems() const { return !IsCommandRunning(); }
    // Moves the items in memory into the order of the tree (see the bank's
    // StoreInTreeOrder) and, when any moved, tells every view. True when they
    // stand in tree order now; false, and nothing moved, when they may not
    // move (MayMoveItems) or the links make no tree.
    bool StoreItemsInTreeOrder();
    // Takes the outline and the saved options of another document (its file
    // was read again): the undo history goes, and every view starts afresh.
    void ReplaceContents(const CVantorelDoc& other);

    // Tells every observer what was written since it was last told, if
    // anything; needs no memory.
    void FlushChanges() noexcept;

    void AddObserver(CDocumentObserver* pObserver);
    void RemoveObserver(CDocumentObserver* pObserver);
    const std::vector<CDocumentObserver*>& GetObservers() const { return m_observers; }
    void UpdateAllViews(bool bErase);

    // Where the document lives on disk (empty until saved or opened) and the
    // name shown in window titles.
    const QString& GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& strPath) { m_strPathName = strPath; }
    const QString& GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& strTitle) { m_strTitle = strTitle; }

private:
    friend class CUndoManager;
    void NotifyChangeCompleted();
    // The snapshot the next one is taken against, so they share blocks.
    const CBankSnapshot* GetSharingBase() const;
    // Tells every observer; one may remove itself meanwhile, so the list is
    // copied first. A document has a few windows: the copy stays on the
    // stack, and telling needs no memory when a command has run out of it
    // (an undo scope tells as it closes, where nothing may throw).
    template <class Tell>
    void NotifyObservers(Tell tell) const
    {
        constexpr size_t kOnStack = 16;
        std::array<CDocumentObserver*, kOnStack> onStack;
        std::vector<CDocumentObserver*> onHeap;
        CDocumentObserver* const* pFirst = onStack.data();
        const size_t nCount = m_observers.size();
        if (nCount <= kOnStack) {
            std::copy(m_observers.begin(), m_observers.end(), onStack.begin());
        } else {
            onHeap = m_observers;
            pFirst = onHeap.data();
        }
        for (size_t i = 0; i < nCount; ++i)
            tell(*pFirst[i]);
    }

    bool m_bModified = false;
    // The record observers are being told about. It trades places with the
    // bank's pending one, so both keep their reserved room and telling never
    // allocates; while it is told, changes wait in the bank's record.
    CItemChanges m_telling;
    bool m_bTelling = false;
    // How many undo scopes on this document are open.
    int m_nCommandDepth = 0;
    std::vector<CDocumentObserver*> m_observers;
    QString m_strPathName;
    QString m_strTitle;
};

// The scope of one user command on one document. The outermost scope on a
// document snapshots its bank and clears its modified flag; when it closes,
// the snapshot stays as an undo step only if the command marked the document
// modified. A command that an exception ends (it ran out of memory) leaves
// the document as it was.
class CUndoManager
{
public:
    explicit CUndoManager(CVantorelDoc* pDoc);
    virtual ~CUndoManager();
    CUndoManager(const CUndoManager&) = delete;
    CUndoManager& operator=(const CUndoManager&) = delete;

    CVantorelDoc* m_pDoc;

    // The command changed nothing. Unless something run inside it marked the
    // document modified, the outermost scope then closes as if it had never
    // opened: no undo step, the modified flag and the history as before.
    void EndUnchanged() { m_bUnchanged = true; }

private:
    int m_nUncaught;
    bool m_bUnchanged = false;
    bool m_bWasModified = false;
    std::optional<CBankSnapshot> m_dropped;
};
