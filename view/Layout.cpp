/*
 * Answers the view's questions about where items stand: origins, contours, bounds, hits and
 * searches. The layout cache holds offsets relative to an item or its row; the methods here add
 * the caller's origin in 64 bits and saturate at the end. Chain has to run before Slot or
 * SubtreeBounds are read, because those take no drawing context and so cannot lay anything out. A
 * chart is laid out around x 0 and then moved right by ChartShift, while a list starts at 0.
 */
#include "view/LayoutCache.h"
#include "view/OutlineView.h"

#include <algorithm>
#include <cmath>

// ---- CDrawRect -----------------------------------------------------------------

namespace {

CItemRects ToItemRects(const CDrawRect& r)
{
    return {{r.m_rectNumber, r.m_rectMarker, r.m_rectTitle, r.m_rectContent}};
}

} // namespace

CRect CDrawRect::GetBounds() const
{
    return ToItemRects(*this).Bounds().ToRect();
}

CPoint CDrawRect::GetTopCentre() const
{
    return ToItemRects(*this).TopCentre().ToPoint();
}

CPoint CDrawRect::GetBottomCentre() const
{
    return ToItemRects(*this).BottomCentre().ToPoint();
}

CDrawRect CDrawRect::Offset(int dx, int dy) const
{
    return ToItemRects(*this).At({dx, dy});
}

// ---- items -----------------------------------------------------------------------

const char* COutlineView::GetItemMarker(const CEntity* pItem)
{
    return kItemMarkers[ItemMarkerIndex(pItem)];
}

CString COutlineView::GetNumberText(CEntity* pItem)
{
    if (!pItem || !(m_pDoc->m_nNumberingOption & 1))
        return {};
    return m_pCache->NumberText(pItem);
}

int COutlineView::GetBoxWidth(IDrawContext& dc)
{
    // Measures afresh instead of asking the cache for its metrics, so the call leaves the cache's
    // pass as it is.
    return SaturateInt(CLayoutMetrics::Measure(dc, *m_pDoc).nBoxWidth);
}

// ---- origins -----------------------------------------------------------------------

CPoint COutlineView::GetFirstChildOrigin(IDrawContext& dc, int x, int y, CEntity* pItem, LayoutStyle style)
{
    // The cached distance is relative to the item's own origin, so one layout serves whatever x
    // and y the caller passes.
    const CPoint64 d = m_pCache->Chain(dc, style, pItem).firstChild;
    return CPoint64{x + d.x, y + d.y}.ToPoint();
}

CPoint COutlineView::GetNextSiblingOrigin(IDrawContext& dc, int x, int y, CEntity* pItem, LayoutStyle style)
{
    const CPoint64 d = m_pCache->Chain(dc, style, pItem).nextSibling;
    return CPoint64{x + d.x, y + d.y}.ToPoint();
}

int COutlineView::GetRowHeight(IDrawContext& dc, int nDepth)
{
    return SaturateInt(m_pCache->RowHeight(dc, nDepth));
}

CPoint COutlineView::GetLastChildOrigin(IDrawContext& dc, CEntity* pItem, int x, int y)
{
    CEntity* pChild = pItem->GetFirstVisibleChild();
    if (!pChild)
        return {x, y};
    const CPoint64 fc = m_pCache->Chain(dc, LayoutStyle::Chart, pItem).firstChild;
    CEntity* pLast = pChild;
    while (CEntity* pNext = pLast->GetNextSibling())
        pLast = pNext;
    // posInChain counts from the first child, hence the sum of three parts: with y = 10, fc.y = 40
    // and pos.y = 0 the last child stands at y 50. An item without visible children returns the
    // given point.
    const CPoint64 pos = m_pCache->Slot(LayoutStyle::Chart, pLast).posInChain;
    return CPoint64{x + fc.x + pos.x, y + fc.y + pos.y}.ToPoint();
}

namespace {

enum class Side { Left, Right };

} // namespace

// The extreme x among the level-nLevel descendants of the given items, each
// standing at its origin; the y of the first found. Walks the subtrees down to
// that level only.
static bool ContourOf(CLayoutCache& cache, const std::vector<std::pair<CEntity*, CPoint64>>& roots, int nLevel,
                      Side side, CPoint64& out)
{
    struct Frame
    {
        CEntity* pItem;
        CPoint64 o;
        int nLevel;
    };
    bool bFound = false;
    std::vector<Frame> stack;
    // Pushed in reverse so that the first root is popped first; the y reported is that of the
    // first item found, so the order matters.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        stack.push_back({it->first, it->second, 0});
    while (!stack.empty()) {
        const Frame f = stack.back();
        stack.pop_back();
        if (f.nLevel == nLevel) {
            // The first hit sets x and y, later ones move x alone. With hits at x 30, 10 and 50
            // the left side ends at 10 and the right side at 50.
            if (!bFound)
                out = f.o;
            else
                out.x = side == Side::Left ? std::min(out.x, f.o.x) : std::max(out.x, f.o.x);
            bFound = true;
            continue;
        }
        CEntity* pChild = f.pItem->GetFirstVisibleChild();
        if (!pChild)
            continue;
        const CPoint64 fc = cache.Slot(LayoutStyle::Chart, f.pItem).firstChild;
        std::vector<Frame> kids;
        CPoint64 o{f.o.x + fc.x, f.o.y + fc.y};
        for (CEntity* c = pChild; c; c = c->GetNextSibling()) {
            kids.push_back({c, o, f.nLevel + 1});
            const CPoint64 ns = cache.Slot(LayoutStyle::Chart, c).nextSibling;
            // Each child is placed by its left neighbour's distance, so the origins have to be
            // summed from the first child on.
            o = {o.x + ns.x, o.y + ns.y};
        }
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
    // When the level has no items out is untouched, and both callers then return the point they
    // were given.
    return bFound;
}

CPoint COutlineView::GetLeftContour(IDrawContext& dc, CEntity* pItem, int nLevel, int x, int y)
{
    CPoint64 out{x, y};
    if (nLevel < 1)
        return {x, y};
    // Lays out the row and what hangs below it, since ContourOf reads slots without being able to
    // fill them.
    m_pCache->Chain(dc, LayoutStyle::Chart, pItem);
    ContourOf(*m_pCache, {{pItem, {x, y}}}, nLevel, Side::Left, out);
    return out.ToPoint();
}

CPoint COutlineView::GetRightContour(IDrawContext& dc, CEntity* pItem, int nLevel, int x, int y)
{
    CPoint64 out{x, y};
    if (nLevel < 1)
        return {x, y};
    m_pCache->Chain(dc, LayoutStyle::Chart, pItem);
    // The item and its preceding siblings, each placed from its right
    // neighbour's distance.
    std::vector<std::pair<CEntity*, CPoint64>> group;
    CPoint64 o{x, y};
    // Walks leftwards from the item: at x = 100 with a previous sibling whose distance to its next
    // is 60, that sibling is placed at 40. The preceding siblings count because one of their
    // subtrees may reach further right than the item's own.
    for (CEntity* p = pItem; p;) {
        group.emplace_back(p, o);
        CEntity* pPrev = p->GetPrevSiblingEntity();
        if (pPrev)
            o.x -= m_pCache->Slot(LayoutStyle::Chart, pPrev).nextSibling.x;
        p = pPrev;
    }
    ContourOf(*m_pCache, group, nLevel, Side::Right, out);
    return out.ToPoint();
}

// ---- bounds ------------------------------------------------------------------------

CRect COutlineView::LayoutSubtree(IDrawContext& dc, CPoint o, CEntity* pItem, bool bDraw, LayoutStyle style)
{
    // A missing item still yields a rectangle, empty and standing at the given origin.
    if (!pItem)
        return {o.x, o.y, o.x, o.y};
    m_pCache->Chain(dc, style, pItem);
    const CRect64 r = m_pCache->SubtreeBounds(style, pItem).Offset(o.x, o.y);
    if (bDraw)
        PaintWalk(dc, pItem, {o.x, o.y}, false, style);
    return r.ToRect();
}

CRect COutlineView::LayoutChain(IDrawContext& dc, CPoint o, CEntity* pItem, bool bDraw, LayoutStyle style)
{
    return LayoutChain64(dc, {o.x, o.y}, pItem, bDraw, style).ToRect();
}

CRect64 COutlineView::LayoutChain64(IDrawContext& dc, CPoint64 o, CEntity* pItem, bool bDraw, LayoutStyle style)
{
    if (!pItem)
        return {o.x, o.y, o.x, o.y};
    // Noted just for a layout that starts at the document's first item, which covers the whole
    // outline; a chain begun elsewhere leaves the flag alone.
    if (pItem == m_pDoc->GetFirstItem())
        m_pCache->m_bOutlineLaidOut = true;
    const CRect64 r = m_pCache->Chain(dc, style, pItem).chain.Offset(o);
    if (bDraw)
        PaintWalk(dc, pItem, o, true, style);
    return r;
}

int64_t COutlineView::ChartShift(IDrawContext& dc, CEntity* pTop)
{
    // Laid out at x 0 the chart may reach left of it. If its left edge is -80 the shift is 80,
    // which brings that edge to 0; without items the shift is 0.
    return -LayoutChain64(dc, {0, 0}, pTop, false, LayoutStyle::Chart).left;
}

CRect COutlineView::LayoutAll(LayoutStyle style, IDrawContext& dc, CEntity* pTop, bool bDraw)
{
    const int64_t x0 = style == LayoutStyle::Chart ? ChartShift(dc, pTop) : 0;
    // For the chart this is the second request for the same chain; the first one left its stamps
    // in the cache, so nothing is computed twice.
    return LayoutChain64(dc, {x0, 0}, pTop, bDraw, style).ToRect();
}

CRect COutlineView::GetOutlineBounds()
{
    std::unique_ptr<IDrawContext> pDc = CreateMeasuringContext();
    // Declared after pDc, so it is destroyed first, while the context it was given still exists.
    CZoomFont font(*pDc, m_nZoom);
    return LayoutAll(m_layout, *pDc, m_pDoc->GetFirstItem(), false);
}

CSize COutlineView::GetOutlineSize()
{
    // The edges are already saturated and may lie up to 2^32 - 1 apart, which an int difference
    // cannot hold; widening first lets the size saturate instead of overflow.
    const CRect64 r = CRect64::From(GetOutlineBounds());
    return {SaturateInt(r.Width()), SaturateInt(r.Height())};
}

// ---- searching ---------------------------------------------------------------------

COutlineView::FoundOrigin COutlineView::FindItemOrigin(IDrawContext& dc, CEntity* pTarget, CEntity* pCurrent,
                                                       LayoutStyle style, int x, int y)
{
    // The origin is meaningful without a find too: it is then the place after the chain's last
    // item, or the given point if there is no current item.
    const CLayoutCache::CFound f = m_pCache->FindOrigin(dc, pTarget, pCurrent, style, {x, y});
    return {f.bFound, f.origin.ToPoint()};
}

CDrawRect COutlineView::FindItemRectOn(IDrawContext& dc, CEntity* pItem, CPoint ptOffset)
{
    const LayoutStyle style = m_layout;
    CEntity* pTop = m_pDoc->GetFirstItem();
    int64_t x0 = ptOffset.x;
    if (style == LayoutStyle::Chart)
        x0 += ChartShift(dc, pTop);
    const CLayoutCache::CFound f = m_pCache->FindOrigin(dc, pItem, pTop, style, {x0, ptOffset.y});
    // Rects comes first because it makes sure the item is measured; ItemRects then gives the
    // rectangles at (0, 0), and At moves them to the origin found.
    return m_pCache->ItemRects(style, m_pCache->Rects(dc, style, pItem)).At(f.origin);
}

CDrawRect COutlineView::FindItemRect(CEntity* pItem, CPoint ptOffset)
{
    std::unique_ptr<IDrawContext> pDc = CreateMeasuringContext();
    CZoomFont font(*pDc, m_nZoom);
    return FindItemRectOn(*pDc, pItem, ptOffset);
}

CEntity* COutlineView::ItemFromPoint(CPoint pt, bool bMargin)
{
    CEntity* pTop = m_pDoc->GetFirstItem();
    if (!pTop)
        return nullptr;
    std::unique_ptr<IDrawContext> pDc = CreateMeasuringContext();
    CZoomFont font(*pDc, m_nZoom);
    IDrawContext& dc = *pDc;
    const LayoutStyle style = m_layout;
    const int64_t x0 = style == LayoutStyle::Chart ? ChartShift(dc, pTop) : 0;
    m_pCache->Chain(dc, style, pTop);
    const CLayoutMetrics& m = m_pCache->Metrics(dc);
    // Two and a half units on each side: a unit of 8 by 16 gives margins of 20 and 40 pixels.
    const int64_t mx = bMargin ? (5 * static_cast<int64_t>(m.unit.cx)) / 2 : 0;
    const int64_t my = bMargin ? (5 * static_cast<int64_t>(m.unit.cy)) / 2 : 0;
    const CRect client = GetClientRect();

    // Visible pre-order: an item, its descendants, then its next siblings.
    struct Frame
    {
        CEntity* pItem;
        CPoint64 o;
    };
    // Only items whose bounds grown by the margins hold pt can be hit; in
    // the list a line reaches across the window.
    constexpr int64_t kFar = int64_t{1} << 62;
    // Growing the point by the margins equals growing each item, and the 1 makes up for the
    // exclusive edges. With pt.x = 50 and mx = 20 the area is 30 to 71: a box starting at 70 meets
    // it, just as 70 - 20 = 50 includes the point.
    const CRect64 area = style == LayoutStyle::List
        ? CRect64{-kFar, pt.y - my, kFar, pt.y + my + 1}
        : CRect64{pt.x - mx, pt.y - my, pt.x + mx + 1, pt.y + my + 1};
    CPoint64 o0{x0, 0};
    // May skip leading members of a long row; o0 is moved along to the origin of the item
    // returned.
    pTop = m_pCache->FirstReaching(style, nullptr, pTop, area, o0);
    std::vector<Frame> stack{{pTop, o0}};
    while (!stack.empty()) {
        const Frame f = stack.back();
        stack.pop_back();
        const CLayoutCache::CItemSlot& slot = m_pCache->Slot(style, f.pItem);
        CRect64 b = m_pCache->ItemBounds(style, slot).Offset(f.o);
        b = {b.left - mx, b.top - my, b.right + mx, b.bottom + my};
        if (style == LayoutStyle::List) {
            b.left = std::min<int64_t>(b.left, client.left);
            b.right = std::max<int64_t>(b.right, client.right);
        }
        // Grown boxes can overlap, and then the first item in visible pre-order wins.
        if (pt.x >= b.left && pt.x < b.right && pt.y >= b.top && pt.y < b.bottom)
            return f.pItem;
        // The sibling is pushed before the child, so the child's branch is popped and searched
        // first. A sibling whose remaining chain misses the area is left out, which ends the
        // search of that row.
        if (CEntity* pNext = f.pItem->GetNextSibling()) {
            const CPoint64 on{f.o.x + slot.nextSibling.x, f.o.y + slot.nextSibling.y};
            if (m_pCache->Slot(style, pNext).chain.Offset(on).Intersects(area))
                stack.push_back({pNext, on});
        }
        if (CEntity* pChild = f.pItem->GetFirstVisibleChild()) {
            CPoint64 oc{f.o.x + slot.firstChild.x, f.o.y + slot.firstChild.y};
            pChild = m_pCache->FirstReaching(style, f.pItem, pChild, area, oc);
            stack.push_back({pChild, oc});
        }
    }
    return nullptr;
}

int COutlineView::GetHitZone(CEntity* pItem, CPoint pt)
{
    const CRect64 b = CRect64::From(FindItemRect(pItem, {0, 0}).GetBounds());
    auto in = [&pt](const CRect64& r) { return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom; };
    if (!in(b))
        return 0;
    // The last four pixels form zone 2: with bounds from 0 to 100, x 95 gives 1 and x 96 gives 2.
    // An item four pixels wide or narrower has no zone 1.
    if (in({b.left, b.top, b.right - 4, b.bottom}))
        return 1;
    return 2;
}
