#pragma once

#include "view/OutlineView.h"

#include <cstdint>
#include <vector>

// The marker texts "+ ", "- ", "* " and which one an item shows.
extern const char* const kItemMarkers[3];
int ItemMarkerIndex(const CEntity* pItem);

// Geometry inside the layout is 64-bit: sums over a million items at a large
// zoom step leave the 32-bit range. Results leave the layout saturated to
// 32 bits (CRect, CPoint).
int SaturateInt(int64_t n);

struct CPoint64
{
    int64_t x = 0;
    int64_t y = 0;
    CPoint ToPoint() const { return {SaturateInt(x), SaturateInt(y)}; }
};

struct CRect64
{
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;

    static CRect64 From(const CRect& r) { return {r.left, r.top, r.right, r.bottom}; }
    CRect ToRect() const { return {SaturateInt(left), SaturateInt(top), SaturateInt(right), SaturateInt(bottom)}; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    int64_t Width() const { return right - left; }
    int64_t Height() const { return bottom - top; }
    CRect64 Offset(int64_t dx, int64_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    CRect64 Offset(CPoint64 d) const { return Offset(d.x, d.y); }
    // The same rule as CRect::Union: empty rectangles take no part.
    static CRect64 Union(const CRect64& a, const CRect64& b);
};

// The four rectangles of an item laid out at origin (0, 0): number, marker,
// title, content.
struct CItemRects
{
    CRect rc[4];

    CRect64 Bounds() const;
    CPoint64 TopCentre() const;
    CPoint64 BottomCentre() const;
    CDrawRect At(CPoint64 o) const;
};

// What one layout pass measures once: the unit extents, the markers, the box
// width, the document's options, and the widths of the pieces of outline
// numbers on contexts with additive extents.
struct CLayoutMetrics
{
    CSize unit;
    CSize empty;
    CSize marker[3];
    int64_t nBoxWidth = 0;
    int64_t nCharsPerLine = 1;
    bool bNumbers = false;
    bool bSimpleSpacing = false;
    bool bAdditive = false;
    int nDigitWidth[10] = {};
    int nDotWidth = 0;
    int nOpenWidth = 0;  // " ("
    int nCloseWidth = 0; // ")"

    int64_t NumberPieceWidth(int64_t nValue) const;
    bool operator==(const CLayoutMetrics&) const = default;
};

// A contour of a chart subtree: one x per level below its root, relative to a
// moving origin. Stored deepest level first so that a parent adds its own
// level at the end; merging touches only the levels both sides have and keeps
// the longer vector, so a whole pass merges in linear time.
class CContour
{
public:
    int64_t Height() const { return static_cast<int64_t>(m_v.size()) - 1; }
    int64_t At(int64_t nLevel) const { return m_v[m_v.size() - 1 - static_cast<size_t>(nLevel)] + m_nOffset; }
    void Shift(int64_t dx) { m_nOffset += dx; }
    void PushRoot() { m_v.push_back(-m_nOffset); }
    // Combines other, moved by dx, into this: the minimum or the maximum per
    // level that both have, the deeper levels of whichever goes deeper.
    void Merge(CContour&& other, int64_t dx, bool bMin);
    void Clear()
    {
        m_v.clear();
        m_nOffset = 0;
    }

private:
    std::vector<int64_t> m_v;
    int64_t m_nOffset = 0;
};

class CLayoutCache
{
public:
    explicit CLayoutCache(COutlineView& view) : m_view(view) {}

    // Starts a new pass: what the last one laid out becomes stale (O(1));
    // measured rectangles stay as long as what they were measured from.
    void Clear();

    struct CItemInfo
    {
        uint32_t nPass = 0;
        CEntity* pParent = nullptr;
        CEntity* pFirstSibling = nullptr;
        int64_t nIndex = 0;
        int64_t nDepth = 0;
        uint32_t nWidthPass = 0;
        int64_t nNumberWidth = 0; // additive contexts only
    };
    struct CItemSlot
    {
        uint32_t nRectPass = 0;
        uint32_t nChainPass = 0;
        CItemRects rects;
        CRect64 bounds;         // of rects
        CRect64 chain;          // bounds of the item's chain
        CPoint64 firstChild;    // origin of the first child
        CPoint64 nextSibling;   // origin of the next sibling
        CPoint64 posInChain;    // offset from the chain's first item
    };

    static CLayoutMetrics MeasureMetrics(IDrawContext& dc, const CVantorelDoc& doc);
    const CLayoutMetrics& Metrics(IDrawContext& dc);

    const CItemInfo& Info(CEntity* pItem);
    CString NumberText(CEntity* pItem);
    // The rectangles of one item, measured now with the given metrics.
    CItemRects ComputeRects(IDrawContext& dc, const CLayoutMetrics& m, int nLayout, CEntity* pItem);
    // The same with the list's number extent already measured.
    CItemRects ComputeRects(IDrawContext& dc, const CLayoutMetrics& m, int nLayout, CEntity* pItem, CSize number);

    const CItemSlot& Rects(IDrawContext& dc, int nLayout, CEntity* pItem);
    void StoreRects(int nLayout, CEntity* pItem, const CItemRects& rects);
    bool HasRects(const CEntity* pItem) const;
    const CItemSlot& Chain(IDrawContext& dc, int nLayout, CEntity* pItem);
    // Valid after Chain for the item.
    const CItemSlot& Slot(int nLayout, const CEntity* pItem) const
    {
        static const CItemSlot s_none;
        const size_t k = Placed(pItem);
        return k < m_slots[nLayout].size() ? m_slots[nLayout][k] : s_none;
    }
    CRect64 SubtreeBounds(int nLayout, CEntity* pItem) const;
    int64_t RowHeight(IDrawContext& dc, int64_t nDepth);

    struct CFound
    {
        bool bFound = false;
        CPoint64 origin;
    };
    CFound FindOrigin(IDrawContext& dc, CEntity* pTarget, CEntity* pCurrent, int nLayout, CPoint64 o);

    bool m_bOutlineLaidOut = false;

    // Whether the last walk over the whole outline met so many items, and so
    // many of them out of their order in memory, that storing them in tree
    // order would pay.
    bool ItemsScattered() const;

private:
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
    std::vector<CItemSlot>& Slots(int nLayout);
    void SetInfo(CEntity* pItem, CEntity* pParent, CEntity* pFirst, int64_t nIndex, int64_t nDepth);
    // The width of the item's own outline number; additive contexts only.
    int64_t NumberWidth(CEntity* pItem);
    CSize NumberExtent(IDrawContext& dc, const CLayoutMetrics& m, CEntity* pItem);
    void EnsureRowHeights(IDrawContext& dc);
    void ComputeChain(IDrawContext& dc, int nLayout, CEntity* pFirst);

    // A row being laid out: the parent, the children finished so far with
    // their subtree bounds, and in packing the row's merged contours.
    // NOTE: kept between passes so that their buffers are reused.
    struct CRowFrame
    {
        CEntity* pParent = nullptr;
        size_t nParentPlace = 0;
        CEntity* pFirst = nullptr;
        CEntity* pNext = nullptr; // the next child to visit, when known
        NodeId nNext = kNoNode;   // else its id, met through Meet
        int64_t nDepth = 0;
        int64_t nIndex = 0;
        // This row's children so far are m_rowKids and m_rowSubtrees from
        // here on: rows nest, so the rows being laid out share one stack.
        size_t nKidsBegin = 0;
        size_t nFirstKid = 0; // place of the first child, once the row is closed
        CContour left;
        CContour right;
        int64_t nLastPos = 0;
    };
    std::vector<CRowFrame> m_frames;
    std::vector<size_t> m_rowKids;      // places
    std::vector<CRect64> m_rowSubtrees; // subtree bounds of those children

    COutlineView& m_view;
    uint32_t m_nPass = 1;
    uint32_t m_nMetricsPass = 0;
    CLayoutMetrics m_metrics;
    // Rectangles measured under the current generation stay valid while the
    // metrics and the context's measuring key stay the same.
    uint32_t m_nMeasureGen = 1;
    uint64_t m_nMeasuringKey = 0;
    // By item key: where the item's records stand in this pass.
    struct CPlace
    {
        uint32_t nPass = 0;
        uint32_t nIndex = 0;
    };
    std::vector<CPlace> m_places;
    uint32_t m_nPlaced = 0;
    // By pass index (see Index); index 0 stays empty.
    std::vector<CItemInfo> m_info;
    std::vector<CItemSlot> m_slots[2];
    // By item key and kept from pass to pass: an item's rectangles with what
    // they were measured from, reused while all of it stays the same. That
    // is everything the rectangles depend on, so a record is right for any
    // item that matches it, even one that took its key when the bank moved
    // its items.
    struct CMeasured
    {
        uint32_t nGen = 0;
        int nMarker = 0;
        int64_t nNumber = 0;
        CString title; // held: their buffers can't be reused meanwhile
        CString content;
        CItemRects rects;
        CRect64 bounds;
    };
    std::vector<CMeasured> m_measured[2];
    uint32_t m_nRowPass = 0;

    // The visible outline as the row-height walk met it: items, depths and
    // places, and whether it measured anything anew. When a chart pass meets
    // the same outline, measured alike and placed alike, as the last pass
    // that laid the whole outline out, the records that pass left are still
    // right, and laying out again would only write the same values.
    struct CWalk
    {
        std::vector<CEntity*> items;
        std::vector<int64_t> depths;
        std::vector<uint32_t> places;
        void clear()
        {
            items.clear();
            depths.clear();
            places.clear();
        }
        bool operator==(const CWalk&) const = default;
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

    // In an outline whose items lie in memory out of visible order (made by
    // edits all over it), a walk would wait on memory at every item. A walk
    // mostly meets the items in the order the last walk over the whole
    // outline did, so it asks for the records of the items some steps ahead
    // in that order while it works on the current one.
    struct CTrail
    {
        struct CStep
        {
            NodeId nId;
            uint32_t nKey;
            CEntity* pItem; // alive while the bank's storage generation stays
        };
        std::vector<CStep> last; // the items the last whole walk met, in order
        std::vector<CStep> now;
        size_t nPos = 0;
        // Steps to an item stored before the last item of its kind met (by
        // serial): none when the items are stored in tree order.
        size_t nBackSteps = 0;
        uint32_t nLastOfKind[2] = {};
        uint64_t nStorage = 0;   // the bank's storage generation of now
        bool bLastAlive = false; // last was recorded in this generation
    };
    CTrail m_trail;
    void BeginTrail();
    // Records the item the walk meets and asks ahead.
    void StepTrail(int nLayout, CEntity* pItem);
    // The item of an id that a walk over the whole outline visits next.
    // Where the last such walk visited the same item at this step, the item
    // is taken from its record, which is read in order, instead of from the
    // bank's table indexed by id.
    CEntity* Meet(NodeId id) const;
    uint32_t m_nMeasuredInPass = 0; // rectangles measured anew this pass
    CWalk m_lastFull;
    bool m_bLastFullValid = false;
    uint32_t m_nLastFullGen = 0;
    uint64_t m_nLastFullStorage = 0; // the bank's storage generation then
    bool ReviveLastFull(int nLayout, CEntity* pFirst);
    std::vector<int64_t> m_rowHeights;
};
