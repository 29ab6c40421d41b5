#include "view/Contour.h"

#include <algorithm>
#include <utility>

void CContour::Merge(CContour&& other, int64_t dx, Side side)
{
    other.m_nOffset += dx;
    if (other.m_v.size() > m_v.size())
        std::swap(*this, other);
    const size_t na = m_v.size();
    const size_t nb = other.m_v.size();
    for (size_t i = 0; i < nb; ++i) {
        const int64_t a = m_v[na - 1 - i] + m_nOffset;
        const int64_t b = other.m_v[nb - 1 - i] + other.m_nOffset;
        m_v[na - 1 - i] = (side == Side::Left ? std::min(a, b) : std::max(a, b)) - m_nOffset;
    }
}
