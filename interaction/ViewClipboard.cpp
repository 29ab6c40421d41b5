#include "interaction/ViewCommands.h"

#include <unordered_set>

// The window's own clipboard of items: Cut and Copy record the ids of the
// selected items, and a paste makes its copy (or moves a cut item back) from
// what the first id names when it runs. While the in-place editor is open the
// Edit commands work on its text through the system clipboard instead.

namespace {

// Linked somewhere: to a previous sibling, a parent, or the bank. A cut item
// is not; the items inside a cut branch still are, to their parents.
bool IsAttached(const CVantorelDoc& doc, const CEntity* pItem)
{
    return pItem->m_nBack != kNoNode && doc.m_bank.Lookup(pItem->m_nBack) != nullptr;
}

// The item the first recorded id names now, and the instance behind it; both
// null when there is none (an id from before an Undo, a reference copy whose
// target is gone).
CEntity* ResolveClipboard(const CVantorelDoc& doc, const std::list<NodeId>& clipboard, CEntityInstance*& pInstance)
{
    pInstance = nullptr;
    CEntity* pItem = clipboard.empty() ? nullptr : doc.GetEntity(clipboard.front());
    if (pItem)
        pInstance = pItem->GetInstance();
    return pInstance ? pItem : nullptr;
}

} // namespace

void CViewCommands::OnEditCopy()
{
    if (IsEditorOpen()) {
        SendToEditor(EditorCommand::Copy);
        return;
    }
    CEntityList selection;
    GetSelection(selection);
    m_listClipboard.clear();
    for (const CEntity* pItem : selection)
        m_listClipboard.push_back(pItem->m_nId);
}

void CViewCommands::OnEditCut()
{
    if (IsEditorOpen()) {
        SendToEditor(EditorCommand::Cut);
        return;
    }
    CEntityList selection;
    GetSelection(selection);
    if (selection.empty())
        return;
    CEntity* pFirst = selection.front();
    CEntity* pNext = pFirst->GetNextSibling();
    if (!pNext && !pFirst->GetPrevSiblingEntity() && !pFirst->GetParentEntity())
        return; // the only top-level item stays

    CUndoManager scope(m_pDoc);
    // Nothing is deselected: when the item that takes the selection was
    // selected itself, it goes too.
    if (CEntity* pSelect = pNext ? pNext : m_pDoc->GetEntity(pFirst->m_nBack))
        pSelect->m_bSelected = 1;

    m_listClipboard.clear();
    std::unordered_set<NodeId> cut;
    for (const CEntity* pItem : selection) {
        m_listClipboard.push_back(pItem->m_nId);
        cut.insert(pItem->m_nId);
    }
    // An item whose ancestor is cut as well already leaves with that
    // ancestor's branch; taking it out of the branch would lose it when the
    // branch is pasted back.
    CEntityList roots;
    for (CEntity* pItem : selection) {
        bool bInsideCut = false;
        for (const CEntity* p = pItem->GetParentEntity(); p && !bInsideCut; p = p->GetParentEntity())
            bInsideCut = cut.count(p->m_nId) != 0;
        if (!bInsideCut)
            roots.push_back(pItem);
    }
    for (CEntity* pItem : roots)
        pItem->Unlink();

    ClearLayoutCache();
    RefreshLayout();
    // The refresh repaints nothing when no item is left selected, and the cut
    // items would stay on the screen.
    InvalidateAllViews(true);
    m_pDoc->SetModifiedFlag(true);
}

void CViewCommands::OnEditPaste()
{
    if (IsEditorOpen()) {
        SendToEditor(EditorCommand::Paste);
        return;
    }
    // Resolved before the undo scope opens, so a clipboard that names nothing
    // pastable leaves the history and the modified flag as they were.
    CEntityInstance* pInstance = nullptr;
    CEntity* pItem = ResolveClipboard(*m_pDoc, m_listClipboard, pInstance);
    CEntity* pAnchor = GetCurrentItem();
    if (!pItem || !pAnchor)
        return;

    CUndoManager scope(m_pDoc);
    CEntity* pPasted = IsAttached(*m_pDoc, pInstance) ? pItem->Duplicate() : pInstance;
    pPasted->InsertVisiblyAfter(pAnchor);
    DeselectAll();
    pPasted->m_bSelected = 1;

    ClearLayoutCache();
    RefreshLayout();
    m_pDoc->SetModifiedFlag(true);
}

void CViewCommands::OnPasteAsReference()
{
    CEntityInstance* pInstance = nullptr;
    ResolveClipboard(*m_pDoc, m_listClipboard, pInstance);
    CEntity* pAnchor = GetCurrentItem();
    if (!pInstance || !pAnchor)
        return;

    CUndoManager scope(m_pDoc);
    // Straight at the instance, also when the clipboard holds a reference copy.
    CEntity* pPasted = IsAttached(*m_pDoc, pInstance) ? static_cast<CEntity*>(m_pDoc->m_bank.NewReference(pInstance))
                                                      : pInstance;
    pPasted->InsertVisiblyAfter(pAnchor);
    DeselectAll();
    pPasted->m_bSelected = 1;
    ClearLayoutCache();
}
