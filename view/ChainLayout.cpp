#include "view/LayoutCache.h"

#include <algorithm>

// One post-order walk over the chain that starts at an item and every visible
// descendant. A parent is finished once its children's row is known: the row
// gives its first-child offset and subtree bounds; each finished item then
// gets its distance from the previous sibling, in packing from the contours
// of the two neighbouring groups, which are merged level by level as the row
// grows. Nothing is recomputed, and no frame lives on the call stack: the
// rows being laid out are a stack by index over the cache's frames, whose
// buffers survive from pass to pass.
class CChainPass
{
public:
    CChainPass(CLayoutCache& cache, IDrawContext& dc, LayoutStyle style)
        : m_cache(cache)
        , m_dc(dc)
        , m_style(style)
        , m_m(cache.Metrics(dc))
        , m_bChart(style == LayoutStyle::Chart)
        , m_bPacking(m_bChart && !m_m.bSimpleSpacing)
    {
    }

    void Run(CEntity* pFirst);
    // Places the children of pParent (null: the top-level items) again, each
    // from what its own subtree kept, and keeps the row for the parent. The
    // children's subtrees must be laid out. A long row starts at the last
    // sample at or before the member at nFrom, whose predecessors keep their
    // places.
    void PlaceRow(CEntity* pParent, CEntity* pFirst, int64_t nDepth, size_t nFrom);

private:
    using Frame = CLayoutCache::CRowFrame;
    using Slot = CLayoutCache::CItemSlot;

    void OpenRow(CEntity* pParent, size_t nParentPlace, CEntity* pFirstKid, int64_t nDepth);
    // Ends the innermost row and finishes its parent with it.
    void CloseRow();
    // Ends the innermost row: its members' chain offsets, and what the
    // parent keeps of it.
    void EndRow(Frame& f);
    // Gives the children of a row their chain bounds and positions in it,
    // and the row its samples.
    void StoreChainOffsets(Frame& f);
    // Keeps the chart's row as it stands for a sample at the member about
    // to be finished, if it is one.
    void NoteSample(Frame& f);
    // Finishes the item at nPlace, a member of row f, whose children's row
    // pKids has just been closed (null when it shows no children).
    void FinishItem(Frame& f, CEntity* pItem, size_t nPlace, Frame* pKids);
    // The same for an item whose children's row, starting at nFirstKid, was
    // kept: read in place.
    void FinishKept(Frame& f, CEntity* pItem, size_t nPlace, size_t nFirstKid, const CLayoutCache::CRowRecord& kids);
    // Where the item's children (their row starting at *pFirstKid, if any)
    // and next sibling start relative to it; the bounds of its subtree.
    CRect64 PlaceChildren(Slot& slot, const Frame& f, const size_t* pFirstKid);
    // The chart's distance from the previous member of the row, and the
    // row's contours with the member's (a CContour, or a CBranchContour).
    template <class TContour>
    void PlaceAfterPrevious(Frame& f, const Slot& slot, const CRect64& subtree, TContour&& left, TContour&& right);
    // Lays out the whole outline from the record of the row-height walk,
    // which lies in memory in the order it is read.
    void FollowWalkRecord();
    void FollowLinks();
    CEntity* MeetItem(NodeId id) const;

    Frame& Top() { return m_cache.m_frames[m_nTop - 1]; }

    CLayoutCache& m_cache;
    IDrawContext& m_dc;
    const LayoutStyle m_style;
    const CLayoutMetrics& m_m;
    const bool m_bChart;
    const bool m_bPacking;
    CLayoutCache::CSlotTable* m_pTable = nullptr;
    size_t m_nTop = 0;
    bool m_bWholeOutline = false;
};

void CLayoutCache::ComputeChain(IDrawContext& dc, LayoutStyle style, CEntity* pFirst)
{
    if (style == LayoutStyle::Chart) {
        EnsureRowHeights(dc);
        if (ReviveLastFull(style, pFirst))
            return;
    }
    CChainPass(*this, dc, style).Run(pFirst);
}

namespace {

// Keeps per level the larger of a's and b's heights, deepest first; a takes
// the levels only b has.
void MaxLevels(std::vector<int64_t>& a, const std::vector<int64_t>& b)
{
    if (b.size() > a.size())
        a.insert(a.begin(), b.begin(), b.begin() + static_cast<ptrdiff_t>(b.size() - a.size()));
    for (size_t i = 1; i <= b.size(); ++i)
        a[a.size() - i] = std::max(a[a.size() - i], b[b.size() - i]);
}

} // namespace

void CLayoutCache::LayOutChain(IDrawContext& dc, LayoutStyle style, CEntity* pFirst)
{
    CChainPass(*this, dc, style).Run(pFirst);
}

void CLayoutCache::PlaceRow(IDrawContext& dc, LayoutStyle style, CEntity* pParent, CEntity* pFirst, int64_t nDepth,
                            size_t nFrom)
{
    CChainPass(*this, dc, style).PlaceRow(pParent, pFirst, nDepth, nFrom);
}

void CChainPass::Run(CEntity* pFirst)
{
    CLayoutCache& c = m_cache;
    m_pTable = &c.Slots(m_style);
    c.m_rowKids.clear();
    const CLayoutCache::CItemInfo first = c.Info(pFirst);
    const CVantorelDoc& doc = c.Doc();
    m_bWholeOutline = !first.pParent && pFirst == doc.GetFirstItem();
    OpenRow(first.pParent, first.pParent ? c.Index(first.pParent) : 0, pFirst, first.nDepth);
    if (m_bChart && m_bWholeOutline && c.m_nRowPass == c.m_nPass && c.m_bWalkCurrent
        && c.m_view.m_layout == LayoutStyle::Chart)
        FollowWalkRecord();
    if (m_bWholeOutline && m_nTop > 0)
        c.m_trail.Begin(doc.m_bank);
    FollowLinks();
    if (m_bWholeOutline && m_style == c.m_view.m_layout)
        c.m_nWholePass = c.m_nPass;
    if (m_bChart) {
        c.m_bLastFullValid = c.m_view.m_layout == LayoutStyle::Chart && m_bWholeOutline;
        if (c.m_bLastFullValid) {
            c.m_bWalkAsLastFull = true;
            c.m_nLastFullGen = c.m_nMeasureGen;
            c.m_nLastFullStorage = doc.m_bank.GetStorageGeneration();
            c.m_nLastFullPass = c.m_nPass;
        }
    }
}

void CChainPass::FollowWalkRecord()
{
    const CLayoutCache::CWalk& walk = m_cache.m_walk;
    const size_t n = walk.keys.size();
    size_t nSampled = 0;
    for (size_t i = 0; i < n; ++i) {
        // The record names only the items samples are kept at; parents are
        // named by the rows they open.
        CEntity* pSampled = nullptr;
        if (nSampled < walk.sampled.size() && walk.sampled[nSampled].first == i)
            pSampled = walk.sampled[nSampled++].second;
        const int64_t nDepth = walk.depths[i];
        while (static_cast<int64_t>(m_nTop) - 1 > nDepth)
            CloseRow();
        if (i + 1 < n && walk.depths[i + 1] > nDepth) {
            // The walk placed the first child under its parent just now.
            const CLayoutCache::CItemInfo& kid = m_cache.m_info[walk.places[i + 1]];
            OpenRow(kid.pParent, walk.places[i], kid.pFirstSibling, nDepth + 1);
        } else {
            FinishItem(Top(), pSampled, walk.places[i], nullptr);
        }
    }
    while (m_nTop > 0)
        CloseRow();
}

CEntity* CChainPass::MeetItem(NodeId id) const
{
    // Only a walk over the whole outline keeps step with the last one.
    return m_bWholeOutline ? m_cache.Meet(id) : m_cache.Doc().m_bank.LookupEntity(id);
}

void CChainPass::FollowLinks()
{
    while (m_nTop > 0) {
        Frame& f = Top();
        CEntity* pItem = f.pNext ? f.pNext : MeetItem(f.nNext);
        f.pNext = nullptr;
        if (!pItem) {
            CloseRow();
            continue;
        }
        if (m_bWholeOutline)
            m_cache.StepTrail(m_style, pItem);
        f.nNext = pItem->m_nNext;
        m_cache.SetInfo(pItem, f.pParent, f.pFirst, f.nIndex++, f.nDepth);
        const size_t nPlace = m_cache.Index(pItem);
        m_cache.Rects(m_dc, m_style, pItem);
        if (CEntity* pChild = pItem->IsExpanded() ? MeetItem(pItem->m_nFirstChild) : nullptr) {
            OpenRow(pItem, nPlace, pChild, f.nDepth + 1);
            continue;
        }
        FinishItem(f, pItem, nPlace, nullptr);
    }
}

void CChainPass::OpenRow(CEntity* pParent, size_t nParentPlace, CEntity* pFirstKid, int64_t nDepth)
{
    std::vector<Frame>& frames = m_cache.m_frames;
    if (m_nTop == frames.size())
        frames.emplace_back();
    Frame& f = frames[m_nTop++];
    f.pParent = pParent;
    f.nParentPlace = nParentPlace;
    f.pFirst = pFirstKid;
    f.pNext = pFirstKid;
    f.nNext = kNoNode;
    f.nDepth = nDepth;
    f.nIndex = 0;
    f.nKidsBegin = m_cache.m_rowKids.size();
    f.left.Clear();
    f.right.Clear();
    f.nLastPos = 0;
    f.heights.clear();
    f.nTallest = 0;
}

void CChainPass::CloseRow()
{
    Frame& f = Top();
    EndRow(f);
    --m_nTop;
    if (m_nTop > 0)
        FinishItem(Top(), f.pParent, f.nParentPlace, &f);
}

void CChainPass::EndRow(Frame& f)
{
    // Samples name their items; a row laid out from the walk record knows
    // them from there, and any other by its links.
    std::vector<CLayoutCache::CRowKid>& members = m_cache.m_rowKids;
    bool bNamed = true;
    if (members.size() - f.nKidsBegin >= 2 * CLayoutCache::kSampleStep) {
        for (size_t i = f.nKidsBegin + CLayoutCache::kSampleStep; i < members.size(); i += CLayoutCache::kSampleStep)
            bNamed = bNamed && members[i].pItem;
    }
    if (!bNamed) {
        CEntity* pItem = f.pFirst;
        for (size_t i = f.nKidsBegin; i < members.size() && pItem; ++i, pItem = pItem->GetNextSibling())
            members[i].pItem = pItem;
    }
    StoreChainOffsets(f);
    f.nFirstKid = members.size() > f.nKidsBegin ? members[f.nKidsBegin].nPlace : 0;
    if (m_bChart)
        f.heights.push_back(f.nTallest);
    m_cache.StoreRow(m_style, f);
    members.resize(f.nKidsBegin);
}

void CChainPass::PlaceRow(CEntity* pParent, CEntity* pFirst, int64_t nDepth, size_t nFrom)
{
    CLayoutCache& c = m_cache;
    m_pTable = &c.Slots(m_style);
    c.m_rowKids.clear();
    OpenRow(pParent, pParent ? c.Index(pParent) : 0, pFirst, nDepth);
    CEntity* pStart = pFirst;
    CLayoutCache::CLongRow* pRow = c.KeptLongRow(m_style, pParent);
    if (const size_t nSample = CLayoutCache::SamplesBefore(pRow, nFrom)) {
        // The members before the sample, and the row as they left it, stand.
        Frame& f = Top();
        c.m_rowKids.swap(pRow->kids);
        c.m_rowKids.resize(nSample * CLayoutCache::kSampleStep);
        f.samples.swap(pRow->samples);
        const CLayoutCache::CRowSample& sample = f.samples[nSample - 1];
        static_cast<CLayoutCache::CRowState&>(f) = sample.row;
        pStart = sample.pItem;
    }
    Frame listKids; // the list keeps only where a row starts
    for (CEntity* pItem = pStart; pItem; pItem = pItem->GetNextSibling()) {
        const size_t nPlace = c.Index(pItem);
        CEntity* pChild = pItem->GetFirstVisibleChild();
        if (!pChild) {
            FinishItem(Top(), pItem, nPlace, nullptr);
            continue;
        }
        if (m_bChart) {
            // The caller made sure that every branch of the row keeps one.
            const uint32_t nRow = (*m_pTable)[nPlace].nRow;
            FinishKept(Top(), pItem, nPlace, c.Index(pChild), c.m_rows[CLayoutCache::Table(m_style)][nRow]);
        } else {
            listKids.nFirstKid = c.Index(pChild);
            FinishItem(Top(), pItem, nPlace, &listKids);
        }
    }
    EndRow(Top());
    --m_nTop;
}

void CChainPass::StoreChainOffsets(Frame& f)
{
    CLayoutCache::CSlotTable& table = *m_pTable;
    const std::vector<CLayoutCache::CRowKid>& kids = m_cache.m_rowKids;
    CRect64 chain;
    const size_t nEnd = kids.size();
    for (size_t i = nEnd; i-- > f.nKidsBegin;) {
        Slot& slot = table[kids[i].nPlace];
        chain = i + 1 == nEnd ? kids[i].subtree : CRect64::Union(kids[i].subtree, chain.Offset(slot.nextSibling));
        slot.chain = chain;
        slot.nChainPass = m_cache.m_nPass;
    }
    constexpr size_t kStep = CLayoutCache::kSampleStep;
    const size_t nMembers = nEnd - f.nKidsBegin;
    std::vector<CLayoutCache::CRowSample>& samples = f.samples;
    samples.resize(nMembers >= 2 * kStep ? (nMembers - 1) / kStep : 0);
    CPoint64 pos;
    CRect64 before;
    for (size_t i = f.nKidsBegin; i < nEnd; ++i) {
        Slot& slot = table[kids[i].nPlace];
        slot.posInChain = pos;
        const CRect64 subtree = kids[i].subtree.Offset(pos);
        if (i == f.nKidsBegin) {
            before = subtree;
        } else {
            const size_t nIndex = i - f.nKidsBegin;
            if (nIndex % kStep == 0 && nIndex / kStep <= samples.size()) {
                samples[nIndex / kStep - 1].pItem = kids[i].pItem;
                samples[nIndex / kStep - 1].before = before;
            }
            // Empty bounds too: the samples must hold every member before them.
            before = {std::min(before.left, subtree.left), std::min(before.top, subtree.top),
                      std::max(before.right, subtree.right), std::max(before.bottom, subtree.bottom)};
        }
        pos.x += slot.nextSibling.x;
        pos.y += slot.nextSibling.y;
    }
}

void CChainPass::NoteSample(Frame& f)
{
    const size_t nIndex = m_cache.m_rowKids.size() - f.nKidsBegin;
    if (nIndex == 0 || nIndex % CLayoutCache::kSampleStep != 0)
        return;
    const size_t n = nIndex / CLayoutCache::kSampleStep;
    if (f.samples.size() < n)
        f.samples.resize(n);
    f.samples[n - 1].row = f;
}

void CChainPass::FinishItem(Frame& f, CEntity* pItem, size_t nPlace, Frame* pKids)
{
    Slot& slot = (*m_pTable)[nPlace];
    if (m_bChart) {
        NoteSample(f);
        // The row heights below the row, merged level by level as contours
        // are: the longer list is kept, so a whole pass stays linear.
        f.nTallest = std::max(f.nTallest, m_cache.ItemBounds(m_style, slot).Height());
        if (pKids) {
            if (pKids->heights.size() > f.heights.size())
                std::swap(f.heights, pKids->heights);
            MaxLevels(f.heights, pKids->heights);
        }
    }
    const CRect64 subtree = PlaceChildren(slot, f, pKids ? &pKids->nFirstKid : nullptr);
    if (m_bChart) {
        CContour left, right;
        if (m_bPacking) {
            if (pKids) {
                left = std::move(pKids->left);
                right = std::move(pKids->right);
                left.Shift(slot.firstChild.x);
                right.Shift(slot.firstChild.x);
            }
            left.PushRoot();
            right.PushRoot();
        }
        PlaceAfterPrevious(f, slot, subtree, std::move(left), std::move(right));
    }
    m_cache.m_rowKids.push_back({nPlace, pItem, subtree});
}

void CChainPass::FinishKept(Frame& f, CEntity* pItem, size_t nPlace, size_t nFirstKid,
                            const CLayoutCache::CRowRecord& kids)
{
    Slot& slot = (*m_pTable)[nPlace];
    NoteSample(f);
    f.nTallest = std::max(f.nTallest, m_cache.ItemBounds(m_style, slot).Height());
    // Kept rows are shallow: taking the deeper levels of one copies little.
    MaxLevels(f.heights, kids.heights);
    const CRect64 subtree = PlaceChildren(slot, f, &nFirstKid);
    const CBranchContour left{&kids.left, slot.firstChild.x};
    const CBranchContour right{&kids.right, slot.firstChild.x};
    PlaceAfterPrevious(f, slot, subtree, left, right);
    m_cache.m_rowKids.push_back({nPlace, pItem, subtree});
}

CRect64 CChainPass::PlaceChildren(Slot& slot, const Frame& f, const size_t* pFirstKid)
{
    const int64_t cy1 = m_m.unit.cy;
    const CRect64 bounds = m_cache.ItemBounds(m_style, slot);
    const CPoint64 hang = m_cache.ItemHang(m_style, slot);
    CRect64 subtree = bounds;
    if (pFirstKid) {
        const CRect64 row = (*m_pTable)[*pFirstKid].chain;
        if (m_bChart) {
            slot.firstChild = {hang.x - row.left - row.Width() / 2, m_cache.RowHeight(m_dc, f.nDepth) + 5 * cy1};
        } else {
            slot.firstChild = hang;
            slot.nextSibling = {bounds.left, slot.firstChild.y + row.bottom};
        }
        subtree = CRect64::Union(subtree, row.Offset(slot.firstChild));
    } else if (m_bChart) {
        slot.firstChild = {hang.x, hang.y + 5 * cy1};
    } else {
        slot.firstChild = hang;
        slot.nextSibling = {bounds.left, bounds.bottom};
    }
    if (m_bChart)
        slot.nextSibling = {};
    return subtree;
}

template <class TContour>
void CChainPass::PlaceAfterPrevious(Frame& f, const Slot& slot, const CRect64& subtree, TContour&& left,
                                    TContour&& right)
{
    const std::vector<CLayoutCache::CRowKid>& kids = m_cache.m_rowKids;
    if (kids.size() <= f.nKidsBegin) {
        if (m_bPacking) {
            // Into the empty contours OpenRow left.
            f.left.Merge(std::forward<TContour>(left), 0, CContour::Side::Left);
            f.right.Merge(std::forward<TContour>(right), 0, CContour::Side::Right);
            f.nLastPos = 0;
        }
        return;
    }
    Slot& prev = (*m_pTable)[kids.back().nPlace];
    const int64_t wi = m_cache.ItemBounds(m_style, prev).Width();
    const int64_t wn = m_cache.ItemBounds(m_style, slot).Width();
    int64_t extra = 0;
    if (m_bPacking) {
        const int64_t nLevels = std::min(f.right.Height(), left.Height());
        for (int64_t i = 1; i <= nLevels; ++i)
            extra = std::max(extra, (f.right.At(i) - f.nLastPos) - left.At(i));
    } else {
        const int64_t s1 = kids.back().subtree.Width();
        const int64_t s2 = subtree.Width();
        extra = (s2 / 2 - wn / 2) + (s1 / 2 - wi / 2);
    }
    const int64_t delta = 5 * m_m.unit.cx + wn / 2 + wi / 2 + extra;
    prev.nextSibling = {delta, 0};
    if (m_bPacking) {
        f.nLastPos += delta;
        f.left.Merge(std::forward<TContour>(left), f.nLastPos, CContour::Side::Left);
        f.right.Merge(std::forward<TContour>(right), f.nLastPos, CContour::Side::Right);
    }
}
