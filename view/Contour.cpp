/*
 * Combines two contours level by level: a level's real x is its stored value plus the contour's
 * offset, and level 1 sits last, so the vectors are matched from their ends.
 */
#include "view/Contour.h"

#include <algorithm>
#include <utility>

void CContour::Merge(CContour&& other, int64_t dx, Side side)
{
    other.m_nOffset += dx;
    // Leaves the deeper contour here, so the loop below stays inside both vectors; an empty one
    // takes other whole.
    if (other.Height() > Height())
        std::swap(*this, other);
    if (!other.m_bRoot)
        return;
    auto keep = [side](int64_t a, int64_t b) { return side == Side::Left ? std::min(a, b) : std::max(a, b); };
    // With offset 10, stored 5 and a real x of 12 in other, Left stores min(15, 12) - 10 = 2,
    // which reads back as 12.
    m_nRoot = keep(m_nRoot + m_nOffset, other.m_nRoot + other.m_nOffset) - m_nOffset;
    const size_t na = m_v.size();
    const size_t nb = other.m_v.size();
    for (size_t i = 0; i < nb; ++i)
        m_v[na - 1 - i] = keep(m_v[na - 1 - i] + m_nOffset, other.m_v[nb - 1 - i] + other.m_nOffset) - m_nOffset;
}

void CContour::Merge(const CBranchContour& branch, int64_t dx, Side side)
{
    auto keep = [side](int64_t a, int64_t b) { return side == Side::Left ? std::min(a, b) : std::max(a, b); };
    const int64_t nb = branch.Height();
    if (!m_bRoot) {
        m_bRoot = true;
        m_nOffset = 0;
        m_nRoot = dx;
        m_v.clear();
        for (int64_t nLevel = nb; nLevel >= 1; --nLevel)
            m_v.push_back(branch.At(nLevel) + dx);
        return;
    }
    const int64_t na = Height();
    m_nRoot = keep(m_nRoot + m_nOffset, dx) - m_nOffset;
    // The zeros only make room: levels beyond na are overwritten below without being compared.
    if (nb > na)
        m_v.insert(m_v.begin(), static_cast<size_t>(nb - na), 0);
    const size_t n = m_v.size();
    for (int64_t nLevel = 1; nLevel <= nb; ++nLevel) {
        int64_t& x = m_v[n - static_cast<size_t>(nLevel)];
        const int64_t xb = branch.At(nLevel) + dx;
        x = nLevel > na ? xb - m_nOffset : keep(x + m_nOffset, xb) - m_nOffset;
    }
}
