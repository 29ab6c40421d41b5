#include "view/Contour.h"

#include <algorithm>
#include <utility>

void CContour::Merge(CContour&& other, int64_t dx, Side side)
{
    other.m_nOffset += dx;
    if (other.Height() > Height())
        std::swap(*this, other);
    if (!other.m_bRoot)
        return;
    auto keep = [side](int64_t a, int64_t b) { return side == Side::Left ? std::min(a, b) : std::max(a, b); };
    m_nRoot = keep(m_nRoot + m_nOffset, other.m_nRoot + other.m_nOffset) - m_nOffset;
    const size_t na = m_v.size();
    const size_t nb = other.m_v.size();
    for (size_t i = 0; i < nb; ++i)
        m_v[na - 1 - i] = keep(m_v[na - 1 - i] + m_nOffset, other.m_v[nb - 1 - i] + other.m_nOffset) - m_nOffset;
}
