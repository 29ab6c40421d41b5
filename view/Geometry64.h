#pragma once

#include "view/Geometry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

// Geometry inside the layout is 64-bit: sums over a million items at a large
// zoom step leave the 32-bit range. Results leave the layout saturated to
// 32 bits (CRect, CPoint).
inline int SaturateInt(int64_t n)
{
    return static_cast<int>(std::clamp<int64_t>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

struct CPoint64
{
    int64_t x = 0;
    int64_t y = 0;
    CPoint ToPoint() const { return {SaturateInt(x), SaturateInt(y)}; }
    friend bool operator==(const CPoint64&, const CPoint64&) = default;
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
    // Whether the two share an inner point.
    bool Intersects(const CRect64& o) const
    {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    friend bool operator==(const CRect64&, const CRect64&) = default;
};
