// vantorel-bench: the program's own path on one document, end to end, on
// the offscreen platform with a 1280 x 1024 window. Prints one JSON object of
// medians (milliseconds) and the memory the process holds (megabytes):
//
//   vantorel-bench FILE [--runs N]
//   vantorel-bench --generate flat|deep|bushy|random N OUT
//
// A key press is sent to the window as Qt delivers it, so its time holds the
// undo snapshot, the command, the refresh, the modified flag and a repaint of
// the window, which is forced rather than left to the event loop.

#include "OutlineGenerator.h"

#include "interaction/VantorelView.h"
#include "storage/DocumentFile.h"
#include "storage/RecoveryFolder.h"
#include "storage/RecoveryKeeper.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double TimeMs(const std::function<void()>& fn)
{
    const auto t0 = Clock::now();
    fn();
    return Ms(Clock::now() - t0);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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

    void Press(int nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, nKey, modifiers);
        QApplication::sendEvent(this, &press);
        QKeyEvent release(QEvent::KeyRelease, nKey, modifiers);
        QApplication::sendEvent(this, &release);
    }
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
        pItem->m_bSelected = 1;
    view.ClearLayoutCache();
    view.Repaint();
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
    pDoc->GetFirstItem()->m_bSelected = 1;
    QString strError;
    if (!WriteDocumentFile(*pDoc, QString::fromLocal8Bit(pszOut), strError)) {
        std::fprintf(stderr, "vantorel-bench: %s\n", qPrintable(strError));
        return 1;
    }
    return 0;
}

struct Key
{
    const char* pszName;
    int nKey;
    Qt::KeyboardModifiers modifiers;
    bool bChanges; // the outline changes, so an Undo follows outside the timing
};

int Measure(const QString& strPath, int nRuns)
{
    std::string json;
    auto add = [&json](const std::string& strField) { json += (json.empty() ? "{" : ", ") + strField; };
    auto num = [](double d) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", d);
        return std::string(buf);
    };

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
    double dOpenShow = 0;
    std::unique_ptr<CBenchWindow> pView;
    dOpenShow = TimeMs([&] {
        if (!ReadDocumentFile(doc, strPath, strError))
            return;
        pView = std::make_unique<CBenchWindow>(&doc);
        pView->ShowWithClient(1280, 1024);
        pView->Repaint();
    });
    if (!pView) {
        std::fprintf(stderr, "vantorel-bench: %s\n", qPrintable(strError));
        return 1;
    }
    CBenchWindow& view = *pView;
    const double dRssLoaded = ResidentMb();
    const size_t nItems = doc.m_bank.GetItemCount();

    // Twenty single-item changes: fold and unfold items along the outline.
    CNodeList nodes;
    doc.GetFirstItem()->GetChainList(nodes);
    for (int i = 0; i < 20; ++i) {
        SelectOnly(view, static_cast<CEntity*>(nodes[nodes.size() * static_cast<size_t>(i) / 20]));
        view.Press(Qt::Key_E);
        view.Repaint();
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
    add("\"open_show_ms\": " + num(dOpenShow));

    // A full layout in each mode with the window's own font, as a paint
    // after any change does it.
    struct Mode
    {
        const char* pszName;
        int nLayout;
        int nNumbers;
        int bSimple;
    };
    const Mode modes[] = {{"list", 0, 0, 0},          {"list/numbers", 0, 1, 0},
                          {"chart/packing", 1, 0, 0}, {"chart/packing/numbers", 1, 1, 0},
                          {"chart/simple", 1, 0, 1},  {"chart/simple/numbers", 1, 1, 1}};
    const int nSavedNumbers = doc.m_nNumberingOption;
    const int bSavedSimple = doc.m_bSimpleSpacing;
    std::string layouts;
    CEntity* pChanged = LastLeaf(doc);
    const char bSavedExpanded = pChanged ? pChanged->m_bExpanded : 0;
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
                pChanged->m_bExpanded = pChanged->m_bExpanded ? 0 : 1;
            times.push_back(TimeMs([&] {
                view.ClearLayoutCache();
                view.LayoutAll(m.nLayout, *pDc, doc.GetFirstItem(), false);
            }));
        }
        layouts += std::string(layouts.empty() ? "" : ", ") + '"' + m.pszName + "\": " + num(Median(times));
    }
    doc.m_nNumberingOption = nSavedNumbers;
    doc.m_bSimpleSpacing = bSavedSimple;
    if (pChanged)
        pChanged->m_bExpanded = bSavedExpanded;
    view.ClearLayoutCache();
    add("\"layout_ms\": {" + layouts + "}");

    // One paint of the window as it is: the layout is kept between paints.
    view.Repaint();
    std::vector<double> paints;
    for (int i = 0; i < nRuns; ++i)
        paints.push_back(TimeMs([&] { view.Repaint(); }));
    add("\"paint_ms\": " + num(Median(paints)));

    const Key keys[] = {{"Down", Qt::Key_Down, Qt::NoModifier, false},
                        {"End", Qt::Key_End, Qt::NoModifier, false},
                        {"Enter", Qt::Key_Return, Qt::NoModifier, true},
                        {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier, true},
                        {"Delete", Qt::Key_Delete, Qt::NoModifier, true},
                        {"E", Qt::Key_E, Qt::NoModifier, true}};
    std::string keyTimes;
    std::vector<double> undos;
    for (const Key& key : keys) {
        std::vector<double> times;
        for (int i = 0; i < nRuns; ++i) {
            SelectOnly(view, MiddleItem(doc));
            times.push_back(TimeMs([&] {
                view.Press(key.nKey, key.modifiers);
                view.Repaint();
            }));
            if (key.bChanges) {
                undos.push_back(TimeMs([&] {
                    view.OnEditUndo();
                    view.Repaint();
                }));
            }
        }
        keyTimes += std::string(keyTimes.empty() ? "" : ", ") + '"' + key.pszName + "\": " + num(Median(times));
    }
    add("\"key_ms\": {" + keyTimes + "}");
    add("\"undo_ms\": " + num(Median(undos)));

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
            pItem->m_bExpanded = pItem->m_bExpanded ? 0 : 1;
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
                view.Press(Qt::Key_E);
                view.Repaint();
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
    std::printf("%s}\n", json.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--generate"))
        return Generate(argv[2], argv[3], argv[4]);
    int nRuns = 7;
    if (args.size() == 4 && args[2] == QLatin1String("--runs"))
        nRuns = std::max(1, args[3].toInt());
    else if (args.size() != 2 || args[1].startsWith(QLatin1String("--"))) {
        std::fprintf(stderr,
                     "usage: vantorel-bench FILE [--runs N]\n"
                     "       vantorel-bench --generate flat|deep|bushy|random N OUT\n");
        return 2;
    }
    return Measure(args[1], nRuns);
}
