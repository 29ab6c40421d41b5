/*
 * Prints as JSON the rectangles the outline view computes for the visible items, without opening a
 * window. RunLayout reads the document, lets the options override its settings in memory, and then
 * queries a view whose window functions are stubs. The view measures through contexts from a
 * factory: fixed metrics by default, or the Qt font metrics in builds that include them. The
 * settings are all in place before the view is first asked for a rectangle.
 */
#include "tools/ToolCommands.h"

#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"
#include "view/FixedDrawContext.h"
#include "view/OutlineView.h"

#ifdef VANTOREL_TOOL_FONT_METRICS
#include "platform/QtDrawContext.h"

#include <QGuiApplication>
#include <QImage>
#endif

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

// An outline view without a window: every measurement goes to a context made
// by the given factory.
class CToolView : public COutlineView
{
public:
    CToolView(CVantorelDoc* pDoc, std::function<std::unique_ptr<IDrawContext>()> factory)
        : COutlineView(pDoc), m_factory(std::move(factory))
    {
    }

protected:
    // With no window there is nothing to scroll, resize or redraw: the queries answer zero and the
    // requests do nothing.
    CPoint GetScrollPosition() const override { return {}; }
    CRect GetClientRect() const override { return {}; }
    void SetScrollSizes(CSize) override {}
    void ScrollToPosition(CPoint) override {}
    void InvalidateView(bool) override {}
    std::unique_ptr<IDrawContext> CreateMeasuringContext() override { return m_factory(); }
    // No editor to close and no pointer to show a cursor for.
    void EndEdit() override {}
    void ShowWidthCursor() override {}

private:
    // Called once for each context the view asks for; the view owns what it gets back.
    std::function<std::unique_ptr<IDrawContext>()> m_factory;
};

// Writes edges, not a size: a box at 10, 20 that is 100 wide and 30 high comes out as [10, 20,
// 110, 50].
void AppendRect(std::string& out, const CRect& r)
{
    out += '[' + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", "
           + std::to_string(r.bottom) + ']';
}

// The value -1 means that an option was not given, because 0 is a real choice ("list", "off",
// "packing"). The box width has a flag of its own instead, so that no number has to be set aside
// for this.
struct CLayoutOptions
{
    QString strPath;
    int nLayout = -1;
    int nNumbers = -1;
    int nSimple = -1;
    double dBoxWidth = 0;
    bool bBoxWidth = false;
    int nZoom = 0;
    bool bFontMetrics = false;
};

// False on arguments that do not fit the usage.
bool ParseOptions(const QStringList& args, CLayoutOptions& o)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!arg.startsWith(QLatin1String("--"))) {
            if (!o.strPath.isEmpty())
                return false;
            o.strPath = arg;
            continue;
        }
        // Each option takes the next argument as its value, so one at the end is refused. The form
        // "--layout=chart" matches no name below and is refused too.
        if (i + 1 >= args.size())
            return false;
        const QString value = args[++i];
        // Changes n only when the word is one of the two, and returns false for any other word.
        auto pick = [&value](const char* pszOn, const char* pszOff, int& n) {
            if (value == QLatin1String(pszOn))
                n = 1;
            else if (value == QLatin1String(pszOff))
                n = 0;
            else
                return false;
            return true;
        };
        bool bOk = true;
        if (arg == QLatin1String("--layout")) {
            bOk = pick("chart", "list", o.nLayout);
        } else if (arg == QLatin1String("--numbers")) {
            bOk = pick("on", "off", o.nNumbers);
        } else if (arg == QLatin1String("--spacing")) {
            bOk = pick("simple", "packing", o.nSimple);
        } else if (arg == QLatin1String("--box-width")) {
            o.dBoxWidth = value.toDouble(&bOk);
            o.bBoxWidth = true;
        } else if (arg == QLatin1String("--zoom")) {
            o.nZoom = value.toInt(&bOk);
        } else if (arg == QLatin1String("--metrics")) {
            int nFont = 0;
            bOk = pick("font", "fixed", nFont);
            o.bFontMetrics = nFont == 1;
        } else {
            return false;
        }
        if (!bOk)
            return false;
    }
    return !o.strPath.isEmpty();
}

} // namespace

int RunLayout(const QStringList& args)
{
    CLayoutOptions o;
    if (!ParseOptions(args, o))
        return kExitUsage;

    CVantorelDoc doc;
    QString strError;
    if (!ReadDocumentFile(doc, o.strPath, strError)) {
        PrintError(strError);
        return kExitFailure;
    }
    // These overrides change only the document in memory; the file is not written back.
    if (o.nNumbers >= 0)
        doc.m_nNumberingOption = o.nNumbers;
    if (o.nSimple >= 0)
        doc.m_bSimpleSpacing = o.nSimple;
    if (o.bBoxWidth)
        doc.m_dBoxWidth = o.dBoxWidth;

    std::function<std::unique_ptr<IDrawContext>()> factory = [] { return std::make_unique<CFixedDrawContext>(); };
#ifdef VANTOREL_TOOL_FONT_METRICS
    // The application and the device are declared before the view, so they are destroyed after it.
    // The factory holds the device by reference and must not be called once it is gone.
    std::unique_ptr<QGuiApplication> pApp;
    QImage device(1, 1, QImage::Format_RGB32);
    if (o.bFontMetrics) {
        // Set before the application is constructed, since that is when Qt picks its platform. A
        // platform already chosen in the environment is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps referring to argc and argv for as long as it lives, so they are
        // static.
        static int s_argc = 1;
        static char s_name[] = "vantorel-tool";
        static char* s_argv[] = {s_name, nullptr};
        pApp = std::make_unique<QGuiApplication>(s_argc, s_argv);
        factory = [&device] { return std::make_unique<CQtDrawContext>(&device); };
    }
#else
    if (o.bFontMetrics) {
        PrintError(QStringLiteral("vantorel-tool: this build has no font metrics (it was built without the GUI)"));
        return kExitFailure;
    }
#endif

    CToolView view(&doc, factory);
    // The option's 1 for chart and 0 for list go through the same conversion as the document's
    // stored value.
    view.m_layout = LayoutStyleFromOption(o.nLayout >= 0 ? o.nLayout : doc.m_nLayoutOption);
    view.m_nZoom = o.nZoom;

    std::string json = "{\"bounds\": ";
    AppendRect(json, view.GetOutlineBounds());
    json += ", \"items\": [";
    CEntityList visible;
    // A document without items leaves the list empty, and the output ends in "items": [].
    if (CEntity* pTop = doc.GetFirstItem())
        pTop->GetVisibleChainList(visible, nullptr);
    bool bFirst = true;
    for (CEntity* pItem : visible) {
        const CDrawRect r = view.FindItemRect(pItem, {0, 0});
        json += bFirst ? "\n  " : ",\n  ";
        bFirst = false;
        json += "{\"id\": " + std::to_string(pItem->m_nId) + ", \"number\": ";
        AppendRect(json, r.m_rectNumber);
        json += ", \"marker\": ";
        AppendRect(json, r.m_rectMarker);
        json += ", \"title\": ";
        AppendRect(json, r.m_rectTitle);
        json += ", \"content\": ";
        AppendRect(json, r.m_rectContent);
        json += '}';
    }
    json += visible.empty() ? "]}\n" : "\n]}\n";
    std::fwrite(json.data(), 1, json.size(), stdout);
    return std::fflush(stdout) == 0 ? kExitSuccess : kExitFailure;
}
