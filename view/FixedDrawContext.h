#pragma once

#include "view/DrawContext.h"

#include <string>
#include <vector>

// A drawing context with fixed metrics for tests and tools: every byte of a
// text (a line feed too) is 8 pixels wide and every text, the empty one too,
// 16 pixels tall at 11 points; both scale with the selected point size
// (rounded to whole pixels), so the unit "1" is 8 by 16 at zoom step 0.
// Drawing does nothing and the clip box is everything.
class CFixedDrawContext : public IDrawContext
{
public:
    CFixedDrawContext() = default;

    int SelectPointFont(int nPointTenths) override;
    void RestoreFont(int nToken) override;
    CSize GetTextExtent(std::string_view text) override;
    void TextOut(int, int, std::string_view) override {}
    void DrawText(std::string_view, const CRect&, unsigned) override {}
    void MoveTo(int, int) override {}
    void LineTo(int, int) override {}
    bool HasAdditiveExtents() const override { return true; }
    uint64_t MeasuringKey() const override { return (uint64_t{1} << 63) | static_cast<uint32_t>(GetPointTenths()); }
    bool IsPrinting() const override { return m_bPrinting; }
    // NOTE: spans the whole int range; compare with it, never take its width.
    CRect GetClipBox() const override;

    int GetPointTenths() const { return m_fonts[static_cast<size_t>(m_nCurrent)]; }
    // Makes the context report that it prints (for printing tests).
    void SetPrinting(bool bPrinting) { m_bPrinting = bPrinting; }

private:
    std::vector<int> m_fonts{110};
    int m_nCurrent = 0;
    bool m_bPrinting = false;
};

// The fixed metrics, writing down every text and line call, one line each:
//   TextOut 10 20 "text"
//   DrawText "text" [l t r b] 0x2810
//   MoveTo 1 2
//   LineTo 3 4
class CRecordingDrawContext : public CFixedDrawContext
{
public:
    void TextOut(int x, int y, std::string_view text) override;
    void DrawText(std::string_view text, const CRect& rect, unsigned nFormat) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;

    // Every call so far, one a line, each ending in a line feed.
    std::string Calls() const;
    std::vector<std::string> m_calls;
};
