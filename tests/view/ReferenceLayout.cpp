/*
 * Computes where each outline item sits, paints it and finds it again, as a plain reference to
 * compare a faster layout against. Item turns an origin into four rectangles; FirstChildOrigin and
 * NextSiblingOrigin turn an origin into the next one; Subtree and Chain recurse over these two
 * steps and unite the bounds. FindOrigin and Search repeat the same walk to locate an item or a
 * point. In layout 0 the origin is an item's top left corner, in layout 1 the top centre of its
 * box. Nothing is remembered between calls, so each answer follows the document's present state.
 */
#include "ReferenceLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Indices count from 0 and are shown from 1, each followed by a dot: the path {0, 2} gives "1.3.".
std::string PathText(const CEntity* pItem)
{
    std::vector<int> path;
    pItem->GetIndexPath(path);
    std::string s;
    for (int e : path) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%u.", static_cast<unsigned>(e + 1));
        s += buf;
    }
    return s;
}

const char* Marker(const CEntity* pItem)
{
    static const char* const s_markers[] = {"+ ", "- ", "* "};
    return s_markers[(pItem->IsExpanded() ? 1 : 0) + (pItem->IsInstance() ? 0 : 2)];
}

// Replaces NaN, infinity and anything below 1 by 1, so 0.5 gives 1 and 2.5 stays. Item divides by
// the truncated result, which therefore must not reach 0.
double Factor(double d)
{
    return std::isfinite(d) && d >= 1 ? d : 1;
}

} // namespace

// Empty unless bit 0 of the numbering option is set. An item that is not an instance is taken to
// be a CEntityReference, and its target's path follows in brackets, as in "2.1. (1.3.)"; without a
// target its own path stands alone.
CString CReferenceLayout::Number(CEntity* pItem)
{
    if (!(m_doc.m_nNumberingOption & 1))
        return {};
    std::string s = PathText(pItem);
    if (!pItem->IsInstance()) {
        if (CEntity* pTarget = static_cast<CEntityReference*>(pItem)->GetTarget())
            s += " (" + PathText(pTarget) + ")";
    }
    return CString(s.c_str());
}

int CReferenceLayout::BoxWidth()
{
    return static_cast<int>(Unit().cx * Factor(m_doc.m_dBoxWidth));
}

void CReferenceLayout::Frame(const CRect& r)
{
    m_dc.MoveTo(r.left, r.top);
    m_dc.LineTo(r.right, r.top);
    m_dc.LineTo(r.right, r.bottom);
    m_dc.LineTo(r.left, r.bottom);
    m_dc.LineTo(r.left, r.top);
}

// Measures and optionally paints with the same code, so drawn and measured places can't drift
// apart. Layout 0 puts number, marker and title in a row with the content under the title; any
// other value builds the centred box.
CDrawRect CReferenceLayout::Item(CEntity* pItem, bool bDraw, int nLayout, int x, int y)
{
    CDrawRect r;
    const std::string content(pItem->GetContent().View());
    const bool bNumbers = m_doc.m_nNumberingOption & 1;
    if (nLayout == 0) {
        const CString number = Number(pItem);
        const CSize en = Ext(number.View());
        const CSize em = Ext(Marker(pItem));
        const CSize et = Ext(pItem->GetTitle().View());
        const CSize ec = Ext(content);
        // One more than the newlines, so empty content still takes up a line.
        const int n = 1 + static_cast<int>(std::count(content.begin(), content.end(), '\n'));
        r.m_rectNumber = {x, y, x + en.cx, y + en.cy};
        const CRect& a = r.m_rectNumber;
        r.m_rectMarker = {a.right, y, a.right + em.cx, y + em.cy};
        const CRect& b = r.m_rectMarker;
        r.m_rectTitle = {b.right, y, b.right + et.cx, y + et.cy};
        const CRect& c = r.m_rectTitle;
        r.m_rectContent = {c.left, c.bottom, c.left + ec.cx, c.bottom + ec.cy * n + 4};
        if (bDraw) {
            if (bNumbers)
                m_dc.TextOut(a.left, a.top, number.View());
            m_dc.TextOut(b.left, b.top, Marker(pItem));
            m_dc.TextOut(c.left, c.top, pItem->GetTitle().View());
            m_dc.DrawText(content, r.m_rectContent, DT_END_ELLIPSIS);
            if (pItem->m_bSelected) {
                const CRect bb = r.GetBounds();
                // The next row starts at the bounds' bottom, so the frame's lower edge is drawn
                // one pixel above it.
                Frame({bb.left, bb.top, bb.right, bb.bottom - 1});
            }
        }
        return r;
    }
    const int cy1 = Unit().cy;
    const int w = BoxWidth();
    const int h = w / 2;
    const int l = cy1 + 2;
    // Without numbers the title row moves up onto the number's rectangle, which keeps its place
    // and the same height l.
    const int t = bNumbers ? l : 0;
    const int k = static_cast<int>(Factor(m_doc.m_dBoxWidth));
    int n = 0;
    size_t p = 0;
    size_t start = 0;
    for (size_t i; (i = content.find('\n', start)) != std::string::npos;) {
        // Estimates wrapped lines at k characters each. As p stays on the newline, that character
        // counts towards the following line: with k = 6, "abc\ndefgh" gives 3/6 + 1 = 1 here and
        // 6/6 + 2 = 3 after the loop, 4 in all.
        n += static_cast<int>(i - p) / k + 1;
        p = i;
        start = i + 1;
    }
    n += static_cast<int>(content.size() - p) / k + 2;
    r.m_rectNumber = {x - h, y, x + h, y + l};
    const int em = Ext(Marker(pItem)).cx;
    r.m_rectMarker = {x - h, y + t, x - h + em, y + t + l};
    r.m_rectTitle = {r.m_rectMarker.right, y + t, x + h, y + t + l};
    // The right edge is taken from w rather than h, so an odd width isn't lost to rounding: w =
    // 165 gives h = 82, a title row 164 wide and content 165 wide.
    r.m_rectContent = {x - h, y + t + l, x - h + w, y + t + l + cy1 * n + 4};
    if (bDraw) {
        const CRect& a = r.m_rectNumber;
        const CRect& b = r.m_rectMarker;
        const CRect& c = r.m_rectTitle;
        const CRect& d = r.m_rectContent;
        if (bNumbers) {
            Frame(a);
            m_dc.DrawText(Number(pItem).View(), a.Offset(1, 1), 0);
        }
        m_dc.DrawText(Marker(pItem), {b.left + 1, b.top + 1, b.right, b.bottom}, 0);
        m_dc.DrawText(pItem->GetTitle().View(), {c.left + 1, c.top + 1, c.right, c.bottom}, 0x2810);
        Frame(CRect::Union(b, c));
        m_dc.DrawText(content, {d.left + 1, d.top + 1, d.right, d.bottom}, 0x2810);
        Frame(d);
        if (pItem->m_bSelected) {
            const CRect bb = r.GetBounds();
            Frame({bb.left + 1, bb.top + 1, bb.right - 1, bb.bottom - 1});
        }
    }
    return r;
}

// Looks at the visible items of that depth under all parents, not just one group of siblings, so
// that the children below them can start at a common height. Gives 0 when no visible item has this
// depth.
int CReferenceLayout::RowHeight(int nDepth)
{
    int h = 0;
    CEntityList list;
    if (CEntity* pTop = m_doc.GetFirstItem())
        pTop->GetVisibleChainList(list, nullptr);
    for (CEntity* pItem : list) {
        if (pItem->GetDepth() == nDepth)
            h = std::max(h, Item(pItem, false, m_nViewLayout, 0, 0).GetBounds().Height());
    }
    return h;
}

CPoint CReferenceLayout::FirstChildOrigin(int x, int y, CEntity* pItem, int nLayout)
{
    const CDrawRect r = Item(pItem, false, nLayout, x, y);
    if (nLayout == 0)
        return {r.m_rectContent.left, r.GetBounds().bottom};
    const CPoint b = r.GetBottomCentre();
    if (CEntity* c = pItem->GetFirstVisibleChild()) {
        // A trial layout of the children at the parent's own origin shows how far the row reaches
        // to either side of its first child.
        const CRect row = Chain({x, y}, c, false, 1);
        const int w = row.right - row.left;
        const int hr = RowHeight(pItem->GetDepth());
        // Centres the row under the parent. If the trial with x = 0 ran from -50 to 250, w is 300
        // and the first child goes to b.x + 50 - 150, so the row covers b.x - 150 to b.x + 150.
        return {b.x + (x - row.left) - w / 2, y + hr + 5 * Unit().cy};
    }
    return {b.x, b.y + 5 * Unit().cy};
}

int CReferenceLayout::Span(CEntity* pItem)
{
    CEntityList list;
    pItem->GetVisibleSubtreeList(list);
    int d = 0;
    for (CEntity* p : list)
        d = std::max(d, p->GetDepth());
    return d - pItem->GetDepth();
}

// Like Span, but for the item together with its earlier siblings: the list starts at the first
// sibling and is given the next one as its end. RightContour covers the same group.
int CReferenceLayout::GroupSpan(CEntity* pItem)
{
    CEntityList list;
    pItem->GetFirstSibling()->GetVisibleChainList(list, pItem->GetNextSibling());
    int d = 0;
    for (CEntity* p : list)
        d = std::max(d, p->GetDepth());
    return d - pItem->GetDepth();
}

// In the list the next sibling goes below the item's visible descendants. In the chart, the
// distance is five units plus both half widths, plus whatever extra the subtrees need. A last
// sibling gets its own origin back there.
CPoint CReferenceLayout::NextSiblingOrigin(int x, int y, CEntity* pItem, int nLayout)
{
    if (nLayout == 0) {
        const CRect bounds = Item(pItem, false, 0, x, y).GetBounds();
        if (CEntity* c = pItem->GetFirstVisibleChild()) {
            const CPoint fo = FirstChildOrigin(x, y, pItem, 0);
            return {bounds.left, Chain(fo, c, false, 0).bottom};
        }
        return {bounds.left, bounds.bottom};
    }
    const int wi = Item(pItem, false, 1, x, y).GetBounds().Width();
    CEntity* pNext = pItem->GetNextSibling();
    if (!pNext)
        return {x, y};
    const int wn = Item(pNext, false, 1, x, y).GetBounds().Width();
    int extra = 0;
    if (m_doc.m_bSimpleSpacing) {
        const int s1 = Subtree({x, y}, pItem, false, 1).Width();
        const int s2 = Subtree({x, y}, pNext, false, 1).Width();
        // Adds half of what each subtree has over its own box. With boxes 100 wide and subtrees
        // 300 and 100 wide, extra is 0 + 100.
        extra = (s2 / 2 - wn / 2) + (s1 / 2 - wi / 2);
    } else {
        const int nD = GroupSpan(pItem);
        const int nE = Span(pNext);
        for (int i = 1; i <= nD && i <= nE; ++i) {
            // Both contours are measured from an origin of 0, so a - b is the overlap on this
            // level: a = 120 and b = -60 ask for 180. Levels that one side lacks are not compared,
            // which lets a deep branch reach beneath a shallow neighbour.
            const int a = RightContour(pItem, i, 0, 0).x;
            const int b = LeftContour(pNext, i, 0, 0).x;
            extra = std::max(extra, a - b);
        }
    }
    return {x + 5 * Unit().cx + wn / 2 + wi / 2 + extra, y};
}

CPoint CReferenceLayout::LastChildOrigin(CEntity* pItem, int x, int y)
{
    CPoint o{x, y};
    CEntity* c = pItem->GetFirstVisibleChild();
    if (!c)
        return o;
    o = FirstChildOrigin(x, y, pItem, 1);
    while (c->GetNextSibling()) {
        o = NextSiblingOrigin(o.x, o.y, c, 1);
        c = c->GetNextSibling();
    }
    return o;
}

// Finds the leftmost origin nLevel levels below the item when the item stands at x, y. If no
// visible item lies that deep, the given point comes back.
CPoint CReferenceLayout::LeftContour(CEntity* pItem, int nLevel, int x, int y)
{
    CPoint out{x, y};
    bool bFound = false;
    if (nLevel == 1) {
        if (pItem->GetFirstVisibleChild())
            out = FirstChildOrigin(x, y, pItem, 1);
    } else if (nLevel > 1) {
        CPoint o = FirstChildOrigin(x, y, pItem, 1);
        for (CEntity* c = pItem->GetFirstVisibleChild(); c; c = c->GetNextSibling()) {
            // Children too shallow for the level must be skipped, since their fallback point would
            // otherwise enter the minimum.
            if (nLevel - 1 < Span(c) + 1) {
                const CPoint r = LeftContour(c, nLevel - 1, o.x, o.y);
                if (!bFound)
                    out = r;
                bFound = true;
                out.x = std::min(out.x, r.x);
            }
            o = NextSiblingOrigin(o.x, o.y, c, 1);
        }
    }
    return out;
}

// The rightmost origin nLevel levels below the item or any of its earlier siblings, as a wide
// branch further left may stick out beyond the item's own. The recursion ends because it moves to
// earlier siblings or deeper levels.
CPoint CReferenceLayout::RightContour(CEntity* pItem, int nLevel, int x, int y)
{
    CPoint out{x, y};
    bool bFound = false;
    CEntity* cur = pItem;
    int cx = x;
    for (;;) {
        if (nLevel == 1) {
            if (cur->GetFirstVisibleChild()) {
                const CPoint o = LastChildOrigin(cur, cx, y);
                if (!bFound)
                    out = o;
                bFound = true;
                out.x = std::max(out.x, o.x);
            }
        } else if (nLevel > 1) {
            CPoint o = FirstChildOrigin(cx, y, cur, 1);
            for (CEntity* c = cur->GetFirstVisibleChild(); c; c = c->GetNextSibling()) {
                if (nLevel - 1 < Span(c) + 1) {
                    const CPoint r = RightContour(c, nLevel - 1, o.x, o.y);
                    if (!bFound)
                        out = r;
                    bFound = true;
                    out.x = std::max(out.x, r.x);
                }
                o = NextSiblingOrigin(o.x, o.y, c, 1);
            }
        }
        CEntity* p = cur->GetPrevSiblingEntity();
        if (!p)
            return out;
        // Steps back by the distance that placed cur after p, so cx becomes p's origin.
        cx = cx - NextSiblingOrigin(0, 0, p, 1).x;
        cur = p;
    }
}

CRect CReferenceLayout::Subtree(CPoint o, CEntity* pItem, bool bDraw, int nLayout)
{
    if (!pItem)
        return {o.x, o.y, o.x, o.y};
    CRect result = Item(pItem, bDraw, nLayout, o.x, o.y).GetBounds();
    const CPoint fo = FirstChildOrigin(o.x, o.y, pItem, nLayout);
    result = CRect::Union(result, Chain(fo, pItem->GetFirstVisibleChild(), bDraw, nLayout));
    // The children are already painted here, so the lines go on top of them.
    if (nLayout == 1 && bDraw)
        Connectors(pItem, o);
    return result;
}

void CReferenceLayout::Connectors(CEntity* pItem, CPoint o)
{
    // Half the vertical gap between rows: the horizontal bar runs at this height above the
    // children, and the vertical lines go one pixel past it.
    const int d = 5 * Unit().cy / 2;
    const CDrawRect r = Item(pItem, false, 1, o.x, o.y);
    if (pItem->GetParentEntity()) {
        const CPoint t = r.GetTopCentre();
        m_dc.MoveTo(t.x, t.y);
        m_dc.LineTo(t.x, t.y - d - 1);
    }
    if (CEntity* c = pItem->GetFirstVisibleChild()) {
        const CPoint bc = r.GetBottomCentre();
        // This position is looked up from the top of the outline with no offset, so the y in o
        // must come from a drawing that starts at 0, as All does.
        const CPoint ct = FindRect(c, {0, 0}).GetTopCentre();
        m_dc.MoveTo(bc.x, bc.y);
        m_dc.LineTo(bc.x, ct.y - d + 1);
        const CPoint f = FindOrigin(c, pItem, 1, o.x, o.y).origin;
        const CPoint l = FindOrigin(static_cast<CEntity*>(c->GetLastSibling()), pItem, 1, o.x, o.y).origin;
        m_dc.MoveTo(f.x, f.y - d);
        m_dc.LineTo(l.x, l.y - d);
    }
}

CRect CReferenceLayout::Chain(CPoint o, CEntity* pItem, bool bDraw, int nLayout)
{
    if (!pItem)
        return {o.x, o.y, o.x, o.y};
    CRect result = Subtree(o, pItem, bDraw, nLayout);
    const CPoint no = NextSiblingOrigin(o.x, o.y, pItem, nLayout);
    return CRect::Union(result, Chain(no, pItem->GetNextSibling(), bDraw, nLayout));
}

CRect CReferenceLayout::All(int nLayout, CEntity* pTop, bool bDraw)
{
    int x0 = 0;
    if (nLayout == 1)
        x0 = -Chain({0, 0}, pTop, false, 1).left;
    return Chain({x0, 0}, pTop, bDraw, nLayout);
}

// Searches the item, its visible children, then its later siblings, carrying the origin along. On
// failure bFound is false and the origin is the one following the last sibling visited.
COutlineView::FoundOrigin CReferenceLayout::FindOrigin(CEntity* pTarget, CEntity* pCurrent, int nLayout, int x,
                                                       int y)
{
    COutlineView::FoundOrigin result{pCurrent == pTarget, {x, y}};
    if (result.bFound)
        return result;
    Item(pCurrent, false, nLayout, x, y);
    if (CEntity* c = pCurrent->GetFirstVisibleChild()) {
        const CPoint fo = FirstChildOrigin(x, y, pCurrent, nLayout);
        result = FindOrigin(pTarget, c, nLayout, fo.x, fo.y);
    }
    if (!result.bFound) {
        const CPoint no = NextSiblingOrigin(x, y, pCurrent, nLayout);
        result.origin = no;
        if (CEntity* s = pCurrent->GetNextSibling())
            result = FindOrigin(pTarget, s, nLayout, no.x, no.y);
    }
    return result;
}

CDrawRect CReferenceLayout::FindRect(CEntity* pItem, CPoint ptOffset)
{
    CEntity* pTop = m_doc.GetFirstItem();
    int x0 = ptOffset.x;
    if (m_nViewLayout == 1)
        x0 -= Chain({0, 0}, pTop, false, 1).left;
    const COutlineView::FoundOrigin f = FindOrigin(pItem, pTop, m_nViewLayout, x0, ptOffset.y);
    return Item(pItem, false, m_nViewLayout, f.origin.x, f.origin.y);
}

// Same order as FindOrigin; the first rectangle containing the point wins, so where margins
// overlap the earlier item is returned.
CEntity* CReferenceLayout::Search(CEntity* pItem, CPoint o, CPoint pt, bool bMargin, const CRect& client)
{
    if (!pItem)
        return nullptr;
    CRect b = Item(pItem, false, m_nViewLayout, o.x, o.y).GetBounds();
    if (bMargin) {
        // Half the chart's gap on each side, so the margins of neighbouring boxes meet in the
        // middle.
        const int mx = 5 * Unit().cx / 2;
        const int my = 5 * Unit().cy / 2;
        b = {b.left - mx, b.top - my, b.right + mx, b.bottom + my};
    }
    if (m_nViewLayout == 0) {
        // In the list a row answers across the whole client width, not just over its text.
        b.left = std::min(b.left, client.left);
        b.right = std::max(b.right, client.right);
    }
    if (b.PtInRect(pt))
        return pItem;
    if (CEntity* c = pItem->GetFirstVisibleChild()) {
        if (CEntity* pHit = Search(c, FirstChildOrigin(o.x, o.y, pItem, m_nViewLayout), pt, bMargin, client))
            return pHit;
    }
    return Search(pItem->GetNextSibling(), NextSiblingOrigin(o.x, o.y, pItem, m_nViewLayout), pt, bMargin, client);
}

CEntity* CReferenceLayout::ItemFromPoint(CPoint pt, bool bMargin, const CRect& client)
{
    CEntity* pTop = m_doc.GetFirstItem();
    int x0 = 0;
    if (m_nViewLayout == 1 && pTop)
        x0 = -Chain({0, 0}, pTop, false, 1).left;
    return Search(pTop, {x0, 0}, pt, bMargin, client);
}
