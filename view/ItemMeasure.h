#pragma once

#include "view/Geometry64.h"
#include "view/OutlineView.h"

// The marker texts "+ ", "- ", "* " and which one an item shows.
extern const char* const kItemMarkers[3];
int ItemMarkerIndex(const CEntity* pItem);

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

    static CLayoutMetrics Measure(IDrawContext& dc, const CVantorelDoc& doc);
    // The width of one "%u." piece of an outline number.
    int64_t NumberPieceWidth(int64_t nValue) const;
    bool operator==(const CLayoutMetrics&) const = default;
};

// What measuring one item's texts gives, enough to arrange its rectangles
// again without measuring: kept per item, it is far smaller than the
// rectangles. The chart's boxes depend on the marker and the content's
// wrapped lines only; the list also places the number's extent (which the
// caller measured), the title's and one content line's.
struct CItemExtents
{
    CSize number;
    CSize title;
    CSize content;
    uint32_t nLines = 0; // a text has fewer than 2^31 bytes
    uint8_t nMarker = 0;
};
CItemExtents MeasureItemExtents(IDrawContext& dc, const CLayoutMetrics& m, LayoutStyle style, const CEntity* pItem,
                                CSize number);
CItemRects ArrangeItemRects(const CLayoutMetrics& m, LayoutStyle style, const CItemExtents& e);
