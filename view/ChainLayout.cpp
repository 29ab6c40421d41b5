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
    // children's subtrees must be laid out.
    void PlaceRow(CEntity* pParent, CEntity* pFirst, int64_t nDepth);

private:
    using Frame = CLayoutCache::CRowFrame;
    using Slot = CLayoutCache::CItemSlot;

    void OpenRow(CEntity* pParent, size_t nParentPlace, CEntity* pFirstKid, int64_t nDepth);
    // Ends the innermost row and finishes its parent with it.
    void CloseRow();
    // Ends the innermost row: its members' chain offsets, and what the
    // parent keeps of it.
    void EndRow(Frame& f);
    // Gives the children of a row their chain bounds and positions in it.
    void StoreChainOffsets(const Frame& f);
    // Finishes the item at nPlace, a member of row f, whose children's row
    // pKids has just been closed (null when it shows no children).
    void FinishItem(Frame& f, size_t nPlace, Frame* pKids);
    // Where the item's children and next sibling start relative to it, and
    // the bounds and contours of its subtree.
    CRect64 PlaceChildren(Slot& slot, const Frame& f, Frame* pKids, CContour& left, CContour& right);
    // The chart's distance from the previous member of the row.
    void PlaceAfterPrevious(Frame& f, const Slot& slot, const CRect64& subtree, CContour&& left,
                            CContour&& right);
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

void CLayoutCache::LayOutChain(IDrawContext& dc, LayoutStyle style, CEntity* pFirst)
{
    CChainPass(*this, dc, style).Run(pFirst);
}

void CLayoutCache::PlaceRow(IDrawContext& dc, LayoutStyle style, CEntity* pParent, CEntity* pFirst, int64_t nDepth)
{
    CChainPass(*this, dc, style).PlaceRow(pParent, pFirst, nDepth);
}

void CChainPass::Run(CEntity* pFirst)
{
    CLayoutCache& c = m_cache;
    m_pTable = &c.Slots(m_style);
    c.m_rowKids.clear();
    c.m_rowSubtrees.clear();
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
    for (size_t i = 0; i < n; ++i) {
        const int64_t nDepth = walk.depths[i];
        while (static_cast<int64_t>(m_nTop) - 1 > nDepth)
            CloseRow();
        if (i + 1 < n && walk.depths[i + 1] > nDepth) {
            // The walk placed the first child under its parent just now.
            const CLayoutCache::CItemInfo& kid = m_cache.m_info[walk.places[i + 1]];
            OpenRow(kid.pParent, walk.places[i], kid.pFirstSibling, nDepth + 1);
        } else {
            FinishItem(Top(), walk.places[i], nullptr);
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
        FinishItem(f, nPlace, nullptr);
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
        FinishItem(Top(), f.nParentPlace, &f);
}

void CChainPass::EndRow(Frame& f)
{
    StoreChainOffsets(f);
    std::vector<size_t>& kids = m_cache.m_rowKids;
    f.nFirstKid = kids.size() > f.nKidsBegin ? kids[f.nKidsBegin] : 0;
    kids.resize(f.nKidsBegin);
    m_cache.m_rowSubtrees.resize(f.nKidsBegin);
    if (m_bChart)
        f.heights.push_back(f.nTallest);
    m_cache.StoreRow(m_style, f);
}

void CChainPass::PlaceRow(CEntity* pParent, CEntity* pFirst, int64_t nDepth)
{
    CLayoutCache& c = m_cache;
    m_pTable = &c.Slots(m_style);
    c.m_rowKids.clear();
    c.m_rowSubtrees.clear();
    OpenRow(pParent, pParent ? c.Index(pParent) : 0, pFirst, nDepth);
    Frame& loaded = c.m_loaded;
    for (CEntity* pItem = pFirst; pItem; pItem = pItem->GetNextSibling()) {
        const size_t nPlace = c.Index(pItem);
        CEntity* pChild = pItem->GetFirstVisibleChild();
        if (!pChild) {
            FinishItem(Top(), nPlace, nullptr);
            continue;
        }
        loaded.nFirstKid = c.Index(pChild);
        const Slot& slot = (*m_pTable)[nPlace];
        if (m_bChart) {
            // The caller made sure that every branch of the row keeps one.
            const CLayoutCache::CRowRecord& row = c.m_rows[CLayoutCache::Table(m_style)][slot.nRow];
            loaded.left = row.left;
            loaded.right = row.right;
            loaded.heights = row.heights;
        }
        FinishItem(Top(), nPlace, &loaded);
    }
    EndRow(Top());
    --m_nTop;
}

void CChainPass::StoreChainOffsets(const Frame& f)
{
    CLayoutCache::CSlotTable& table = *m_pTable;
    const std::vector<size_t>& kids = m_cache.m_rowKids;
    const std::vector<CRect64>& subtrees = m_cache.m_rowSubtrees;
    CRect64 chain;
    const size_t nEnd = kids.size();
    for (size_t i = nEnd; i-- > f.nKidsBegin;) {
        Slot& slot = table[kids[i]];
        chain = i + 1 == nEnd ? subtrees[i] : CRect64::Union(subtrees[i], chain.Offset(slot.nextSibling));
        slot.chain = chain;
        slot.nChainPass = m_cache.m_nPass;
    }
    CPoint64 pos;
    for (size_t i = f.nKidsBegin; i < nEnd; ++i) {
        Slot& slot = table[kids[i]];
        slot.posInChain = pos;
        pos.x += slot.nextSibling.x;
        pos.y += slot.nextSibling.y;
    }
}

void CChainPass::FinishItem(Frame& f, size_t nPlace, Frame* pKids)
{
    Slot& slot = (*m_pTable)[nPlace];
    if (m_bChart) {
        // The row heights below the row, merged level by level as contours
        // are: the longer list is kept, so a whole pass stays linear.
        f.nTallest = std::max(f.nTallest, m_cache.ItemBounds(m_style, slot).Height());
        if (pKids) {
            std::vector<int64_t>& a = f.heights;
            std::vector<int64_t>& b = pKids->heights;
            if (b.size() > a.size())
                std::swap(a, b);
            for (size_t i = 1; i <= b.size(); ++i)
                a[a.size() - i] = std::max(a[a.size() - i], b[b.size() - i]);
        }
    }
    CContour left, right;
    const CRect64 subtree = PlaceChildren(slot, f, pKids, left, right);
    if (m_bPacking) {
        left.PushRoot();
        right.PushRoot();
    }
    if (m_bChart)
        PlaceAfterPrevious(f, slot, subtree, std::move(left), std::move(right));
    m_cache.m_rowKids.push_back(nPlace);
    m_cache.m_rowSubtrees.push_back(subtree);
}

CRect64 CChainPass::PlaceChildren(Slot& slot, const Frame& f, Frame* pKids, CContour& left, CContour& right)
{
    const int64_t cy1 = m_m.unit.cy;
    const CRect64 bounds = m_cache.ItemBounds(m_style, slot);
    const CPoint64 hang = m_cache.ItemHang(m_style, slot);
    CRect64 subtree = bounds;
    if (pKids) {
        const CRect64 row = (*m_pTable)[pKids->nFirstKid].chain;
        if (m_bChart) {
            slot.firstChild = {hang.x - row.left - row.Width() / 2, m_cache.RowHeight(m_dc, f.nDepth) + 5 * cy1};
        } else {
            slot.firstChild = hang;
            slot.nextSibling = {bounds.left, slot.firstChild.y + row.bottom};
        }
        subtree = CRect64::Union(subtree, row.Offset(slot.firstChild));
        if (m_bPacking) {
            left = std::move(pKids->left);
            right = std::move(pKids->right);
            left.Shift(slot.firstChild.x);
            right.Shift(slot.firstChild.x);
        }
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

void CChainPass::PlaceAfterPrevious(Frame& f, const Slot& slot, const CRect64& subtree, CContour&& left,
                                    CContour&& right)
{
    const std::vector<size_t>& kids = m_cache.m_rowKids;
    if (kids.size() <= f.nKidsBegin) {
        if (m_bPacking) {
            f.left = std::move(left);
            f.right = std::move(right);
            f.nLastPos = 0;
        }
        return;
    }
    Slot& prev = (*m_pTable)[kids.back()];
    const int64_t wi = m_cache.ItemBounds(m_style, prev).Width();
    const int64_t wn = m_cache.ItemBounds(m_style, slot).Width();
    int64_t extra = 0;
    if (m_bPacking) {
        const int64_t nLevels = std::min(f.right.Height(), left.Height());
        for (int64_t i = 1; i <= nLevels; ++i)
            extra = std::max(extra, (f.right.At(i) - f.nLastPos) - left.At(i));
    } else {
        const int64_t s1 = m_cache.m_rowSubtrees.back().Width();
        const int64_t s2 = subtree.Width();
        extra = (s2 / 2 - wn / 2) + (s1 / 2 - wi / 2);
    }
    const int64_t delta = 5 * m_m.unit.cx + wn / 2 + wi / 2 + extra;
    prev.nextSibling = {delta, 0};
    if (m_bPacking) {
        f.nLastPos += delta;
        f.left.Merge(std::move(left), f.nLastPos, CContour::Side::Left);
        f.right.Merge(std::move(right), f.nLastPos, CContour::Side::Right);
    }
}
