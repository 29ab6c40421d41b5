#pragma once

#include <QImage>
#include <QString>
#include <QStringView>

#include <optional>

class COutlineView;
class QIODevice;

// Pictures of the outline: the chart or list drawn exactly as the printer
// draws it (black on white, through the same painting), but at zoom step 0
// and its natural size instead of fitted to a page.
enum class EPictureFormat
{
    Svg,
    Png,
};

// "svg" or "png".
std::optional<EPictureFormat> PictureFormatFromName(QStringView name);
// From a file name's extension, .svg or .png.
std::optional<EPictureFormat> PictureFormatFromFileName(const QString& strPath);

// The whole outline of view in its layout style and folding. A null image
// with strError set when it is too large to hold in memory.
QImage RenderOutlineImage(COutlineView& view, QString& strError);

// Writes the picture to out (SVG or PNG). False with strError set when the
// picture cannot be made or written.
bool WriteOutlinePicture(COutlineView& view, EPictureFormat format, QIODevice& out, QString& strError);
bool WriteOutlinePicture(COutlineView& view, EPictureFormat format, const QString& strPath, QString& strError);
