#pragma once

#include <QString>

// The picture formats of `vantorel-tool export`: the export command hands
// these over, as they need the Qt drawing surface (and a display platform)
// that the text formats do not.

// The export command with the picture formats: pictures here, every other
// format on to RunExport.
int RunExportWithPictures(const QStringList& args);

// "svg" or "png".
bool IsPictureFormatName(const QString& strName);
// Reads strIn and writes its picture to strOut; an exit status.
int RunPictureExport(const QString& strIn, const QString& strFormat, const QString& strOut);
