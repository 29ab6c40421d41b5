#include "platform/QtDrawContext.h"

#include "model/Cp932.h"
#include "platform/TextLines.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {

// Extents are pixels held in 32-bit rectangles; a text at an absurd zoom must
// not wrap round.
constexpr long long kMaxExtent = 1 << 30;

int ClampExtent(long long n)
{
    return static_cast<int>(std::clamp<long long>(n, 0, kMaxExtent));
}

enum class LineBreaks { AsSpaces, Keep };

// Control characters (a line feed in a title) have no glyph; they are shown
// and measured as a space so every byte keeps a width, as the layout expects.
// DrawText keeps line breaks: they start new lines.
QString DisplayText(std::string_view bytes, LineBreaks breaks = LineBreaks::AsSpaces)
{
    QString text = Cp932::ToUnicode(bytes);
    for (QChar& c : text) {
        const bool bBreak = c == u'\r' || c == u'\n';
        if ((c.unicode() < 0x20 || c.unicode() == 0x7f) && !(bBreak && breaks == LineBreaks::Keep))
            c = u' ';
    }
    return text;
}

// Qt's fonts break down far below the sizes the zoom reaches (heights turn
// negative past 16384 pixels), so a larger font is measured and drawn as a
// font of at most this size, scaled.
constexpr int kMaxNativePixels = 1024;

// Character advances by font, kept across contexts because the view opens a
// new measuring context for every operation that measures outside a paint.
struct CCharWidths
{
    std::unordered_map<char16_t, int> chars;
    // Widths of texts with two-byte characters, which take a conversion.
    std::unordered_map<std::string, long long> texts;
};

CCharWidths& CharWidthsFor(const QString& key)
{
    static std::unordered_map<QString, CCharWidths> s_widths;
    return s_widths[key];
}

CRect Intersect(const CRect& a, const CRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

} // namespace

struct CQtDrawContext::CFontState
{
    QFont font;          // the font as Qt draws it, at most kMaxNativePixels
    QFontMetrics metrics;
    double dScale = 1.0; // the outline font's size over font's
    int nAscent;
    int nHeight;
    CCharWidths* pWidths = nullptr;

    CFontState(const QFont& f, QPaintDevice* pDevice, double dFontScale = 1.0)
        : font(f), metrics(pDevice ? QFontMetrics(f, pDevice) : QFontMetrics(f)), dScale(dFontScale),
          nAscent(ClampExtent(std::llround(metrics.ascent() * dFontScale))),
          nHeight(ClampExtent(std::llround(metrics.height() * dFontScale)))
    {
    }
};

QString CQtDrawContext::OutlineFamily()
{
    static const QString s_family = [] {
        const QStringList families = QFontDatabase::families();
        for (const QString& name : {QStringLiteral("MS ゴシック"), QStringLiteral("MS Gothic"),
                                    QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")}) {
            if (families.contains(name))
                return name;
        }
        for (const QString& name : QFontDatabase::families(QFontDatabase::Japanese)) {
            if (QFontDatabase::isFixedPitch(name))
                return name;
        }
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    return s_family;
}

int CQtDrawContext::PixelSizeOfPointTenths(int nPointTenths)
{
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    const double dpi = pScreen ? pScreen->logicalDotsPerInchY() : 96.0;
    const double px = std::round(nPointTenths * dpi / 720.0);
    return static_cast<int>(std::clamp(px, 1.0, static_cast<double>(std::numeric_limits<int>::max() / 4)));
}

CQtDrawContext::CQtDrawContext(QPainter& painter, Surface surface, CPoint ptOrigin, const CRect& rectClip)
    : m_pPainter(&painter), m_pDevice(painter.device()), m_surface(surface), m_ptOrigin(ptOrigin),
      m_rectClip(rectClip)
{
    if (surface == Surface::Screen) {
        const QPalette palette = QGuiApplication::palette();
        m_colorText = palette.color(QPalette::Active, QPalette::Text);
        m_colorBack = palette.color(QPalette::Active, QPalette::Base);
    } else {
        m_colorText = Qt::black;
        m_colorBack = Qt::white;
    }
    m_fonts.push_back(std::make_unique<CFontState>(painter.font(), m_pDevice));
    m_pPainter->setBackgroundMode(Qt::TransparentMode);
    m_pPainter->setRenderHint(QPainter::Antialiasing, false);
}

CQtDrawContext::CQtDrawContext(QPaintDevice* pDevice) : m_pDevice(pDevice)
{
    m_rectClip = {0, 0, 0, 0};
    m_fonts.push_back(std::make_unique<CFontState>(QGuiApplication::font(), m_pDevice));
}

CQtDrawContext::~CQtDrawContext() = default;

int CQtDrawContext::SelectPointFont(int nPointTenths)
{
    const int nPixels = PixelSizeOfPointTenths(nPointTenths);
    QFont font(OutlineFamily());
    font.setPixelSize(std::min(nPixels, kMaxNativePixels));
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleHint(QFont::TypeWriter);
    const double dScale = nPixels > kMaxNativePixels ? static_cast<double>(nPixels) / kMaxNativePixels : 1.0;
    auto pState = std::make_unique<CFontState>(font, m_pDevice, dScale);
    pState->pWidths = &CharWidthsFor(QStringLiteral("%1/%2/%3")
                                         .arg(font.family())
                                         .arg(nPixels)
                                         .arg(m_surface == Surface::Printer ? 1 : 0));
    const int nPrevious = m_nCurrent;
    m_fonts.push_back(std::move(pState));
    m_nCurrent = static_cast<int>(m_fonts.size()) - 1;
    ApplyFont();
    return nPrevious;
}

uint64_t CQtDrawContext::MeasuringKey() const
{
    // The width tables live as long as the process, one per face, pixel
    // size and kind of surface: their address names the measurements.
    return reinterpret_cast<uintptr_t>(m_fonts[static_cast<size_t>(m_nCurrent)]->pWidths);
}

void CQtDrawContext::RestoreFont(int nToken)
{
    if (nToken < 0 || static_cast<size_t>(nToken) >= m_fonts.size())
        return;
    m_nCurrent = nToken;
    ApplyFont();
}

void CQtDrawContext::ApplyFont()
{
    if (m_pPainter)
        m_pPainter->setFont(Current().font);
}

int CQtDrawContext::CharWidth(QChar c)
{
    CFontState& state = Current();
    if (state.pWidths) {
        auto it = state.pWidths->chars.find(c.unicode());
        if (it != state.pWidths->chars.end())
            return it->second;
    }
    const int w = ClampExtent(std::llround(state.metrics.horizontalAdvance(c) * state.dScale));
    if (state.pWidths)
        state.pWidths->chars.emplace(c.unicode(), w);
    return w;
}

long long CQtDrawContext::TextWidth(QStringView text)
{
    // Whole pixels per character, as the text is drawn: the extent of a text
    // is the sum of its parts.
    long long w = 0;
    for (QChar c : text)
        w += CharWidth(c);
    return w;
}

CSize CQtDrawContext::GetTextExtent(std::string_view text)
{
    // Most texts are plain ASCII, whose printable bytes are their characters
    // (control bytes show as spaces whatever they convert to): measured
    // without the converter, which dominates the time of a layout otherwise.
    static const bool s_bAsciiIsIdentity = [] {
        std::string ascii;
        for (int c = 0x20; c < 0x7f; ++c)
            ascii += static_cast<char>(c);
        const QString text = Cp932::ToUnicode(ascii);
        if (text.size() != 0x7f - 0x20)
            return false;
        for (int c = 0x20; c < 0x7f; ++c) {
            if (text[c - 0x20].unicode() != c)
                return false;
        }
        return true;
    }();
    if (s_bAsciiIsIdentity && std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
        long long w = 0;
        for (char c : text) {
            const bool bControl = c < 0x20 || c == 0x7f;
            w += CharWidth(QChar(bControl ? u' ' : static_cast<char16_t>(c)));
        }
        return {ClampExtent(w), Current().nHeight};
    }
    CCharWidths* pWidths = Current().pWidths;
    if (!pWidths)
        return {ClampExtent(TextWidth(DisplayText(text))), Current().nHeight};
    auto it = pWidths->texts.find(std::string(text));
    if (it == pWidths->texts.end()) {
        if (pWidths->texts.size() >= 100000)
            pWidths->texts.clear();
        it = pWidths->texts.emplace(std::string(text), TextWidth(DisplayText(text))).first;
    }
    return {ClampExtent(it->second), Current().nHeight};
}

QPointF CQtDrawContext::BaselineOrigin(double x, double y, double dAscent) const
{
    // The raster engine puts a glyph at the floor of its device position but
    // rounds the edges of rectangles, so at a fractional scale text slipped a
    // device pixel towards the box edge left of and above it. The cell's
    // corner is rounded as a rectangle's would be and the baseline kept a
    // whole number of device pixels below it: the gap between a box and its
    // text is then the same wherever the window lies on the pixel grid, and
    // at scale 1 nothing moves.
    const QTransform device = m_pPainter->deviceTransform();
    if (m_surface != Surface::Screen || device.type() > QTransform::TxScale)
        return {x, y + dAscent};
    const QPointF corner = device.map(QPointF(x, y));
    const double dLeft = std::floor(corner.x() + 0.5);
    const double dBaseline = std::floor(corner.y() + 0.5) + std::floor(dAscent * device.m22() + 0.5);
    // A little past the pixel's edge, so that the engine's 1/64-pixel
    // positions cannot fall back to the pixel before it.
    constexpr double kNudge = 1.0 / 32;
    return device.inverted().map(QPointF(dLeft + kNudge, dBaseline + kNudge));
}

void CQtDrawContext::DrawTextLine(int x, int y, const QString& text, const CRect& rectVisible)
{
    const CFontState& state = Current();
    const long long w = TextWidth(text);
    const CRect cell = Intersect({x, y, static_cast<int>(std::min<long long>(x + w, INT_MAX)), y + state.nHeight},
                                 rectVisible);
    if (cell.IsRectEmpty())
        return;
    m_pPainter->fillRect(QRect(cell.left - m_ptOrigin.x, cell.top - m_ptOrigin.y, cell.Width(), cell.Height()),
                         m_colorBack);
    m_pPainter->setPen(m_colorText);
    if (state.dScale == 1.0 && w < kMaxNativePixels * 64) {
        m_pPainter->drawText(BaselineOrigin(x - m_ptOrigin.x, y - m_ptOrigin.y, state.nAscent), text);
        return;
    }
    // A scaled font, or a text far wider than the window: each character
    // that shows is drawn at its own place, so the places are exactly those
    // measured and nothing outside is drawn.
    m_pPainter->save();
    const double dBaseline = state.metrics.ascent();
    long long cx = x;
    for (QChar c : text) {
        const int cw = CharWidth(c);
        if (cx + cw > rectVisible.left && cx < rectVisible.right && c != u' ') {
            m_pPainter->resetTransform();
            const QPointF origin =
                BaselineOrigin(static_cast<double>(cx - m_ptOrigin.x), y - m_ptOrigin.y, dBaseline * state.dScale);
            m_pPainter->translate(origin);
            m_pPainter->scale(state.dScale, state.dScale);
            m_pPainter->drawText(QPointF(0, 0), QString(c));
        }
        cx += cw;
        if (cx >= rectVisible.right)
            break;
    }
    m_pPainter->restore();
}

void CQtDrawContext::TextOut(int x, int y, std::string_view text)
{
    if (!m_pPainter || text.empty())
        return;
    // Most of a large outline lies outside the window: leave it before
    // converting anything.
    const CSize ext = GetTextExtent(text);
    const CRect cell{x, y, static_cast<int>(std::min<long long>(static_cast<long long>(x) + ext.cx, INT_MAX)),
                     y + ext.cy};
    if (Intersect(cell, m_rectClip).IsRectEmpty())
        return;
    DrawTextLine(x, y, DisplayText(text), m_rectClip);
}

void CQtDrawContext::DrawText(std::string_view text, const CRect& rect, unsigned nFormat)
{
    const CRect rectVisible = Intersect(rect, m_rectClip);
    if (!m_pPainter || text.empty() || rectVisible.IsRectEmpty())
        return;
    const CFontState& state = Current();
    const std::vector<CTextLine> lines = BreakDrawText(DisplayText(text, LineBreaks::Keep), rect.Width(), rect.Height(),
                                                       state.nHeight, nFormat,
                                                       [this](QChar c) { return CharWidth(c); });
    m_pPainter->save();
    m_pPainter->setClipRect(QRect(rectVisible.left - m_ptOrigin.x, rectVisible.top - m_ptOrigin.y,
                                  rectVisible.Width(), rectVisible.Height()),
                            Qt::IntersectClip);
    for (const CTextLine& line : lines) {
        const int y = rect.top + line.nTop;
        if (y >= rectVisible.bottom || y + state.nHeight <= rectVisible.top || line.text.isEmpty())
            continue;
        DrawTextLine(rect.left, y, line.text, rectVisible);
        if (line.nUnderline >= 0) {
            const long long ux = rect.left + TextWidth(QStringView(line.text).left(line.nUnderline));
            const int uw = CharWidth(line.text[line.nUnderline]);
            const int uy = y + std::min(state.nAscent + 1, state.nHeight - 1);
            const CRect under = Intersect(
                {static_cast<int>(std::min<long long>(ux, INT_MAX)), uy,
                 static_cast<int>(std::min<long long>(ux + uw, INT_MAX)), uy + 1},
                rectVisible);
            if (!under.IsRectEmpty())
                m_pPainter->fillRect(QRect(under.left - m_ptOrigin.x, under.top - m_ptOrigin.y, under.Width(), 1),
                                     m_colorText);
        }
    }
    m_pPainter->restore();
}

void CQtDrawContext::MoveTo(int x, int y)
{
    m_ptCurrent = {x, y};
}

void CQtDrawContext::LineTo(int x, int y)
{
    if (m_pPainter)
        DrawLine(m_ptCurrent.x, m_ptCurrent.y, x, y);
    m_ptCurrent = {x, y};
}

// Draws the pixels from (x0, y0) towards (x1, y1) without the end point.
void CQtDrawContext::DrawLine(int x0, int y0, int x1, int y1)
{
    if (x0 == x1 && y0 == y1)
        return;
    if (x0 == x1 || y0 == y1) {
        // Axis-aligned, which is every line the outline draws: exact pixels,
        // clipped in integers first.
        CRect run;
        if (y0 == y1)
            run = x1 > x0 ? CRect{x0, y0, x1, y0 + 1} : CRect{x1 + 1, y0, x0 + 1, y0 + 1};
        else
            run = y1 > y0 ? CRect{x0, y0, x0 + 1, y1} : CRect{x0, y1 + 1, x0 + 1, y0 + 1};
        run = Intersect(run, m_rectClip);
        if (run.IsRectEmpty())
            return;
        const QRect device(run.left - m_ptOrigin.x, run.top - m_ptOrigin.y, run.Width(), run.Height());
        if (m_surface == Surface::Printer) {
            // A hairline stays visible at any printer resolution; a one-pixel
            // fill may not.
            QPen pen(m_colorText, 0);
            pen.setCapStyle(Qt::SquareCap);
            m_pPainter->setPen(pen);
            m_pPainter->drawLine(device.topLeft(), device.bottomRight());
        } else {
            m_pPainter->fillRect(device, m_colorText);
        }
        return;
    }
    QPen pen(m_colorText, 0);
    pen.setCapStyle(Qt::FlatCap);
    m_pPainter->setPen(pen);
    m_pPainter->drawLine(QPointF(x0 - m_ptOrigin.x, y0 - m_ptOrigin.y), QPointF(x1 - m_ptOrigin.x, y1 - m_ptOrigin.y));
}
