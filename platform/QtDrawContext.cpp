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

// Control characters (a line feed in a title) have no glyph; they are shown
// and measured as a space so every byte keeps a width, as the layout expects.
QString DisplayText(std::string_view bytes)
{
    QString text = Cp932::ToUnicode(bytes);
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    }
    return text;
}

// Text widths by font, kept across contexts because the view opens a new
// measuring context for every operation that measures outside a paint.
struct CWidthCache
{
    std::unordered_map<std::string, int> strings;
    std::unordered_map<char16_t, int> chars;
};

CWidthCache& WidthCacheFor(const QString& key)
{
    static std::unordered_map<QString, CWidthCache> s_caches;
    CWidthCache& cache = s_caches[key];
    if (cache.strings.size() > 200000)
        cache.strings.clear();
    return cache;
}

CRect Intersect(const CRect& a, const CRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

} // namespace

struct CQtDrawContext::CFontState
{
    QFont font;
    QFontMetrics metrics;
    int nAscent;
    int nHeight;
    CWidthCache* pCache = nullptr;

    CFontState(const QFont& f, QPaintDevice* pDevice)
        : font(f), metrics(pDevice ? QFontMetrics(f, pDevice) : QFontMetrics(f)), nAscent(metrics.ascent()),
          nHeight(metrics.height())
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
    QFont font(OutlineFamily());
    font.setPixelSize(PixelSizeOfPointTenths(nPointTenths));
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleHint(QFont::TypeWriter);
    auto pState = std::make_unique<CFontState>(font, m_pDevice);
    pState->pCache = &WidthCacheFor(QStringLiteral("%1/%2/%3")
                                        .arg(font.family())
                                        .arg(font.pixelSize())
                                        .arg(m_surface == Surface::Printer ? 1 : 0));
    const int nPrevious = m_nCurrent;
    m_fonts.push_back(std::move(pState));
    m_nCurrent = static_cast<int>(m_fonts.size()) - 1;
    ApplyFont();
    return nPrevious;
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
    if (state.pCache) {
        auto it = state.pCache->chars.find(c.unicode());
        if (it != state.pCache->chars.end())
            return it->second;
    }
    const int w = state.metrics.horizontalAdvance(c);
    if (state.pCache)
        state.pCache->chars.emplace(c.unicode(), w);
    return w;
}

CSize CQtDrawContext::GetTextExtent(std::string_view text)
{
    CFontState& state = Current();
    if (state.pCache) {
        auto it = state.pCache->strings.find(std::string(text));
        if (it != state.pCache->strings.end())
            return {it->second, state.nHeight};
    }
    const int w = ClampExtent(state.metrics.horizontalAdvance(DisplayText(text)));
    if (state.pCache)
        state.pCache->strings.emplace(std::string(text), w);
    return {w, state.nHeight};
}

void CQtDrawContext::FillTextCell(int x, int y, int nWidth, int nHeight)
{
    m_pPainter->fillRect(QRect(x - m_ptOrigin.x, y - m_ptOrigin.y, nWidth, nHeight), m_colorBack);
}

void CQtDrawContext::TextOut(int x, int y, std::string_view text)
{
    if (!m_pPainter || text.empty())
        return;
    const CSize ext = GetTextExtent(text);
    const CRect cell{x, y, x + ext.cx, y + ext.cy};
    if (Intersect(cell, m_rectClip).IsRectEmpty())
        return;
    FillTextCell(x, y, ext.cx, ext.cy);
    m_pPainter->setPen(m_colorText);
    m_pPainter->drawText(QPoint(x - m_ptOrigin.x, y - m_ptOrigin.y + Current().nAscent), DisplayText(text));
}

void CQtDrawContext::DrawText(std::string_view text, const CRect& rect, unsigned nFormat)
{
    if (!m_pPainter || text.empty() || Intersect(rect, m_rectClip).IsRectEmpty())
        return;
    const CFontState& state = Current();
    const std::vector<CTextLine> lines = BreakDrawText(DisplayText(text), rect.Width(), rect.Height(),
                                                       state.nHeight, nFormat,
                                                       [this](QChar c) { return CharWidth(c); });
    const QRect rectDevice(rect.left - m_ptOrigin.x, rect.top - m_ptOrigin.y, rect.Width(), rect.Height());
    m_pPainter->save();
    m_pPainter->setClipRect(rectDevice, Qt::IntersectClip);
    m_pPainter->setPen(m_colorText);
    for (const CTextLine& line : lines) {
        const int y = rect.top + line.nTop;
        if (y >= m_rectClip.bottom || y + state.nHeight <= m_rectClip.top || line.text.isEmpty())
            continue;
        const int w = ClampExtent(state.metrics.horizontalAdvance(line.text));
        FillTextCell(rect.left, y, w, state.nHeight);
        m_pPainter->drawText(QPoint(rectDevice.left(), y - m_ptOrigin.y + state.nAscent), line.text);
        if (line.nUnderline >= 0) {
            const int ux = rect.left + state.metrics.horizontalAdvance(line.text.left(line.nUnderline));
            const int uw = state.metrics.horizontalAdvance(line.text[line.nUnderline]);
            const int uy = y + std::min(state.nAscent + 1, state.nHeight - 1);
            m_pPainter->fillRect(QRect(ux - m_ptOrigin.x, uy - m_ptOrigin.y, uw, 1), m_colorText);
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
