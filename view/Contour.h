#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A contour of a chart subtree: one x per level below its root, relative to a
// moving origin. Stored deepest level first so that a parent adds its own
// level at the end; merging touches only the levels both sides have and keeps
// the longer vector, so a whole pass merges in linear time.
class CContour
{
public:
    int64_t Height() const { return static_cast<int64_t>(m_v.size()) - 1; }
    int64_t At(int64_t nLevel) const { return m_v[m_v.size() - 1 - static_cast<size_t>(nLevel)] + m_nOffset; }
    void Shift(int64_t dx) { m_nOffset += dx; }
    void PushRoot() { m_v.push_back(-m_nOffset); }
    // A left contour keeps the leftmost x of a level, a right one the
    // rightmost.
    enum class Side { Left, Right };
    // Combines other, moved by dx, into this: per level that both have the x
    // the side keeps, the deeper levels of whichever goes deeper.
    void Merge(CContour&& other, int64_t dx, Side side);
    void Clear()
    {
        m_v.clear();
        m_nOffset = 0;
    }

private:
    std::vector<int64_t> m_v;
    int64_t m_nOffset = 0;
};
