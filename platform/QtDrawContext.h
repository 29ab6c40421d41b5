#pragma once

#include "view/DrawContext.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QStringView>

#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;

// The outline's drawing surface on Qt: a painter on the view's viewport, a
// printer or the print preview, or (without a painter) a measuring context
// over the metrics of a device. Coordinates are document pixels; the context
// subtracts the origin itself, in integers, so that the painter only ever
// sees coordinates near the visible area however large the outline is.
class CQtDrawContext : public IDrawContext
{
public:
    enum class Surface { Screen, Printer };

    // Paints through painter; ptOrigin is the document point at the device's
    // (0, 0) and rectClip the part to repaint, in document coordinates.
    CQtDrawContext(QPainter& painter, Surface surface, CPoint ptOrigin, const CRect& rectClip);
    // Measures only; drawing calls do nothing.
    explicit CQtDrawContext(QPaintDevice* pDevice);
    ~CQtDrawContext() override;

    int SelectPointFont(int nPointTenths) override;
    void RestoreFont(int nToken) override;
    CSize GetTextExtent(std::string_view text) override;
    void TextOut(int x, int y, std::string_view text) override;
    void DrawText(std::string_view text, const CRect& rect, unsigned nFormat) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    bool HasAdditiveExtents() const override { return true; }
    uint64_t MeasuringKey() const override;
    bool IsPrinting() const override { return m_surface == Surface::Printer; }
    CRect GetClipBox() const override { return m_rectClip; }

    // The face of the outline: "MS ゴシック" where installed, else a
    // fixed-pitch Japanese face (IPAGothic first), else the system's fixed font.
    static QString OutlineFamily();
    // Pixels of a font of nPointTenths at the screen's vertical resolution.
    static int PixelSizeOfPointTenths(int nPointTenths);

private:
    struct CFontState;
    CFontState& Current() { return *m_fonts[static_cast<size_t>(m_nCurrent)]; }
    int CharWidth(QChar c);
    long long TextWidth(QStringView text);
    void ApplyFont();
    // Where to draw a text whose cell's top-left corner is (x, y), painter
    // coordinates, and whose baseline lies dAscent below it.
    QPointF BaselineOrigin(double x, double y, double dAscent) const;
    // One line of text with its opaque background, only inside rectVisible.
    void DrawTextLine(int x, int y, const QString& text, const CRect& rectVisible);
    void DrawLine(int x0, int y0, int x1, int y1);

    QPainter* m_pPainter = nullptr;
    QPaintDevice* m_pDevice = nullptr;
    Surface m_surface = Surface::Screen;
    CPoint m_ptOrigin;
    CRect m_rectClip;
    CPoint m_ptCurrent;
    QColor m_colorText;
    QColor m_colorBack;
    // Fonts selected so far; a token is an index. Index 0 is the context's
    // font before any selection.
    std::vector<std::unique_ptr<CFontState>> m_fonts;
    int m_nCurrent = 0;
};
