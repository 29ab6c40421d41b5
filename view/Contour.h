#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CContour;

// A row member's contour read in place: its own level at x 0 and, below it,
// its children's row's contour moved by dx (none for a leaf). Placing a row
// again from what its members kept then copies no contour.
struct CBranchContour
{
    const CContour* pKids = nullptr;
    int64_t dx = 0;

    int64_t Height() const;
    int64_t At(int64_t nLevel) const;
};

// A contour of a chart subtree: one x per level below its root, relative to a
// moving origin. The root's level is kept apart and the levels under it in a
// vector, deepest first, so that a parent adds its own level at the end, and
// a leaf (most items) needs no allocation at all. Merging touches only the
// levels both sides have and keeps the longer vector, so a whole pass merges
// in linear time.
class CContour
{
public:
    // -1 for an empty contour, 0 for a leaf.
    int64_t Height() const { return m_bRoot ? static_cast<int64_t>(m_v.size()) : -1; }
    int64_t At(int64_t nLevel) const
    {
        return (nLevel == 0 ? m_nRoot : m_v[m_v.size() - static_cast<size_t>(nLevel)]) + m_nOffset;
    }
    void Shift(int64_t dx) { m_nOffset += dx; }
    // Puts a new level 0 at the origin above the levels there are.
    void PushRoot()
    {
        if (m_bRoot)
            m_v.push_back(m_nRoot);
        m_nRoot = -m_nOffset;
        m_bRoot = true;
    }
    // A left contour keeps the leftmost x of a level, a right one the
    // rightmost.
    enum class Side { Left, Right };
    // Combines other, moved by dx, into this: per level that both have the x
    // the side keeps, the deeper levels of whichever goes deeper.
    void Merge(CContour&& other, int64_t dx, Side side);
    // The same for a branch read in place; only levels deeper than this has
    // are copied.
    void Merge(const CBranchContour& branch, int64_t dx, Side side);
    void Clear()
    {
        m_v.clear();
        m_bRoot = false;
        m_nOffset = 0;
    }

private:
    std::vector<int64_t> m_v; // levels 1 and below; level 1 last
    int64_t m_nRoot = 0;
    int64_t m_nOffset = 0;
    bool m_bRoot = false;
};

inline int64_t CBranchContour::Height() const
{
    return pKids ? pKids->Height() + 1 : 0;
}

inline int64_t CBranchContour::At(int64_t nLevel) const
{
    return nLevel == 0 ? 0 : pKids->At(nLevel - 1) + dx;
}
