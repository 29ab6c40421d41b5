// vantorel-bench: the program's own path on one document, end to end, in a
// real window with a 1280 x 1024 client area. Prints one JSON object of
// medians (milliseconds) and the memory the process holds (megabytes):
//
//   vantorel-bench FILE [--x11] [--runs N]
//   vantorel-bench --generate flat|deep|bushy|random N OUT
//
// On the offscreen platform a key press is sent to the window as Qt delivers
// it, so its time holds the undo snapshot, the command, the refresh, the
// modified flag and a repaint of the window, which is forced rather than left
// to the event loop. With --x11 (on the X11 platform, bench/x11-bench.sh
// gives it a display) the keys are real X events typed by xdotool, and a
// press costs the process CPU time from the key until the window has painted
// and the event loop has nothing left to do.

#include "BenchTiming.h"
#include "KeyPresses.h"
#include "OutlineGenerator.h"

#include "interaction/VantorelView.h"
#include "storage/DocumentFile.h"
#include "storage/RecoveryFolder.h"
#include "storage/RecoveryKeeper.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace bench;

double TimeMs(const std::function<void()>& fn)
{
    const auto t0 = Clock::now();
    fn();
    return Ms(Clock::now() - t0);
}

// Resident memory of the process in megabytes.
double ResidentMb()
{
    long nPages = 0;
    long nResident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &nPages, &nResident) != 2)
            nResident = 0;
        std::fclose(f);
    }
    return static_cast<double>(nResident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The window with its host operations reachable, for the layout timings.
class CBenchWindow : public CVantorelView
{
public:
    using CVantorelView::CVantorelView;
    using CVantorelView::CreateMeasuringContext;

    // The viewport is the client area; the frame and scroll bars come on top.
    void ShowWithClient(int cx, int cy)
    {
        resize(cx, cy);
        show();
        OnInitialUpdate();
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            const QSize extra = size() - viewport()->size();
            resize(cx + extra.width(), cy + extra.height());
        }
        QApplication::processEvents();
    }

    void Repaint() { viewport()->repaint(); }

    // When the first paint of the window ended, once there was one, and
    // the process's CPU time then.
    std::optional<Clock::time_point> FirstPaintEnd() const { return m_firstPaintEnd; }
    double FirstPaintCpuMs() const { return m_dFirstPaintCpuMs; }

protected:
    void paintEvent(QPaintEvent* pEvent) override
    {
        CVantorelView::paintEvent(pEvent);
        if (!m_firstPaintEnd) {
            m_firstPaintEnd = Clock::now();
            m_dFirstPaintCpuMs = ProcessCpuMs();
        }
    }

private:
    std::optional<Clock::time_point> m_firstPaintEnd;
    double m_dFirstPaintCpuMs = 0;
};

// The item in the middle of the outline's document order, for keys that
// need a place to act on with neighbours around it.
CEntity* MiddleItem(CVantorelDoc& doc)
{
    CNodeList nodes;
    if (CEntity* pFirst = doc.GetFirstItem())
        pFirst->GetChainList(nodes);
    return nodes.empty() ? nullptr : static_cast<CEntity*>(nodes[nodes.size() / 2]);
}

void SelectOnly(CBenchWindow& view, CEntity* pItem)
{
    view.DeselectAll();
    if (pItem)
        pItem->SetSelected(1);
    view.ClearLayoutCache();
    view.Repaint();
}

CEntity* SelectMiddle(CBenchWindow& view, CVantorelDoc& doc)
{
    CEntity* pItem = MiddleItem(doc);
    SelectOnly(view, pItem);
    return pItem;
}

int Generate(const char* pszShape, const char* pszCount, const char* pszOut)
{
    const auto shape = OutlineShapeFromName(pszShape);
    const int nItems = std::atoi(pszCount);
    if (!shape || nItems < 1) {
        std::fprintf(stderr, "vantorel-bench: --generate flat|deep|bushy|random N OUT\n");
        return 2;
    }
    auto pDoc = GenerateOutline(*shape, nItems);
    pDoc->GetFirstItem()->SetSelected(1);
    QString strError;
    if (!WriteDocumentFile(*pDoc, QString::fromLocal8Bit(pszOut), strError)) {
        std::fprintf(stderr, "vantorel-bench: %s\n", qPrintable(strError));
        return 1;
    }
    return 0;
}

std::string num(double d)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", d);
    return std::string(buf);
}

// One JSON object of fields, printed once every field is in.
class CJson
{
public:
    void Add(const std::string& strField) { m_json += (m_json.empty() ? "{" : ", ") + strField; }
    // "name": {"key": median, ...} of one figure of every key case, and of
    // the last stroke of a case that names it, when pLast is given.
    void AddKeys(const char* pszName, const std::vector<KeyTimes>& keys, std::vector<double> KeyTimes::*pTimes,
                 std::vector<double> KeyTimes::*pLast = nullptr)
    {
        std::string fields;
        auto field = [&fields](const std::string& strKey, const std::vector<double>& times) {
            if (!times.empty())
                fields += (fields.empty() ? "\"" : ", \"") + strKey + "\": " + num(Median(times));
        };
        for (const KeyTimes& key : keys)
            field(key.name, key.*pTimes);
        for (size_t i = 0; pLast && i < keys.size(); ++i) {
            if (const char* pszLast = BenchKeyCases()[i].pszLastName)
                field(pszLast, keys[i].*pLast);
        }
        Add(std::string("\"") + pszName + "\": {" + fields + "}");
    }
    void Print() const { std::printf("%s}\n", m_json.c_str()); }

private:
    std::string m_json;
};

int Fail(const QString& strError)
{
    std::fprintf(stderr, "vantorel-bench: %s\n", qPrintable(strError));
    return 1;
}

// From opening a file to the end of its window's first paint.
struct OpenShowTime
{
    double dWallMs = 0;
    double dCpuMs = 0;
};

// Opens the file in a new window and waits for the window's first paint.
std::unique_ptr<CBenchWindow> OpenAndShow(CVantorelDoc& doc, const QString& strPath, OpenShowTime& time,
                                          QString& strError)
{
    const auto tOpen = Clock::now();
    const double dOpenCpu = ProcessCpuMs();
    if (!ReadDocumentFile(doc, strPath, strError))
        return nullptr;
    auto pView = std::make_unique<CBenchWindow>(&doc);
    pView->ShowWithClient(1280, 1024);
    // An X server shows the window when it is ready, not when asked.
    const auto deadline = Clock::now() + std::chrono::minutes(1);
    while (!pView->FirstPaintEnd() && Clock::now() < deadline)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (!pView->FirstPaintEnd()) {
        strError = QStringLiteral("the window was never painted");
        return nullptr;
    }
    time.dWallMs = Ms(*pView->FirstPaintEnd() - tOpen);
    time.dCpuMs = pView->FirstPaintCpuMs() - dOpenCpu;
    return pView;
}

int Measure(const QString& strPath, int nRuns)
{
    CJson json;
    auto add = [&json](const std::string& strField) { json.Add(strField); };

    // Memory first, before any timing loop leaves freed blocks behind: a new
    // document shown, then the file shown, then twenty changes.
    CVantorelDoc emptyDoc;
    emptyDoc.OnNewDocument();
    {
        CBenchWindow view(&emptyDoc);
        view.ShowWithClient(1280, 1024);
        view.Repaint();
    }
    const double dRssEmpty = ResidentMb();

    CVantorelDoc doc;
    QString strError;
    OpenShowTime openShow;
    const auto pView = OpenAndShow(doc, strPath, openShow, strError);
    if (!pView)
        return Fail(strError);
    CBenchWindow& view = *pView;
    view.Repaint();
    const double dRssLoaded = ResidentMb();
    const size_t nItems = doc.m_bank.GetItemCount();
    const auto pKeys = MakeSentKeys(view);

    // Twenty single-item changes: fold and unfold items along the outline.
    CNodeList nodes;
    doc.GetFirstItem()->GetChainList(nodes);
    for (int i = 0; i < 20; ++i) {
        SelectOnly(view, static_cast<CEntity*>(nodes[nodes.size() * static_cast<size_t>(i) / 20]));
        if (!pKeys->Press(kFoldKey, strError))
            return Fail(strError);
    }
    const double dRss20 = ResidentMb();
    nodes.clear();
    while (doc.CanUndo())
        view.OnEditUndo();
    view.Repaint();

    // Beside the file, so that saving and raw writing meet the same disk.
    QTemporaryDir dir(QFileInfo(strPath).absolutePath() + QStringLiteral("/vantorel-bench-XXXXXX"));
    const QString strCopy = dir.filePath(QStringLiteral("copy.vtl"));
    const QString strRaw = dir.filePath(QStringLiteral("raw.vtl"));

    std::vector<double> rawRead, rawWrite, load, save;
    QByteArray bytes;
    for (int i = 0; i < nRuns; ++i) {
        rawRead.push_back(TimeMs([&] {
            QFile file(strPath);
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
        }));
        // The same bytes written and synced, as a save must sync them.
        rawWrite.push_back(TimeMs([&] {
            QFile file(strRaw);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(bytes);
                file.flush();
                ::fsync(file.handle());
            }
        }));
        load.push_back(TimeMs([&] {
            CVantorelDoc other;
            QString strIgnored;
            ReadDocumentFile(other, strPath, strIgnored);
        }));
        save.push_back(TimeMs([&] {
            QString strIgnored;
            WriteDocumentFile(doc, strCopy, strIgnored);
        }));
    }

    add("\"items\": " + std::to_string(nItems));
    add("\"load_ms\": " + num(Median(load)));
    add("\"save_ms\": " + num(Median(save)));
    add("\"raw_read_ms\": " + num(Median(rawRead)));
    add("\"raw_write_ms\": " + num(Median(rawWrite)));
    add("\"open_show_ms\": " + num(openShow.dWallMs));
    add("\"open_show_cpu_ms\": " + num(openShow.dCpuMs));

    // A full layout in each mode with the window's own font, as a paint
    // after any change does it.
    struct Mode
    {
        const char* pszName;
        LayoutStyle style;
        int nNumbers;
        int bSimple;
    };
    const Mode modes[] = {{"list", LayoutStyle::List, 0, 0},          {"list/numbers", LayoutStyle::List, 1, 0},
                          {"chart/packing", LayoutStyle::Chart, 0, 0}, {"chart/packing/numbers", LayoutStyle::Chart, 1, 0},
                          {"chart/simple", LayoutStyle::Chart, 0, 1},  {"chart/simple/numbers", LayoutStyle::Chart, 1, 1}};
    const int nSavedNumbers = doc.m_nNumberingOption;
    const int bSavedSimple = doc.m_bSimpleSpacing;
    std::string layouts;
    CEntity* pChanged = LastLeaf(doc);
    const char bSavedExpanded = pChanged ? pChanged->m_bExpanded.Get() : char{0};
    for (const Mode& m : modes) {
        doc.m_nNumberingOption = m.nNumbers;
        doc.m_bSimpleSpacing = m.bSimple;
        std::vector<double> times;
        auto pDc = view.CreateMeasuringContext();
        CZoomFont font(*pDc, view.m_nZoom);
        // After a change of one item, as after a command; an unchanged
        // outline would keep the last pass's results.
        for (int i = 0; i < nRuns; ++i) {
            if (pChanged)
                pChanged->SetExpanded(pChanged->m_bExpanded ? 0 : 1);
            times.push_back(TimeMs([&] {
                view.ClearLayoutCache();
                view.LayoutAll(m.style, *pDc, doc.GetFirstItem(), false);
            }));
        }
        layouts += std::string(layouts.empty() ? "" : ", ") + '"' + m.pszName + "\": " + num(Median(times));
    }
    doc.m_nNumberingOption = nSavedNumbers;
    doc.m_bSimpleSpacing = bSavedSimple;
    if (pChanged)
        pChanged->SetExpanded(bSavedExpanded);
    view.ClearLayoutCache();
    add("\"layout_ms\": {" + layouts + "}");

    // One paint of the window as it is: the layout is kept between paints.
    view.Repaint();
    std::vector<double> paints;
    for (int i = 0; i < nRuns; ++i)
        paints.push_back(TimeMs([&] { view.Repaint(); }));
    add("\"paint_ms\": " + num(Median(paints)));

    // The key presses, and Undo after each that changed the outline.
    std::vector<KeyTimes> keys;
    if (!MeasureKeys(*pKeys, [&] { return SelectMiddle(view, doc); }, nRuns, keys, strError))
        return Fail(strError);
    json.AddKeys("key_ms", keys, &KeyTimes::wall, &KeyTimes::lastWall);
    json.AddKeys("key_cpu_ms", keys, &KeyTimes::cpu, &KeyTimes::lastCpu);
    std::vector<double> undos;
    for (const KeyTimes& key : keys)
        undos.insert(undos.end(), key.undoWall.begin(), key.undoWall.end());
    add("\"undo_ms\": " + num(Median(undos)));
    json.AddKeys("undo_key_ms", keys, &KeyTimes::undoWall);
    json.AddKeys("undo_key_cpu_ms", keys, &KeyTimes::undoCpu);

    // Recovery: what keeping a copy current costs the UI thread at the end of
    // a command (the snapshot and the start of the write), the key press with
    // it, and the time from a command to its copy being complete.
    {
        QTemporaryDir stateDir;
        CRecoveryFolder folder(stateDir.path());
        CRecoveryKeeper keeper(folder);
        auto endCommand = [&](bool bWatched, std::vector<double>& times) {
            SelectOnly(view, MiddleItem(doc));
            CEntity* pItem = MiddleItem(doc);
            pItem->SetExpanded(pItem->m_bExpanded ? 0 : 1);
            times.push_back(TimeMs([&] { doc.SetModifiedFlag(true); }));
            if (bWatched)
                keeper.WaitForWrites();
        };
        std::vector<double> bare, kept, keyKept, complete;
        for (int i = 0; i < nRuns; ++i)
            endCommand(false, bare);
        keeper.Watch(&doc);
        for (int i = 0; i < nRuns; ++i)
            endCommand(true, kept);
        for (int i = 0; i < nRuns; ++i) {
            SelectOnly(view, MiddleItem(doc));
            keeper.WaitForWrites();
            const auto t0 = Clock::now();
            keyKept.push_back(TimeMs([&] {
                pKeys->Press(kFoldKey, strError);
            }));
            keeper.WaitForWrites();
            complete.push_back(Ms(Clock::now() - t0));
            view.OnEditUndo();
        }
        keeper.Unwatch(&doc, true);
        add("\"recovery_ui_ms\": " + num(std::max(0.0, Median(kept) - Median(bare))));
        add("\"recovery_key_e_ms\": " + num(Median(keyKept)));
        add("\"recovery_complete_ms\": " + num(Median(complete)));
    }

    add("\"rss_empty_mb\": " + num(dRssEmpty));
    add("\"rss_loaded_mb\": " + num(dRssLoaded));
    add("\"rss_20_snapshots_mb\": " + num(dRss20));
    add("\"kb_per_item\": " + num((dRssLoaded - dRssEmpty) * 1024.0 / static_cast<double>(std::max<size_t>(nItems, 1))));
    json.Print();
    return 0;
}

// The key presses in a real window on the X11 platform, as the process CPU
// time each costs until the window has painted.
int MeasureX11(const QString& strPath, int nRuns)
{
    QString strError;
    const auto pKeys = MakeX11Keys(strError);
    if (!pKeys)
        return Fail(strError);

    CVantorelDoc doc;
    OpenShowTime openShow;
    const auto pView = OpenAndShow(doc, strPath, openShow, strError);
    if (!pView)
        return Fail(strError);
    CBenchWindow& view = *pView;
    if (!FocusForX11Keys(*pKeys, view, strError))
        return Fail(strError);

    std::vector<KeyTimes> keys;
    if (!MeasureKeys(*pKeys, [&] { return SelectMiddle(view, doc); }, nRuns, keys, strError))
        return Fail(strError);
    CJson json;
    json.Add("\"items\": " + std::to_string(doc.m_bank.GetItemCount()));
    json.Add("\"x11_open_show_ms\": " + num(openShow.dWallMs));
    json.Add("\"x11_open_show_cpu_ms\": " + num(openShow.dCpuMs));
    json.AddKeys("x11_key_cpu_ms", keys, &KeyTimes::cpu, &KeyTimes::lastCpu);
    std::vector<double> undos;
    for (const KeyTimes& key : keys)
        undos.insert(undos.end(), key.undoCpu.begin(), key.undoCpu.end());
    json.Add("\"x11_undo_cpu_ms\": " + num(Median(undos)));
    json.AddKeys("x11_undo_key_cpu_ms", keys, &KeyTimes::undoCpu);
    json.Print();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // --x11 runs on the X11 platform, anything else on the offscreen one
    // unless QT_QPA_PLATFORM says otherwise.
    const bool bX11 = std::any_of(argv + 1, argv + argc, [](const char* psz) { return std::string_view(psz) == "--x11"; });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", bX11 ? "xcb" : "offscreen");
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--generate"))
        return Generate(argv[2], argv[3], argv[4]);
    args.removeAll(QStringLiteral("--x11"));
    int nRuns = 7;
    if (args.size() == 4 && args[2] == QLatin1String("--runs"))
        nRuns = std::max(1, args[3].toInt());
    else if (args.size() != 2 || args[1].startsWith(QLatin1String("--"))) {
        std::fprintf(stderr,
                     "usage: vantorel-bench FILE [--x11] [--runs N]\n"
                     "       vantorel-bench --generate flat|deep|bushy|random N OUT\n");
        return 2;
    }
    return bX11 ? MeasureX11(args[1], nRuns) : Measure(args[1], nRuns);
}
