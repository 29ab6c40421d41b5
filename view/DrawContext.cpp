#include "view/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Tenths of a point for a scale; beyond any screen or printer, and a scale
// that is not a number (an empty outline's fit factor) gives no size at all.
int PointTenths(double dScale)
{
    const double d = std::trunc(110.0 * dScale);
    if (!(d > 0))
        return 0;
    return static_cast<int>(std::min(d, static_cast<double>(1 << 30)));
}

} // namespace

double CZoomFont::ScaleOfStep(int nZoom)
{
    // 2 to the power n by repeated squaring: exact for every step.
    uint64_t e = nZoom < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(nZoom)) : static_cast<uint64_t>(nZoom);
    double result = 1.0;
    double base = 2.0;
    while (e != 0) {
        if (e & 1)
            result *= base;
        base *= base;
        e >>= 1;
    }
    return nZoom < 0 ? 1.0 / result : result;
}

CZoomFont::CZoomFont(IDrawContext& dc, int nZoom) : CZoomFont(dc, ScaleOfStep(nZoom))
{
}

CZoomFont::CZoomFont(IDrawContext& dc, double dScale) : m_dc(dc), m_nToken(dc.SelectPointFont(PointTenths(dScale)))
{
}
