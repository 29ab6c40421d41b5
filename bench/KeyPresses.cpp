/*
 * Times key presses on the outline window, sent either as Qt events straight to a widget or as
 * real X events through xdotool. For each run of a key case MeasureKeys selects an item, lets the
 * window settle, presses the strokes between clock readings and then times an Undo if the case
 * changes the outline. A driver's Press and Undo succeed only after a paint. The X11 driver must
 * be given the window through FocusForX11Keys before use, and learns of keys and paints from an
 * event filter.
 */
#include "KeyPresses.h"

#include "BenchTiming.h"

#include "interaction/VantorelView.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <string_view>

using namespace bench;

const std::vector<KeyCase>& BenchKeyCases()
{
    // The flag after the strokes calls for an Undo, which Down and End do not need. Title edit
    // also names the text it types, so that MeasureKeys can look for abc in the title after the
    // Escape.
    static const std::vector<KeyCase> cases = {
        {"Down", {{"Down", Qt::Key_Down, Qt::NoModifier, ""}}, false},
        {"End", {{"End", Qt::Key_End, Qt::NoModifier, ""}}, false},
        {"Enter", {{"Return", Qt::Key_Return, Qt::NoModifier, "\r"}}, true},
        {"Ctrl+Right", {{"ctrl+Right", Qt::Key_Right, Qt::ControlModifier, ""}}, true},
        {"Delete", {{"Delete", Qt::Key_Delete, Qt::NoModifier, ""}}, true},
        {"E", {kFoldKey}, true},
        {"Title edit",
         {{"F2", Qt::Key_F2, Qt::NoModifier, ""},
          {"a", Qt::Key_A, Qt::NoModifier, "a"},
          {"b", Qt::Key_B, Qt::NoModifier, "b"},
          {"c", Qt::Key_C, Qt::NoModifier, "c"},
          {"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b"}},
         true,
         "Escape",
         "abc"},
    };
    return cases;
}

namespace {

class CSentKeys : public IKeyDriver
{
public:
    explicit CSentKeys(CVantorelView& view) : m_view(view) {}

    bool Press(const KeyStroke& stroke, QString&) override
    {
        const QString text = QString::fromLatin1(stroke.pszText);
        QKeyEvent press(QEvent::KeyPress, stroke.nKey, stroke.modifiers, text);
        QApplication::sendEvent(KeyTarget(), &press);
        QKeyEvent release(QEvent::KeyRelease, stroke.nKey, stroke.modifiers, text);
        // The target is looked up again, as the press may have opened or closed the editor: the
        // release of F2 goes to the new editor if that took the focus.
        QApplication::sendEvent(KeyTarget(), &release);
        // repaint() paints before it returns; update() would only queue the paint, outside the
        // timing.
        m_view.viewport()->repaint();
        return true;
    }

    bool Undo(QString&) override
    {
        m_view.OnEditUndo();
        m_view.viewport()->repaint();
        return true;
    }

    void Settle() override {}

private:
    // The in-place editor while it is open, else the window. The window's
    // own focus child, as an offscreen window need not be active.
    QWidget* KeyTarget() const
    {
        QWidget* pFocus = m_view.window()->focusWidget();
        if (pFocus && pFocus != &m_view && pFocus != m_view.viewport() && m_view.isAncestorOf(pFocus))
            return pFocus;
        return &m_view;
    }

    CVantorelView& m_view;
};

class CX11Keys : public IKeyDriver, public QObject
{
public:
    bool Start(QString& strError)
    {
        const QString strXdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (strXdotool.isEmpty()) {
            strError = QStringLiteral("xdotool is not on the PATH");
            return false;
        }
        // One line a command; the empty line after it says it is done.
        m_helper.setProgram(QStringLiteral("/bin/sh"));
        // sh -c takes the argument after the script as $0, here the path of xdotool. $line is
        // unquoted so that it splits into words: "key ctrl+Right" becomes two arguments. The empty
        // line is echoed whether xdotool succeeded or not, so it is the event filter that shows a
        // key arrived.
        m_helper.setArguments({QStringLiteral("-c"), QStringLiteral("while IFS= read -r line; do \"$0\" $line; echo; done"),
                               strXdotool});
        m_helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_helper.start();
        if (!m_helper.waitForStarted()) {
            strError = QStringLiteral("cannot start the xdotool helper");
            return false;
        }
        // Set on the application, not on the view, as keys may go to the in-place editor instead.
        qApp->installEventFilter(this);
        return true;
    }

    ~CX11Keys() override
    {
        qApp->removeEventFilter(this);
        m_helper.closeWriteChannel();
        if (!m_helper.waitForFinished(5000))
            m_helper.kill();
    }

    bool Focus(CVantorelView& view, QString& strError)
    {
        m_pView = &view;
        if (!Run("windowfocus --sync " + QByteArray::number(static_cast<qulonglong>(view.window()->winId())),
                 strError))
            return false;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!view.isActiveWindow() && Clock::now() < deadline)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        if (!view.isActiveWindow()) {
            strError = QStringLiteral("the window did not get the keyboard focus");
            return false;
        }
        Settle();
        return true;
    }

    bool Press(const KeyStroke& stroke, QString& strError) override
    {
        Expect(stroke.nKey);
        if (!Send("key " + QByteArray(stroke.pszKeysym), strError))
            return false;
        // The events are handled first, as ReadDone blocks without running the event loop. The
        // answer must still be taken, or the next command would mistake it for its own.
        return WaitUntilPainted(stroke.pszKeysym, strError) && ReadDone(strError);
    }

    bool Undo(QString& strError) override
    {
        // No key is involved, so both key flags are set beforehand and only the paint is awaited.
        // This comes before the call, in case the Undo paints at once.
        m_nKey = 0;
        m_bPressed = m_bReleased = true;
        m_bPainted = false;
        m_pView->OnEditUndo();
        return WaitUntilPainted("Undo", strError);
    }

    void Settle() override
    {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        switch (pEvent->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(pEvent)->key() == m_nKey)
                m_bPressed = true;
            break;
        case QEvent::KeyRelease:
            // A release counts only after its press, so a late one from an earlier stroke is
            // ignored. For ctrl+Right only Right is watched, as m_nKey holds no modifier.
            if (m_bPressed && static_cast<QKeyEvent*>(pEvent)->key() == m_nKey)
                m_bReleased = true;
            break;
        case QEvent::Paint:
            // A paint from before the press says nothing about this key.
            if (m_bPressed)
                m_bPainted = true;
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Expect(int nKey)
    {
        m_nKey = nKey;
        m_bPressed = m_bReleased = m_bPainted = false;
    }

    bool Send(const QByteArray& line, QString& strError)
    {
        m_helper.write(line + '\n');
        if (!m_helper.waitForBytesWritten(5000)) {
            strError = QStringLiteral("the xdotool helper takes no commands");
            return false;
        }
        return true;
    }

    bool ReadDone(QString& strError)
    {
        while (!m_helper.canReadLine()) {
            if (!m_helper.waitForReadyRead(10000)) {
                strError = QStringLiteral("the xdotool helper does not answer");
                return false;
            }
        }
        m_helper.readLine();
        return true;
    }

    bool Run(const QByteArray& line, QString& strError) { return Send(line, strError) && ReadDone(strError); }

    // Runs the event loop until the key was released and something painted,
    // then until nothing is left to handle. Blocking in the loop costs the
    // process no CPU time.
    bool WaitUntilPainted(const char* pszWhat, QString& strError)
    {
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
        timeout.start(60000);
        // Leaves when the dispatcher runs out of work, not at the first paint, so that further
        // work the key causes is timed too.
        const auto idle = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                           &loop, [&] {
                                               if (m_bReleased && m_bPainted)
                                                   loop.exit(0);
                                           });
        const int nResult = loop.exec();
        QObject::disconnect(idle);
        // A dispatcher may say it is about to block with events still
        // queued (a modifier's release, a late paint): take them too.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        if (nResult != 0) {
            strError = QStringLiteral("%1: no paint followed within a minute").arg(QLatin1String(pszWhat));
            return false;
        }
        return true;
    }

    QProcess m_helper;
    CVantorelView* m_pView = nullptr;
    int m_nKey = 0;
    // The progress of one stroke: Expect clears the flags, eventFilter sets them, and
    // WaitUntilPainted ends once release and paint are both in.
    bool m_bPressed = false;
    bool m_bReleased = false;
    bool m_bPainted = false;
};

} // namespace

std::unique_ptr<IKeyDriver> MakeSentKeys(CVantorelView& view)
{
    return std::make_unique<CSentKeys>(view);
}

std::unique_ptr<IKeyDriver> MakeX11Keys(QString& strError)
{
    auto pKeys = std::make_unique<CX11Keys>();
    if (!pKeys->Start(strError))
        return nullptr;
    return pKeys;
}

bool FocusForX11Keys(IKeyDriver& keys, CVantorelView& view, QString& strError)
{
    // The interface has no Focus, as sent keys need none; the cast finds the driver that does.
    auto* pX11 = dynamic_cast<CX11Keys*>(&keys);
    if (!pX11) {
        strError = QStringLiteral("not the X11 key driver");
        return false;
    }
    return pX11->Focus(view, strError);
}

bool MeasureKeys(IKeyDriver& keys, const std::function<CEntity*()>& selectItem, int nRuns,
                 std::vector<KeyTimes>& times, QString& strError)
{
    for (const KeyCase& key : BenchKeyCases()) {
        KeyTimes t;
        t.name = key.pszName;
        for (int i = 0; i < nRuns; ++i) {
            // Kept to check the title afterwards. Cases without typed text, such as Delete, do not
            // read it, so their item may be gone by then.
            CEntity* pItem = selectItem();
            keys.Settle();
            const auto w0 = Clock::now();
            const double c0 = ProcessCpuMs();
            auto wLast = w0;
            double cLast = c0;
            for (const KeyStroke& stroke : key.strokes) {
                // Overwritten by each stroke, so the start of the last one remains. If the five
                // strokes of a title edit take 4, 2, 2, 2 and 6 ms, wall gets about 16 and
                // lastWall about 6; for a single key the two are nearly equal.
                wLast = Clock::now();
                cLast = ProcessCpuMs();
                if (!keys.Press(stroke, strError))
                    return false;
            }
            const double c1 = ProcessCpuMs();
            const auto w1 = Clock::now();
            t.wall.push_back(Ms(w1 - w0));
            t.cpu.push_back(c1 - c0);
            t.lastWall.push_back(Ms(w1 - wLast));
            t.lastCpu.push_back(c1 - cLast);
            // A title edit whose keys went elsewhere would time nothing.
            if (key.pszTyped && pItem->GetTitle().View().find(key.pszTyped) == std::string_view::npos) {
                strError = QStringLiteral("%1: the title did not take the typed keys").arg(QLatin1String(key.pszName));
                return false;
            }
            // Comes after the title check, as the Undo is there to take the typed text back. There
            // is one Undo a run, so the strokes of a case must add up to a single undo step.
            if (key.bChanges) {
                keys.Settle();
                const auto u0 = Clock::now();
                const double cu0 = ProcessCpuMs();
                if (!keys.Undo(strError))
                    return false;
                const double cu1 = ProcessCpuMs();
                t.undoWall.push_back(Ms(Clock::now() - u0));
                t.undoCpu.push_back(cu1 - cu0);
            }
        }
        times.push_back(std::move(t));
    }
    return true;
}
