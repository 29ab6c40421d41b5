#pragma once

#include <algorithm>
#include <cstdint>

// Integer geometry in the manner of the platform the outline was designed
// on: right and bottom edges are exclusive, and an empty rectangle (zero or
// negative width or height) takes no part in a union.
struct CPoint
{
    int x = 0;
    int y = 0;
    friend bool operator==(const CPoint&, const CPoint&) = default;
};

struct CSize
{
    int cx = 0;
    int cy = 0;
    friend bool operator==(const CSize&, const CSize&) = default;
};

struct CRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool PtInRect(CPoint pt) const { return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom; }
    CRect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    CPoint TopLeft() const { return {left, top}; }

    // UnionRect: empty rectangles are ignored; two empty ones give (0,0,0,0).
    static CRect Union(const CRect& a, const CRect& b)
    {
        if (a.IsRectEmpty())
            return b.IsRectEmpty() ? CRect{} : b;
        if (b.IsRectEmpty())
            return a;
        return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
    }
    friend bool operator==(const CRect&, const CRect&) = default;
};
