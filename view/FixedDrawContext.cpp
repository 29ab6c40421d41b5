/*
 * Measures text by arithmetic on the selected size and the byte count, and writes drawing calls
 * down as lines of text. Selected sizes go into a list whose indexes serve as font tokens, so a
 * measurement depends on the last selection or restore.
 */
#include "view/FixedDrawContext.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

int CFixedDrawContext::SelectPointFont(int nPointTenths)
{
    const int nPrevious = m_nCurrent;
    m_fonts.push_back(nPointTenths);
    m_nCurrent = static_cast<int>(m_fonts.size()) - 1;
    // Sizes are only appended here, so an earlier index stays good for RestoreFont.
    return nPrevious;
}

void CFixedDrawContext::RestoreFont(int nToken)
{
    if (nToken >= 0 && static_cast<size_t>(nToken) < m_fonts.size())
        m_nCurrent = nToken;
}

CSize CFixedDrawContext::GetTextExtent(std::string_view text)
{
    const int64_t t = std::max(GetPointTenths(), 0);
    // Adding 55, half of 110, rounds to the nearest pixel: size 110 gives 8 by 16, size 27 gives
    // 271 / 110 = 2 by 487 / 110 = 4.
    const int64_t nByte = (8 * t + 55) / 110;
    const int64_t nHeight = (16 * t + 55) / 110;
    const int64_t nWidth = static_cast<int64_t>(text.size()) * nByte;
    const int64_t nMax = std::numeric_limits<int>::max();
    // Clamped while still 64 bits wide, since narrowing first could turn a huge width negative.
    return {static_cast<int>(std::min(nWidth, nMax)), static_cast<int>(std::min(nHeight, nMax))};
}

CRect CFixedDrawContext::GetClipBox() const
{
    return {std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
            std::numeric_limits<int>::max()};
}

namespace {

std::string Quoted(std::string_view text)
{
    return '"' + std::string(text) + '"';
}

} // namespace

void CRecordingDrawContext::TextOut(int x, int y, std::string_view text)
{
    m_calls.push_back("TextOut " + std::to_string(x) + ' ' + std::to_string(y) + ' ' + Quoted(text));
}

void CRecordingDrawContext::DrawText(std::string_view text, const CRect& rect, unsigned nFormat)
{
    char flags[16];
    // With a 32-bit unsigned this needs at most 11 bytes: the prefix, eight digits and the
    // terminator.
    std::snprintf(flags, sizeof flags, "0x%x", nFormat);
    m_calls.push_back("DrawText " + Quoted(text) + " [" + std::to_string(rect.left) + ' ' + std::to_string(rect.top)
                      + ' ' + std::to_string(rect.right) + ' ' + std::to_string(rect.bottom) + "] " + flags);
}

void CRecordingDrawContext::MoveTo(int x, int y)
{
    m_calls.push_back("MoveTo " + std::to_string(x) + ' ' + std::to_string(y));
}

void CRecordingDrawContext::LineTo(int x, int y)
{
    m_calls.push_back("LineTo " + std::to_string(x) + ' ' + std::to_string(y));
}

std::string CRecordingDrawContext::Calls() const
{
    // The last call gets a line feed too; without calls the result is empty.
    std::string out;
    for (const std::string& call : m_calls)
        out += call + '\n';
    return out;
}
