/*
 * Turns key presses into outline commands through one table per Shift and Ctrl combination, which
 * InitKeyMaps must fill before a key can find its command. OnKeyDown looks the key up and runs the
 * member function through RunCommand, and OnUpdateKeyCommand reads the same tables to switch menu
 * entries on or off. The selection and move commands start from the current item and branch on
 * m_layout: a list is walked by rows, a chart by parents and siblings. Moves pick their target
 * while the item is still linked, then unlink it and link it in again.
 */
#include "interaction/ViewCommands.h"
#include "interaction/VirtualKeys.h"
#include "model/BranchDeletion.h"

#include <algorithm>

// ---- key dispatch ----------------------------------------------------------

void CViewCommands::InitKeyMaps()
{
    // The table index is 1 for Shift plus 2 for Ctrl, so 0 is a key alone and 3 is both together.
    // Letters are bound by their virtual-key code, the capital letter, whether or not Shift is
    // down.
    auto& plain = m_keyMaps[0];
    plain[VK_RETURN] = &CViewCommands::OnInsertItem;
    plain[VK_HOME] = &CViewCommands::OnSelectFirst;
    plain[VK_END] = &CViewCommands::OnSelectLast;
    plain[VK_UP] = &CViewCommands::OnSelectUp;
    plain[VK_DOWN] = &CViewCommands::OnSelectDown;
    plain[VK_LEFT] = &CViewCommands::OnSelectLeft;
    plain[VK_RIGHT] = &CViewCommands::OnSelectRight;
    plain[VK_F2] = &CViewCommands::OnEditTitle;
    plain[VK_F3] = &CViewCommands::OnFind;
    plain[VK_DELETE] = &CViewCommands::OnDeleteItems;
    plain['E'] = &CViewCommands::OnToggleExpand;
    plain['G'] = &CViewCommands::OnToggleLayout;
    plain['I'] = &CViewCommands::OnToggleNumbering;
    plain['W'] = &CViewCommands::OnToggleSpacing;
    plain[VK_MULTIPLY] = &CViewCommands::OnExpandBranch;
    plain[VK_ADD] = &CViewCommands::OnExpandItem;
    plain[VK_SUBTRACT] = &CViewCommands::OnCollapseBranch;
    m_keyMaps[1][VK_F2] = &CViewCommands::OnEditContent;
    auto& ctrl = m_keyMaps[2];
    ctrl[VK_UP] = &CViewCommands::OnMoveItemUp;
    ctrl[VK_DOWN] = &CViewCommands::OnMoveItemDown;
    ctrl[VK_LEFT] = &CViewCommands::OnMoveItemLeft;
    ctrl[VK_RIGHT] = &CViewCommands::OnMoveItemRight;
    m_keyMaps[3]['V'] = &CViewCommands::OnPasteAsReference;
}

bool CViewCommands::OnKeyDown(unsigned nChar, bool bCtrl, bool bShift)
{
    // Must match the numbering in InitKeyMaps. Ctrl+Shift+V gives 1 + 2 = 3 and finds the
    // reference paste, while Ctrl+V gives 2, finds nothing and is returned to the caller as not
    // handled.
    const auto& map = m_keyMaps[(bShift ? 1 : 0) + 2 * (bCtrl ? 1 : 0)];
    auto it = map.find(nChar);
    if (it == map.end())
        return false;
    // Every bound key is a step, also one that found nothing to do. A
    // command that measured the outline before moving an item notes its
    // place; the others have the current item revealed.
    const KeyCommand command = it->second;
    RunCommand(RefreshAnchor::KeepPlace, [this, command] {
        (this->*command)();
        return true;
    });
    return true;
}

// ---- selection and navigation ----------------------------------------------

void CViewCommands::SelectOnly(CEntity* pTarget)
{
    // Callers pass the result of a search straight in. With no item in that direction the
    // selection stays as it is, instead of being cleared.
    if (!pTarget)
        return;
    DeselectAll();
    pTarget->SetSelected(1);
}

void CViewCommands::OnSelectFirst()
{
    DeselectAll();
    if (CEntity* pFirst = m_pDoc->GetFirstItem())
        pFirst->SetSelected(1);
}

void CViewCommands::OnSelectLast()
{
    // Goes to the last top-level item first, then down to the last row shown in its branch. An
    // empty outline ends with nothing selected.
    DeselectAll();
    if (CEntity* pFirst = m_pDoc->GetFirstItem())
        static_cast<CEntity*>(pFirst->GetLastSibling())->GetLastVisibleDescendant(-1)->SetSelected(1);
}

void CViewCommands::OnSelectUp()
{
    CEntity* pCur = GetCurrentItem();
    if (!pCur)
        return;
    if (m_layout == LayoutStyle::Chart) {
        SelectOnly(pCur->GetParentEntity());
    } else if (CEntity* pPrev = pCur->GetPrevSiblingEntity()) {
        // The row just above is not the previous sibling itself when that sibling is open, but the
        // last row shown in its branch.
        SelectOnly(pPrev->GetLastVisibleDescendant(-1));
    } else {
        SelectOnly(pCur->GetParentEntity());
    }
}

void CViewCommands::OnSelectDown()
{
    CEntity* pCur = GetCurrentItem();
    if (!pCur)
        return;
    if (m_layout == LayoutStyle::Chart) {
        CEntity* pChild = pCur->GetFirstVisibleChild();
        if (!pChild)
            return;
        // The last child whose box begins at or left of the current box.
        const int nLeft = FindItemRect(pCur, {0, 0}).GetBounds().left;
        // Starting with the first child gives a target even when every child begins to the right
        // of the current box. With the current box at 100 and children at 40, 90 and 160, the loop
        // accepts 40 and 90 and stops at 160, so the child at 90 is selected. Stopping at the
        // first miss relies on siblings running from left to right.
        CEntity* pCandidate = pChild;
        for (CEntity* p = pChild; p; p = p->GetNextSibling()) {
            if (nLeft < FindItemRect(p, {0, 0}).GetBounds().left)
                break;
            pCandidate = p;
        }
        SelectOnly(pCandidate);
        return;
    }
    // Next row in visible order: into the open branch, else along the siblings, else out to the
    // item that follows an ancestor. On the last row all three are null and SelectOnly keeps the
    // selection.
    if (CEntity* pChild = pCur->GetFirstVisibleChild())
        SelectOnly(pChild);
    else if (CEntity* pNext = pCur->GetNextSibling())
        SelectOnly(pNext);
    else
        SelectOnly(static_cast<CEntity*>(pCur->GetAncestorNextSibling()));
}

void CViewCommands::OnSelectLeft()
{
    CEntity* pCur = GetCurrentItem();
    if (!pCur)
        return;
    if (m_layout == LayoutStyle::Chart) {
        SelectOnly(pCur->GetPrevSiblingUpward());
    } else if (pCur->IsExpanded()) {
        // The first press only folds and the selection stays; a second press, now on a folded
        // item, goes to the parent. OnSelectRight works the same way in the other direction.
        pCur->SetExpanded(0);
    } else {
        SelectOnly(pCur->GetParentEntity());
    }
}

void CViewCommands::OnSelectRight()
{
    CEntity* pCur = GetCurrentItem();
    if (!pCur)
        return;
    if (m_layout == LayoutStyle::Chart) {
        SelectOnly(pCur->GetNextSiblingUpward());
    } else if (!pCur->IsExpanded()) {
        pCur->SetExpanded(1);
    } else {
        SelectOnly(pCur->GetFirstVisibleChild());
    }
}

// ---- folding and view options -----------------------------------------------

void CViewCommands::OnToggleExpand()
{
    if (CEntity* pCur = GetCurrentItem())
        pCur->SetExpanded(pCur->IsExpanded() ? 0 : 1);
}

void CViewCommands::OnExpandItem()
{
    if (CEntity* pCur = GetCurrentItem())
        pCur->SetExpanded(1);
}

void CViewCommands::SetBranchExpanded(char bExpanded)
{
    CEntity* pCur = GetCurrentItem();
    if (!pCur)
        return;
    CNodeList branch;
    // The list is complete before the first flag changes, so folding cannot affect the walk that
    // collects the nodes.
    pCur->GetSubtreeList(branch);
    for (CTreeNode* pNode : branch)
        static_cast<CEntity*>(pNode)->SetExpanded(bExpanded);
}

void CViewCommands::OnExpandBranch()
{
    SetBranchExpanded(1);
}

void CViewCommands::OnCollapseBranch()
{
    SetBranchExpanded(0);
}

void CViewCommands::OnToggleLayout()
{
    // Counts on from the layout this view shows, not from the number stored in the document. The
    // sum is not wrapped here; LayoutStyleFromOption turns it back into a style.
    m_pDoc->m_nLayoutOption = LayoutOptionOf(m_layout) + 1;
    m_layout = LayoutStyleFromOption(m_pDoc->m_nLayoutOption);
}

void CViewCommands::OnToggleNumbering()
{
    // Yields only 1 or 2, whatever was stored: 1 becomes 2, 2 becomes 1, and a 0 becomes 1.
    m_pDoc->m_nNumberingOption = (m_pDoc->m_nNumberingOption & 1) + 1;
}

void CViewCommands::OnToggleSpacing()
{
    m_pDoc->m_bSimpleSpacing = m_pDoc->m_bSimpleSpacing ? 0 : 1;
}

// ---- structural editing -----------------------------------------------------

void CViewCommands::OnInsertItem()
{
    CEntity* pCur = GetCurrentItem();
    if (!pCur)
        return;
    // The current item is read before this, because it is found through the selection.
    DeselectAll();
    CEntityInstance* pNew = m_pDoc->m_bank.NewInstance();
    // With children showing in a list, the row below the current item is its first child, so the
    // new item goes there. Inserted as a sibling, it would appear only after the whole open
    // branch.
    if (m_layout == LayoutStyle::List && pCur->GetFirstVisibleChild())
        pNew->LinkAsFirstChild(pCur);
    else
        pNew->InsertAfter(pCur);
}

namespace {

// The x of the middle of the number and marker cells: where the item stands
// in its row.
int AnchorX(const CDrawRect& rects)
{
    // Adding half the width to the left edge rounds towards the left on either side of zero: cells
    // from 10 to 31 give 10 + 21 / 2 = 20.
    const CRect u = CRect::Union(rects.m_rectNumber, rects.m_rectMarker);
    return u.left + (u.right - u.left) / 2;
}

} // namespace

void CViewCommands::OnMoveItemUp()
{
    CEntity* pCur = GetCurrentItem();
    if (!pCur)
        return;
    if (m_layout == LayoutStyle::Chart) {
        CEntity* pParent = pCur->GetParentEntity();
        if (!pParent)
            return;
        // Both boxes are measured before the item is unlinked, while the outline still has the
        // shape the user sees.
        const CDrawRect rectsCur = FindItemRect(pCur, {0, 0});
        const int nCurX = AnchorX(rectsCur);
        const int nParentX = AnchorX(FindItemRect(pParent, {0, 0}));
        // The item keeps its place in the window as it moves out a level.
        NotePlace(pCur, rectsCur);
        pCur->Unlink();
        // The item leaves on the side of the parent where it stood: at 80 under a parent at 100 it
        // goes before it. Equal positions count as right and go after.
        if (nCurX < nParentX)
            pCur->InsertBefore(pParent);
        else
            pCur->InsertAfter(pParent);
        return;
    }
    // The target is the row above, and the item takes that row's level. If the previous sibling
    // shows children B and C, the item lands between B and C, inside that sibling's branch.
    CEntity* pTarget = nullptr;
    if (CEntity* pPrev = pCur->GetPrevSiblingEntity())
        pTarget = pPrev->GetLastVisibleDescendant(-1);
    else
        pTarget = pCur->GetParentEntity();
    if (!pTarget)
        return;
    pCur->Unlink();
    pCur->InsertBefore(pTarget);
}

void CViewCommands::OnMoveItemDown()
{
    CEntity* pCur = GetCurrentItem();
    if (!pCur)
        return;
    if (m_layout == LayoutStyle::Chart) {
        // Moving down in a chart means becoming a child of a neighbour, the previous sibling by
        // preference. A reference copy cannot take children, so it is passed over and the next
        // sibling is tried.
        if (CEntity* pPrev = pCur->GetPrevSiblingEntity(); pPrev && pPrev->IsInstance()) {
            pCur->Unlink();
            pCur->LinkAsLastChild(pPrev);
        } else if (CEntity* pNext = pCur->GetNextSibling(); pNext && pNext->IsInstance()) {
            pCur->Unlink();
            pCur->LinkAsFirstChild(pNext);
        }
        return;
    }
    CEntity* pTarget = pCur->GetNextSibling();
    if (!pTarget)
        pTarget = static_cast<CEntity*>(pCur->GetAncestorNextSibling());
    if (!pTarget)
        return;
    pCur->Unlink();
    // To pass just one row, the item must go inside a target that shows children, ahead of the
    // first of them. Otherwise it follows the target on the target's level.
    if (pTarget->GetFirstVisibleChild())
        pCur->LinkAsFirstChild(pTarget);
    else
        pCur->InsertAfter(pTarget);
}

void CViewCommands::OnMoveItemLeft()
{
    CEntity* pCur = GetCurrentItem();
    if (!pCur)
        return;
    if (m_layout == LayoutStyle::Chart) {
        CEntity* pTarget = pCur->GetPrevSiblingEntity();
        // A first sibling has nobody to change places with, so it moves out a level and stands
        // just before its parent. OnMoveItemRight mirrors this for a last sibling.
        if (!pTarget)
            pTarget = pCur->GetParentEntity();
        if (!pTarget)
            return;
        pCur->Unlink();
        pCur->InsertBefore(pTarget);
        return;
    }
    CEntity* pParent = pCur->GetParentEntity();
    if (!pParent)
        return;
    pCur->Unlink();
    pCur->InsertAfter(pParent);
}

void CViewCommands::OnMoveItemRight()
{
    CEntity* pCur = GetCurrentItem();
    if (!pCur)
        return;
    if (m_layout == LayoutStyle::Chart) {
        CEntity* pTarget = pCur->GetNextSibling();
        if (!pTarget)
            pTarget = pCur->GetParentEntity();
        if (!pTarget)
            return;
        pCur->Unlink();
        pCur->InsertAfter(pTarget);
        return;
    }
    IndentItem(pCur);
}

// Indents the nearest item, from pItem outwards, that has a previous sibling, so a first child
// takes its parent's whole branch along. If B is the first child of A, and A follows an open X,
// then A with B inside becomes the last child of X. A folded previous sibling ends the search with
// nothing moved.
void CViewCommands::IndentItem(CEntity* pItem)
{
    for (CEntity* pOuter = pItem; pOuter; pOuter = pOuter->GetParentEntity()) {
        if (CEntity* pPrev = pOuter->GetPrevSiblingEntity()) {
            if (pPrev->IsExpanded()) {
                pOuter->Unlink();
                pOuter->LinkAsLastChild(pPrev);
            }
            return;
        }
    }
}

void CViewCommands::OnDeleteItems()
{
    CEntityList selection;
    // The list is taken once, so an item selected below as a successor is not deleted for that
    // reason.
    GetSelection(selection);
    CBranchDeletion deletion(m_pDoc->m_bank);
    for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
        CEntity* pItem = *it;
        CEntity* pPrev = pItem->GetPrevSiblingEntity();
        CEntity* pNext = pItem->GetNextSibling();
        // Only an item without siblings needs its parent below, and its back
        // link names it: finding the parent of any other item walks all its
        // previous siblings, for every selected item.
        CEntity* pParent = !pNext && !pPrev ? pItem->GetParentEntity() : nullptr;
        if (!pNext && !pPrev && !pParent)
            continue; // the only top-level item stays

        // The successor is chosen and selected while the item's links still stand. In a list it is
        // the row that moves up into the gap, or else the row above; a chart stays among the
        // siblings before turning to the parent.
        CEntity* pSelect = pNext;
        if (!pSelect && m_layout == LayoutStyle::List)
            pSelect = static_cast<CEntity*>(pItem->GetAncestorNextSibling());
        if (!pSelect && pPrev)
            pSelect = m_layout == LayoutStyle::List ? pPrev->GetLastVisibleDescendant(-1) : pPrev;
        if (!pSelect)
            pSelect = pParent;
        // Never null here: without a next or previous sibling the parent exists, or the item was
        // skipped above.
        pSelect->SetSelected(1);

        deletion.Delete(pItem);
    }
}

// ---- menus that list the keys ----------------------------------------------

// Mirrors the commands' early returns so that a menu entry is off
// exactly where its key would only record an undo step.
bool CViewCommands::OnUpdateKeyCommand(unsigned nChar, bool bCtrl, bool bShift) const
{
    const auto& map = m_keyMaps[(bShift ? 1 : 0) + 2 * (bCtrl ? 1 : 0)];
    auto it = map.find(nChar);
    // An open editor has the keyboard: no key reaches the view.
    if (it == map.end() || IsEditorOpen())
        return false;
    const KeyCommand command = it->second;
    if (command == &CViewCommands::OnToggleLayout || command == &CViewCommands::OnToggleNumbering
        || command == &CViewCommands::OnToggleSpacing)
        return true;
    // These need no current item: Find starts from the first item when none is current.
    if (command == &CViewCommands::OnSelectFirst || command == &CViewCommands::OnSelectLast
        || command == &CViewCommands::OnFind)
        return m_pDoc->GetFirstItem() != nullptr;
    const CEntity* pCur = GetCurrentItem();
    if (!pCur)
        return false;
    // A reference copy shows its target's title, so only an instance's title can be edited in
    // place, while content can be edited on both.
    if (command == &CViewCommands::OnEditTitle)
        return m_nZoom == 0 && pCur->IsInstance();
    if (command == &CViewCommands::OnEditContent)
        return m_nZoom == 0;
    if (command == &CViewCommands::OnPasteAsReference)
        return !m_listClipboard.empty();
    return true;
}
