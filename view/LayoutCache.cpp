/*
 * Keeps what layout has measured and placed, so that repeated questions cost little. Records are
 * valid by stamp: Clear raises the pass number, which outdates places, slots and rows at once
 * without touching them, while text measurements carry their own generation and outlive a pass. An
 * item's key leads to its place in the pass, and the place to its slot; measurements are found by
 * key directly. Chain and RowHeight call Use first, which drops or updates outdated layout, and
 * then compute what is lacking. Functions without a drawing context read records that such a call
 * must have filled.
 */
#include "view/LayoutCache.h"

#include "model/Prefetch.h"

#include <algorithm>

CLayoutCache::CLayoutCache(COutlineView& view) : m_view(view)
{
    // Drop notes changes into these without allocating.
    m_pending.reserve(CItemChanges::kMaxItems);
    m_working.reserve(CItemChanges::kMaxItems);
}

const CLayoutMetrics& CLayoutCache::Metrics(IDrawContext& dc)
{
    if (m_nMetricsPass != m_nPass) {
        const CLayoutMetrics m = CLayoutMetrics::Measure(dc, *m_view.m_pDoc);
        const uint64_t nKey = dc.MeasuringKey();
        // Measured texts stay usable across passes as long as the context's key and the metrics
        // are the same. A key of 0 never counts as the same, so such a context starts a new
        // generation in each pass that measures.
        if (nKey == 0 || nKey != m_nMeasuringKey || !(m == m_metrics)) {
            // Generation 0 marks a record that was never measured. When the counter wraps to it,
            // the old stamps are wiped and counting resumes at 1, or records from long ago would
            // look current.
            if (++m_nMeasureGen == 0) {
                for (auto& table : m_measured) {
                    for (CMeasured& measured : table) {
                        if (measured.nGen != 0) // pages never written stay so
                            measured.nGen = 0;
                    }
                }
                m_nMeasureGen = 1;
            }
        }
        m_nMeasuringKey = nKey;
        m_metrics = m;
        // Remembered next to the metrics so that Use can notice a change of options within the
        // pass.
        m_options = CurrentOptions();
        m_nMetricsPass = m_nPass;
    }
    return m_metrics;
}

CLayoutCache::COptions CLayoutCache::CurrentOptions() const
{
    const CVantorelDoc& doc = Doc();
    // Just the numbering bit that layout reads is taken, so a change in the other bits does not
    // discard the layout.
    return {m_view.m_layout, doc.m_nNumberingOption & 1, doc.m_bSimpleSpacing, doc.m_dBoxWidth};
}

void CLayoutCache::Use(IDrawContext& dc)
{
    // The first use after Reopen flushes the document's changes, before the checks below decide
    // what still holds.
    if (m_bListen) {
        m_bListen = false;
        Doc().FlushChanges();
    }
    // Compared only if this pass has measured; otherwise there is nothing to compare with, and
    // Metrics will measure anyway. Clear also empties the pending changes, so the branch update
    // below is then skipped.
    if (m_nMetricsPass == m_nPass && (dc.MeasuringKey() != m_nMeasuringKey || !(CurrentOptions() == m_options)))
        Clear();
    if (!m_pending.empty())
        UpdateBranches(dc);
}

void CLayoutCache::Reopen()
{
    m_bOutlineLaidOut = false;
    m_bListen = true;
}

void CLayoutCache::Clear()
{
    m_bOutlineLaidOut = false;
    // Places are handed out from 1 again; the old ones are recognised by their pass stamp and need
    // no wiping.
    m_nPlaced = 0;
    m_nMeasuredInPass = 0;
    m_pending.clear();
    if (CVantorelDoc* pDoc = m_view.m_pDoc)
        m_nKeyBound = size_t{pDoc->m_bank.GetSerialCount()} + 1;
    // A wrap to 0 would make old stamps match again as the count goes on, so the tables are
    // emptied and the pass restarts at 1.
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
        // With 8000 items in the bank this asks for 8000 + 1000 + 64 = 9064 records.
        n = std::max(n, nCount + nCount / 8 + 64);
    }
    // Room costs nothing until a record is written, the slack included.
    m_places.resize(n);
    // A pass places each item once, after the empty record 0.
    m_info.resize(n + 1);
    ExpectFilled(m_places);
    ExpectFilled(m_info);
    // Only a style already in use grows along with the shared tables; the other is sized when
    // Slots is first asked for it.
    for (LayoutStyle style : {LayoutStyle::List, LayoutStyle::Chart}) {
        if (!m_slots[Table(style)].empty())
            Slots(style);
    }
}

template <class T>
void CLayoutCache::ExpectFilled(CPagedTable<T>& table) const
{
    // Every item of the bank may be shown and so placed and measured.
    if (CVantorelDoc* pDoc = m_view.m_pDoc)
        table.ExpectFilled(size_t{pDoc->m_bank.GetSerialCount()} + 1);
}

CLayoutCache::CSlotTable& CLayoutCache::Slots(LayoutStyle style)
{
    // A layout style's tables are made when it is first used: most windows
    // only ever show one.
    if (m_slots[Table(style)].size() != m_info.size()) {
        // Slots are indexed by place and measurements by key, hence the two different sizes.
        // Comparing sizes above catches both the first use and later growth.
        m_slots[Table(style)].resize(m_info.size());
        m_measured[Table(style)].resize(m_places.size());
        ExpectFilled(m_slots[Table(style)]);
        ExpectFilled(m_measured[Table(style)]);
    }
    return m_slots[Table(style)];
}

// Returns the item's place in this pass, giving it the next free one on first request. If items
// with keys 7 and 3 are asked for in that order after Clear, they get places 1 and 2, so slots lie
// in the order of use and not of creation.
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
    // Never hands out a place, unlike Index: an item not met in this pass gives 0, a number Index
    // does not return.
    return nKey < m_places.size() && m_places[nKey].nPass == m_nPass ? m_places[nKey].nIndex : 0;
}

// ---- item rectangles -------------------------------------------------------

const CLayoutCache::CItemSlot& CLayoutCache::Rects(IDrawContext& dc, LayoutStyle style, CEntity* pItem)
{
    // Records that this pass also touched the style the view is not showing.
    if (style != m_view.m_layout)
        m_nOtherStylePass = m_nPass;
    const size_t k = Index(pItem);
    if (Slots(style)[k].nRectPass == m_nPass)
        return m_slots[Table(style)][k];
    const CLayoutMetrics& m = Metrics(dc);
    const int nMarker = ItemMarkerIndex(pItem);
    const CString& content = pItem->GetContent();
    static const CString s_empty;
    // The chart's rectangles don't depend on the title or the number.
    const CString& title = style == LayoutStyle::Chart ? s_empty : pItem->GetTitle();
    const CSize number = style == LayoutStyle::Chart ? CSize{} : NumberExtent(dc, m, pItem);
    // Found by key and not by place, so the record is still there after a new pass has renumbered
    // the places.
    CMeasured& measured = m_measured[Table(style)][KeyOf(pItem)];
    // Buffers are compared, not characters, so the check costs the same for long content. A text
    // in a new buffer is measured again even if it reads the same. The marker is checked too,
    // because expanding an item changes it without touching the texts.
    if (measured.nGen != m_nMeasureGen || measured.extents.nMarker != nMarker || measured.extents.number != number
        || !measured.title.SharesBufferWith(title) || !measured.content.SharesBufferWith(content)) {
        // ReviveLastFull relies on this count: one fresh measurement in the pass rules out reusing
        // the old layout.
        ++m_nMeasuredInPass;
        measured.extents = MeasureItemExtents(dc, m, style, pItem, number);
        const CItemRects rects = ArrangeItemRects(m, style, measured.extents);
        const CRect64 bounds = rects.Bounds();
        measured.bounds = bounds.ToRect();
        // In the chart this is the centre of the bottom edge of title and content; in the list it
        // is the content's left edge at the bottom of the bounds.
        measured.hang = style == LayoutStyle::Chart ? rects.BottomCentre().ToPoint()
                                                    : CPoint{rects.rc[3].left, measured.bounds.bottom};
        measured.nGen = m_nMeasureGen;
        measured.title = title;
        measured.content = content;
    }
    CItemSlot& slot = m_slots[Table(style)][k];
    // The key ties the slot to its measurement, as the slot's own index says nothing about the
    // item.
    slot.nKey = static_cast<uint32_t>(KeyOf(pItem));
    slot.nRectPass = m_nPass;
    return slot;
}

bool CLayoutCache::HasRects(const CEntity* pItem) const
{
    const size_t i = Placed(pItem);
    // An item without a place looks at record 0, which belongs to no item. Either style's table
    // may still be empty, hence the size check.
    return std::any_of(std::begin(m_slots), std::end(m_slots), [this, i](const CSlotTable& table) {
        return i < table.size() && table[i].nRectPass == m_nPass;
    });
}

// ---- walks -----------------------------------------------------------------

void CLayoutCache::StepTrail(LayoutStyle style, CEntity* pItem)
{
    // Asks the trail which item is likely to come later and fetches its records early. This is a
    // hint alone: without a step ahead, or with a key beyond the tables, nothing is fetched and
    // the walk gives the same result.
    const CWalkTrail::CStep* pAhead = m_trail.Step(pItem, static_cast<uint32_t>(KeyOf(pItem)));
    if (!pAhead)
        return;
    const size_t k = pAhead->nKey;
    if (k < m_places.size())
        PrefetchLine(&m_places[k]);
    if (k < m_measured[Table(style)].size()) {
        const CMeasured* pMeasured = &m_measured[Table(style)][k];
        PrefetchLine(pMeasured);
        // The record may straddle a cache line boundary, so the line holding its last byte is
        // fetched as well.
        PrefetchLine(reinterpret_cast<const char*>(pMeasured + 1) - 1);
    }
}

// ---- rows ------------------------------------------------------------------

void CLayoutCache::StoreRow(LayoutStyle style, CRowFrame& f)
{
    const size_t t = Table(style);
    CLongRow* pLong = nullptr;
    // The top row has no parent slot to hang its record on, so it lives in members with a pass
    // stamp per style.
    if (!f.pParent) {
        if (style == LayoutStyle::Chart)
            m_topHeights = f.heights;
        pLong = &m_topRow[t];
        m_nTopRowPass[t] = m_nPass;
    } else {
        CItemSlot& slot = m_slots[t][f.nParentPlace];
        std::vector<CRowRecord>& rows = m_rows[t];
        if (rows.empty())
            rows.emplace_back(); // record 0 stands for none
        // No contours kept for a row too deep: in a deep outline that is
        // nearly every row.
        const bool bKept = style == LayoutStyle::Chart && f.heights.size() <= kMaxKeptLevels;
        if (bKept || !f.samples.empty()) {
            // A record from an earlier layout is written over if the slot still names a valid one.
            // A new one is added just for a row with contours or samples to keep, so short list
            // rows take no memory.
            if (slot.nRow == 0 || slot.nRow >= rows.size()) {
                slot.nRow = static_cast<uint32_t>(rows.size());
                rows.emplace_back();
            }
        }
        if (slot.nRow != 0 && slot.nRow < rows.size()) {
            CRowRecord& row = rows[slot.nRow];
            row.bKept = bKept;
            if (bKept) {
                row.left = f.left;
                row.right = f.right;
                row.heights = f.heights;
            }
            std::vector<CLongRow>& longRows = m_longRows[t];
            if (!f.samples.empty() && row.nLong == 0) {
                if (longRows.empty())
                    longRows.emplace_back(); // entry 0 stands for none
                row.nLong = static_cast<uint32_t>(longRows.size());
                longRows.emplace_back();
            }
            // Also taken when the row has no samples now: the swap below then empties what an
            // earlier, longer row left there.
            if (row.nLong != 0)
                pLong = &longRows[row.nLong];
        }
        // Stamped even if no record was needed, so that the row counts as stored in this pass.
        slot.nRowPass = m_nPass;
    }
    if (!pLong)
        return;
    // Swapped to avoid copying; the frame takes over the old samples' storage.
    pLong->samples.swap(f.samples);
    if (pLong->samples.empty()) {
        pLong->kids.clear();
    } else if (f.nKidsBegin == 0) {
        // The stack holds this row alone.
        pLong->kids.swap(m_rowKids);
    } else {
        // Rows still being laid out share one stack, and this row owns its tail. With 40 entries
        // from outer rows and 200 of its own, nKidsBegin is 40 and the last 200 are copied.
        pLong->kids.assign(m_rowKids.begin() + static_cast<ptrdiff_t>(f.nKidsBegin), m_rowKids.end());
    }
}

const CLayoutCache::CLongRow* CLayoutCache::KeptLongRow(LayoutStyle style, const CEntity* pParent) const
{
    const size_t t = Table(style);
    if (!pParent)
        return m_nTopRowPass[t] == m_nPass ? &m_topRow[t] : nullptr;
    const CItemSlot& slot = Slot(style, pParent);
    // The stamp is tested first: after a new pass the slot's row number may belong to other
    // content. A null result means there are no samples to use, not that the row is empty.
    if (slot.nRowPass != m_nPass || slot.nRow == 0 || slot.nRow >= m_rows[t].size())
        return nullptr;
    const uint32_t nLong = m_rows[t][slot.nRow].nLong;
    return nLong != 0 && nLong < m_longRows[t].size() ? &m_longRows[t][nLong] : nullptr;
}

void CLayoutCache::EnsureRowHeights(IDrawContext& dc)
{
    if (m_nRowPass == m_nPass)
        return;
    Metrics(dc);
    m_rowHeights.clear();
    // Written over the last walk, compared as it goes: the same visible
    // outline walks alike, and then the records laid out from it still hold.
    const size_t nLastWalk = m_walk.keys.size();
    size_t nWalked = 0;
    bool bSameWalk = true;
    const LayoutStyle style = m_view.m_layout;
    CEntity* pTop = m_view.m_pDoc ? m_view.m_pDoc->GetFirstItem() : nullptr;
    m_walk.sampled.clear();
    // Visible items in pre-order; one frame per level, on the heap.
    std::vector<CWalkFrame>& stack = m_walkStack;
    stack.clear();
    if (pTop) {
        stack.push_back({pTop->m_nId, nullptr, nullptr, 0});
        m_trail.Begin(m_view.m_pDoc->m_bank);
    }
    while (!stack.empty()) {
        CWalkFrame& f = stack.back();
        // No further node, or none that Meet returns, ends the level; the walk then goes on with
        // the parent's next sibling.
        CEntity* pItem = f.nNext != kNoNode ? Meet(f.nNext) : nullptr;
        if (!pItem) {
            stack.pop_back();
            continue;
        }
        if (f.nIndex == 0)
            f.pFirst = pItem;
        // Advanced before children are pushed: push_back may move the frames, after which f no
        // longer refers to anything.
        f.nNext = pItem->m_nNext;
        // The stack holds one frame per level, so with a single frame the item is at depth 0.
        const int64_t nDepth = static_cast<int64_t>(stack.size()) - 1;
        StepTrail(style, pItem);
        if (f.nIndex > 0 && f.nIndex % kSampleStep == 0)
            m_walk.sampled.emplace_back(nWalked, pItem);
        SetInfo(pItem, f.pParent, f.pFirst, f.nIndex++, nDepth);
        const auto nKey = static_cast<uint32_t>(KeyOf(pItem));
        const auto nPlace = static_cast<uint32_t>(Placed(pItem));
        if (nWalked < nLastWalk) {
            // Compared before being overwritten, and once false it stays false. Places count as
            // well as keys, because the old slots are found by place.
            bSameWalk = bSameWalk && m_walk.keys[nWalked] == nKey && m_walk.depths[nWalked] == nDepth
                && m_walk.places[nWalked] == nPlace;
            m_walk.keys[nWalked] = nKey;
            m_walk.depths[nWalked] = static_cast<int32_t>(nDepth);
            m_walk.places[nWalked] = nPlace;
        } else {
            m_walk.keys.push_back(nKey);
            m_walk.depths.push_back(static_cast<int32_t>(nDepth));
            m_walk.places.push_back(nPlace);
        }
        ++nWalked;
        // Measuring happens within this walk, so the row heights and the measurements of the
        // visible items are ready together.
        const int64_t h = ItemBounds(style, Rects(dc, style, pItem)).Height();
        if (static_cast<size_t>(nDepth) >= m_rowHeights.size())
            m_rowHeights.resize(static_cast<size_t>(nDepth) + 1, 0);
        // The tallest item sets the height of its level: items 36 and 20 high at depth 1 give 36,
        // whichever parent they have.
        m_rowHeights[static_cast<size_t>(nDepth)] = std::max(m_rowHeights[static_cast<size_t>(nDepth)], h);
        if (pItem->IsExpanded() && pItem->m_nFirstChild != kNoNode)
            stack.push_back({pItem->m_nFirstChild, pItem, nullptr, 0});
    }
    // Cuts off what a longer earlier walk left behind.
    m_walk.resize(nWalked);
    // The length matters too: walking the first 4 of 5 former items finds no difference, yet it is
    // another outline. Once lost, the match is not regained here.
    m_bWalkAsLastFull = m_bWalkAsLastFull && bSameWalk && nWalked == nLastWalk;
    m_nRowPass = m_nPass;
    m_bWalkCurrent = true;
}

int64_t CLayoutCache::RowHeight(IDrawContext& dc, int64_t nDepth)
{
    Use(dc);
    EnsureRowHeights(dc);
    // A depth that is negative or below the deepest visible level has height 0.
    if (nDepth < 0 || static_cast<size_t>(nDepth) >= m_rowHeights.size())
        return 0;
    return m_rowHeights[static_cast<size_t>(nDepth)];
}

// ---- chains ----------------------------------------------------------------

CRect64 CLayoutCache::SubtreeBounds(LayoutStyle style, CEntity* pItem) const
{
    const CItemSlot& slot = Slot(style, pItem);
    CRect64 r = ItemBounds(style, slot);
    // The first child's chain bounds cover its siblings and their branches, so one union is
    // enough. They are relative to that child, hence the offset.
    if (CEntity* pChild = pItem->GetFirstVisibleChild())
        r = CRect64::Union(r, Slot(style, pChild).chain.Offset(slot.firstChild));
    return r;
}

// Picks where a search of a row can start, given that o is the origin of its first member. Without
// samples the answer is that member, which is correct but means stepping through the row one by
// one.
CEntity* CLayoutCache::FirstReaching(LayoutStyle style, const CEntity* pParent, CEntity* pFirst, const CRect64& area,
                                     CPoint64& o) const
{
    const CLongRow* pRow = KeptLongRow(style, pParent);
    const std::vector<CRowSample>* pSamples = pRow ? &pRow->samples : nullptr;
    if (!pSamples || pSamples->empty())
        return pFirst;
    // The bounds of the members before a sample only grow along the row.
    const auto it = std::partition_point(pSamples->begin(), pSamples->end(), [&area, &o](const CRowSample& s) {
        return !s.before.Offset(o).Intersects(area);
    });
    if (it == pSamples->begin())
        return pFirst;
    // The last sample whose preceding members all miss the area is taken. If the first two samples
    // miss and the third meets it, the search starts at the second one's item, since what is hit
    // lies at or after it.
    CEntity* pItem = std::prev(it)->pItem;
    const CPoint64 pos = Slot(style, pItem).posInChain;
    o = {o.x + pos.x, o.y + pos.y};
    return pItem;
}

const CLayoutCache::CItemSlot& CLayoutCache::Chain(IDrawContext& dc, LayoutStyle style, CEntity* pItem)
{
    Use(dc);
    if (style != m_view.m_layout)
        m_nOtherStylePass = m_nPass;
    // Asked for after Use, which may begin a new pass and so renumber the places.
    const size_t i = Index(pItem);
    // The row is computed from its first sibling, whichever member is asked for, because positions
    // in a chain count from there. Later calls for its members find the stamp.
    if (Slots(style)[i].nChainPass != m_nPass)
        ComputeChain(dc, style, Info(pItem).pFirstSibling);
    return m_slots[Table(style)][i];
}

// Makes the last complete chart layout valid again by restamping it, if nothing it rests on has
// changed. The pass's walk must already have run, since that walk both counts fresh measurements
// and compares itself with the former one.
bool CLayoutCache::ReviveLastFull(LayoutStyle style, CEntity* pFirst)
{
    if (style != LayoutStyle::Chart || !m_bLastFullValid || m_view.m_layout != LayoutStyle::Chart || pFirst != m_view.m_pDoc->GetFirstItem())
        return false;
    // Item keys are compared: they must still name the same items.
    if (m_nLastFullStorage != m_view.m_pDoc->m_bank.GetStorageGeneration())
        return false;
    // A new text, a new measuring generation or a different visible outline would each make the
    // old positions wrong.
    if (m_nMeasuredInPass != 0 || m_nLastFullGen != m_nMeasureGen || !m_bWalkAsLastFull)
        return false;
    for (uint32_t nPlace : m_walk.places) {
        CItemSlot& slot = Slots(LayoutStyle::Chart)[nPlace];
        slot.nChainPass = m_nPass;
        // Moved on only if the row was stored in that layout; an older row record stays outdated.
        if (slot.nRowPass == m_nLastFullPass)
            slot.nRowPass = m_nPass;
    }
    if (m_nTopRowPass[Table(style)] == m_nLastFullPass)
        m_nTopRowPass[Table(style)] = m_nPass;
    m_nWholePass = m_nPass;
    return true;
}

CLayoutCache::CFound CLayoutCache::FindOrigin(IDrawContext& dc, CEntity* pTarget, CEntity* pCurrent, LayoutStyle style,
                                              CPoint64 o)
{
    // Tested before the null check, so a null target with a null current item counts as found at
    // the given origin.
    if (pCurrent == pTarget)
        return {true, o};
    if (!pCurrent)
        return {false, o};
    Chain(dc, style, pCurrent);
    const CItemInfo current = Info(pCurrent);
    const CPoint64 start = Slot(style, pCurrent).posInChain;

    if (pTarget) {
        // Up from the target through expanded parents until an item of the
        // searched chain, at or after the current item, is met.
        std::vector<CEntity*> path;
        CEntity* t = pTarget;
        bool bFound = false;
        while (t) {
            const CItemInfo& info = Info(t);
            // Members before the current item are not part of the search, even though they share
            // its row.
            if (info.pFirstSibling == current.pFirstSibling && info.nIndex >= current.nIndex) {
                bFound = true;
                break;
            }
            CEntity* pParent = info.pParent;
            // A parent that shows no children hides the target, and one that is missing means the
            // top was reached without meeting the chain; both end as not found.
            if (!pParent || !pParent->GetFirstVisibleChild())
                break;
            path.push_back(t);
            t = pParent;
        }
        if (bFound) {
            const CItemSlot& member = Slot(style, t);
            // posInChain counts from the row's first member, but o is the origin of the current
            // item, so its position is subtracted. With the member at x 300, the current item at
            // 100 and o.x = 0 the result is 200.
            CPoint64 p{o.x + member.posInChain.x - start.x, o.y + member.posInChain.y - start.y};
            CEntity* pParent = t;
            // The path was gathered from the target upwards, so it is read backwards to descend. A
            // first-child distance of 40 and a kid 60 along its row add 100 to that coordinate.
            for (auto it = path.rbegin(); it != path.rend(); ++it) {
                const CItemSlot& parent = Slot(style, pParent);
                const CItemSlot& kid = Slot(style, *it);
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
    const CItemSlot& last = Slot(style, pLast);
    return {false,
            {o.x + last.posInChain.x - start.x + last.nextSibling.x,
             o.y + last.posInChain.y - start.y + last.nextSibling.y}};
}
