#pragma once

#include "view/FixedDrawContext.h"
#include "view/OutlineView.h"

#include <algorithm>
#include <memory>

// An outline view in a window that exists only in memory: a client area of a
// chosen size, a scroll position kept inside the scroll range as a scroll
// window keeps it, counters for repaints, editor closes and sizing cursors,
// and fixed metrics for every measurement.
class CFakeHostView : public COutlineView
{
public:
    explicit CFakeHostView(CVantorelDoc* pDoc) : COutlineView(pDoc) {}

    using COutlineView::FindItemOrigin;
    using COutlineView::GetFirstChildOrigin;
    using COutlineView::GetLastChildOrigin;
    using COutlineView::GetLeftContour;
    using COutlineView::GetNextSiblingOrigin;
    using COutlineView::GetRightContour;
    using COutlineView::GetRowHeight;
    using COutlineView::LayoutChain;
    using COutlineView::LayoutSubtree;

    CPoint GetScrollPosition() const override { return m_ptScroll; }
    CRect GetClientRect() const override { return m_rectClient; }
    void SetScrollSizes(CSize total) override
    {
        m_sizeTotal = total;
        ++m_nScrollSizeCalls;
        m_ptScroll = Clamped(m_ptScroll);
    }
    void ScrollToPosition(CPoint pt) override { m_ptScroll = Clamped(pt); }
    void InvalidateView(bool bErase) override
    {
        ++m_nRepaints;
        m_bLastErase = bErase;
    }
    std::unique_ptr<IDrawContext> CreateMeasuringContext() override { return std::make_unique<CFixedDrawContext>(); }
    void EndEdit() override { ++m_nEndEdits; }
    void ShowWidthCursor() override { ++m_nWidthCursors; }

    CPoint Clamped(CPoint pt) const
    {
        const int nMaxX = std::max(0, m_sizeTotal.cx - m_rectClient.Width());
        const int nMaxY = std::max(0, m_sizeTotal.cy - m_rectClient.Height());
        return {std::clamp(pt.x, 0, nMaxX), std::clamp(pt.y, 0, nMaxY)};
    }

    CPoint m_ptScroll;
    CRect m_rectClient{0, 0, 800, 600};
    CSize m_sizeTotal;
    int m_nScrollSizeCalls = 0;
    int m_nRepaints = 0;
    bool m_bLastErase = false;
    int m_nEndEdits = 0;
    int m_nWidthCursors = 0;
};
