#include "view/Geometry64.h"

#include <algorithm>
#include <limits>

int SaturateInt(int64_t n)
{
    return static_cast<int>(
        std::clamp<int64_t>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

CRect64 CRect64::Union(const CRect64& a, const CRect64& b)
{
    if (a.IsEmpty())
        return b.IsEmpty() ? CRect64{} : b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}
