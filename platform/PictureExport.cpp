#include "platform/PictureExport.h"

#include "platform/QtDrawContext.h"
#include "view/OutlineView.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace {

// A larger image would not fit a QImage (or the memory) anyway; refusing
// up front gives a message instead of a failed allocation.
constexpr qint64 kMaxImageBytes = qint64{1} << 30;

// Every picture is measured and drawn at the resolution of an image, also an
// SVG, so that the text widths the layout used are those the picture shows.
int PictureDpi()
{
    static const int s_nDpi = QImage(1, 1, QImage::Format_RGB32).logicalDpiX();
    return s_nDpi;
}

// The outline's extent at zoom step 0, measured on a printer-like surface.
CRect MeasureOutline(COutlineView& view)
{
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    CQtDrawContext dc(painter, CQtDrawContext::Surface::Printer, {0, 0}, {0, 0, 0, 0});
    CZoomFont font(dc, 0);
    view.ClearLayoutCache();
    return view.LayoutAll(view.m_layout, dc, view.GetDocument()->GetFirstItem(), false);
}

QSize PictureSize(const CRect& bounds)
{
    // As the window's scroll range: the last row and column of pixels are
    // the frames' right and bottom lines.
    return {bounds.Width() + 1, bounds.Height() + 1};
}

void PaintOutline(COutlineView& view, QPainter& painter, const CRect& bounds)
{
    const QSize size = PictureSize(bounds);
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const CRect clip{bounds.left, bounds.top, bounds.left + size.width(), bounds.top + size.height()};
    CQtDrawContext dc(painter, CQtDrawContext::Surface::Printer, {bounds.left, bounds.top}, clip);
    CZoomFont font(dc, 0);
    view.ClearLayoutCache();
    view.LayoutAll(view.m_layout, dc, view.GetDocument()->GetFirstItem(), true);
}

// Closes the editor first and leaves the caches empty afterwards, as a
// print does: the window measures with its own font again.
class CPictureScope
{
public:
    explicit CPictureScope(COutlineView& view) : m_view(view) { m_view.OnBeginPrinting(); }
    ~CPictureScope() { m_view.OnEndPrinting(); }
    CPictureScope(const CPictureScope&) = delete;
    CPictureScope& operator=(const CPictureScope&) = delete;

private:
    COutlineView& m_view;
};

QImage RenderImage(COutlineView& view, const CRect& bounds, QString& strError)
{
    const QSize size = PictureSize(bounds);
    if (size.width() <= 0 || size.height() <= 0 || qint64{size.width()} * size.height() * 4 > kMaxImageBytes) {
        strError = QStringLiteral("The outline is too large for a picture of %1 x %2 pixels.")
                       .arg(size.width())
                       .arg(size.height());
        return {};
    }
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) {
        strError = QStringLiteral("Not enough memory for a picture of %1 x %2 pixels.").arg(size.width()).arg(size.height());
        return {};
    }
    const int nDotsPerMeter = qRound(PictureDpi() / 0.0254);
    image.setDotsPerMeterX(nDotsPerMeter);
    image.setDotsPerMeterY(nDotsPerMeter);
    QPainter painter(&image);
    PaintOutline(view, painter, bounds);
    return image;
}

bool WriteSvg(COutlineView& view, const CRect& bounds, QIODevice& out, QString& strError)
{
    const QSize size = PictureSize(bounds);
    QSvgGenerator generator;
    generator.setOutputDevice(&out);
    generator.setResolution(PictureDpi());
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(view.GetDocument()->GetTitle());
    QPainter painter;
    if (!painter.begin(&generator)) {
        strError = QStringLiteral("Failed to start the picture.");
        return false;
    }
    PaintOutline(view, painter, bounds);
    if (!painter.end()) {
        strError = QStringLiteral("Failed to write the picture.");
        return false;
    }
    return true;
}

} // namespace

std::optional<EPictureFormat> PictureFormatFromName(QStringView name)
{
    if (name.compare(u"svg", Qt::CaseInsensitive) == 0)
        return EPictureFormat::Svg;
    if (name.compare(u"png", Qt::CaseInsensitive) == 0)
        return EPictureFormat::Png;
    return std::nullopt;
}

std::optional<EPictureFormat> PictureFormatFromFileName(const QString& strPath)
{
    return PictureFormatFromName(QFileInfo(strPath).suffix());
}

QImage RenderOutlineImage(COutlineView& view, QString& strError)
{
    CPictureScope scope(view);
    return RenderImage(view, MeasureOutline(view), strError);
}

bool WriteOutlinePicture(COutlineView& view, EPictureFormat format, QIODevice& out, QString& strError)
{
    CPictureScope scope(view);
    const CRect bounds = MeasureOutline(view);
    if (format == EPictureFormat::Svg)
        return WriteSvg(view, bounds, out, strError);
    const QImage image = RenderImage(view, bounds, strError);
    if (image.isNull())
        return false;
    QImageWriter writer(&out, "png");
    if (!writer.write(image)) {
        strError = QStringLiteral("Failed to write the picture: %1").arg(writer.errorString());
        return false;
    }
    return true;
}

bool WriteOutlinePicture(COutlineView& view, EPictureFormat format, const QString& strPath, QString& strError)
{
    // Written beside the target and renamed, so a failure leaves an
    // existing file as it was.
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly)) {
        strError = QStringLiteral("Cannot write %1: %2").arg(strPath, file.errorString());
        return false;
    }
    if (!WriteOutlinePicture(view, format, file, strError)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        strError = QStringLiteral("Cannot write %1: %2").arg(strPath, file.errorString());
        return false;
    }
    return true;
}
