/*
 * Measures an item's texts and turns the extents into its four rectangles at origin (0, 0). A pass
 * first fills a CLayoutMetrics from the drawing context and the document. MeasureItemExtents then
 * reduces an item to a few extents and a line count, from which ArrangeItemRects builds the
 * rectangles without a context. Both must be given the same metrics and style, since the extents
 * record neither.
 */
#include "view/ItemMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

const char* const kItemMarkers[3] = {"+ ", "- ", "* "};

int ItemMarkerIndex(const CEntity* pItem)
{
    // An instance gives 0 collapsed or 1 expanded; anything else starts at 2, and its 3 when
    // expanded is cut back to 2, so the index stays inside kItemMarkers.
    const int k = (pItem->IsExpanded() ? 1 : 0) + (pItem->IsInstance() ? 0 : 2);
    return std::min(k, 2);
}

CRect64 CItemRects::Bounds() const
{
    CRect64 u = CRect64::From(rc[0]);
    for (int i = 1; i < 4; ++i)
        u = CRect64::Union(u, CRect64::From(rc[i]));
    return u;
}

CPoint64 CItemRects::TopCentre() const
{
    const CRect64 u = CRect64::Union(CRect64::From(rc[0]), CRect64::From(rc[1]));
    return {u.left + (u.right - u.left) / 2, u.top};
}

CPoint64 CItemRects::BottomCentre() const
{
    // Odd widths round to the right here and to the left in TopCentre: for edges 0 and 5 the top
    // centre is 2, the bottom one 3.
    const CRect64 u = CRect64::Union(CRect64::From(rc[2]), CRect64::From(rc[3]));
    return {u.right - (u.right - u.left) / 2, u.bottom};
}

CDrawRect CItemRects::At(CPoint64 o) const
{
    CDrawRect r;
    r.m_rectNumber = CRect64::From(rc[0]).Offset(o).ToRect();
    r.m_rectMarker = CRect64::From(rc[1]).Offset(o).ToRect();
    r.m_rectTitle = CRect64::From(rc[2]).Offset(o).ToRect();
    r.m_rectContent = CRect64::From(rc[3]).Offset(o).ToRect();
    return r;
}

namespace {

// The box width factor as the layout uses it: at least 1, so that the chart's
// characters-per-line estimate never divides by zero or goes negative.
double UsableBoxWidth(double d)
{
    // NaN fails every ordered comparison, so d < 1.0 alone would let it through; infinity becomes
    // 1 as well.
    if (!std::isfinite(d) || d < 1.0)
        return 1.0;
    return d;
}

int64_t CountLineFeeds(std::string_view s)
{
    int64_t n = 0;
    const char* p = s.data();
    const char* end = p + s.size();
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
        ++n;
        ++p;
    }
    return n;
}

// Wrapped lines of a chart box's content: every segment before a line feed
// counts its full lines plus one, the last segment plus two.
int64_t ChartContentLines(std::string_view s, int64_t k)
{
    int64_t n = 0;
    size_t p = 0;
    size_t start = 0;
    for (;;) {
        const size_t i = s.find('\n', start);
        if (i == std::string_view::npos)
            break;
        // p stays on the line feed, so the next segment's length includes it: "abc\ndefgh" with k
        // = 4 gives 3 / 4 + 1 = 1, then 6 / 4 + 2 = 3, together 4. Empty text gives 2.
        n += static_cast<int64_t>(i - p) / k + 1;
        p = i;
        start = i + 1;
    }
    n += static_cast<int64_t>(s.size() - p) / k + 2;
    return n;
}

} // namespace

CLayoutMetrics CLayoutMetrics::Measure(IDrawContext& dc, const CVantorelDoc& doc)
{
    CLayoutMetrics m;
    m.unit = dc.GetTextExtent("1");
    m.empty = dc.GetTextExtent("");
    for (int i = 0; i < 3; ++i)
        m.marker[i] = dc.GetTextExtent(kItemMarkers[i]);
    const double dFactor = UsableBoxWidth(doc.m_dBoxWidth);
    // Far beyond any real box; keeps the sums of a pass inside 64 bits.
    const double dWidth = std::min(std::trunc(m.unit.cx * dFactor), static_cast<double>(1 << 30));
    m.nBoxWidth = static_cast<int64_t>(dWidth);
    // The cap lies below the 64-bit maximum, because converting a double outside the integer's
    // range is undefined.
    m.nCharsPerLine = static_cast<int64_t>(std::min(std::trunc(dFactor), 4.0e18));
    m.bNumbers = (doc.m_nNumberingOption & 1) != 0;
    m.bSimpleSpacing = doc.m_bSimpleSpacing != 0;
    m.bAdditive = dc.HasAdditiveExtents();
    if (m.bAdditive) {
        for (int d = 0; d < 10; ++d) {
            const char digit[2] = {static_cast<char>('0' + d), 0};
            m.nDigitWidth[d] = dc.GetTextExtent(digit).cx;
        }
        m.nDotWidth = dc.GetTextExtent(".").cx;
        m.nOpenWidth = dc.GetTextExtent(" (").cx;
        m.nCloseWidth = dc.GetTextExtent(")").cx;
    }
    return m;
}

int64_t CLayoutMetrics::NumberPieceWidth(int64_t nValue) const
{
    uint64_t v = static_cast<uint32_t>(nValue);
    int64_t w = nDotWidth;
    // The body runs before the test so that 0 still counts one digit. With 8-pixel characters 42
    // gives 8 + 8 + 8 = 24.
    do {
        w += nDigitWidth[v % 10];
        v /= 10;
    } while (v != 0);
    return w;
}

CItemExtents MeasureItemExtents(IDrawContext& dc, const CLayoutMetrics& m, LayoutStyle style, const CEntity* pItem,
                                CSize number)
{
    CItemExtents e;
    e.nMarker = static_cast<uint8_t>(ItemMarkerIndex(pItem));
    const std::string_view content = pItem->GetContent().View();
    if (style == LayoutStyle::Chart) {
        e.nLines = static_cast<uint32_t>(ChartContentLines(content, m.nCharsPerLine));
    } else {
        e.number = number;
        e.title = dc.GetTextExtent(pItem->GetTitle().View());
        e.content = dc.GetTextExtent(content);
        e.nLines = static_cast<uint32_t>(1 + CountLineFeeds(content));
    }
    return e;
}

CItemRects ArrangeItemRects(const CLayoutMetrics& m, LayoutStyle style, const CItemExtents& e)
{
    const CSize marker = m.marker[e.nMarker];
    CRect64 a, b, c, d;
    if (style == LayoutStyle::Chart) {
        const int64_t w = m.nBoxWidth;
        const int64_t h = w / 2;
        const int64_t nLine = static_cast<int64_t>(m.unit.cy) + 2;
        const int64_t t = m.bNumbers ? nLine : 0;
        // x 0 is the middle of the box. With w = 160, a unit 16 high, numbers on and two content
        // lines, the number takes y 0 to 18, marker and title 18 to 36, the content 36 to 72. With
        // numbers off t is 0 and the lower rows move up by 18.
        a = {-h, 0, h, nLine};
        b = {-h, t, -h + marker.cx, t + nLine};
        c = {b.right, t, h, t + nLine};
        d = {-h, t + nLine, -h + w, t + nLine + m.unit.cy * int64_t{e.nLines} + 4};
    } else {
        a = {0, 0, e.number.cx, e.number.cy};
        b = {a.right, 0, a.right + marker.cx, marker.cy};
        c = {b.right, 0, b.right + e.title.cx, e.title.cy};
        d = {c.left, c.bottom, c.left + e.content.cx, c.bottom + static_cast<int64_t>(e.content.cy) * int64_t{e.nLines} + 4};
    }
    return {{a.ToRect(), b.ToRect(), c.ToRect(), d.ToRect()}};
}
