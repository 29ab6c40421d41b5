#pragma once

#include "model/VantorelDoc.h"
#include "view/DrawContext.h"
#include "view/Geometry.h"
#include "view/LayoutStyle.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class CLayoutCache;
struct CPoint64;
struct CRect64;
struct CItemRects;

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
    LayoutStyle m_layout = LayoutStyle::Chart;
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
    // Where an item stood on the layout as a command measured it, before the
    // command changed the outline.
    struct CItemPlace
    {
        NodeId nItem = kNoNode;
        CRect rectMarker;
    };
    // Lays the outline out afresh, sets the scroll sizes, scrolls the current
    // item into view and repaints every view. When pPlace names the current
    // item, the item first keeps that place in the window although the
    // layout around it moved. Without a current item nothing happens.
    void RefreshLayout(const CItemPlace* pPlace);
    void ClearLayoutCache();
    // True when the last layout found the outline's items so scattered in
    // memory that the window should have the document store them in tree
    // order once the user pauses.
    bool ItemsScattered() const;
    void InvalidateAllViews(bool bErase);
    // Closes the in-place editor storing its text: a command of its own.
    virtual void EndEdit() = 0;

    // ---- window events that need no widget ---------------------------------
    void OnInitialUpdate();
    void OnMouseWheel(int nDelta);
    void OnMButtonDown();
    void OnSize();
    // Paints the whole view: zoom guard, font, layout with painting, frames,
    // scroll sizes. bLeftButtonDown is the state of the mouse's left button.
    void OnDraw(IDrawContext& dc, bool bLeftButtonDown);
    // Prints or previews the single fitted page into rectDraw. A context that
    // is not printing gets a screen paint (with the mouse button state given).
    void OnPrint(IDrawContext& dc, const CRect& rectDraw, bool bLeftButtonDown = false);
    void OnBeginPrinting();
    void OnEndPrinting();

    // ---- layout -------------------------------------------------------------
    CRect LayoutAll(LayoutStyle style, IDrawContext& dc, CEntity* pTop, bool bDraw);
    CRect GetOutlineBounds();
    CSize GetOutlineSize();
    struct FoundOrigin
    {
        bool bFound = false;
        CPoint origin;
    };
    CDrawRect FindItemRect(CEntity* pItem, CPoint ptOffset);
    CEntity* ItemFromPoint(CPoint pt, bool bMargin);
    int GetHitZone(CEntity* pItem, CPoint pt); // 0 outside, 1 inside, 2 width grip
    int GetBoxWidth(IDrawContext& dc);
    CString GetNumberText(CEntity* pItem);
    static const char* GetItemMarker(const CEntity* pItem);
    void DrawFrame(const CRect& rect, IDrawContext& dc);

    // The zoom guard of a paint, for a client area of this size.
    void ApplyZoomGuard(CSize client);

protected:
    // ---- layout queries ------------------------------------------------------
    // The pieces the layout is made of, one item, chain or level at a time;
    // the view itself lays out whole passes, and the tests check these
    // against a plain reference.
    CPoint GetFirstChildOrigin(IDrawContext& dc, int x, int y, CEntity* pItem, LayoutStyle style);
    CPoint GetNextSiblingOrigin(IDrawContext& dc, int x, int y, CEntity* pItem, LayoutStyle style);
    int GetRowHeight(IDrawContext& dc, int nDepth);
    CRect LayoutSubtree(IDrawContext& dc, CPoint o, CEntity* pItem, bool bDraw, LayoutStyle style);
    CRect LayoutChain(IDrawContext& dc, CPoint o, CEntity* pItem, bool bDraw, LayoutStyle style);
    FoundOrigin FindItemOrigin(IDrawContext& dc, CEntity* pTarget, CEntity* pCurrent, LayoutStyle style, int x, int y);
    // Chart sibling spacing.
    CPoint GetLastChildOrigin(IDrawContext& dc, CEntity* pItem, int x, int y);
    CPoint GetLeftContour(IDrawContext& dc, CEntity* pItem, int nLevel, int x, int y);
    CPoint GetRightContour(IDrawContext& dc, CEntity* pItem, int nLevel, int x, int y);

    // ---- the host: the scroll window that shows this view -------------------
    virtual CPoint GetScrollPosition() const = 0;
    virtual CRect GetClientRect() const = 0;
    virtual void SetScrollSizes(CSize total) = 0;
    // The host keeps the position inside the scroll range.
    virtual void ScrollToPosition(CPoint pt) = 0;
    virtual void InvalidateView(bool bErase) = 0;
    // A context on the view's window with no outline font selected yet.
    virtual std::unique_ptr<IDrawContext> CreateMeasuringContext() = 0;

    // Shows the west-east sizing cursor while the box width is dragged.
    virtual void ShowWidthCursor() = 0;

    // The changes of a command come through DocumentItemsChanged; the flag
    // marks where a command begins or ends.
    void DocumentModifiedFlagWritten() override;
    void DocumentNeedsRepaint(bool bErase) override { InvalidateView(bErase); }
    void DocumentItemsMoved() override { ClearLayoutCache(); }
    void DocumentItemsChanged(const CItemChanges& changes) override;

    CVantorelDoc* m_pDoc;

private:
    friend class CLayoutCache;

    CRect64 LayoutChain64(IDrawContext& dc, CPoint64 o, CEntity* pItem, bool bDraw, LayoutStyle style);
    // How far LayoutAll moves a chart right so that its leftmost pixel is at 0.
    int64_t ChartShift(IDrawContext& dc, CEntity* pTop);
    CDrawRect FindItemRectOn(IDrawContext& dc, CEntity* pItem, CPoint ptOffset);
    // Scrolls pCur into view and repaints every view.
    void RevealAndRepaint(CEntity* pCur);
    // Paints an item's subtree (and with bChain its following siblings' too)
    // at o, items before their descendants, connectors after them.
    void PaintWalk(IDrawContext& dc, CEntity* pStart, CPoint64 o, bool bChain, LayoutStyle style);
    void PaintItem(IDrawContext& dc, LayoutStyle style, CEntity* pItem, const CItemRects& rects, CPoint64 o);
    void PaintConnectors(IDrawContext& dc, CEntity* pItem, CPoint64 o, bool bDocumentPositions);

    // The layout caches of this view: per item the rectangles, the
    // bounds of its chain and the offsets of its first child and next
    // sibling, all relative to the item's origin, plus the row heights. A
    // result for another origin is the stored one moved there.
    std::unique_ptr<CLayoutCache> m_pCache;
};
