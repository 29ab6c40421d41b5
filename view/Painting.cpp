/*
 * Paints the outline on a drawing context, for the screen and for a single printed page. OnDraw
 * settles the zoom before choosing the font, then lays out and paints in one call; OnPrint
 * measures first and paints again in a font scaled to the page. PaintWalk goes through the tree
 * using the cache's rectangles, which are relative to each item's origin, and adds the origin as
 * it goes. It calls PaintItem on the way down and PaintConnectors on the way back. Coordinates
 * stay 64-bit until they reach the context.
 */
#include "view/LayoutCache.h"
#include "view/OutlineView.h"

#include <algorithm>

// The lines run on the right and bottom coordinates themselves, so a rectangle from 0 to 10 gets a
// frame 11 pixels wide. Callers that must stay inside an edge pass a smaller rectangle.
void COutlineView::DrawFrame(const CRect& rect, IDrawContext& dc)
{
    dc.MoveTo(rect.left, rect.top);
    dc.LineTo(rect.right, rect.top);
    dc.LineTo(rect.right, rect.bottom);
    dc.LineTo(rect.left, rect.bottom);
    dc.LineTo(rect.left, rect.top);
}

void COutlineView::PaintItem(IDrawContext& dc, LayoutStyle style, CEntity* pItem, const CItemRects& rects, CPoint64 o)
{
    // Only the lowest bit switches the numbers on: option 3 shows them, option 2 doesn't.
    const bool bNumbers = (m_pDoc->m_nNumberingOption & 1) != 0;
    const CRect64 a = CRect64::From(rects.rc[0]).Offset(o);
    const CRect64 b = CRect64::From(rects.rc[1]).Offset(o);
    const CRect64 c = CRect64::From(rects.rc[2]).Offset(o);
    const CRect64 d = CRect64::From(rects.rc[3]).Offset(o);
    const CRect64 bounds = rects.Bounds().Offset(o);
    const bool bSelected = pItem->m_bSelected != 0;
    if (style == LayoutStyle::List) {
        if (bNumbers)
            dc.TextOut(SaturateInt(a.left), SaturateInt(a.top), GetNumberText(pItem).View());
        dc.TextOut(SaturateInt(b.left), SaturateInt(b.top), GetItemMarker(pItem));
        dc.TextOut(SaturateInt(c.left), SaturateInt(c.top), pItem->GetTitle().View());
        dc.DrawText(pItem->GetContent().View(), d.ToRect(), DT_END_ELLIPSIS);
        if (bSelected)
            DrawFrame(CRect64{bounds.left, bounds.top, bounds.right, bounds.bottom - 1}.ToRect(), dc);
        return;
    }
    // DT_NOPREFIX prints an ampersand in a title or content as typed instead of underlining the
    // next letter.
    const unsigned nWrap = DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL;
    if (bNumbers) {
        DrawFrame(a.ToRect(), dc);
        dc.DrawText(GetNumberText(pItem).View(), a.Offset(1, 1).ToRect(), 0);
    }
    dc.DrawText(GetItemMarker(pItem), CRect64{b.left + 1, b.top + 1, b.right, b.bottom}.ToRect(), 0);
    dc.DrawText(pItem->GetTitle().View(), CRect64{c.left + 1, c.top + 1, c.right, c.bottom}.ToRect(), nWrap);
    // Marker and title share one frame. Their texts start one pixel inside it so that they don't
    // touch its line.
    DrawFrame(CRect64::Union(b, c).ToRect(), dc);
    dc.DrawText(pItem->GetContent().View(), CRect64{d.left + 1, d.top + 1, d.right, d.bottom}.ToRect(), nWrap);
    DrawFrame(d.ToRect(), dc);
    // Drawn one pixel inside the bounds, so the selection shows beside the item's own frames
    // instead of covering them.
    if (bSelected)
        DrawFrame(CRect64{bounds.left + 1, bounds.top + 1, bounds.right - 1, bounds.bottom - 1}.ToRect(), dc);
}

void COutlineView::PaintConnectors(IDrawContext& dc, CEntity* pItem, CPoint64 o, bool bDocumentPositions)
{
    const CLayoutMetrics& m = m_pCache->Metrics(dc);
    // The height of the row line above the children. With a unit height of 15, d is 37, so for a
    // child top at 200 the line lies at 163. The child's stub aims at 162 and the parent's stem at
    // 164, each one pixel past the line from its own side.
    const int64_t d = (5 * static_cast<int64_t>(m.unit.cy)) / 2;
    // Copies: finding the child's place below may grow the tables.
    const CLayoutCache::CItemSlot slot = m_pCache->Slot(LayoutStyle::Chart, pItem);
    const CItemRects rects = m_pCache->ItemRects(LayoutStyle::Chart, slot);
    if (m_pCache->Info(pItem).pParent) {
        const CPoint64 t = rects.TopCentre();
        dc.MoveTo(SaturateInt(o.x + t.x), SaturateInt(o.y + t.y));
        dc.LineTo(SaturateInt(o.x + t.x), SaturateInt(o.y + t.y - d - 1));
    }
    CEntity* pChild = pItem->GetFirstVisibleChild();
    if (!pChild)
        return;
    const CPoint64 bc = rects.BottomCentre();
    const CPoint64 f{o.x + slot.firstChild.x, o.y + slot.firstChild.y};
    // The child's top as the document places it; during a paint of the whole
    // outline that is where this walk stands.
    int64_t ctY;
    if (bDocumentPositions)
        ctY = f.y + m_pCache->ItemRects(LayoutStyle::Chart, m_pCache->Slot(LayoutStyle::Chart, pChild)).TopCentre().y;
    else
        ctY = FindItemRectOn(dc, pChild, {0, 0}).GetTopCentre().y;
    dc.MoveTo(SaturateInt(o.x + bc.x), SaturateInt(o.y + bc.y));
    dc.LineTo(SaturateInt(o.x + bc.x), SaturateInt(ctY - d + 1));
    CEntity* pLast = pChild;
    while (CEntity* pNext = pLast->GetNextSibling())
        pLast = pNext;
    // The last sibling's offset from the start of its row, so the row line needs no summing of the
    // steps between siblings.
    const CPoint64 pos = m_pCache->Slot(LayoutStyle::Chart, pLast).posInChain;
    dc.MoveTo(SaturateInt(f.x), SaturateInt(f.y - d));
    dc.LineTo(SaturateInt(f.x + pos.x), SaturateInt(f.y + pos.y - d));
}

void COutlineView::PaintWalk(IDrawContext& dc, CEntity* pStart, CPoint64 o, bool bChain, LayoutStyle style)
{
    // Must come first: the walk reads slots and bounds through calls that get no context to
    // measure on.
    m_pCache->Chain(dc, style, pStart);
    const CLayoutMetrics& m = m_pCache->Metrics(dc);
    const CRect clip = dc.GetClipBox();
    // Lines reach above a box by (5 * cy1) / 2 + 1 and frames one pixel past
    // its edges; a subtree outside the clip box grown by that paints nothing.
    const int64_t nAbove = (5 * static_cast<int64_t>(m.unit.cy)) / 2 + 2;

    // True when the walk starts exactly where the document's chart places pStart. PaintConnectors
    // can then take a child's top from the walk instead of searching for it from the outline's
    // top.
    bool bDocumentPositions = false;
    if (style == LayoutStyle::Chart && m_layout == LayoutStyle::Chart) {
        CEntity* pTop = m_pDoc->GetFirstItem();
        const int64_t x0 = ChartShift(dc, pTop);
        const CLayoutCache::CFound f = m_pCache->FindOrigin(dc, pStart, pTop, LayoutStyle::Chart, {x0, 0});
        bDocumentPositions = f.bFound && f.origin.x == o.x && f.origin.y == o.y;
    }

    // Each frame is visited twice: first to paint the item and push its children, then, once they
    // are done, to draw connectors and move to the next sibling. A sibling is pushed only after
    // its predecessor is popped, so the stack holds one frame per level however long a row is.
    struct Frame
    {
        CEntity* pItem;
        CPoint64 o;
        bool bChain;
        bool bEntered = false;
        bool bSkip = false;
    };
    // A walk along a row starts at the first member that can reach the clip
    // box grown as above, and ends once the rest of the row lies outside it.
    const CRect64 area{int64_t{clip.left} - 2, int64_t{clip.top} - 2, int64_t{clip.right} + 2,
                       int64_t{clip.bottom} + nAbove};
    if (bChain && m_pCache->Info(pStart).pFirstSibling == pStart)
        pStart = m_pCache->FirstReaching(style, m_pCache->Info(pStart).pParent, pStart, area, o);
    std::vector<Frame> stack{{pStart, o, bChain}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (!f.bEntered) {
            f.bEntered = true;
            // A skipped frame stays on the stack for its second visit, since later siblings may
            // still reach the area.
            f.bSkip = !m_pCache->SubtreeBounds(style, f.pItem).Offset(f.o).Intersects(area);
            if (f.bSkip)
                continue;
            const CLayoutCache::CItemSlot& slot = m_pCache->Slot(style, f.pItem);
            const CItemRects rects = m_pCache->ItemRects(style, slot);
            const CPoint64 fc = slot.firstChild;
            // Copied because push_back may move the stack's storage and leave f dangling; nothing
            // may read f after the push.
            const CPoint64 origin = f.o;
            CEntity* pChild = f.pItem->GetFirstVisibleChild();
            PaintItem(dc, style, f.pItem, rects, origin);
            if (pChild) {
                CPoint64 oc{origin.x + fc.x, origin.y + fc.y};
                pChild = m_pCache->FirstReaching(style, f.pItem, pChild, area, oc);
                stack.push_back({pChild, oc, true});
            }
            continue;
        }
        const Frame done = f;
        stack.pop_back();
        if (!done.bSkip && style == LayoutStyle::Chart)
            PaintConnectors(dc, done.pItem, done.o, bDocumentPositions);
        if (done.bChain) {
            if (CEntity* pNext = done.pItem->GetNextSibling()) {
                const CPoint64 ns = m_pCache->Slot(style, done.pItem).nextSibling;
                const CPoint64 on{done.o.x + ns.x, done.o.y + ns.y};
                // The chain box covers the sibling and all that follow it, so the row ends here
                // once none of them can reach the area.
                if (m_pCache->Slot(style, pNext).chain.Offset(on).Intersects(area))
                    stack.push_back({pNext, on, true});
            }
        }
    }
}

// ---- paint and print -------------------------------------------------------------

void COutlineView::OnDraw(IDrawContext& dc, bool bLeftButtonDown)
{
    if (!m_pDoc)
        return;
    const CRect client = GetClientRect();
    ApplyZoomGuard({client.right, client.bottom});
    // The lambda limits the font's life, so the font object is gone before the host is given new
    // scroll sizes.
    const CRect64 bounds = [&] {
        CZoomFont font(dc, m_nZoom);
        // The layout stays from paint to paint while nothing changed it; the
        // paint hears of what changed meanwhile, also in the middle of a
        // command (a dialog's own event loop paints). A context that can't
        // name its measurements may measure otherwise than the last one.
        m_pCache->Reopen();
        if (dc.MeasuringKey() == 0)
            ClearLayoutCache();
        const CRect64 r = CRect64::From(LayoutAll(m_layout, dc, m_pDoc->GetFirstItem(), true));
        // A drag frame without the button held is left over from a drag that ended, so it is
        // dropped before it can be drawn.
        if (!bLeftButtonDown)
            m_bShowDragFrame = false;
        if (m_bShowDragFrame) {
            DrawFrame(m_rectDragFrame, dc);
            if (m_bShowDropFrame)
                DrawFrame(m_rectDropFrame, dc);
        }
        return r;
    }();
    // One more than the bounds, because frames draw on the right and bottom edges.
    SetScrollSizes({SaturateInt(bounds.Width() + 1), SaturateInt(bounds.Height() + 1)});
    if (m_nDragMode == 2)
        ShowWidthCursor();
}

void COutlineView::OnPrint(IDrawContext& dc, const CRect& rectDraw, bool bLeftButtonDown)
{
    if (!dc.IsPrinting()) {
        OnDraw(dc, bLeftButtonDown);
        return;
    }
    if (!m_pDoc)
        return;
    const double ph = static_cast<double>(CRect64::From(rectDraw).Height());
    const double pw = static_cast<double>(CRect64::From(rectDraw).Width());
    const double dScale = CZoomFont::ScaleOfStep(m_nZoom);
    CZoomFont measuring(dc, dScale);
    ClearLayoutCache();
    const CRect64 m = CRect64::From(LayoutAll(m_layout, dc, m_pDoc->GetFirstItem(), false));
    // An empty outline divides by zero; the font then clamps whatever comes.
    const double hr = ph / static_cast<double>(m.Height());
    const double wr = pw / static_cast<double>(m.Width());
    // The smaller ratio makes both directions fit. A page of 2000 by 3000 and an outline of 500 by
    // 1000 give ratios 4 and 3, so the font grows by 3.
    const double s = hr < wr ? hr : wr;
    CZoomFont printing(dc, s * dScale);
    // The stored rectangles belong to the measuring font; painting with them would place the
    // scaled text in boxes of the old size.
    ClearLayoutCache();
    LayoutAll(m_layout, dc, m_pDoc->GetFirstItem(), true);
}
