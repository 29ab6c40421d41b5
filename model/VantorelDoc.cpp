#include "model/VantorelDoc.h"

#include <algorithm>
#include <cmath>

CVantorelDoc::~CVantorelDoc()
{
    m_listUndo.clear();
}

double CVantorelDoc::BoundBoxWidth(double dWidth)
{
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
    m_bModified = bModified;
    // Copied: an observer may unregister while being told.
    NotifyObservers([](CDocumentObserver& observer) { observer.DocumentModifiedFlagWritten(); });
    if (bModified && CUndoManager::s_nDepth == 0)
        NotifyChangeCompleted();
}

void CVantorelDoc::NotifyChangeCompleted()
{
    NotifyObservers([](CDocumentObserver& observer) { observer.DocumentChangeCompleted(); });
}

void CVantorelDoc::GetVisibleSelection(CEntityList& list) const
{
    CPreOrderWalk walk(GetFirstItem(), nullptr);
    while (CEntity* pItem = walk.Next()) {
        if (pItem->m_bSelected != 0)
            list.push_back(pItem);
    }
}

void CVantorelDoc::DeselectVisible()
{
    CPreOrderWalk walk(GetFirstItem(), nullptr);
    while (CEntity* pItem = walk.Next())
        pItem->m_bSelected = 0;
}

const CBankSnapshot* CVantorelDoc::GetSharingBase() const
{
    if (!m_listUndo.empty())
        return &m_listUndo.front();
    if (!m_listRedo.empty())
        return &m_listRedo.front();
    return nullptr;
}

void CVantorelDoc::PushUndoSnapshot()
{
    m_listUndo.push_front(CBankSnapshot::Take(m_bank, GetSharingBase()));
    while (m_listUndo.size() > kMaxUndo)
        m_listUndo.pop_back();
}

void CVantorelDoc::Undo()
{
    if (m_listUndo.empty())
        return;
    m_listRedo.push_front(CBankSnapshot::Take(m_bank, &m_listUndo.front()));
    m_listUndo.front().RestoreInto(m_bank, &m_listRedo.front());
    m_listUndo.pop_front();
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
    if (CUndoManager::s_nDepth != 0 || !m_bank.StoreInTreeOrder())
        return false;
    NotifyObservers([](CDocumentObserver& observer) { observer.DocumentItemsMoved(); });
    return true;
}

// ---- CUndoManager ----------------------------------------------------------

int CUndoManager::s_nDepth = 0;

CUndoManager::CUndoManager(CVantorelDoc* pDoc) : m_pDoc(pDoc)
{
    if (s_nDepth == 0) {
        m_pDoc->PushUndoSnapshot();
        m_pDoc->SetModifiedFlag(false);
    }
    ++s_nDepth;
}

CUndoManager::~CUndoManager()
{
    --s_nDepth;
    if (s_nDepth == 0) {
        if (m_pDoc->IsModified()) {
            m_pDoc->m_listRedo.clear();
            m_pDoc->NotifyChangeCompleted();
        } else if (!m_pDoc->m_listUndo.empty())
            m_pDoc->m_listUndo.pop_front();
    }
}
