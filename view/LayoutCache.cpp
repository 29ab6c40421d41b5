#include "view/LayoutCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

int SaturateInt(int64_t n)
{
    return static_cast<int>(
        std::clamp<int64_t>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

CRect64 CRect64::Union(const CRect64& a, const CRect64& b)
{
    if (a.IsEmpty())
        return b.IsEmpty() ? CRect64{} : b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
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

int64_t CLayoutMetrics::NumberPieceWidth(int64_t nValue) const
{
    // "%u." of the value.
    uint64_t v = static_cast<uint32_t>(nValue);
    int64_t w = nDotWidth;
    do {
        w += nDigitWidth[v % 10];
        v /= 10;
    } while (v != 0);
    return w;
}

void CContour::Merge(CContour&& other, int64_t dx, bool bMin)
{
    other.m_nOffset += dx;
    if (other.m_v.size() > m_v.size())
        std::swap(*this, other);
    const size_t na = m_v.size();
    const size_t nb = other.m_v.size();
    for (size_t i = 0; i < nb; ++i) {
        const int64_t a = m_v[na - 1 - i] + m_nOffset;
        const int64_t b = other.m_v[nb - 1 - i] + other.m_nOffset;
        m_v[na - 1 - i] = (bMin ? std::min(a, b) : std::max(a, b)) - m_nOffset;
    }
}

// ---- metrics ---------------------------------------------------------------

namespace {

// The box width factor as the layout uses it: at least 1, so that the chart's
// characters-per-line estimate never divides by zero or goes negative.
double UsableBoxWidth(double d)
{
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
        n += static_cast<int64_t>(i - p) / k + 1;
        p = i;
        start = i + 1;
    }
    n += static_cast<int64_t>(s.size() - p) / k + 2;
    return n;
}

} // namespace

const char* const kItemMarkers[3] = {"+ ", "- ", "* "};

int ItemMarkerIndex(const CEntity* pItem)
{
    const int k = (pItem->IsExpanded() ? 1 : 0) + (pItem->IsInstance() ? 0 : 2);
    return std::min(k, 2);
}

CLayoutMetrics CLayoutCache::MeasureMetrics(IDrawContext& dc, const CVantorelDoc& doc)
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

const CLayoutMetrics& CLayoutCache::Metrics(IDrawContext& dc)
{
    if (m_nMetricsPass != m_nPass) {
        const CLayoutMetrics m = MeasureMetrics(dc, *m_view.m_pDoc);
        const uint64_t nKey = dc.MeasuringKey();
        if (nKey == 0 || nKey != m_nMeasuringKey || !(m == m_metrics)) {
            if (++m_nMeasureGen == 0) {
                for (auto& table : m_measured) {
                    for (CMeasured& measured : table)
                        measured.nGen = 0;
                }
                m_nMeasureGen = 1;
            }
        }
        m_nMeasuringKey = nKey;
        m_metrics = m;
        m_nMetricsPass = m_nPass;
    }
    return m_metrics;
}

void CLayoutCache::Clear()
{
    m_bOutlineLaidOut = false;
    m_nPlaced = 0;
    m_nMeasuredInPass = 0;
    if (++m_nPass == 0) {
        // The stamps went round once: forget everything for real.
        m_bLastFullValid = false;
        m_places.clear();
        m_info.clear();
        m_slots[0].clear();
        m_slots[1].clear();
        m_nMetricsPass = 0;
        m_nRowPass = 0;
        m_nPass = 1;
    }
    if (CVantorelDoc* pDoc = m_view.m_pDoc)
        Reserve(pDoc->m_bank.GetSerialCount());
}

void CLayoutCache::Reserve(size_t nKey)
{
    if (nKey < m_places.size())
        return;
    size_t n = std::max(nKey + 1, m_places.size() * 3 / 2);
    // The whole bank at once, so that no table grows (and moves) mid-pass,
    // and room for an eighth more: growing tables of a large outline costs
    // far more than one command, so the first new items must not do it.
    if (CVantorelDoc* pDoc = m_view.m_pDoc) {
        const size_t nCount = pDoc->m_bank.GetSerialCount();
        n = std::max(n, nCount + nCount / 8 + 64);
    }
    m_places.resize(n);
    // A pass places each item once, after the empty record 0.
    m_info.resize(n + 1);
    for (int nLayout = 0; nLayout < 2; ++nLayout) {
        if (!m_slots[nLayout].empty())
            Slots(nLayout);
    }
}

std::vector<CLayoutCache::CItemSlot>& CLayoutCache::Slots(int nLayout)
{
    // A layout style's tables are made when it is first used: most windows
    // only ever show one.
    if (m_slots[nLayout].size() != m_info.size()) {
        m_slots[nLayout].resize(m_info.size());
        m_measured[nLayout].resize(m_places.size());
    }
    return m_slots[nLayout];
}

size_t CLayoutCache::Index(const CEntity* pItem)
{
    const size_t nKey = KeyOf(pItem);
    Reserve(nKey);
    CPlace& place = m_places[nKey];
    if (place.nPass != m_nPass) {
        place.nPass = m_nPass;
        place.nIndex = ++m_nPlaced;
    }
    return place.nIndex;
}

size_t CLayoutCache::Placed(const CEntity* pItem) const
{
    const size_t nKey = KeyOf(pItem);
    return nKey < m_places.size() && m_places[nKey].nPass == m_nPass ? m_places[nKey].nIndex : 0;
}

// ---- numbers ---------------------------------------------------------------

void CLayoutCache::SetInfo(CEntity* pItem, CEntity* pParent, CEntity* pFirst, int64_t nIndex, int64_t nDepth)
{
    CItemInfo& info = m_info[Index(pItem)];
    if (info.nPass != m_nPass || info.pParent != pParent || info.nIndex != nIndex)
        info.nWidthPass = 0;
    info.nPass = m_nPass;
    info.pParent = pParent;
    info.pFirstSibling = pFirst;
    info.nIndex = nIndex;
    info.nDepth = nDepth;
}

int64_t CLayoutCache::NumberWidth(CEntity* pItem)
{
    // Up to the nearest ancestor whose width is known, then down adding one
    // "%u." piece a level.
    std::vector<CEntity*> path;
    CEntity* p = pItem;
    while (p) {
        const CItemInfo& info = Info(p);
        if (info.nWidthPass == m_nPass)
            break;
        path.push_back(p);
        p = info.pParent;
    }
    int64_t w = p ? m_info[Index(p)].nNumberWidth : 0;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        CItemInfo& info = m_info[Index(*it)];
        w += m_metrics.NumberPieceWidth(info.nIndex + 1);
        info.nNumberWidth = w;
        info.nWidthPass = m_nPass;
    }
    return w;
}

const CLayoutCache::CItemInfo& CLayoutCache::Info(CEntity* pItem)
{
    const size_t iItem = Index(pItem);
    if (m_info[iItem].nPass == m_nPass)
        return m_info[iItem];

    // Climb through previous siblings and parents to the nearest item already
    // known, then fill in downwards: each item is visited once per pass.
    std::vector<CEntity*> path;
    CEntity* p = pItem;
    while (p) {
        if (m_info[Index(p)].nPass == m_nPass)
            break;
        path.push_back(p);
        if (CEntity* pPrev = p->GetPrevSiblingEntity()) {
            p = pPrev;
            continue;
        }
        CTreeNodeRoot* pBack = p->m_pBank ? p->m_pBank->LookupEntity(p->m_nBack) : nullptr;
        p = pBack && pBack->m_nFirstChild == p->m_nId ? static_cast<CEntity*>(pBack) : nullptr;
    }
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        CEntity* q = *it;
        if (CEntity* pPrev = q->GetPrevSiblingEntity()) {
            const CItemInfo prev = m_info[Index(pPrev)];
            SetInfo(q, prev.pParent, prev.pFirstSibling, prev.nIndex + 1, prev.nDepth);
        } else {
            CTreeNodeRoot* pBack = q->m_pBank ? q->m_pBank->LookupEntity(q->m_nBack) : nullptr;
            CEntity* pParent = pBack && pBack->m_nFirstChild == q->m_nId ? static_cast<CEntity*>(pBack) : nullptr;
            const int64_t nDepth = pParent ? m_info[Index(pParent)].nDepth + 1 : 0;
            SetInfo(q, pParent, q, 0, nDepth);
        }
    }
    return m_info[iItem];
}

namespace {

void AppendIndexPath(CString& out, const std::vector<int64_t>& indices)
{
    std::string text;
    char buf[16];
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        const int n = std::snprintf(buf, sizeof buf, "%u.", static_cast<unsigned>(*it + 1));
        text.append(buf, static_cast<size_t>(n));
    }
    out += text;
}

} // namespace

CString CLayoutCache::NumberText(CEntity* pItem)
{
    auto pathOf = [this](CEntity* p) {
        std::vector<int64_t> indices;
        for (; p; p = Info(p).pParent)
            indices.push_back(Info(p).nIndex);
        return indices;
    };
    CString text;
    AppendIndexPath(text, pathOf(pItem));
    if (!pItem->IsInstance()) {
        // A copy whose target is gone shows its own number only.
        if (CEntity* pTarget = static_cast<CEntityReference*>(pItem)->GetTarget()) {
            text += std::string_view(" (");
            AppendIndexPath(text, pathOf(pTarget));
            text += std::string_view(")");
        }
    }
    return text;
}

CSize CLayoutCache::NumberExtent(IDrawContext& dc, const CLayoutMetrics& m, CEntity* pItem)
{
    if (!m.bNumbers)
        return m.empty;
    if (!m.bAdditive || m_nMetricsPass != m_nPass)
        return dc.GetTextExtent(NumberText(pItem).View());
    int64_t w = NumberWidth(pItem);
    if (!pItem->IsInstance()) {
        if (CEntity* pTarget = static_cast<CEntityReference*>(pItem)->GetTarget())
            w += m.nOpenWidth + NumberWidth(pTarget) + m.nCloseWidth;
    }
    return {SaturateInt(w), m.unit.cy};
}

// ---- item rectangles -------------------------------------------------------

CItemRects CLayoutCache::ComputeRects(IDrawContext& dc, const CLayoutMetrics& m, int nLayout, CEntity* pItem)
{
    return ComputeRects(dc, m, nLayout, pItem, nLayout == 1 ? CSize{} : NumberExtent(dc, m, pItem));
}

CItemRects CLayoutCache::ComputeRects(IDrawContext& dc, const CLayoutMetrics& m, int nLayout, CEntity* pItem,
                                      CSize number)
{
    const CSize marker = m.marker[ItemMarkerIndex(pItem)];
    const std::string_view content = pItem->GetContent().View();
    CRect64 a, b, c, d;
    if (nLayout == 1) {
        const int64_t w = m.nBoxWidth;
        const int64_t h = w / 2;
        const int64_t nLine = static_cast<int64_t>(m.unit.cy) + 2;
        const int64_t t = m.bNumbers ? nLine : 0;
        const int64_t n = ChartContentLines(content, m.nCharsPerLine);
        a = {-h, 0, h, nLine};
        b = {-h, t, -h + marker.cx, t + nLine};
        c = {b.right, t, h, t + nLine};
        d = {-h, t + nLine, -h + w, t + nLine + m.unit.cy * n + 4};
    } else {
        const CSize title = dc.GetTextExtent(pItem->GetTitle().View());
        const CSize ext = dc.GetTextExtent(content);
        const int64_t n = 1 + CountLineFeeds(content);
        a = {0, 0, number.cx, number.cy};
        b = {a.right, 0, a.right + marker.cx, marker.cy};
        c = {b.right, 0, b.right + title.cx, title.cy};
        d = {c.left, c.bottom, c.left + ext.cx, c.bottom + static_cast<int64_t>(ext.cy) * n + 4};
    }
    return {{a.ToRect(), b.ToRect(), c.ToRect(), d.ToRect()}};
}

const CLayoutCache::CItemSlot& CLayoutCache::Rects(IDrawContext& dc, int nLayout, CEntity* pItem)
{
    const size_t k = Index(pItem);
    if (Slots(nLayout)[k].nRectPass == m_nPass)
        return m_slots[nLayout][k];
    const CLayoutMetrics& m = Metrics(dc);
    const int nMarker = ItemMarkerIndex(pItem);
    const CString& content = pItem->GetContent();
    static const CString s_empty;
    // The chart's rectangles don't depend on the title or the number.
    const CString& title = nLayout == 1 ? s_empty : pItem->GetTitle();
    const CSize number = nLayout == 1 ? CSize{} : NumberExtent(dc, m, pItem);
    const int64_t nNumber = (static_cast<int64_t>(number.cx) << 32) | static_cast<uint32_t>(number.cy);
    CMeasured& measured = m_measured[nLayout][KeyOf(pItem)];
    if (measured.nGen != m_nMeasureGen || measured.nMarker != nMarker || measured.nNumber != nNumber
        || !measured.title.SharesBufferWith(title) || !measured.content.SharesBufferWith(content)) {
        ++m_nMeasuredInPass;
        measured.rects = ComputeRects(dc, m, nLayout, pItem, number);
        measured.bounds = measured.rects.Bounds();
        measured.nGen = m_nMeasureGen;
        measured.nMarker = nMarker;
        measured.nNumber = nNumber;
        measured.title = title;
        measured.content = content;
    }
    CItemSlot& slot = m_slots[nLayout][k];
    slot.rects = measured.rects;
    slot.bounds = measured.bounds;
    slot.nRectPass = m_nPass;
    return slot;
}

void CLayoutCache::StoreRects(int nLayout, CEntity* pItem, const CItemRects& rects)
{
    const size_t k = Index(pItem);
    CItemSlot& slot = Slots(nLayout)[k];
    slot.rects = rects;
    slot.bounds = rects.Bounds();
    slot.nRectPass = m_nPass;
    m_measured[nLayout][KeyOf(pItem)].nGen = 0;
    ++m_nMeasuredInPass;
}

bool CLayoutCache::HasRects(const CEntity* pItem) const
{
    const size_t i = Placed(pItem);
    return std::any_of(std::begin(m_slots), std::end(m_slots), [this, i](const std::vector<CItemSlot>& table) {
        return i < table.size() && table[i].nRectPass == m_nPass;
    });
}

// ---- walks -----------------------------------------------------------------

void CLayoutCache::BeginTrail()
{
    const uint64_t nStorage = m_view.m_pDoc->m_bank.GetStorageGeneration();
    if (!m_trail.now.empty()) {
        m_trail.last.swap(m_trail.now);
        m_trail.bLastAlive = m_trail.nStorage == nStorage;
    } else {
        m_trail.bLastAlive = m_trail.bLastAlive && m_trail.nStorage == nStorage;
    }
    m_trail.nStorage = nStorage;
    m_trail.now.clear();
    m_trail.nPos = 0;
    m_trail.nBackSteps = 0;
    m_trail.nLastOfKind[0] = m_trail.nLastOfKind[1] = 0;
}

bool CLayoutCache::ItemsScattered() const
{
    // Below this the walk's records mostly stay in the processor's caches.
    constexpr size_t kMinItems = size_t{1} << 16;
    const size_t n = m_trail.now.size();
    return n >= kMinItems && m_trail.nBackSteps > n / 8;
}

CEntity* CLayoutCache::Meet(NodeId id) const
{
    const size_t i = m_trail.nPos;
    if (m_trail.bLastAlive && i < m_trail.last.size() && m_trail.last[i].nId == id)
        return m_trail.last[i].pItem;
    return m_view.m_pDoc->m_bank.LookupEntity(id);
}

void CLayoutCache::StepTrail(int nLayout, CEntity* pItem)
{
    // Far enough ahead for the requests of several items to be on their way
    // at once. The item pointers of the last walk may have died since:
    // asking for a line never faults, so a wrong guess only costs the asking.
    constexpr size_t kAhead = 12;
    m_trail.now.push_back({pItem->m_nId, static_cast<uint32_t>(KeyOf(pItem)), pItem});
    uint32_t& nLast = m_trail.nLastOfKind[pItem->IsInstance() ? 0 : 1];
    if (pItem->m_nSerial < nLast)
        ++m_trail.nBackSteps;
    nLast = pItem->m_nSerial;
    const size_t i = m_trail.nPos++;
    const std::vector<CTrail::CStep>& last = m_trail.last;
    if (!pItem->m_pBank || i + kAhead >= last.size())
        return;
    const CTrail::CStep& ahead = last[i + kAhead];
    PrefetchLine(ahead.pItem);
    pItem->m_pBank->PrefetchLookup(ahead.nId);
    const size_t k = ahead.nKey;
    if (k < m_places.size())
        PrefetchLine(&m_places[k]);
    if (k < m_measured[nLayout].size()) {
        const CMeasured* pMeasured = &m_measured[nLayout][k];
        PrefetchLine(pMeasured);
        PrefetchLine(reinterpret_cast<const char*>(pMeasured + 1) - 1);
    }
}

// ---- rows ------------------------------------------------------------------

void CLayoutCache::EnsureRowHeights(IDrawContext& dc)
{
    if (m_nRowPass == m_nPass)
        return;
    Metrics(dc);
    m_rowHeights.clear();
    m_walk.clear();
    const int nLayout = m_view.m_nLayout == 1 ? 1 : 0;
    CEntity* pTop = m_view.m_pDoc ? m_view.m_pDoc->GetFirstItem() : nullptr;
    // Visible items in pre-order; one frame per level, on the heap.
    std::vector<CWalkFrame>& stack = m_walkStack;
    stack.clear();
    if (pTop) {
        stack.push_back({pTop->m_nId, nullptr, nullptr, 0});
        BeginTrail();
    }
    while (!stack.empty()) {
        CWalkFrame& f = stack.back();
        CEntity* pItem = f.nNext != kNoNode ? Meet(f.nNext) : nullptr;
        if (!pItem) {
            stack.pop_back();
            continue;
        }
        if (f.nIndex == 0)
            f.pFirst = pItem;
        f.nNext = pItem->m_nNext;
        const int64_t nDepth = static_cast<int64_t>(stack.size()) - 1;
        StepTrail(nLayout, pItem);
        SetInfo(pItem, f.pParent, f.pFirst, f.nIndex++, nDepth);
        m_walk.items.push_back(pItem);
        m_walk.depths.push_back(nDepth);
        m_walk.places.push_back(static_cast<uint32_t>(Placed(pItem)));
        const int64_t h = Rects(dc, nLayout, pItem).bounds.Height();
        if (static_cast<size_t>(nDepth) >= m_rowHeights.size())
            m_rowHeights.resize(static_cast<size_t>(nDepth) + 1, 0);
        m_rowHeights[static_cast<size_t>(nDepth)] = std::max(m_rowHeights[static_cast<size_t>(nDepth)], h);
        if (pItem->IsExpanded() && pItem->m_nFirstChild != kNoNode)
            stack.push_back({pItem->m_nFirstChild, pItem, nullptr, 0});
    }
    m_nRowPass = m_nPass;
}

int64_t CLayoutCache::RowHeight(IDrawContext& dc, int64_t nDepth)
{
    EnsureRowHeights(dc);
    if (nDepth < 0 || static_cast<size_t>(nDepth) >= m_rowHeights.size())
        return 0;
    return m_rowHeights[static_cast<size_t>(nDepth)];
}

// ---- chains ----------------------------------------------------------------

CRect64 CLayoutCache::SubtreeBounds(int nLayout, CEntity* pItem) const
{
    const CItemSlot& slot = Slot(nLayout, pItem);
    CRect64 r = slot.bounds;
    if (CEntity* pChild = pItem->GetFirstVisibleChild())
        r = CRect64::Union(r, Slot(nLayout, pChild).chain.Offset(slot.firstChild));
    return r;
}

const CLayoutCache::CItemSlot& CLayoutCache::Chain(IDrawContext& dc, int nLayout, CEntity* pItem)
{
    const size_t i = Index(pItem);
    if (Slots(nLayout)[i].nChainPass != m_nPass)
        ComputeChain(dc, nLayout, Info(pItem).pFirstSibling);
    return m_slots[nLayout][i];
}

// One post-order walk over the chain that starts at pFirst and every visible
// descendant. A parent is finished once its children's row is known: the row
// gives its first-child offset and subtree bounds; each finished item then
// gets its distance from the previous sibling, in packing from the contours
// of the two neighbouring groups, which are merged level by level as the row
// grows. Nothing is recomputed, and no frame lives on the call stack.
void CLayoutCache::ComputeChain(IDrawContext& dc, int nLayout, CEntity* pFirst)
{
    const CLayoutMetrics& m = Metrics(dc);
    const bool bChart = nLayout == 1;
    const bool bPacking = bChart && !m.bSimpleSpacing;
    if (bChart) {
        EnsureRowHeights(dc);
        if (ReviveLastFull(nLayout, pFirst))
            return;
    }
    std::vector<CItemSlot>& table = Slots(nLayout);
    const int64_t cx1 = m.unit.cx;
    const int64_t cy1 = m.unit.cy;

    using Frame = CRowFrame;

    auto finishItem = [&](Frame& f, size_t nPlace, Frame* pKids) {
        CItemSlot& slot = table[nPlace];
        const CRect64 bounds = slot.bounds;
        CRect64 subtree = bounds;
        CContour lc, rc;
        if (pKids) {
            const CRect64 row = table[pKids->nFirstKid].chain;
            if (bChart) {
                const CPoint64 b = slot.rects.BottomCentre();
                slot.firstChild = {b.x - row.left - row.Width() / 2, RowHeight(dc, f.nDepth) + 5 * cy1};
            } else {
                slot.firstChild = {slot.rects.rc[3].left, bounds.bottom};
                slot.nextSibling = {bounds.left, slot.firstChild.y + row.bottom};
            }
            subtree = CRect64::Union(subtree, row.Offset(slot.firstChild));
            if (bPacking) {
                lc = std::move(pKids->left);
                rc = std::move(pKids->right);
                lc.Shift(slot.firstChild.x);
                rc.Shift(slot.firstChild.x);
            }
        } else if (bChart) {
            const CPoint64 b = slot.rects.BottomCentre();
            slot.firstChild = {b.x, b.y + 5 * cy1};
        } else {
            slot.firstChild = {slot.rects.rc[3].left, bounds.bottom};
            slot.nextSibling = {bounds.left, bounds.bottom};
        }
        if (bChart)
            slot.nextSibling = {};
        if (bPacking) {
            lc.PushRoot();
            rc.PushRoot();
        }

        if (bChart && m_rowKids.size() > f.nKidsBegin) {
            CItemSlot& prev = table[m_rowKids.back()];
            const int64_t wi = prev.bounds.Width();
            const int64_t wn = bounds.Width();
            int64_t extra = 0;
            if (bPacking) {
                const int64_t nLevels = std::min(f.right.Height(), lc.Height());
                for (int64_t i = 1; i <= nLevels; ++i)
                    extra = std::max(extra, (f.right.At(i) - f.nLastPos) - lc.At(i));
            } else {
                const int64_t s1 = m_rowSubtrees.back().Width();
                const int64_t s2 = subtree.Width();
                extra = (s2 / 2 - wn / 2) + (s1 / 2 - wi / 2);
            }
            const int64_t delta = 5 * cx1 + wn / 2 + wi / 2 + extra;
            prev.nextSibling = {delta, 0};
            if (bPacking) {
                f.nLastPos += delta;
                f.left.Merge(std::move(lc), f.nLastPos, true);
                f.right.Merge(std::move(rc), f.nLastPos, false);
            }
        } else if (bPacking) {
            f.left = std::move(lc);
            f.right = std::move(rc);
            f.nLastPos = 0;
        }
        m_rowKids.push_back(nPlace);
        m_rowSubtrees.push_back(subtree);
    };

    auto closeFrame = [&](Frame& f) {
        CRect64 chain;
        const size_t nEnd = m_rowKids.size();
        for (size_t i = nEnd; i-- > f.nKidsBegin;) {
            CItemSlot& slot = table[m_rowKids[i]];
            chain = i + 1 == nEnd ? m_rowSubtrees[i]
                                  : CRect64::Union(m_rowSubtrees[i], chain.Offset(slot.nextSibling));
            slot.chain = chain;
            slot.nChainPass = m_nPass;
        }
        CPoint64 pos;
        for (size_t i = f.nKidsBegin; i < nEnd; ++i) {
            CItemSlot& slot = table[m_rowKids[i]];
            slot.posInChain = pos;
            pos.x += slot.nextSibling.x;
            pos.y += slot.nextSibling.y;
        }
    };

    // The frames are a stack by index over m_frames, whose buffers survive.
    size_t nTop = 0;
    m_rowKids.clear();
    m_rowSubtrees.clear();
    auto push = [&](CEntity* pParent, size_t nParentPlace, CEntity* pFirstKid, int64_t nDepth) {
        if (nTop == m_frames.size())
            m_frames.emplace_back();
        Frame& f = m_frames[nTop++];
        f.pParent = pParent;
        f.nParentPlace = nParentPlace;
        f.pFirst = pFirstKid;
        f.pNext = pFirstKid;
        f.nNext = kNoNode;
        f.nDepth = nDepth;
        f.nIndex = 0;
        f.nKidsBegin = m_rowKids.size();
        f.left.Clear();
        f.right.Clear();
        f.nLastPos = 0;
    };
    auto pop = [&] {
        Frame& f = m_frames[nTop - 1];
        closeFrame(f);
        f.nFirstKid = m_rowKids.size() > f.nKidsBegin ? m_rowKids[f.nKidsBegin] : 0;
        m_rowKids.resize(f.nKidsBegin);
        m_rowSubtrees.resize(f.nKidsBegin);
        --nTop;
        if (nTop > 0)
            finishItem(m_frames[nTop - 1], f.nParentPlace, &f);
    };
    const CItemInfo first = Info(pFirst);
    const bool bWholeOutline = !first.pParent && pFirst == m_view.m_pDoc->GetFirstItem();
    push(first.pParent, 0, pFirst, first.nDepth);
    if (bChart && bWholeOutline && m_nRowPass == m_nPass && m_view.m_nLayout == 1) {
        // The row-height walk has just met every visible item in this order
        // and measured it: follow its record, which lies in memory in the
        // order it is read, instead of the links.
        const size_t n = m_walk.items.size();
        for (size_t i = 0; i < n; ++i) {
            const int64_t nDepth = m_walk.depths[i];
            while (static_cast<int64_t>(nTop) - 1 > nDepth)
                pop();
            if (i + 1 < n && m_walk.depths[i + 1] > nDepth)
                push(m_walk.items[i], m_walk.places[i], m_walk.items[i + 1], nDepth + 1);
            else
                finishItem(m_frames[nTop - 1], m_walk.places[i], nullptr);
        }
        while (nTop > 0)
            pop();
    }
    if (bWholeOutline && nTop > 0)
        BeginTrail();
    // Only a walk over the whole outline keeps step with the last one.
    auto meet = [&](NodeId id) { return bWholeOutline ? Meet(id) : m_view.m_pDoc->m_bank.LookupEntity(id); };
    while (nTop > 0) {
        Frame& f = m_frames[nTop - 1];
        CEntity* pItem = f.pNext ? f.pNext : meet(f.nNext);
        f.pNext = nullptr;
        if (pItem) {
            if (bWholeOutline)
                StepTrail(nLayout, pItem);
            f.nNext = pItem->m_nNext;
            SetInfo(pItem, f.pParent, f.pFirst, f.nIndex++, f.nDepth);
            const size_t nPlace = Index(pItem);
            Rects(dc, nLayout, pItem);
            if (CEntity* pChild = pItem->IsExpanded() ? meet(pItem->m_nFirstChild) : nullptr) {
                push(pItem, nPlace, pChild, f.nDepth + 1);
                continue;
            }
            finishItem(f, nPlace, nullptr);
        } else {
            pop();
        }
    }
    if (bChart) {
        m_bLastFullValid = m_view.m_nLayout == 1 && bWholeOutline;
        if (m_bLastFullValid) {
            m_lastFull = m_walk;
            m_nLastFullGen = m_nMeasureGen;
            m_nLastFullStorage = m_view.m_pDoc->m_bank.GetStorageGeneration();
        }
    }
}

bool CLayoutCache::ReviveLastFull(int nLayout, CEntity* pFirst)
{
    if (nLayout != 1 || !m_bLastFullValid || m_view.m_nLayout != 1 || pFirst != m_view.m_pDoc->GetFirstItem())
        return false;
    // Item pointers are compared: they must still name the same items.
    if (m_nLastFullStorage != m_view.m_pDoc->m_bank.GetStorageGeneration())
        return false;
    if (m_nMeasuredInPass != 0 || m_nLastFullGen != m_nMeasureGen || !(m_walk == m_lastFull))
        return false;
    for (uint32_t nPlace : m_walk.places)
        Slots(1)[nPlace].nChainPass = m_nPass;
    return true;
}

CLayoutCache::CFound CLayoutCache::FindOrigin(IDrawContext& dc, CEntity* pTarget, CEntity* pCurrent, int nLayout,
                                              CPoint64 o)
{
    if (pCurrent == pTarget)
        return {true, o};
    if (!pCurrent)
        return {false, o};
    Chain(dc, nLayout, pCurrent);
    const CItemInfo current = Info(pCurrent);
    const CPoint64 start = Slot(nLayout, pCurrent).posInChain;

    if (pTarget) {
        // Up from the target through expanded parents until an item of the
        // searched chain, at or after the current item, is met.
        std::vector<CEntity*> path;
        CEntity* t = pTarget;
        bool bFound = false;
        while (t) {
            const CItemInfo& info = Info(t);
            if (info.pFirstSibling == current.pFirstSibling && info.nIndex >= current.nIndex) {
                bFound = true;
                break;
            }
            CEntity* pParent = info.pParent;
            if (!pParent || !pParent->GetFirstVisibleChild())
                break;
            path.push_back(t);
            t = pParent;
        }
        if (bFound) {
            const CItemSlot& member = Slot(nLayout, t);
            CPoint64 p{o.x + member.posInChain.x - start.x, o.y + member.posInChain.y - start.y};
            CEntity* pParent = t;
            for (auto it = path.rbegin(); it != path.rend(); ++it) {
                const CItemSlot& parent = Slot(nLayout, pParent);
                const CItemSlot& kid = Slot(nLayout, *it);
                p.x += parent.firstChild.x + kid.posInChain.x;
                p.y += parent.firstChild.y + kid.posInChain.y;
                pParent = *it;
            }
            return {true, p};
        }
    }
    // Not found: the origin that follows the last item of the chain.
    CEntity* pLast = pCurrent;
    while (CEntity* pNext = pLast->GetNextSibling())
        pLast = pNext;
    const CItemSlot& last = Slot(nLayout, pLast);
    return {false,
            {o.x + last.posInChain.x - start.x + last.nextSibling.x,
             o.y + last.posInChain.y - start.y + last.nextSibling.y}};
}
