#pragma once

#include "model/PagedTable.h"
#include "view/Contour.h"
#include "view/ItemMeasure.h"
#include "view/OutlineView.h"
#include "view/WalkTrail.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class CChainPass;

// What a view keeps of its layout between paints and commands. A pass (from
// one Clear to the next) gives every item it meets a place, in the order it
// meets them, and keeps there the item's position in the outline (parent,
// index, depth: enough for outline numbers) and per layout style its
// rectangles and the offsets of its chain; a parent keeps what its row of
// children adds up to (contours, row heights). Rectangles measured in earlier
// passes are kept by item and reused while what they were measured from stays
// the same. A change to a laid-out outline lays out again only the rows it
// touched and the rows above them (BranchUpdate.cpp). The chain layout itself
// is CChainPass (ChainLayout.cpp); the numbers are in OutlineNumbers.cpp.
class CLayoutCache
{
private:
    // By item key and kept from pass to pass: an item's rectangles with what
    // they were measured from, reused while all of it stays the same. That
    // is everything the rectangles depend on, so a record is right for any
    // item that matches it, even one that took its key when the bank moved
    // its items.
    // One for every item of a large outline: the generation takes what the
    // extents leave of their last word, so that a record is 72 bytes.
    struct CMeasured
    {
        CString title; // held: their buffers can't be reused meanwhile
        CString content;
        [[no_unique_address]] CItemExtents extents;
        uint16_t nGen = 0;
        // Read at every item of a pass, so kept rather than arranged anew:
        // the bounds of the rectangles, and where the children hang (the
        // chart's bottom centre, the list's content left and bottom).
        CRect bounds;
        CPoint hang;
    };

public:
    explicit CLayoutCache(COutlineView& view);

    // Starts a new pass: what the last one laid out becomes stale (O(1));
    // measured rectangles stay as long as what they were measured from.
    void Clear();
    // Keeps the pass for a query on dc only while dc measures as the pass's
    // context did and the document's options and the view's style are those
    // it was laid out under; else starts a new one. Every query begins here,
    // so that a paint or a command's measuring finds the last layout still
    // standing when nothing changed it. The first query after Reopen hears
    // of the items written since (see Drop).
    void Use(IDrawContext& dc);
    // Drops what a change touched. The selection alone moves and sizes
    // nothing; other changes are noted, and the next query lays out again the
    // rows they touched (see UpdateBranches), or starts a new pass where that
    // cannot be told item by item. Allocates nothing: the document tells its
    // observers where nothing may throw.
    void Drop(const CItemChanges& changes) noexcept;
    // A command began or ended, or a paint begins: what the outline looks like
    // is as its items are now, so the next query first hears of the changes
    // made meanwhile, and the outline counts as not laid out until one lays
    // it out (m_bOutlineLaidOut).
    void Reopen();

    // 32 bits are enough for an index, a depth and a number's width: the
    // bank names its items by 32-bit ids.
    struct CItemInfo
    {
        uint32_t nPass = 0;
        // Additive contexts only; kNoWidth until known in this pass (SetInfo
        // forgets it whenever the item's place may have changed).
        int32_t nNumberWidth = 0;
        CEntity* pParent = nullptr;
        CEntity* pFirstSibling = nullptr;
        int32_t nIndex = 0;
        int32_t nDepth = 0;
    };
    static constexpr int32_t kNoWidth = -1;
    // An item's place in this pass's layout; its rectangles stay in the
    // table of measurements (ItemRects), which the slot names by key.
    struct CItemSlot
    {
        uint32_t nRectPass = 0;
        uint32_t nChainPass = 0; // the item and its visible subtree are laid out
        uint32_t nKey = 0;
        uint32_t nRowPass = 0;   // its children's row is laid out (and kept in nRow)
        uint32_t nRow = 0;      // its record in the table of rows, once it has one (0: none)
        CRect64 chain;          // bounds of the item's chain
        CPoint64 firstChild;    // origin of the first child
        CPoint64 nextSibling;   // origin of the next sibling
        CPoint64 posInChain;    // offset from the chain's first item
    };
    // The layout tables are paged: their records are empty as zero bytes,
    // and those of items no pass met cost no memory.
    using CSlotTable = CPagedTable<CItemSlot>;

    const CLayoutMetrics& Metrics(IDrawContext& dc);

    const CItemInfo& Info(CEntity* pItem);
    CString NumberText(CEntity* pItem);
    const CItemSlot& Rects(IDrawContext& dc, LayoutStyle style, CEntity* pItem);
    bool HasRects(const CEntity* pItem) const;
    const CItemSlot& Chain(IDrawContext& dc, LayoutStyle style, CEntity* pItem);
    // Valid after Chain for the item.
    const CItemSlot& Slot(LayoutStyle style, const CEntity* pItem) const
    {
        static const CItemSlot s_none;
        const size_t k = Placed(pItem);
        return k < m_slots[Table(style)].size() ? m_slots[Table(style)][k] : s_none;
    }
    // The rectangles and their bounds of the item in the slot, valid after
    // Rects for the item: arranged from its measurements.
    CItemRects ItemRects(LayoutStyle style, const CItemSlot& slot) const
    {
        const CPagedTable<CMeasured>& table = m_measured[Table(style)];
        return slot.nKey < table.size() ? ArrangeItemRects(m_metrics, style, table[slot.nKey].extents) : CItemRects{};
    }
    CRect64 ItemBounds(LayoutStyle style, const CItemSlot& slot) const
    {
        const CPagedTable<CMeasured>& table = m_measured[Table(style)];
        return slot.nKey < table.size() ? CRect64::From(table[slot.nKey].bounds) : CRect64{};
    }
    CPoint64 ItemHang(LayoutStyle style, const CItemSlot& slot) const
    {
        const CPagedTable<CMeasured>& table = m_measured[Table(style)];
        if (slot.nKey >= table.size())
            return {};
        const CPoint p = table[slot.nKey].hang;
        return {p.x, p.y};
    }
    CRect64 SubtreeBounds(LayoutStyle style, CEntity* pItem) const;
    // Where a walk along the laid-out row of pParent's children (the top row
    // for null), which looks only at what reaches area, may start: every
    // member before the one returned lies wholly outside area. o is the
    // origin of the row's first member, and becomes the returned one's.
    CEntity* FirstReaching(LayoutStyle style, const CEntity* pParent, CEntity* pFirst, const CRect64& area,
                           CPoint64& o) const;
    int64_t RowHeight(IDrawContext& dc, int64_t nDepth);

    struct CFound
    {
        bool bFound = false;
        CPoint64 origin;
    };
    CFound FindOrigin(IDrawContext& dc, CEntity* pTarget, CEntity* pCurrent, LayoutStyle style, CPoint64 o);

    bool m_bOutlineLaidOut = false;
    bool m_bListen = true; // see Reopen

    // Whether the last walk over the whole outline met so many items, and so
    // many of them out of their order in memory, that storing them in tree
    // order would pay.
    bool ItemsScattered() const { return m_trail.Scattered(); }

private:
    friend class CChainPass;

    CVantorelDoc& Doc() const { return *m_view.m_pDoc; }

    // Where an item's kept records stand in the tables indexed by item: by
    // the bank's serial, so that the tables lie in memory as the items do.
    static size_t KeyOf(const CEntity* pItem) { return pItem->m_nId > 0 ? size_t{pItem->m_nSerial} + 1 : 0; }
    // An item's records of this pass. Items get them in the order the pass
    // first meets them, which is visible order, so that the walks of a pass
    // read them one after the other instead of all over an id-ordered table.
    size_t Index(const CEntity* pItem);
    // The same for an item the pass has met; else an empty record (index 0).
    size_t Placed(const CEntity* pItem) const;
    void Reserve(size_t nKey);
    template <class T>
    void ExpectFilled(CPagedTable<T>& table) const;
    CSlotTable& Slots(LayoutStyle style);
    void SetInfo(CEntity* pItem, CEntity* pParent, CEntity* pFirst, int64_t nIndex, int64_t nDepth);
    // The width of the item's own outline number; additive contexts only.
    int64_t NumberWidth(CEntity* pItem);
    CSize NumberExtent(IDrawContext& dc, const CLayoutMetrics& m, CEntity* pItem);
    void EnsureRowHeights(IDrawContext& dc);
    void ComputeChain(IDrawContext& dc, LayoutStyle style, CEntity* pFirst);
    // Lays out the chain from pFirst and its branches, whatever they kept.
    void LayOutChain(IDrawContext& dc, LayoutStyle style, CEntity* pFirst);
    // Places the row again from its members' records, from the member at
    // index nFrom on where the row keeps what the members before it left.
    void PlaceRow(IDrawContext& dc, LayoutStyle style, CEntity* pParent, CEntity* pFirst, int64_t nDepth,
                  size_t nFrom);

    // What the members of a chart row finished so far add up to: in packing
    // the row's merged contours and the last member's position; the tallest
    // item a level below the row (the children's children first), deepest
    // first, like a contour; and the tallest member. A closed row has its
    // own level put last in heights.
    struct CRowState
    {
        CContour left;
        CContour right;
        int64_t nLastPos = 0;
        std::vector<int64_t> heights;
        int64_t nTallest = 0;
    };
    // Every kSampleStep-th member of a long row (the first excepted): the
    // bounds of the members before it, from the row's first member, so that
    // a walk over part of the outline starts at the first member that can
    // reach it; and the row as those members left it, so that placing the
    // row again can start there.
    struct CRowSample
    {
        CEntity* pItem = nullptr;
        CRect64 before;
        CRowState row;
    };
    static constexpr size_t kSampleStep = 64;
    // A finished member of a row being laid out.
    struct CRowKid
    {
        size_t nPlace;
        CEntity* pItem;
        CRect64 subtree; // bounds
    };
    // A row being laid out: the parent, the children finished so far with
    // their subtree bounds, and what they add up to.
    // NOTE: kept between passes so that their buffers are reused.
    struct CRowFrame : CRowState
    {
        CEntity* pParent = nullptr;
        size_t nParentPlace = 0;
        CEntity* pFirst = nullptr;
        CEntity* pNext = nullptr; // the next child to visit, when known
        NodeId nNext = kNoNode;   // else its id, met through Meet
        int64_t nDepth = 0;
        int64_t nIndex = 0;
        // This row's children so far are m_rowKids from here on: rows nest,
        // so the rows being laid out share one stack.
        size_t nKidsBegin = 0;
        size_t nFirstKid = 0; // place of the first child, once the row is closed
        std::vector<CRowSample> samples; // once the row is closed, as many as it has
    };
    std::vector<CRowFrame> m_frames;
    // What a closed row adds up to, kept for its parent so that a change
    // elsewhere can place the parent again without walking below it (the
    // chart's contours and row heights); a long row also keeps its samples
    // and its members' records, to be placed again from the member a change
    // touched on.
    struct CLongRow
    {
        std::vector<CRowSample> samples;
        std::vector<CRowKid> kids; // in order
    };
    struct CRowRecord
    {
        CContour left;  // packing only
        CContour right;
        std::vector<int64_t> heights; // as a closed row's frame has them
        bool bKept = false;           // the three above are the row's
        uint32_t nLong = 0;           // its entry in m_longRows (0: none)
    };
    // Rows whose branches go deeper than this keep no record (a parent of
    // them is placed only by a whole pass): a record costs its depth, and
    // deep narrow outlines would pay the square of theirs.
    static constexpr size_t kMaxKeptLevels = 64;
    // A slot keeps its record from pass to pass, so that the record keeps
    // its buffers: places go to the same items while the outline stays.
    std::vector<CRowRecord> m_rows[2];
    std::vector<CLongRow> m_longRows[2];
    CLongRow m_topRow[2];
    uint32_t m_nTopRowPass[2] = {};
    // What the row of pParent's children (the top row for null) kept as a
    // long row when this pass laid it out last; null if it is none.
    const CLongRow* KeptLongRow(LayoutStyle style, const CEntity* pParent) const;
    CLongRow* KeptLongRow(LayoutStyle style, const CEntity* pParent)
    {
        return const_cast<CLongRow*>(std::as_const(*this).KeptLongRow(style, pParent));
    }
    // How many of the row's samples stand before the member at nFrom: the
    // last of them is where placing the row again may start (0: its first
    // member).
    static size_t SamplesBefore(const CLongRow* pRow, size_t nFrom)
    {
        const size_t n = pRow ? std::min(nFrom / kSampleStep, pRow->samples.size()) : 0;
        return pRow && pRow->kids.size() >= n * kSampleStep ? n : 0;
    }
    std::vector<int64_t> m_topHeights; // the top row's, so the outline's row heights
    void StoreRow(LayoutStyle style, CRowFrame& f);

    // ---- keeping the layout across changes (BranchUpdate.cpp) ----
    // The changes heard of since the last query, while the pass laid the
    // whole outline out and may be brought up to date row by row.
    std::vector<CItemChanges::Item> m_pending;
    uint32_t m_nWholePass = 0; // the pass laid the whole outline out in the view's style
    uint32_t m_nOtherStylePass = 0; // the pass used the other style's table too
    bool m_bWalkCurrent = false; // m_walk is the visible outline as it stands
    // Brings the pass up to date with the pending changes, or starts a new one.
    void UpdateBranches(IDrawContext& dc);
    bool UpdateRows(IDrawContext& dc, LayoutStyle style);
    // An item not shown, its ancestors as Climb left them.
    void ForgetHidden(CEntity* pItem, bool bLinked);
    void ForgetPlace(const CEntity* pItem, bool bInfo);
    // The ancestors of an item, its parent first, in m_ancestors; whether the
    // topmost is a top-level item of the outline (else the branch is
    // unlinked).
    bool Climb(const CEntity* pItem);
    std::vector<CEntity*> m_ancestors;
    std::vector<CItemChanges::Item> m_working;
    // Keys below this were the bank's when the pass last looked: an undo
    // that drops the newest items frees their keys for the next new ones.
    size_t m_nKeyBound = 0;
    struct CDirtyRow
    {
        int64_t nDepth; // of the parent; -1 for the top row
        CEntity* pParent;
        size_t nFrom; // the members before this index keep their places
        bool operator<(const CDirtyRow& o) const
        {
            return nDepth != o.nDepth ? nDepth > o.nDepth : std::less<CEntity*>()(pParent, o.pParent);
        }
        bool SameRow(const CDirtyRow& o) const { return nDepth == o.nDepth && pParent == o.pParent; }
    };
    // The index from which a row must be placed again when pMember, a member
    // of the row of pParent's children, changed: its own, or its previous
    // sibling's when it is new to the row; 0 when neither is known.
    size_t ChangedFrom(const CEntity* pMember, const CEntity* pParent);
    std::vector<CDirtyRow> m_dirty;
    std::vector<CRowKid> m_rowKids;

    COutlineView& m_view;
    uint32_t m_nPass = 1;
    uint32_t m_nMetricsPass = 0;
    CLayoutMetrics m_metrics;
    // Rectangles measured under the current generation stay valid while the
    // metrics and the context's measuring key stay the same.
    uint16_t m_nMeasureGen = 1;
    uint64_t m_nMeasuringKey = 0;
    // What else the pass was laid out under (see Use).
    struct COptions
    {
        LayoutStyle style = LayoutStyle::Chart;
        int nNumbers = 0;
        int bSimpleSpacing = 0;
        double dBoxWidth = 0;
        bool operator==(const COptions&) const = default;
    };
    COptions CurrentOptions() const;
    COptions m_options;
    // By item key: where the item's records stand in this pass.
    struct CPlace
    {
        uint32_t nPass = 0;
        uint32_t nIndex = 0;
    };
    CPagedTable<CPlace> m_places;
    uint32_t m_nPlaced = 0;
    // By pass index (see Index); index 0 stays empty.
    CPagedTable<CItemInfo> m_info;
    // One table a layout style, List first.
    static size_t Table(LayoutStyle style) { return style == LayoutStyle::Chart ? 1 : 0; }
    CSlotTable m_slots[2];
    // By item key (see CMeasured).
    CPagedTable<CMeasured> m_measured[2];
    uint32_t m_nRowPass = 0;

    // The visible outline as the row-height walk met it: items (by key, which
    // names an item as its address does while the bank's storage stays),
    // depths and places. When a chart pass meets the same outline, measured
    // alike and placed alike, as the last pass that laid the whole outline
    // out, the records that pass left are still right, and laying out again
    // would only write the same values.
    struct CWalk
    {
        std::vector<uint32_t> keys;
        std::vector<int32_t> depths;
        std::vector<uint32_t> places;
        // The items at the members a row keeps samples at, by walk index.
        std::vector<std::pair<size_t, CEntity*>> sampled;
        void resize(size_t n)
        {
            keys.resize(n);
            depths.resize(n);
            places.resize(n);
        }
    };
    CWalk m_walk;
    struct CWalkFrame
    {
        NodeId nNext;
        CEntity* pParent;
        CEntity* pFirst;
        int64_t nIndex;
    };
    std::vector<CWalkFrame> m_walkStack; // kept: a deep outline's stack is large

    CWalkTrail m_trail;
    // The item of an id that a walk over the whole outline visits next.
    CEntity* Meet(NodeId id) const { return m_trail.Meet(m_view.m_pDoc->m_bank, id); }
    // Records the item a walk over the whole outline meets, and asks ahead
    // for the records of the item it will likely meet some steps on.
    void StepTrail(LayoutStyle style, CEntity* pItem);
    uint32_t m_nMeasuredInPass = 0; // rectangles measured anew this pass
    // Whether m_walk is still the walk the last pass over the whole outline
    // laid out from: each walk compares itself with the one it replaces.
    bool m_bWalkAsLastFull = false;
    bool m_bLastFullValid = false;
    uint16_t m_nLastFullGen = 0;
    uint32_t m_nLastFullPass = 0;
    uint64_t m_nLastFullStorage = 0; // the bank's storage generation then
    bool ReviveLastFull(LayoutStyle style, CEntity* pFirst);
    std::vector<int64_t> m_rowHeights;
};
