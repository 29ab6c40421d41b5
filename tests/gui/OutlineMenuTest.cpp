// The Outline menu against the keys it lists, Redo, the word Find leaves when
// it finds nothing, the lock-key panes and horizontal tiling, in the program's
// main window on the offscreen platform.
#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/DocManager.h"
#include "app/MainFrame.h"
#include "app/OutlineCommands.h"
#include "app/UserPrompts.h"
#include "interaction/FindDialog.h"
#include "interaction/VantorelView.h"
#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"
#include "TestOutline.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QApplication>

#include <set>
#include <tuple>

namespace {

// Nobody is asked anything: closing a modified document discards it.
class CSilentPrompts : public IUserPrompts
{
public:
    void ShowError(const QString&) override {}
    SaveAnswer AskToSave(const QString&) override { return SaveAnswer::Discard; }
    QString GetOpenFileName() override { return {}; }
    QString GetSaveFileName(const QString&) override { return {}; }
};

// Everything a command can change: the bank with every field, the options,
// the view's layout and the modified flag; with the histories, every snapshot
// of both in full.
enum class History { Without, With };
QString State(CMainFrame& frame, History history = History::With)
{
    CVantorelDoc* pDoc = frame.GetActiveDocument();
    if (!pDoc)
        return QStringLiteral("(no document)");
    QString state = QString::fromStdString(DumpBank(pDoc->m_bank));
    state += QStringLiteral("options %1 %2 %3 %4, view layout %5, modified %6\n")
                 .arg(pDoc->m_nLayoutOption)
                 .arg(pDoc->m_nNumberingOption)
                 .arg(pDoc->m_bSimpleSpacing)
                 .arg(pDoc->m_dBoxWidth)
                 .arg(LayoutOptionOf(frame.GetActiveView()->m_layout))
                 .arg(pDoc->IsModified());
    if (history == History::Without)
        return state;
    auto dumpList = [&state](const char* pszName, const std::deque<CBankSnapshot>& list) {
        for (const CBankSnapshot& snapshot : list) {
            CTreeNodeRootWithBank bank;
            snapshot.RestoreInto(bank);
            state += QString::fromLatin1(pszName) + u'\n' + QString::fromStdString(DumpBank(bank));
        }
    };
    dumpList("undo", pDoc->m_listUndo);
    dumpList("redo", pDoc->m_listRedo);
    return state;
}

// The undo history without the redo list, to hold against a moment when the
// redo list was empty.
QString UndoHistory(CMainFrame& frame)
{
    const QString state = State(frame);
    const qsizetype nRedo = state.indexOf(QStringLiteral("redo\n"));
    return nRedo < 0 ? state : state.left(nRedo);
}

QString Outline(CMainFrame& frame)
{
    return QString::fromStdString(DumpOutline(frame.GetActiveDocument()->m_bank));
}

// Confirms the find dialog with text as soon as it is up; closes it anyway.
void AnswerFind(const QString& text)
{
    QTimer::singleShot(0, [text] {
        CFindDialog& dialog = CFindDialog::GetInstance();
        if (dialog.isVisible()) {
            dialog.GetEdit()->setText(text);
            dialog.accept();
        }
        if (dialog.isVisible())
            dialog.reject();
    });
}

// Items with subjects for every command: children to fold, a folded branch,
// neighbours on both sides and a reference copy.
constexpr const char* kOutline = "A\n"
                                 " A1\n"
                                 " A2 s\n"
                                 "  A21\n"
                                 " A3\n"
                                 "B -\n"
                                 " B1\n"
                                 "@A1\n";

} // namespace

class OutlineMenuTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menuListsEveryKeyBesideItsCommand();
    void menuItemDoesWhatItsKeyDoes_data();
    void menuItemDoesWhatItsKeyDoes();
    void menuItemsOffWhereTheKeyWouldNotAct();

    void redoAfterUndos_data();
    void redoAfterUndos();
    void redoKeepsTheUndoBound();
    void newCommandEndsRedo();
    void redoMarksModifiedAndWaitsForTheEditor();
    void redoAcrossTwoWindowsOfOneDocument();

    void findThatFailsSaysSo();
    void lockPanesThatAreOffShowGreyText();
    void tileStacksFullWidthWindows();

private:
    // A main window on a file holding kOutline, in the given layout.
    CMainFrame& Open(int nLayoutOption = 1);
    CVantorelView* View() const { return m_pFrame->GetActiveView(); }
    CVantorelDoc* Doc() const { return m_pFrame->GetActiveDocument(); }

    QTemporaryDir m_dir;
    std::unique_ptr<CMainFrame> m_pFrame;
};

void OutlineMenuTest::init()
{
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
}

void OutlineMenuTest::cleanup()
{
    m_pFrame.reset();
    CFindDialog::DestroyInstance();
}

CMainFrame& OutlineMenuTest::Open(int nLayoutOption)
{
    const QString path = m_dir.filePath(QStringLiteral("outline-%1.vtl").arg(nLayoutOption));
    CVantorelDoc doc;
    BuildOutline(doc.m_bank, kOutline);
    doc.m_nLayoutOption = nLayoutOption;
    QString strError;
    if (!WriteDocumentFile(doc, path, strError))
        qFatal("cannot write %s: %s", qPrintable(path), qPrintable(strError));

    m_pFrame.reset();
    m_pFrame = std::make_unique<CMainFrame>();
    m_pFrame->SetPrompts(std::make_unique<CSilentPrompts>());
    if (!m_pFrame->OnCreate())
        qFatal("main window not created");
    m_pFrame->resize(900, 700);
    m_pFrame->show();
    if (!m_pFrame->GetDocManager().OpenDocumentFile(path))
        qFatal("cannot open %s", qPrintable(path));
    m_pFrame->UpdateCommandUI();
    View()->setFocus();
    return *m_pFrame;
}

void OutlineMenuTest::menuListsEveryKeyBesideItsCommand()
{
    CMainFrame& frame = Open(2);
    const QList<QAction*> bar = frame.menuBar()->actions();
    QStringList titles;
    for (const QAction* pAction : bar)
        titles << pAction->text();
    QCOMPARE(titles, (QStringList{"ファイル(&F)", "編集(&E)", "表示(&V)", "アウトライン(&O)", "ウィンドウ(&W)",
                                  "ヘルプ(&H)"}));

    // Every binding of the view once, each entry with its key after a tab and
    // with no shortcut of its own: the key must go on reaching the view.
    QMenu* pOutline = bar[3]->menu();
    std::set<std::tuple<unsigned, bool, bool>> bindings;
    for (const COutlineCommand& command : OutlineCommands()) {
        QAction* pAction = frame.GetAction(command.nId);
        QVERIFY(pAction);
        QVERIFY2(pAction->shortcut().isEmpty(), qPrintable(pAction->text()));
        QCOMPARE(pAction->text().section(u'\t', 1), QString::fromUtf16(command.pszKey));
        QVERIFY2(pOutline->actions().contains(pAction)
                     || pOutline->actions().last()->menu()->actions().contains(pAction),
                 qPrintable(pAction->text()));
        bindings.insert({command.nChar, command.bCtrl, command.bShift});
    }
    size_t nBound = 0;
    for (const auto& map : View()->m_keyMaps)
        nBound += map.size();
    QCOMPARE(bindings.size(), nBound);
    QCOMPARE(OutlineCommands().size(), nBound);

    // Names follow the layout: in a list, Ctrl+Right indents.
    QCOMPARE(frame.GetAction(ID_OUTLINE_MOVE_RIGHT)->text(), QStringLiteral("字下げ(&R)\tCtrl+Right"));
    QTest::keyClick(View(), Qt::Key_G);
    emit pOutline->aboutToShow();
    QCOMPARE(frame.GetAction(ID_OUTLINE_MOVE_RIGHT)->text(), QStringLiteral("右へ移動(&R)\tCtrl+Right"));
}

void OutlineMenuTest::menuItemDoesWhatItsKeyDoes_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("layoutOption");
    QTest::addColumn<QString>("start");
    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, keypad = Qt::KeypadModifier;
    struct Row
    {
        const char* pszName;
        int nCommand;
        int nKey;
        int nModifiers;
        bool bBothLayouts;
        // The item selected first: one on which the command changes something.
        const char* pszStart;
    };
    const Row rows[] = {
        {"insert", ID_OUTLINE_INSERT, Qt::Key_Return, 0, false, "A2"},
        {"delete", ID_OUTLINE_DELETE, Qt::Key_Delete, 0, false, "A2"},
        {"edit title", ID_OUTLINE_EDIT_TITLE, Qt::Key_F2, 0, false, "A2"},
        {"edit content", ID_OUTLINE_EDIT_CONTENT, Qt::Key_F2, shift, false, "A2"},
        {"move up", ID_OUTLINE_MOVE_UP, Qt::Key_Up, ctrl, true, "A2"},
        {"move down", ID_OUTLINE_MOVE_DOWN, Qt::Key_Down, ctrl, true, "A2"},
        {"move left", ID_OUTLINE_MOVE_LEFT, Qt::Key_Left, ctrl, true, "A2"},
        {"move right", ID_OUTLINE_MOVE_RIGHT, Qt::Key_Right, ctrl, true, "A2"},
        {"fold or unfold", ID_OUTLINE_TOGGLE_EXPAND, Qt::Key_E, 0, false, "A2"},
        {"unfold", ID_OUTLINE_EXPAND, Qt::Key_Plus, keypad, false, "B"},
        {"unfold branch", ID_OUTLINE_EXPAND_BRANCH, Qt::Key_Asterisk, keypad, false, "B"},
        {"fold branch", ID_OUTLINE_COLLAPSE_BRANCH, Qt::Key_Minus, keypad, false, "A"},
        {"layout", ID_OUTLINE_LAYOUT, Qt::Key_G, 0, true, "A2"},
        {"numbering", ID_OUTLINE_NUMBERING, Qt::Key_I, 0, false, "A2"},
        {"spacing", ID_OUTLINE_SPACING, Qt::Key_W, 0, false, "A2"},
        {"find", ID_OUTLINE_FIND, Qt::Key_F3, 0, false, "A2"},
        {"paste as reference", ID_OUTLINE_PASTE_REFERENCE, Qt::Key_V, ctrl | shift, false, "A2"},
        {"select first", ID_OUTLINE_SELECT_FIRST, Qt::Key_Home, 0, false, "A2"},
        {"select last", ID_OUTLINE_SELECT_LAST, Qt::Key_End, 0, false, "A2"},
        {"select up", ID_OUTLINE_SELECT_UP, Qt::Key_Up, 0, true, "A2"},
        {"select down", ID_OUTLINE_SELECT_DOWN, Qt::Key_Down, 0, true, "A2"},
        {"select left", ID_OUTLINE_SELECT_LEFT, Qt::Key_Left, 0, true, "A2"},
        {"select right", ID_OUTLINE_SELECT_RIGHT, Qt::Key_Right, 0, true, "A2"},
    };
    for (const Row& row : rows) {
        for (int nLayout : {1, 2}) {
            if (nLayout == 2 && !row.bBothLayouts)
                continue;
            QTest::addRow("%s, %s", row.pszName, nLayout == 1 ? "chart" : "list")
                << row.nCommand << row.nKey << row.nModifiers << nLayout << QString::fromLatin1(row.pszStart);
        }
    }
}

void OutlineMenuTest::menuItemDoesWhatItsKeyDoes()
{
    QFETCH(int, command);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, layoutOption);
    QFETCH(QString, start);

    // Both runs start alike: the start item selected, something on the
    // clipboard for the paste, and one step already in the history.
    auto prepare = [&] {
        Open(layoutOption);
        Doc()->DeselectVisible();
        FindItem(Doc()->m_bank, start.toStdString())->SetSelected(1);
        QTest::keyClick(View(), Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(View(), Qt::Key_I);
    };

    // A pending answer would confirm the next test's dialog.
    auto answerFind = [command] {
        if (command == ID_OUTLINE_FIND)
            AnswerFind(QStringLiteral("A3"));
    };

    prepare();
    const QString before = State(*m_pFrame, History::Without);
    answerFind();
    QTest::keyClick(View(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    const QString byKey = State(*m_pFrame);
    QCOMPARE(Doc()->m_listUndo.size(), size_t(2));
    // The row has a subject: the key changed the outline or its options.
    QVERIFY(State(*m_pFrame, History::Without) != before);

    prepare();
    answerFind();
    QVERIFY(m_pFrame->RunCommand(command));
    QCOMPARE(State(*m_pFrame), byKey);
}

void OutlineMenuTest::menuItemsOffWhereTheKeyWouldNotAct()
{
    CMainFrame& frame = Open();
    auto enabled = [&frame](int nId) {
        frame.UpdateCommandUI();
        return frame.GetAction(nId)->isEnabled();
    };
    // An empty clipboard: nothing to paste as a reference copy.
    QVERIFY(!enabled(ID_OUTLINE_PASTE_REFERENCE));
    QVERIFY(enabled(ID_OUTLINE_INSERT));
    // A reference copy's title is its target's, edited there.
    QTest::keyClick(View(), Qt::Key_End);
    QCOMPARE(Outline(frame).section(u'\n', -2, -2), QStringLiteral("@A1 s"));
    QVERIFY(!enabled(ID_OUTLINE_EDIT_TITLE));
    QVERIFY(enabled(ID_OUTLINE_EDIT_CONTENT));
    // While an edit is open the keys go to the editor, not the view.
    QTest::keyClick(View(), Qt::Key_F2, Qt::ShiftModifier);
    for (const COutlineCommand& command : OutlineCommands())
        QVERIFY2(!enabled(command.nId), qPrintable(frame.GetAction(command.nId)->text()));
    QVERIFY(View()->findChild<QTextEdit*>());
    // Nothing selected (which also ends the edit): only what needs no
    // current item.
    View()->DeselectAll();
    QVERIFY(!enabled(ID_OUTLINE_INSERT));
    QVERIFY(!enabled(ID_OUTLINE_DELETE));
    QVERIFY(!enabled(ID_OUTLINE_MOVE_UP));
    QVERIFY(enabled(ID_OUTLINE_SELECT_FIRST));
    QVERIFY(enabled(ID_OUTLINE_FIND));
    QVERIFY(enabled(ID_OUTLINE_LAYOUT));
    // Zoomed out, no editor opens.
    QTest::keyClick(View(), Qt::Key_Home);
    View()->m_nZoom = 1;
    QVERIFY(!enabled(ID_OUTLINE_EDIT_TITLE));
    QVERIFY(!enabled(ID_OUTLINE_EDIT_CONTENT));
    // A disabled entry does not run: no undo step.
    const size_t nUndo = Doc()->m_listUndo.size();
    QVERIFY(!frame.RunCommand(ID_OUTLINE_EDIT_TITLE));
    QCOMPARE(Doc()->m_listUndo.size(), nUndo);
}

void OutlineMenuTest::redoAfterUndos_data()
{
    QTest::addColumn<int>("undos");
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
    QTest::newRow("three") << 3;
}

void OutlineMenuTest::redoAfterUndos()
{
    QFETCH(int, undos);
    CMainFrame& frame = Open();
    // One step that stays, then a structural change, a fold and a selection
    // move: three kinds of step to undo.
    QTest::keyClick(View(), Qt::Key_End);
    QStringList states{State(frame)};
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_E, Qt::Key_Home}) {
        QTest::keyClick(View(), key);
        states << State(frame);
    }
    for (int i = 0; i < undos; ++i)
        QVERIFY(frame.RunCommand(ID_EDIT_UNDO));
    QCOMPARE(UndoHistory(frame), states[3 - undos]);
    // Each redo gives back the next state with the history it had; Ctrl+Y
    // and Ctrl+Shift+Z alike.
    for (int n = 3 - undos + 1; n <= 3; ++n) {
        frame.UpdateCommandUI();
        QVERIFY(frame.GetAction(ID_EDIT_REDO)->isEnabled());
        if (n % 2)
            QTest::keyClick(View(), Qt::Key_Y, Qt::ControlModifier);
        else
            QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(UndoHistory(frame), states[n]);
    }
    QCOMPARE(State(frame), states[3]);
    frame.UpdateCommandUI();
    QVERIFY(!frame.GetAction(ID_EDIT_REDO)->isEnabled());
    QVERIFY(!frame.RunCommand(ID_EDIT_REDO));
    // And the undos still go all the way back.
    for (int i = 0; i < 3; ++i)
        QVERIFY(frame.RunCommand(ID_EDIT_UNDO));
    QCOMPARE(Doc()->m_listUndo.size(), size_t(1));
    QCOMPARE(QString::fromStdString(DumpBank(Doc()->m_bank)), states[0].left(states[0].indexOf(u"options")));
}

void OutlineMenuTest::redoKeepsTheUndoBound()
{
    CMainFrame& frame = Open();
    const size_t nMax = CVantorelDoc::kMaxUndo;
    QStringList banks;
    for (size_t i = 0; i < nMax + 2; ++i) {
        QTest::keyClick(View(), Qt::Key_Return);
        banks << QString::fromStdString(DumpBank(Doc()->m_bank));
    }
    QCOMPARE(Doc()->m_listUndo.size(), nMax);
    QVERIFY(frame.RunCommand(ID_EDIT_UNDO));
    QVERIFY(frame.RunCommand(ID_EDIT_UNDO));
    QCOMPARE(Doc()->m_listUndo.size(), nMax - 2);
    QVERIFY(frame.RunCommand(ID_EDIT_REDO));
    QVERIFY(frame.RunCommand(ID_EDIT_REDO));
    QCOMPARE(Doc()->m_listUndo.size(), nMax);
    QCOMPARE(QString::fromStdString(DumpBank(Doc()->m_bank)), banks.last());
    // Twenty undos lead to the state after the second insertion, exactly.
    for (size_t i = 0; i < nMax; ++i)
        QVERIFY(frame.RunCommand(ID_EDIT_UNDO));
    QVERIFY(!frame.RunCommand(ID_EDIT_UNDO));
    QCOMPARE(QString::fromStdString(DumpBank(Doc()->m_bank)), banks[1]);
}

void OutlineMenuTest::newCommandEndsRedo()
{
    CMainFrame& frame = Open();
    QTest::keyClick(View(), Qt::Key_Return);
    QVERIFY(frame.RunCommand(ID_EDIT_UNDO));
    QVERIFY(Doc()->CanRedo());
    // A pure selection move is a command too.
    QTest::keyClick(View(), Qt::Key_Down);
    QVERIFY(!Doc()->CanRedo());
    frame.UpdateCommandUI();
    QVERIFY(!frame.GetAction(ID_EDIT_REDO)->isEnabled());
    const QString state = State(frame);
    QTest::keyClick(View(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(State(frame), state);

    // A command that changes nothing (an unbound key) keeps the list.
    QVERIFY(frame.RunCommand(ID_EDIT_UNDO));
    QTest::keyClick(View(), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Doc()->CanRedo());
}

void OutlineMenuTest::redoMarksModifiedAndWaitsForTheEditor()
{
    CMainFrame& frame = Open();
    QTest::keyClick(View(), Qt::Key_Return);
    QVERIFY(frame.RunCommand(ID_EDIT_UNDO));
    QVERIFY(frame.RunCommand(ID_FILE_SAVE));
    QVERIFY(!Doc()->IsModified());
    QVERIFY(frame.RunCommand(ID_EDIT_REDO));
    QVERIFY(Doc()->IsModified());

    // The editor has no redo of its own; the document's waits for the edit.
    QVERIFY(frame.RunCommand(ID_EDIT_UNDO));
    QTest::keyClick(View(), Qt::Key_F2);
    QLineEdit* pEdit = View()->findChild<QLineEdit*>();
    QVERIFY(pEdit);
    frame.UpdateCommandUI();
    QVERIFY(!frame.GetAction(ID_EDIT_REDO)->isEnabled());
    const size_t nRedo = Doc()->m_listRedo.size();
    QTest::keyClick(pEdit, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Doc()->m_listRedo.size(), nRedo);
    QVERIFY(View()->findChild<QLineEdit*>());
}

void OutlineMenuTest::redoAcrossTwoWindowsOfOneDocument()
{
    CMainFrame& frame = Open();
    const QString beforeInsert = Outline(frame);
    QTest::keyClick(View(), Qt::Key_Return);
    const QString afterInsert = Outline(frame);
    QVERIFY(frame.RunCommand(ID_WINDOW_NEW));
    QCOMPARE(frame.GetMdiArea()->subWindowList().size(), 2);
    auto* pSecond = static_cast<CChildFrame*>(frame.GetMdiArea()->currentSubWindow());
    auto* pFirst = static_cast<CChildFrame*>(frame.GetMdiArea()->subWindowList().first());
    QVERIFY(pFirst != pSecond);
    QCOMPARE(pFirst->GetDocument(), pSecond->GetDocument());

    // Undone in the second window, redone in the first.
    QVERIFY(frame.RunCommand(ID_EDIT_UNDO));
    QCOMPARE(Outline(frame), beforeInsert);
    frame.GetMdiArea()->setActiveSubWindow(pFirst);
    QCOMPARE(frame.GetActiveView(), pFirst->GetView());
    QVERIFY(frame.RunCommand(ID_EDIT_REDO));
    QCOMPARE(Outline(frame), afterInsert);

    // Both windows lay out the items Redo brought back: the new item stands
    // below the one it was inserted after, in each.
    for (CChildFrame* pFrame : {pFirst, pSecond}) {
        CVantorelView* pView = pFrame->GetView();
        CEntity* pNew = pView->GetCurrentItem();
        QVERIFY(pNew);
        QCOMPARE(pNew->m_nId, Doc()->m_bank.m_nNextId - 1);
        const CRect rectNew = pView->FindItemRect(pNew, {0, 0}).GetBounds();
        const CRect rectPrev = pView->FindItemRect(FindItem(Doc()->m_bank, "A2"), {0, 0}).GetBounds();
        QVERIFY(rectNew.right > rectNew.left);
        QVERIFY(rectNew.left > rectPrev.right || rectNew.top > rectPrev.top);
    }
    // A key in the second window acts on it, and the redo list is spent.
    frame.GetMdiArea()->setActiveSubWindow(pSecond);
    QTest::keyClick(pSecond->GetView(), Qt::Key_Delete);
    QCOMPARE(Outline(frame).count(u'\n'), beforeInsert.count(u'\n'));
    QVERIFY(!Doc()->CanRedo());
}

void OutlineMenuTest::findThatFailsSaysSo()
{
    CMainFrame& frame = Open();
    const QString before = Outline(frame);
    AnswerFind(QStringLiteral("無い"));
    QVERIFY(frame.RunCommand(ID_OUTLINE_FIND));
    QCOMPARE(frame.statusBar()->currentMessage(), QStringLiteral("見つかりません: 無い"));
    QCOMPARE(Outline(frame), before);

    // A search that finds says nothing; the pane goes back to its idle text.
    frame.statusBar()->clearMessage();
    AnswerFind(QStringLiteral("A3"));
    QTest::keyClick(View(), Qt::Key_F3);
    QCOMPARE(frame.statusBar()->currentMessage(), QStringLiteral("レディ"));
    QVERIFY(Outline(frame).contains(QStringLiteral("A3 s")));
}

void OutlineMenuTest::lockPanesThatAreOffShowGreyText()
{
    CMainFrame& frame = Open();
    // The offscreen platform reads every lock as off.
    for (const char* pszName : {"CAP", "NUM", "SCRL"}) {
        auto* pPane = frame.statusBar()->findChild<QLabel*>(QString::fromLatin1(pszName));
        QVERIFY(pPane);
        QCOMPARE(pPane->text(), QString::fromLatin1(pszName));
        QVERIFY(!pPane->isEnabled());
        // Grey: drawn, and apart from both the background and the text of a
        // lock that is on.
        const QImage off = pPane->grab().toImage();
        pPane->setEnabled(true);
        const QImage on = pPane->grab().toImage();
        pPane->setEnabled(false);
        const QRgb background = off.pixel(off.width() / 2, 1);
        auto darkest = [background](const QImage& image) {
            int nDarkest = qGray(background);
            for (int y = 3; y < image.height() - 3; ++y)
                for (int x = 3; x < image.width() - 3; ++x)
                    nDarkest = std::min(nDarkest, qGray(image.pixel(x, y)));
            return nDarkest;
        };
        QVERIFY2(darkest(off) < qGray(background) - 40, pszName);
        QVERIFY2(darkest(off) > darkest(on) + 40, pszName);
    }
}

void OutlineMenuTest::tileStacksFullWidthWindows()
{
    CMainFrame& frame = Open();
    QVERIFY(frame.RunCommand(ID_WINDOW_NEW));
    QVERIFY(frame.RunCommand(ID_WINDOW_NEW));
    frame.GetMdiArea()->subWindowList().first()->showMaximized();
    QVERIFY(frame.RunCommand(ID_WINDOW_TILE_HORZ));
    const QRect area = frame.GetMdiArea()->viewport()->rect();
    const QList<QMdiSubWindow*> windows = frame.GetMdiArea()->subWindowList();
    QCOMPARE(windows.size(), 3);
    int nTop = area.top();
    for (QMdiSubWindow* pWindow : windows) {
        QVERIFY(!pWindow->isMaximized());
        const QRect r = pWindow->geometry();
        QCOMPARE(r.left(), area.left());
        QCOMPARE(r.width(), area.width());
        QCOMPARE(r.top(), nTop);
        QVERIFY(std::abs(r.height() - area.height() / 3) <= 1);
        nTop = r.bottom() + 1;
    }
    QCOMPARE(nTop, area.bottom() + 1);
}

QTEST_MAIN(OutlineMenuTest)
#include "OutlineMenuTest.moc"
