/*
 * Exports an outline as a picture, and decides whether an export is a picture at all.
 * RunExportWithPictures scans the arguments only far enough to find the format; anything but svg
 * or png goes unchanged to RunExport, which parses it again and reports its errors. For a picture,
 * RunPictureExport reads the document, starts a GUI application and hands a windowless view to
 * WriteOutlinePicture. Builds without the font metrics get a second RunPictureExport that only
 * prints why it cannot.
 */
#include "tools/PictureCommand.h"

#include "tools/ToolCommands.h"

#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"
#include "view/OutlineView.h"

#include <QFileInfo>

#ifdef VANTOREL_TOOL_FONT_METRICS
#include "platform/PictureExport.h"
#include "platform/QtDrawContext.h"

#include <QGuiApplication>
#include <QImage>

#include <memory>
#endif

bool IsPictureFormatName(const QString& strName)
{
    // Matches lower case only. The caller lowers an extension but not an option's value, so
    // "out.PNG" is a picture while "--to PNG" goes on to RunExport.
    return strName == QLatin1String("svg") || strName == QLatin1String("png");
}

int RunExportWithPictures(const QStringList& args)
{
    QStringList paths;
    QString strFormat;
    bool bOtherOption = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // A "--to" without a value falls through to the other options, and so ends as a usage
        // error on either route.
        if (args[i] == QLatin1String("--to") && i + 1 < args.size())
            strFormat = args[++i];
        else if (args[i].startsWith(QLatin1String("--to=")))
            strFormat = args[i].mid(5);
        else if (args[i].startsWith(QLatin1String("--")))
            bOtherOption = true;
        else
            paths.append(args[i]);
    }
    // The extension counts only when there are exactly two paths, as only then is the second known
    // to be the output.
    if (strFormat.isEmpty() && paths.size() == 2)
        strFormat = QFileInfo(paths[1]).suffix().toLower();
    if (!IsPictureFormatName(strFormat))
        return RunExport(args);
    // A picture converts no text, so the text formats' options mean nothing.
    if (paths.size() != 2 || bOtherOption)
        return kExitUsage;
    return RunPictureExport(paths[0], strFormat, paths[1]);
}

#ifdef VANTOREL_TOOL_FONT_METRICS

namespace {

// An outline view without a window that measures with the program's font.
class CPictureView : public COutlineView
{
public:
    using COutlineView::COutlineView;

protected:
    CPoint GetScrollPosition() const override { return {}; }
    CRect GetClientRect() const override { return {}; }
    void SetScrollSizes(CSize) override {}
    void ScrollToPosition(CPoint) override {}
    void InvalidateView(bool) override {}
    std::unique_ptr<IDrawContext> CreateMeasuringContext() override
    {
        return std::make_unique<CQtDrawContext>(&m_device);
    }
    // No editor to close and no pointer to show a cursor for.
    void EndEdit() override {}
    void ShowWidthCursor() override {}

private:
    // One pixel is enough, as it only gives the measuring contexts a device to refer to. It
    // belongs to the view, so those contexts must not outlive the view.
    QImage m_device{1, 1, QImage::Format_RGB32};
};

} // namespace

int RunPictureExport(const QString& strIn, const QString& strFormat, const QString& strOut)
{
    // Checked before the document is read, so a wrong name costs no work and leads to the usage
    // text.
    const std::optional<EPictureFormat> format = PictureFormatFromName(strFormat);
    if (!format)
        return kExitUsage;
    CVantorelDoc doc;
    QString strError;
    if (!ReadDocumentFile(doc, strIn, strError)) {
        PrintError(strError);
        return kExitFailure;
    }
    // Fonts need a GUI application. The offscreen platform needs no display
    // and gives the same picture on every machine with the same fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int s_argc = 1;
    static char s_name[] = "vantorel-tool";
    static char* s_argv[] = {s_name, nullptr};
    // Created before the view, so the view and its image are destroyed while the application still
    // exists.
    QGuiApplication app(s_argc, s_argv);

    CPictureView view(&doc);
    view.m_layout = LayoutStyleFromOption(doc.m_nLayoutOption);
    if (!WriteOutlinePicture(view, *format, strOut, strError)) {
        PrintError(strError);
        return kExitFailure;
    }
    return kExitSuccess;
}

#else

// The name is still checked first: an unknown format is a usage error, while svg or png is
// understood and fails with the message.
int RunPictureExport(const QString&, const QString& strFormat, const QString&)
{
    if (!IsPictureFormatName(strFormat))
        return kExitUsage;
    PrintError(QStringLiteral("vantorel-tool: this build has no pictures (it was built without the GUI)"));
    return kExitFailure;
}

#endif
