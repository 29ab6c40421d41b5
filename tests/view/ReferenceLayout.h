#pragma once

#include "view/OutlineView.h"

// The layout, spacing and painting of the outline written the plain way: each
// operation the recursion it is described as, nothing cached, 32-bit
// arithmetic. Exponential in places, so only for outlines of a few dozen
// items; the view's fast layout must give exactly the same results.
class CReferenceLayout
{
public:
    CReferenceLayout(CVantorelDoc& doc, IDrawContext& dc, int nViewLayout)
        : m_doc(doc), m_dc(dc), m_nViewLayout(nViewLayout)
    {
    }

    CString Number(CEntity* pItem);
    int BoxWidth();
    CDrawRect Item(CEntity* pItem, bool bDraw, int nLayout, int x, int y);
    CPoint FirstChildOrigin(int x, int y, CEntity* pItem, int nLayout);
    CPoint NextSiblingOrigin(int x, int y, CEntity* pItem, int nLayout);
    int RowHeight(int nDepth);
    CRect Subtree(CPoint o, CEntity* pItem, bool bDraw, int nLayout);
    CRect Chain(CPoint o, CEntity* pItem, bool bDraw, int nLayout);
    CRect All(int nLayout, CEntity* pTop, bool bDraw);
    COutlineView::FoundOrigin FindOrigin(CEntity* pTarget, CEntity* pCurrent, int nLayout, int x, int y);
    CDrawRect FindRect(CEntity* pItem, CPoint ptOffset);
    CEntity* ItemFromPoint(CPoint pt, bool bMargin, const CRect& client);
    CPoint LastChildOrigin(CEntity* pItem, int x, int y);
    CPoint LeftContour(CEntity* pItem, int nLevel, int x, int y);
    CPoint RightContour(CEntity* pItem, int nLevel, int x, int y);

private:
    CSize Ext(std::string_view s) { return m_dc.GetTextExtent(s); }
    CSize Unit() { return Ext("1"); }
    int Span(CEntity* pItem);
    int GroupSpan(CEntity* pItem);
    void Frame(const CRect& r);
    void Connectors(CEntity* pItem, CPoint o);
    CEntity* Search(CEntity* pItem, CPoint o, CPoint pt, bool bMargin, const CRect& client);

    CVantorelDoc& m_doc;
    IDrawContext& m_dc;
    int m_nViewLayout;
};
