#pragma once

#include "view/Geometry.h"

#include <cstdint>
#include <string_view>

// Text formats of DrawText, with the platform's values (the layout and the
// painting pass them as they are; a context implements each flag it gets).
enum : unsigned {
    DT_TOP = 0x0000,
    DT_WORDBREAK = 0x0010,
    DT_NOPREFIX = 0x0800,
    DT_EDITCONTROL = 0x2000,
    DT_END_ELLIPSIS = 0x8000,
};

// The drawing surface the layout measures and paints on. One implementation
// sits on Qt (screen, printer, preview); one has fixed metrics for tests and
// tools; one records the calls for painting tests. Texts are code page 932
// bytes; coordinates are logical pixels of the document.
class IDrawContext
{
public:
    virtual ~IDrawContext() = default;

    // Selects the outline font at a size in tenths of a point, converted to
    // pixels with the screen's resolution also when the surface is a printer.
    // Returns a token that gives the previous font back.
    virtual int SelectPointFont(int nPointTenths) = 0;
    virtual void RestoreFont(int nToken) = 0;

    // The extent of the whole text as one line in the current font; a line
    // feed is measured like any other character.
    virtual CSize GetTextExtent(std::string_view text) = 0;

    virtual void TextOut(int x, int y, std::string_view text) = 0;
    virtual void DrawText(std::string_view text, const CRect& rect, unsigned nFormat) = 0;
    virtual void MoveTo(int x, int y) = 0;
    // Draws from the current position to (x, y), leaving out the end point.
    virtual void LineTo(int x, int y) = 0;

    // True when the extent of a text of printable ASCII is the sum of the
    // extents of its pieces and every text is as tall as any other (a
    // fixed-pitch font measured in whole pixels per character). The layout
    // then measures outline numbers piece by piece instead of building them,
    // which keeps very deep outlines linear.
    virtual bool HasAdditiveExtents() const { return false; }

    // Stands for the measurements of the current font: two contexts that
    // report the same nonzero key measure every text alike, so measurements
    // may be kept from one layout pass to the next. 0 when unknown.
    virtual uint64_t MeasuringKey() const { return 0; }

    virtual bool IsPrinting() const { return false; }
    // The part of the surface that needs painting; drawing outside it may be
    // skipped (the picture inside stays the same).
    virtual CRect GetClipBox() const = 0;
};

// Owns the outline font while a drawing context uses it: 11 points times the
// zoom scale, given as a step (scale 2 to the power n) or as a scale.
class CZoomFont
{
public:
    CZoomFont(IDrawContext& dc, int nZoom);
    CZoomFont(IDrawContext& dc, double dScale);
    ~CZoomFont() { m_dc.RestoreFont(m_nToken); }
    CZoomFont(const CZoomFont&) = delete;
    CZoomFont& operator=(const CZoomFont&) = delete;

    static double ScaleOfStep(int nZoom);

private:
    IDrawContext& m_dc;
    int m_nToken;
};
