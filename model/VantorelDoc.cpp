/*
 * Keeps a document's undo and redo steps as bank snapshots and tells observers what changed. The
 * outermost CUndoManager scope pushes a snapshot when it opens; when it closes, the step is kept,
 * dropped or rolled back, depending on the modified flag and on exceptions. Item writes gather in
 * the bank's pending changes until FlushChanges hands them to the observers. Both lists have their
 * nearest step at the front, and Undo and Redo save the present state to the other list before
 * they restore.
 */
#include "model/VantorelDoc.h"

#include <algorithm>
#include <cmath>
#include <exception>

CVantorelDoc::~CVantorelDoc()
{
    m_listUndo.clear();
}

double CVantorelDoc::BoundBoxWidth(double dWidth)
{
    // std::clamp would hand a NaN back as it is, because comparisons with it are false.
    if (std::isnan(dWidth))
        return kDefaultBoxWidth;
    return std::clamp(dWidth, kMinBoxWidth, kMaxBoxWidth);
}

bool CVantorelDoc::OnNewDocument()
{
    m_strPathName.clear();
    SetModifiedFlag(false);
    m_bank.NewInstance()->LinkAsFirstChild(&m_bank);
    return true;
}

void CVantorelDoc::SetModifiedFlag(bool bModified)
{
    // Stored before anyone is told, so an observer that reads the flag sees the new value. Inside
    // a command the completion notice is held back; the outermost scope sends it when it ends.
    m_bModified = bModified;
    FlushChanges();
    // Copied: an observer may unregister while being told.
    NotifyObservers([](CDocumentObserver& observer) { observer.DocumentModifiedFlagWritten(); });
    if (bModified && !IsCommandRunning())
        NotifyChangeCompleted();
}

void CVantorelDoc::FlushChanges() noexcept
{
    CItemChanges& pending = m_bank.GetPendingChanges();
    // A call made while observers are being told returns at once, since m_telling is in use; what
    // they wrote stays pending for a later flush.
    if (m_bTelling || pending.IsEmpty())
        return;
    // The swap gives the bank the set cleared after the last round, so writes made by observers do
    // not alter the one they are reading.
    std::swap(m_telling, pending);
    m_telling.Normalize();
    m_bTelling = true;
    NotifyObservers([this](CDocumentObserver& observer) { observer.DocumentItemsChanged(m_telling); });
    m_bTelling = false;
    m_telling.Clear();
}

void CVantorelDoc::NotifyChangeCompleted()
{
    NotifyObservers([](CDocumentObserver& observer) { observer.DocumentChangeCompleted(); });
}

void CVantorelDoc::GetVisibleSelection(CEntityList& list) const
{
    m_bank.GetVisibleSelected(list);
}

void CVantorelDoc::DeselectVisible()
{
    m_bank.DeselectVisible();
}

const CBankSnapshot* CVantorelDoc::GetSharingBase() const
{
    if (!m_listUndo.empty())
        return &m_listUndo.front();
    if (!m_listRedo.empty())
        return &m_listRedo.front();
    return nullptr;
}

std::optional<CBankSnapshot> CVantorelDoc::PushUndoSnapshot()
{
    // The snapshot is taken before the push, so its sharing base is the step that was newest until
    // now.
    m_listUndo.push_front(CBankSnapshot::Take(m_bank, GetSharingBase()));
    std::optional<CBankSnapshot> dropped;
    while (m_listUndo.size() > kMaxUndo) {
        dropped = std::move(m_listUndo.back());
        m_listUndo.pop_back();
    }
    return dropped;
}

void CVantorelDoc::RollBackCommand(bool bWasModified, std::optional<CBankSnapshot> dropped) noexcept
{
    // ReplaceContents empties this list, so a command that ran it has no snapshot to go back to.
    if (m_listUndo.empty())
        return;
    // Against an empty base every item is written back and the newer ones
    // are dropped, which allocates nothing; a rebuild happens only for a bank
    // that was emptied and filled again, never inside a command.
    try {
        const CBankSnapshot nothingShared;
        m_listUndo.front().RestoreInto(m_bank, &nothingShared);
    } catch (...) {
    }
    // Popped before the dropped step returns, which keeps the limit: a full list lost its oldest
    // step when the command opened, is one short after this pop, and is full again with that step
    // at the back.
    m_listUndo.pop_front();
    try {
        if (dropped)
            m_listUndo.push_back(std::move(*dropped));
    } catch (...) {
        // The oldest step is lost; the document itself is whole.
    }
    // Written directly: the state is the one the user already had, so there
    // is no finished change to tell anyone about, only stale layouts.
    m_bModified = bWasModified;
    m_bank.GetPendingChanges().SetEverything();
    try {
        FlushChanges();
        NotifyObservers([](CDocumentObserver& observer) { observer.DocumentModifiedFlagWritten(); });
    } catch (...) {
    }
}

void CVantorelDoc::Undo()
{
    if (m_listUndo.empty())
        return;
    // Saved before the restore overwrites the bank. This snapshot then serves as the restore's
    // base, as it matches what the bank holds at that moment.
    m_listRedo.push_front(CBankSnapshot::Take(m_bank, &m_listUndo.front()));
    // Written over in place, the bank knows which items the undo wrote, so
    // observers hear of those alone.
    if (!m_listUndo.front().RestoreInto(m_bank, &m_listRedo.front()))
        m_bank.GetPendingChanges().SetEverything();
    // Only now may the step go, as the restore was reading from it.
    m_listUndo.pop_front();
}

void CVantorelDoc::Redo()
{
    if (m_listRedo.empty())
        return;
    // Mirrors Undo, but the undo list has a limit: the oldest steps go from the back, so the
    // snapshot just pushed stays in front as the base for the restore.
    m_listUndo.push_front(CBankSnapshot::Take(m_bank, &m_listRedo.front()));
    while (m_listUndo.size() > kMaxUndo)
        m_listUndo.pop_back();
    if (!m_listRedo.front().RestoreInto(m_bank, &m_listUndo.front()))
        m_bank.GetPendingChanges().SetEverything();
    m_listRedo.pop_front();
}

void CVantorelDoc::AddObserver(CDocumentObserver* pObserver)
{
    if (std::find(m_observers.begin(), m_observers.end(), pObserver) == m_observers.end())
        m_observers.push_back(pObserver);
}

void CVantorelDoc::RemoveObserver(CDocumentObserver* pObserver)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), pObserver), m_observers.end());
}

void CVantorelDoc::UpdateAllViews(bool bErase)
{
    NotifyObservers([bErase](CDocumentObserver& observer) { observer.DocumentNeedsRepaint(bErase); });
}

bool CVantorelDoc::StoreItemsInTreeOrder()
{
    if (!MayMoveItems())
        return false;
    // True means the items lie in tree order, whether or not they had to move; observers are told
    // only of a real move.
    switch (m_bank.StoreInTreeOrder()) {
    case CTreeNodeRootWithBank::StoreOrder::Moved:
        NotifyObservers([](CDocumentObserver& observer) { observer.DocumentItemsMoved(); });
        return true;
    case CTreeNodeRootWithBank::StoreOrder::InOrder:
        return true;
    case CTreeNodeRootWithBank::StoreOrder::NoTree:
        break;
    }
    return false;
}

void CVantorelDoc::ReplaceContents(const CVantorelDoc& other)
{
    // The old steps are snapshots of the contents about to be replaced. The path name and the
    // observers are left as they are.
    m_listUndo.clear();
    m_listRedo.clear();
    m_bank = other.m_bank;
    m_nLayoutOption = other.m_nLayoutOption;
    m_nNumberingOption = other.m_nNumberingOption;
    m_dBoxWidth = other.m_dBoxWidth;
    NotifyObservers([](CDocumentObserver& observer) { observer.DocumentItemsMoved(); });
    m_bModified = false;
    FlushChanges();
    NotifyObservers([](CDocumentObserver& observer) { observer.DocumentModifiedFlagWritten(); });
    UpdateAllViews(true);
}

// ---- CUndoManager ----------------------------------------------------------

CUndoManager::CUndoManager(CVantorelDoc* pDoc) : m_pDoc(pDoc), m_nUncaught(std::uncaught_exceptions())
{
    // Nested scopes take no snapshot and leave the flag alone, so a command built from other
    // commands is one undo step.
    if (!m_pDoc->IsCommandRunning()) {
        m_bWasModified = m_pDoc->IsModified();
        m_dropped = m_pDoc->PushUndoSnapshot();
        try {
            // Cleared so that a set flag at the end means this command changed something;
            // m_bWasModified keeps the earlier value for a rollback.
            m_pDoc->SetModifiedFlag(false);
        } catch (...) {
            // No destructor runs for a scope that never opened.
            m_pDoc->RollBackCommand(m_bWasModified, std::move(m_dropped));
            throw;
        }
    }
    // Raised last: if the constructor throws, no destructor would lower it again.
    ++m_pDoc->m_nCommandDepth;
}

CUndoManager::~CUndoManager()
{
    // Only the outermost scope decides. It compares exception counts rather than testing for any
    // exception, so a scope opened during unwinding, at count 1, still ends normally at 1 and
    // rolls back at 2.
    if (--m_pDoc->m_nCommandDepth != 0)
        return;
    // The scope's own snapshot puts back exactly what it opened on.
    if (std::uncaught_exceptions() > m_nUncaught || (m_bUnchanged && !m_pDoc->IsModified())) {
        m_pDoc->RollBackCommand(m_bWasModified, std::move(m_dropped));
        return;
    }
    // Observers hear of the changed items before the completion notice.
    m_pDoc->FlushChanges();
    if (m_pDoc->IsModified()) {
        // The redo steps led on from a state that this change has left behind.
        m_pDoc->m_listRedo.clear();
        m_pDoc->NotifyChangeCompleted();
    } else if (!m_pDoc->m_listUndo.empty())
        m_pDoc->m_listUndo.pop_front();
}
