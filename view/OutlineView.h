#pragma once

#include "model/VantorelDoc.h"
#include "view/DrawContext.h"
#include "view/Geometry.h"

#include <list>
#include <map>
#include <memory>
#include <vector>

// The layout record of one item: number, marker, title and content
// rectangles in document coordinates.
class CDrawRect
{
public:
    virtual ~CDrawRect() = default;

    CRect m_rectNumber;
    CRect m_rectMarker;
    CRect m_rectTitle;
    CRect m_rectContent;

    CRect GetBounds() const;
    CPoint GetTopCentre() const;
    CPoint GetBottomCentre() const;
    CDrawRect Offset(int dx, int dy) const;
    friend bool operator==(const CDrawRect& a, const CDrawRect& b)
    {
        return a.m_rectNumber == b.m_rectNumber && a.m_rectMarker == b.m_rectMarker && a.m_rectTitle == b.m_rectTitle
            && a.m_rectContent == b.m_rectContent;
    }
};

// The outline view without its window: the state every window on a document
// keeps for itself (zoom, layout style, caches, drag state, clipboard), the
// selection read from the items, the layout of both styles, and painting onto
// a drawing context. The window that shows it supplies scrolling, the client
// area, repainting and a measuring context through the host operations below,
// so all of this runs and is tested without a display.
class COutlineView : public CDocumentObserver
{
public:
    explicit COutlineView(CVantorelDoc* pDoc);
    virtual ~COutlineView();
    COutlineView(const COutlineView&) = delete;
    COutlineView& operator=(const COutlineView&) = delete;

    CVantorelDoc* GetDocument() const { return m_pDoc; }

    // ---- state --------------------------------------------------------------
    int m_nZoom = 0;
    int m_nLayout = 1; // 1 chart, 0 list
    std::list<NodeId> m_listClipboard;
    CPoint m_ptDragStart;
    int m_nDragMode = 0; // 0 none, 1 moving, 2 box width
    bool m_bShowDragFrame = false;
    CRect m_rectDragFrame;
    bool m_bShowDropFrame = false;
    CRect m_rectDropFrame;

    // ---- selection and refresh ---------------------------------------------
    void GetSelection(CEntityList& list) const;
    CEntity* GetCurrentItem() const; // first of GetSelection, or null
    void DeselectAll();
    void RefreshLayout();
    void RefreshAndSetModified();
    void ClearLayoutCache();
    void InvalidateAllViews(bool bErase);
    // Closes the in-place editor storing its text; the window overrides it.
    virtual void EndEdit() {}

    // ---- window events that need no widget ---------------------------------
    void OnInitialUpdate();
    void OnMouseWheel(int nDelta);
    void OnMButtonDown();
    void OnSize();
    // Paints the whole view: zoom guard, font, layout with painting, frames,
    // scroll sizes. bLeftButtonDown is the state of the mouse's left button.
    void OnDraw(IDrawContext& dc, bool bLeftButtonDown);
    // Prints or previews the single fitted page into rectDraw.
    void OnPrint(IDrawContext& dc, const CRect& rectDraw);
    void OnBeginPrinting();
    void OnEndPrinting();

    // ---- layout -------------------------------------------------------------
    CDrawRect LayoutItem(IDrawContext& dc, CEntity* pItem, bool bDraw, int nLayout, int x, int y);
    CDrawRect DrawListItem(IDrawContext& dc, int x, int y, CEntity* pItem, bool bDraw);
    CDrawRect DrawChartItem(IDrawContext& dc, int x, int y, CEntity* pItem, bool bDraw);
    CDrawRect MeasureItem(IDrawContext& dc, CEntity* pItem);
    CPoint GetFirstChildOrigin(IDrawContext& dc, int x, int y, CEntity* pItem, int nLayout);
    CPoint GetNextSiblingOrigin(IDrawContext& dc, int x, int y, CEntity* pItem, int nLayout);
    int GetRowHeight(IDrawContext& dc, int nDepth);
    CRect LayoutSubtree(IDrawContext& dc, CPoint o, CEntity* pItem, bool bDraw, int nLayout);
    CRect LayoutChain(IDrawContext& dc, CPoint o, CEntity* pItem, bool bDraw, int nLayout);
    CRect LayoutAll(int nLayout, IDrawContext& dc, CEntity* pTop, bool bDraw);
    CRect GetOutlineBounds();
    CSize GetOutlineSize();
    struct FoundOrigin
    {
        bool bFound = false;
        CPoint origin;
    };
    FoundOrigin FindItemOrigin(IDrawContext& dc, CEntity* pTarget, CEntity* pCurrent, int nLayout, int x, int y);
    CDrawRect FindItemRect(CEntity* pItem, CPoint ptOffset);
    CEntity* ItemFromPoint(CPoint pt, bool bMargin);
    int GetHitZone(CEntity* pItem, CPoint pt); // 0 outside, 1 inside, 2 width grip
    int GetBoxWidth(IDrawContext& dc);
    CString GetNumberText(CEntity* pItem);
    static const char* GetItemMarker(const CEntity* pItem);
    void DrawFrame(const CRect& rect, IDrawContext& dc);

    // Chart sibling spacing.
    CPoint GetLastChildOrigin(IDrawContext& dc, CEntity* pItem, int x, int y);
    CPoint GetLeftContour(IDrawContext& dc, CEntity* pItem, int nLevel, int x, int y);
    CPoint GetRightContour(IDrawContext& dc, CEntity* pItem, int nLevel, int x, int y);

    // The zoom guard of a paint, for a client area of this size.
    void ApplyZoomGuard(CSize client);

protected:
    // ---- the host: the scroll window that shows this view -------------------
    virtual CPoint GetScrollPosition() const = 0;
    virtual CRect GetClientRect() const = 0;
    virtual void SetScrollSizes(CSize total) = 0;
    // The host keeps the position inside the scroll range.
    virtual void ScrollToPosition(CPoint pt) = 0;
    virtual void InvalidateView(bool bErase) = 0;
    // A context on the view's window with no outline font selected yet.
    virtual std::unique_ptr<IDrawContext> CreateMeasuringContext() = 0;

    void DocumentModifiedFlagWritten() override { ClearLayoutCache(); }
    void DocumentNeedsRepaint(bool bErase) override { InvalidateView(bErase); }

    CVantorelDoc* m_pDoc;

    // Layout caches, keyed by item identity; each entry keeps the origin it
    // was computed for.
    struct ItemRectEntry
    {
        CPoint origin;
        CDrawRect rects;
    };
    struct BoundsEntry
    {
        CPoint origin;
        CRect bounds;
    };
    std::map<const CEntity*, ItemRectEntry> m_mapItemRects;
    std::map<const CEntity*, BoundsEntry> m_mapChainBounds;
    std::map<const CEntity*, BoundsEntry> m_mapSubtreeBounds;
    std::map<int, int> m_mapRowHeights;
};
