/*
 * Ties one window's state to its document: it registers as an observer, passes change notices on
 * to the layout cache and answers selection queries from the document. After a command,
 * RefreshLayout measures again, sets the scroll sizes and scrolls so that the current item stays
 * put or comes into view. Window events alter the zoom step or empty the cache and then ask for a
 * repaint. Outline sums run in 64 bits and saturate to int on the way to the host.
 */
#include "view/OutlineView.h"

#include "view/LayoutCache.h"

#include <cmath>
#include <limits>

COutlineView::COutlineView(CVantorelDoc* pDoc) : m_pDoc(pDoc), m_pCache(std::make_unique<CLayoutCache>(*this))
{
    if (m_pDoc)
        m_pDoc->AddObserver(this);
}

// Defined here because the unique_ptr needs the complete CLayoutCache to delete it. The document
// must outlive the view, as it is still called to remove the observer.
COutlineView::~COutlineView()
{
    if (m_pDoc)
        m_pDoc->RemoveObserver(this);
}

// ---- selection -------------------------------------------------------------------

void COutlineView::GetSelection(CEntityList& list) const
{
    if (m_pDoc)
        m_pDoc->GetVisibleSelection(list);
}

CEntity* COutlineView::GetCurrentItem() const
{
    return m_pDoc ? m_pDoc->m_bank.GetFirstVisibleSelected() : nullptr;
}

void COutlineView::DeselectAll()
{
    // The editor closes first, so its text is stored while the selection still stands.
    EndEdit();
    if (m_pDoc)
        m_pDoc->DeselectVisible();
}

// ---- refresh ---------------------------------------------------------------------

void COutlineView::RefreshLayout()
{
    CEntity* pCur = GetCurrentItem();
    if (!pCur)
        return;
    if (m_pCache->m_bOutlineLaidOut && m_pCache->HasRects(pCur)) {
        // Where the current item stood in the layout the command measured;
        // it keeps that place in the window while the layout around it moves.
        const CItemPlace place{pCur->m_nId, FindItemRect(pCur, {0, 0}).m_rectMarker};
        RefreshLayout(&place);
        return;
    }
    const CRect64 bounds = CRect64::From(GetOutlineBounds());
    SetScrollSizes({SaturateInt(bounds.Width()), SaturateInt(bounds.Height())});
    RevealAndRepaint(pCur);
}

void COutlineView::RefreshLayout(const CItemPlace* pPlace)
{
    CEntity* pCur = GetCurrentItem();
    if (!pCur)
        return;
    // Lays the outline out again if the command moved or sized items.
    m_pCache->Reopen();
    // Measured before the scroll sizes are set and the position moved: the host clamps positions
    // to its range, so a grown outline needs the new range first.
    const CRect64 bounds = CRect64::From(GetOutlineBounds());
    const bool bKeep = pPlace && pPlace->nItem == pCur->m_nId;
    const CRect now = bKeep ? FindItemRect(pCur, {0, 0}).m_rectMarker : CRect{};
    SetScrollSizes({SaturateInt(bounds.Width()), SaturateInt(bounds.Height())});
    if (bKeep) {
        const CPoint p = GetScrollPosition();
        // Scrolls by as much as the marker moved. With the scroll at 10 and the marker going from
        // 40 to 100, the new scroll is 70 and the marker stays 30 pixels into the window.
        ScrollToPosition({SaturateInt(int64_t{p.x} + now.left - pPlace->rectMarker.left),
                          SaturateInt(int64_t{p.y} + now.top - pPlace->rectMarker.top)});
    }
    RevealAndRepaint(pCur);
}

void COutlineView::RevealAndRepaint(CEntity* pCur)
{
    const CPoint p = GetScrollPosition();
    const CRect64 r = CRect64::From(FindItemRect(pCur, {0, 0}).GetBounds());
    const CRect64 v = CRect64::From(GetClientRect()).Offset(p.x, p.y);
    // Moves each axis only as far as needed. A view showing 100 to 300 and an item at 350 to 380
    // give a scroll of 100 + 80 = 180. If the item sticks out on both sides, its top or left edge
    // wins.
    CPoint64 q{p.x, p.y};
    if (r.top < v.top)
        q.y += r.top - v.top;
    else if (v.bottom < r.bottom)
        q.y += r.bottom - v.bottom;
    if (r.left < v.left)
        q.x += r.left - v.left;
    else if (v.right < r.right)
        q.x += r.right - v.right;
    ScrollToPosition(q.ToPoint());
    InvalidateAllViews(true);
}

void COutlineView::ClearLayoutCache()
{
    m_pCache->Clear();
}

void COutlineView::DocumentModifiedFlagWritten()
{
    m_pCache->Reopen();
}

void COutlineView::DocumentItemsChanged(const CItemChanges& changes)
{
    m_pCache->Drop(changes);
}

bool COutlineView::ItemsScattered() const
{
    return m_pCache->ItemsScattered();
}

void COutlineView::InvalidateAllViews(bool bErase)
{
    if (m_pDoc)
        m_pDoc->UpdateAllViews(bErase);
}

// ---- window events -----------------------------------------------------------------

void COutlineView::OnInitialUpdate()
{
    m_layout = LayoutStyleFromOption(m_pDoc->m_nLayoutOption);
    SetScrollSizes(GetOutlineSize());
    EndEdit();
}

void COutlineView::OnMouseWheel(int nDelta)
{
    // Saturating: the step has no bound of its own, but must not overflow.
    if (nDelta < 0) {
        if (m_nZoom > std::numeric_limits<int>::min())
            --m_nZoom;
    } else if (m_nZoom < std::numeric_limits<int>::max()) {
        ++m_nZoom;
    }
    InvalidateAllViews(true);
}

void COutlineView::OnMButtonDown()
{
    m_nZoom = 0;
    InvalidateAllViews(true);
}

void COutlineView::OnSize()
{
    ClearLayoutCache();
    InvalidateAllViews(true);
}

void COutlineView::ApplyZoomGuard(CSize client)
{
    // An empty client area would raise the step at every paint without end.
    if (client.cx <= 0 || client.cy <= 0)
        return;
    const double w = client.cx;
    const double h = client.cy;
    // A call corrects by single steps, so a zoom far out of range needs several paints to return.
    // A client 800 wide at scale 0.001 gives 0.8, truncated to 0, and raises the step.
    double scale = CZoomFont::ScaleOfStep(m_nZoom);
    if ((std::trunc(w * scale) < 1 || std::trunc(h * scale) < 1) && m_nZoom < std::numeric_limits<int>::max()) {
        ++m_nZoom;
        scale = CZoomFont::ScaleOfStep(m_nZoom);
    }
    const double kLimit = 536870911.0;
    if ((std::trunc(w * scale) >= kLimit || std::trunc(h * scale) >= kLimit)
        && m_nZoom > std::numeric_limits<int>::min())
        --m_nZoom;
}

void COutlineView::OnBeginPrinting()
{
    EndEdit();
    ClearLayoutCache();
}

void COutlineView::OnEndPrinting()
{
    // Rectangles measured for the printer must not serve the next screen paint.
    ClearLayoutCache();
}
