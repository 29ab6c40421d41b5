/*
 * Prints and compares the view's geometry types for GoogleTest, which finds PrintTo by
 * argument-dependent lookup, so these overloads must stay in the global namespace beside the
 * types.
 */
#pragma once

#include "view/OutlineView.h"

#include <ostream>
#include <string>

// Readable failures for the view's geometry.
inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << '[' << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom << ']';
}
inline void PrintTo(const CPoint& p, std::ostream* os)
{
    *os << '(' << p.x << ' ' << p.y << ')';
}
inline void PrintTo(const CSize& s, std::ostream* os)
{
    *os << s.cx << 'x' << s.cy;
}
inline void PrintTo(const CDrawRect& r, std::ostream* os)
{
    PrintTo(r.m_rectNumber, os);
    PrintTo(r.m_rectMarker, os);
    PrintTo(r.m_rectTitle, os);
    PrintTo(r.m_rectContent, os);
}
inline void PrintTo(const COutlineView::FoundOrigin& f, std::ostream* os)
{
    *os << (f.bFound ? "found " : "not found ");
    PrintTo(f.origin, os);
}
// The origin counts even when neither search found its item, so two failed searches must also
// agree on where they ended.
inline bool operator==(const COutlineView::FoundOrigin& a, const COutlineView::FoundOrigin& b)
{
    return a.bFound == b.bFound && a.origin == b.origin;
}
