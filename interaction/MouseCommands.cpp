#include "interaction/ViewCommands.h"

#include <algorithm>
#include <climits>

// The left mouse button: a click selects one item, a double click edits or
// folds, a drag moves the clicked item's branch or, from the right edge of
// an item, changes the chart box width. The window reports the button and
// the timer; the pointer is polled, never followed by move events.

namespace {

CPoint ToDocument(CPoint ptClient, CPoint scroll)
{
    return {ptClient.x + scroll.x, ptClient.y + scroll.y};
}

} // namespace

bool CViewCommands::IsInBranch(const CEntity* pItem, const CEntity* pBranch)
{
    for (const CEntity* p = pItem; p; p = p->GetParentEntity()) {
        if (p == pBranch)
            return true;
    }
    return false;
}

CViewCommands::CPressHit CViewCommands::HitTestPress(CPoint point)
{
    CPressHit hit;
    hit.ptDoc = ToDocument(point, GetScrollPosition());
    if (CEntity* pItem = ItemFromPoint(hit.ptDoc, false)) {
        hit.nItem = pItem->m_nId;
        hit.nZone = GetHitZone(pItem, hit.ptDoc);
    }
    return hit;
}

void CViewCommands::OnLButtonDown(CPoint point)
{
    OnLButtonDownHit(HitTestPress(point));
}

void CViewCommands::OnLButtonDownHit(const CPressHit& hit)
{
    // Mouse selection is always single, and a plain click is no undo step.
    RunCommand(
        RefreshAnchor::None,
        [this, &hit] {
            PressOn(hit);
            return false;
        },
        UndoStep::None);
    InvalidateAllViews(false);
    StartDragTimer();
}

void CViewCommands::PressOn(const CPressHit& hit)
{
    // A drop frame left from a drag in chart layout must not show up in a
    // later drag in list layout, which never sets it.
    m_bShowDropFrame = false;
    // The hit is by id: ending an open edit may have laid the outline out
    // anew.
    if (hit.nItem != kNoNode && m_pDoc->GetEntity(hit.nItem)) {
        // Found again after DeselectAll, whose end of an edit is a command.
        DeselectAll();
        m_pDoc->GetEntity(hit.nItem)->SetSelected(1);
        m_ptDragStart = hit.ptDoc;
        m_nDragMode = hit.nZone;
        if (m_nDragMode == 2) {
            ShowWidthCursor();
            m_bShowDragFrame = false;
        }
    } else {
        m_nDragMode = 0;
        m_bShowDragFrame = false;
    }
}

void CViewCommands::EndDragWithoutDrop()
{
    m_bShowDragFrame = false;
    StopDragTimer();
    m_nDragMode = 0;
    ShowArrowCursor();
    InvalidateAllViews(false);
}

void CViewCommands::OnTimer()
{
    // A button released outside the window ends the drag here, without a drop.
    if (!IsLeftButtonDown()) {
        EndDragWithoutDrop();
        return;
    }
    CEntity* pCur = GetCurrentItem();
    if (!pCur)
        return;
    const CPoint scroll = GetScrollPosition();
    const CPoint ptDoc = ToDocument(GetCursorClientPos(), scroll);
    const CRect bounds = FindItemRect(pCur, {0, 0}).GetBounds();

    if (m_nDragMode == 1) {
        m_rectDragFrame = bounds.Offset(ptDoc.x - m_ptDragStart.x, ptDoc.y - m_ptDragStart.y);
        m_bShowDragFrame = true;

        // Just far enough to bring the frame's edge to the window's edge; with
        // the pointer held outside, the view keeps scrolling every tick.
        const CRect visible = GetClientRect().Offset(scroll.x, scroll.y);
        const CRect& frame = m_rectDragFrame;
        int dy = 0;
        if (frame.top < visible.top)
            dy = frame.top - visible.top;
        else if (frame.bottom > visible.bottom)
            dy = frame.bottom - visible.bottom;
        int dx = 0;
        if (frame.left < visible.left)
            dx = frame.left - visible.left;
        else if (frame.right > visible.right)
            dx = frame.right - visible.right;
        if (dx != 0 || dy != 0)
            ScrollToPosition({scroll.x + dx, scroll.y + dy});

        if (m_layout == LayoutStyle::Chart) {
            // The dragged branch is marked too; the drop refuses it.
            if (CEntity* pTarget = ItemFromPoint(ptDoc, true)) {
                const CRect b = FindItemRect(pTarget, {0, 0}).GetBounds();
                m_rectDropFrame = {b.left + 1, b.top + 1, b.right - 1, b.bottom - 1};
                m_bShowDropFrame = true;
            } else {
                m_bShowDropFrame = false;
            }
        }
    } else if (m_nDragMode == 2) {
        // The box grows or shrinks on both sides around its centre.
        const int d = ptDoc.x - m_ptDragStart.x;
        m_rectDragFrame = {bounds.left - d, bounds.top, bounds.right + d, bounds.bottom};
        m_bShowDragFrame = true;
    }
    InvalidateAllViews(false);
}

void CViewCommands::OnLButtonUp(CPoint point)
{
    m_bShowDragFrame = false;
    if (m_nDragMode == 1) {
        if (m_layout == LayoutStyle::Chart)
            DropInChart(point);
        else
            DropInList(point);
        InvalidateAllViews(true);
    } else if (m_nDragMode == 2) {
        // Measured without a step; setting the width is a step of its own.
        RunCommand(
            RefreshAnchor::None,
            [this, point] {
                const int d = point.x + GetScrollPosition().x - m_ptDragStart.x;
                std::unique_ptr<IDrawContext> pDC = CreateMeasuringContext();
                CZoomFont font(*pDC, m_nZoom);
                const long long nPixels = static_cast<long long>(GetBoxWidth(*pDC)) + 2LL * d;
                SetBoxWidth(static_cast<int>(std::clamp<long long>(nPixels, INT_MIN, INT_MAX)), *pDC);
                return false;
            },
            UndoStep::None);
        InvalidateAllViews(true);
    }
    StopDragTimer();
    m_nDragMode = 0;
    ShowArrowCursor();
}

bool CViewCommands::SetBoxWidth(int nPixels, IDrawContext& dc)
{
    // A font whose "1" has no width gives boxes of no width whatever the
    // factor; nothing can be set from it, so nothing changes.
    const int nUnit = dc.GetTextExtent("1").cx;
    if (nUnit <= 0)
        return false;
    return RunCommand(RefreshAnchor::Reveal, [this, nPixels, nUnit] {
        // A drag past the box's centre would give a width of zero or less;
        // the layout supports factors from 1 up.
        m_pDoc->m_dBoxWidth = CVantorelDoc::BoundBoxWidth(static_cast<double>(nPixels) / nUnit);
        return true;
    });
}

void CViewCommands::DropInList(CPoint ptClient)
{
    RunCommand(RefreshAnchor::Reveal, [this, ptClient] { return DropInListAt(ptClient); });
}

bool CViewCommands::DropInListAt(CPoint ptClient)
{
    m_bShowDragFrame = false;
    CEntity* pCur = GetCurrentItem();
    if (!pCur)
        return false;
    const CPoint ptDoc = ToDocument(ptClient, GetScrollPosition());
    CEntity* pTarget = ItemFromPoint(ptDoc, false);
    if (!pTarget || IsInBranch(pTarget, pCur))
        return false;
    const CRect b = FindItemRect(pTarget, {0, 0}).GetBounds();
    const int nMid = (b.top + b.bottom) / 2;

    // A drop that would leave the item where it is changes nothing and is no
    // undo step.
    if (ptDoc.y < nMid) {
        if (pTarget->m_nBack == pCur->m_nId)
            return false;
        pCur->Unlink();
        pCur->InsertBefore(pTarget);
    } else {
        if (pTarget->GetNextSiblingUpward() == pCur)
            return false;
        pCur->Unlink();
        pCur->InsertVisiblyAfter(pTarget);
    }
    return true;
}

void CViewCommands::DropInChart(CPoint ptClient)
{
    RunCommand(RefreshAnchor::KeepPlace, [this, ptClient] { return DropInChartAt(ptClient); });
}

bool CViewCommands::DropInChartAt(CPoint ptClient)
{
    m_bShowDragFrame = false;
    CEntity* pCur = GetCurrentItem();
    if (!pCur)
        return false;
    const CPoint ptDoc = ToDocument(ptClient, GetScrollPosition());
    CEntity* pTarget = ItemFromPoint(ptDoc, true);
    if (!pTarget || IsInBranch(pTarget, pCur))
        return false;

    const CRect b = FindItemRect(pTarget, {0, 0}).GetBounds();
    // The dragged item keeps its place in the window as it moves.
    NotePlace(pCur, FindItemRect(pCur, {0, 0}));
    // Below a box that shows no children: the first child, hidden under it
    // when it is folded. A reference copy has no children of its own.
    if (!pTarget->GetFirstVisibleChild() && ptDoc.y > b.bottom && pTarget->IsInstance()) {
        pCur->Unlink();
        pCur->LinkAsFirstChild(pTarget);
    } else if (ptDoc.x <= (b.left + b.right) / 2) {
        pCur->Unlink();
        pCur->InsertBefore(pTarget);
    } else {
        pCur->Unlink();
        pCur->InsertAfter(pTarget);
    }
    return true;
}

void CViewCommands::OnLButtonDblClk(CPoint point)
{
    // A step also when it met no item. The item clicked keeps its place in
    // the window as its branch folds or unfolds.
    RunCommand(RefreshAnchor::KeepPlace, [this, point] { return DoubleClick(point); });
    StopDragTimer();
}

bool CViewCommands::DoubleClick(CPoint point)
{
    const CPoint ptDoc = ToDocument(point, GetScrollPosition());
    if (CEntity* pItem = ItemFromPoint(ptDoc, false)) {
        DeselectAll();
        const CDrawRect rects = FindItemRect(pItem, {0, 0});
        NotePlace(pItem, rects);
        if (!pItem->IsInstance()) {
            // A copy's content is its own; its title belongs to its target,
            // so the selection jumps there.
            if (rects.m_rectContent.PtInRect(ptDoc)) {
                pItem->SetSelected(1);
                OnEditContent();
            } else if (CEntity* pTarget = static_cast<CEntityReference*>(pItem)->GetTarget()) {
                pTarget->SetSelected(1);
            }
        } else {
            pItem->SetSelected(1);
            if (rects.m_rectTitle.PtInRect(ptDoc))
                OnEditTitle();
            else if (rects.m_rectContent.PtInRect(ptDoc))
                OnEditContent();
            else if (rects.m_rectMarker.PtInRect(ptDoc))
                OnToggleExpand();
        }
    }
    return true;
}
