/*
 * Joins two 64-bit rectangles edge by edge, dropping an empty operand so its stray corner cannot
 * stretch the result.
 */
#include "view/Geometry64.h"

#include <algorithm>
#include <limits>

CRect64 CRect64::Union(const CRect64& a, const CRect64& b)
{
    if (a.IsEmpty())
        return b.IsEmpty() ? CRect64{} : b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}
