// The program's shell on the offscreen platform: start-up, menus and their
// enabling, accelerators, documents and their windows, saving, recent files,
// the command line and printing.
#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/CommandLine.h"
#include "app/DocManager.h"
#include "app/HomePage.h"
#include "app/MainFrame.h"
#include "app/Printing.h"
#include "app/RecentFileList.h"
#include "app/Registration.h"
#include "app/Settings.h"
#include "app/StringTable.h"
#include "app/UserPrompts.h"
#include "app/VantorelApp.h"
#include "interaction/VantorelView.h"
#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"
#include "TestOutline.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>

namespace {

// Answers the shell's questions and records what it said.
class CFakePrompts : public IUserPrompts
{
public:
    // One entry per ShowError call, in order. Tests compare the count or the whole list, so a
    // failure that reported itself twice would be noticed.
    QStringList errors;
    // Names of the documents AskToSave was called for. Requests for a file name are not recorded
    // here.
    QStringList asked;
    // Discard lets a modified document close without a file name. A test that needs Cancel or Save
    // sets it before closing, and it stays set until changed again.
    SaveAnswer answer = SaveAnswer::Discard;
    QString strOpenName;
    QString strSaveName;

    void ShowError(const QString& strText) override { errors << strText; }
    SaveAnswer AskToSave(const QString& strDocName) override
    {
        asked << strDocName;
        return answer;
    }
    QString GetOpenFileName() override { return strOpenName; }
    QString GetSaveFileName(const QString&) override { return strSaveName; }
};

// Flattens a menu into one string per entry, so that a whole menu can be compared at once. Hidden
// actions are left out, while a separator gives "-" even if hidden because it is tested first. A
// disabled entry gets " [off]" appended: paste with nothing to paste reads "貼り付け\tCtrl+V(&P)
// [off]".
QStringList MenuTexts(const QMenu* pMenu)
{
    QStringList texts;
    for (const QAction* pAction : pMenu->actions()) {
        if (pAction->isSeparator())
            texts << QStringLiteral("-");
        else if (pAction->isVisible())
            texts << pAction->text() + (pAction->isEnabled() ? QString() : QStringLiteral(" [off]"));
    }
    return texts;
}

QStringList MenuBarTexts(const QMainWindow& frame)
{
    QStringList texts;
    for (const QAction* pAction : frame.menuBar()->actions())
        texts << pAction->text();
    return texts;
}

// The index counts the menu bar as it stands now, so the same number can mean another menu after a
// window opens or closes: 2 is 表示 with a document window and ヘルプ without one. The index must
// exist, since the action found is used without a null check.
QMenu* MenuOf(const QMainWindow& frame, int nIndex)
{
    return frame.menuBar()->actions().value(nIndex)->menu();
}

// A null document gives a readable text, so a comparison fails with a message instead of crashing
// the run.
QString Dump(const CVantorelDoc* pDoc)
{
    return pDoc ? QString::fromStdString(DumpOutline(pDoc->m_bank)) : QStringLiteral("(no document)");
}

// Puts a document on disk without a main window. The error text is dropped, as the callers check
// the result alone.
bool WriteDocumentFileForTest(CVantorelDoc& doc, const QString& strPath)
{
    QString strError;
    return WriteDocumentFile(doc, strPath, strError);
}

// Counts the page objects that stand in the PDF as plain text. Returns -1 if the file cannot be
// opened, which differs from a file with no pages.
int CountPdfPages(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 turns each byte into one character, so the binary parts of the PDF cannot upset the
    // conversion.
    const QString text = QString::fromLatin1(file.readAll());
    // The lookahead rejects "/Type /Pages", the node of the page tree, which would otherwise add
    // to the count. "/Type /Page" and "/Type/Page" both match.
    return static_cast<int>(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

} // namespace

// Qt Test runs the private slots in the order declared, with init() and cleanup() around each test
// and each row of its data. Tests get a main window in two ways: MakeFrame() builds one with
// scripted prompts, while the start-up and command line tests call InitInstance() on the
// application object and ask it for its frame. The second kind leaves m_pFrame null.
class ShellTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithOneNewDocument();
    void menusWithDocumentWindow();
    void menusWithoutDocumentWindow();
    void statusBarAndStrings();
    void accelerators_data();
    void accelerators();
    void ctrlShiftVReachesTheView();
    void undoFromTheMenu();
    void openModifySaveReopen();
    void textInAnOpenEditorIsSavedAndAskedFor();
    void saveFailureKeepsTheDocument();
    void openFailureShowsTheReadersText();
    void secondWindowOnOneDocument();
    void exitAsksForModifiedDocuments();
    void droppedFilesOpen();
    void recentFileList();
    void recentFileThatFailsIsDropped();
    void abbreviatedNames_data();
    void abbreviatedNames();
    void commandLine_data();
    void commandLine();
    void switchesThatStartWithoutADocument();
    void printToAnUnknownPrinterFails();
    void execArguments_data();
    void execArguments();
    void registerAndUnregister();
    void captionOfAMaximisedWindow();
    void qtDialogsSpeakJapanese();
    void savePrompt();
    void homePageOnlyOpensWebAddresses_data();
    void homePageOnlyOpensWebAddresses();
    void printToPdfGivesOnePage();
    void printFromTheCommandLine();

private:
    // A main window with prompts answered by the test and one new document.
    CMainFrame& MakeFrame(bool bNewDocument = true);
    // Usable only after MakeFrame(), because m_pFrame is dereferenced. The pointer belongs to the
    // frame's documents and must not be kept past a close.
    CVantorelDoc* Doc() const { return m_pFrame->GetActiveDocument(); }
    QString WriteFile(const QString& name, const QByteArray& bytes);

    // Lives as long as the test object, so files written by one test are still there in the next.
    // That is why the tests use different file names. The folder is removed when the object is
    // destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<CMainFrame> m_pFrame;
    // Not owned: the frame holds the prompts, and this pointer is good only while m_pFrame lives.
    CFakePrompts* m_pPrompts = nullptr;
};

// Gives each test empty settings in the temporary folder, so that neither the user's settings nor
// an earlier test can influence it.
void ShellTest::init()
{
    QVERIFY(m_dir.isValid());
    // Affects QSettings objects made afterwards, so it has to come before OpenSettings().
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
    // The folder is shared by all tests, so without this the recent files of one test would be
    // read back by the next one's frame and change its File menu.
    OpenSettings()->clear();
}

// Runs after a failed test too, so a frame left behind by an early return does not reach the next
// test. Destroying the frame also destroys the prompts, hence the pointer is cleared with it.
void ShellTest::cleanup()
{
    m_pFrame.reset();
    m_pPrompts = nullptr;
}

// With bNewDocument false the frame has no document window, which also gives it the shorter menus.
CMainFrame& ShellTest::MakeFrame(bool bNewDocument)
{
    m_pFrame = std::make_unique<CMainFrame>();
    auto pPrompts = std::make_unique<CFakePrompts>();
    // Taken before the move, after which pPrompts is null.
    m_pPrompts = pPrompts.get();
    // Installed before OnCreate() and the first document, so that questions and errors from then
    // on reach the fake and do not wait in a dialog.
    m_pFrame->SetPrompts(std::move(pPrompts));
    // QVERIFY cannot be used here: it leaves with a plain return, and this function must return a
    // reference.
    if (!m_pFrame->OnCreate())
        qFatal("main window not created");
    if (bNewDocument)
        m_pFrame->GetDocManager().OnFileNew();
    m_pFrame->show();
    // The tests read actions without opening a menu, so the enabling must be brought up to date by
    // hand. They repeat this call after a change before they look at menus or actions.
    m_pFrame->UpdateCommandUI();
    return *m_pFrame;
}

// Returns the full path of the new file. A short write is fatal like a failed open, and the file
// is closed on return, so the caller can read it at once.
QString ShellTest::WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Goes through the application's own start-up with an empty argument list, which the command line
// table expects to mean a new file. The frame belongs to the application here and cleanup() does
// not destroy it.
void ShellTest::startsWithOneNewDocument()
{
    auto* pApp = static_cast<CVantorelApp*>(qApp);
    QVERIFY(pApp->InitInstance({}));
    CMainFrame* pFrame = pApp->GetMainFrame();
    QVERIFY(pFrame->isVisible());
    const QList<QMdiSubWindow*> windows = pFrame->GetMdiArea()->subWindowList();
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows[0]->windowTitle(), QStringLiteral("Vantorel1"));
    QCOMPARE(pFrame->windowTitle(), QStringLiteral("Vantorel - Vantorel1"));
    CVantorelDoc* pDoc = pFrame->GetActiveDocument();
    QVERIFY(pDoc);
    // A new document already holds one item, yet it does not count as modified, so closing it
    // needs no question.
    QCOMPARE(Dump(pDoc), QStringLiteral("Title001 s\n"));
    QVERIFY(!pDoc->IsModified());
    QCOMPARE(pFrame->GetDocManager().GetDocuments().size(), size_t(1));
}

// Compares whole menus, so an entry added, moved, renamed or enabled differently makes this test
// fail.
void ShellTest::menusWithDocumentWindow()
{
    CMainFrame& frame = MakeFrame();
    QCOMPARE(MenuBarTexts(frame), (QStringList{"ファイル(&F)", "編集(&E)", "表示(&V)", "アウトライン(&O)", "ウィンドウ(&W)",
                                               "ヘルプ(&H)"}));
    // The recent files entry is the disabled placeholder, since init() emptied the settings.
    // recentFileList() covers the case where real names take its place.
    QCOMPARE(MenuTexts(MenuOf(frame, 0)),
             (QStringList{"新規作成\tCtrl+N(&N)", "開く...\tCtrl+O(&O)", "閉じる(&C)", "上書き保存\tCtrl+S(&S)",
                          "名前を付けて保存(&A)...", "エクスポート(&E)...", "インポート(&I)...", "-",
                          "印刷...\tCtrl+P(&P)", "印刷プレビュー(&V)",
                          "プリンタの設定(&R)...", "-", "最近使ったファイル [off]", "-", "アプリケーションの終了(&X)"}));
    // A new document has nothing to undo and an empty clipboard.
    QCOMPARE(MenuTexts(MenuOf(frame, 1)), (QStringList{"元に戻す\tCtrl+Z(&U) [off]", "やり直し\tCtrl+Y(&R) [off]", "-",
                                                       "切り取り\tCtrl+X(&T)",
                                                       "コピー\tCtrl+C(&C)", "貼り付け\tCtrl+V(&P) [off]",
                                                       "テキストとして貼り付け(&L)"}));
    QCOMPARE(MenuTexts(MenuOf(frame, 2)), (QStringList{"ツール バー(&T)", "ステータス バー(&S)"}));
    QCOMPARE(MenuTexts(MenuOf(frame, 4)), (QStringList{"新しいウィンドウを開く(&N)", "重ねて表示(&C)",
                                                       "並べて表示(&T)", "アイコンの整列(&A)"}));
    QCOMPARE(MenuTexts(MenuOf(frame, 5)), (QStringList{"最新版URL\t(&1)", "バージョン情報 Vantorel(&A)..."}));
    QVERIFY(frame.GetAction(ID_VIEW_TOOLBAR)->isChecked());
    QVERIFY(frame.GetAction(ID_VIEW_STATUS_BAR)->isChecked());
}

// Closing the last document swaps the menu bar for a shorter one with its own File menu: 閉じる is
// still listed there, but disabled and next to the exit entry.
void ShellTest::menusWithoutDocumentWindow()
{
    CMainFrame& frame = MakeFrame();
    QVERIFY(frame.RunCommand(ID_FILE_CLOSE));
    frame.UpdateCommandUI();
    QVERIFY(frame.GetDocManager().GetDocuments().empty());
    QCOMPARE(frame.windowTitle(), QStringLiteral("Vantorel"));
    QCOMPARE(MenuBarTexts(frame), (QStringList{"ファイル(&F)", "表示(&V)", "ヘルプ(&H)"}));
    QCOMPARE(MenuTexts(MenuOf(frame, 0)),
             (QStringList{"新規作成\tCtrl+N(&N)", "開く...\tCtrl+O(&O)", "インポート(&I)...", "-",
                          "プリンタの設定(&R)...", "-",
                          "最近使ったファイル [off]", "-", "閉じる(&C) [off]", "アプリケーションの終了(&X)"}));
    // Index 2 is the help menu here, because the edit, outline and window menus are gone.
    QCOMPARE(MenuTexts(MenuOf(frame, 2)), (QStringList{"最新版URL\t(&1) [off]", "バージョン情報 Vantorel(&A)..."}));
    QStringList toolbar;
    for (const QAction* pAction : frame.GetToolBar()->actions())
        toolbar << (pAction->isSeparator() ? QStringLiteral("-")
                                           : pAction->toolTip() + (pAction->isEnabled() ? "" : " [off]"));
    QCOMPARE(toolbar, (QStringList{"新規ファイル", "開く", "保存 [off]", "-", "切り取り [off]", "保存 [off]",
                                   "貼り付け [off]", "-", "印刷 [off]", "バージョン情報"}));
    // Disabled commands do nothing, also from their keys.
    QVERIFY(!frame.RunCommand(ID_FILE_SAVE));
    QVERIFY(frame.RunCommand(ID_FILE_NEW));
    frame.UpdateCommandUI();
    // The number counts on: MakeFrame() made Vantorel1, and closing it does not free the name.
    QCOMPARE(frame.GetMdiArea()->subWindowList().value(0)->windowTitle(), QStringLiteral("Vantorel2"));
    // The six menus of the document window are back, not the three shown without one.
    QCOMPARE(MenuBarTexts(frame).size(), 6);
}

void ShellTest::statusBarAndStrings()
{
    CMainFrame& frame = MakeFrame();
    QCOMPARE(frame.statusBar()->currentMessage(), QStringLiteral("レディ"));
    QStringList indicators;
    // Labels without an object name are skipped, so that only the named indicators are compared
    // and not other labels the status bar may contain.
    for (const QLabel* pLabel : frame.statusBar()->findChildren<QLabel*>()) {
        if (!pLabel->objectName().isEmpty())
            indicators << pLabel->text();
    }
    QCOMPARE(indicators, (QStringList{"CAP", "NUM", "SCRL"}));
    QCOMPARE(frame.GetAction(ID_FILE_SAVE)->statusTip(), QStringLiteral("作業中のファイルを上書きして保存"));
    QCOMPARE(frame.GetAction(ID_FILE_SAVE)->toolTip(), QStringLiteral("保存"));
    // The exit prompt holds a backslash, not a line break: all of it is the
    // prompt and there is no tooltip text.
    QCOMPARE(frame.GetAction(ID_APP_EXIT)->statusTip(),
             QStringLiteral("アプリケーションを終了し、ファイルの保存を指示\\終了"));
    QCOMPARE(StringTable::ToolTip(ID_APP_EXIT), QString());
    // The commands for recent files have consecutive ids. The fourth has its prompt although the
    // list is empty.
    QCOMPARE(frame.GetAction(ID_FILE_MRU_FIRST + 3)->statusTip(), QStringLiteral("指定のファイルを開く"));
    QCOMPARE(StringTable::GetDocString(StringTable::DocString::FilterName), QStringLiteral("Vantorel(*.vtl)"));
    QCOMPARE(StringTable::GetDocString(StringTable::DocString::FilterExt), QStringLiteral(".vtl"));
    // A prompt shows while a command is pointed at, then the idle text again.
    frame.statusBar()->showMessage(frame.GetAction(ID_FILE_NEW)->statusTip());
    frame.statusBar()->clearMessage();
    QCOMPARE(frame.statusBar()->currentMessage(), QStringLiteral("レディ"));
}

// Command 0 in a row means that the key is not an accelerator and is left to the focused widget.
void ShellTest::accelerators_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("command");
    // Held as int to match the columns' type, since QFETCH needs the type the column was declared
    // with.
    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << ctrl << int(ID_FILE_NEW);
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << int(ID_FILE_SAVE);
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << int(ID_EDIT_PASTE);
    QTest::newRow("Ctrl+Shift+V is no accelerator") << int(Qt::Key_V) << (ctrl | shift) << 0;
    QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << shift << int(ID_EDIT_PASTE);
    // Qt reports keys of the numeric pad with an extra modifier, which must not keep the
    // combination from being recognised.
    QTest::newRow("Shift+Insert on the keypad") << int(Qt::Key_Insert) << (shift | int(Qt::KeypadModifier))
                                                << int(ID_EDIT_PASTE);
    QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << ctrl << int(ID_EDIT_COPY);
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << shift << int(ID_EDIT_CUT);
    QTest::newRow("Delete alone is the view's") << int(Qt::Key_Delete) << 0 << 0;
    QTest::newRow("Alt+Backspace") << int(Qt::Key_Backspace) << alt << int(ID_EDIT_UNDO);
    QTest::newRow("Ctrl+Alt+Z is no accelerator") << int(Qt::Key_Z) << (ctrl | alt) << 0;
    QTest::newRow("F6") << int(Qt::Key_F6) << 0 << int(ID_NEXT_PANE);
    QTest::newRow("Shift+F6") << int(Qt::Key_F6) << shift << int(ID_PREV_PANE);
    QTest::newRow("Ctrl+F6 is no accelerator") << int(Qt::Key_F6) << ctrl << 0;
}

// Looks the key up without running anything. The frame has no document, so Save is disabled, yet
// Ctrl+S must still give ID_FILE_SAVE: the lookup does not depend on the enabling.
void ShellTest::accelerators()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, command);
    CMainFrame& frame = MakeFrame(false);
    QCOMPARE(frame.CommandOfKey(QKeyCombination(Qt::KeyboardModifiers(modifiers), Qt::Key(key))), command);
}

void ShellTest::ctrlShiftVReachesTheView()
{
    CMainFrame& frame = MakeFrame();
    CVantorelView* pView = frame.GetActiveView();
    // Ctrl+V is Paste, disabled with an empty clipboard: the key is taken
    // and nothing happens.
    QTest::keyClick(pView, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(!Doc()->IsModified());
    QVERIFY(!Doc()->CanUndo());
    // Ctrl+Shift+V is a key of the view: a key command, which is one undo
    // step even with nothing to paste.
    QTest::keyClick(pView, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Doc()->IsModified());
    QVERIFY(Doc()->CanUndo());
}

// One Return makes one item and one undo step. After Ctrl+Z nothing is left to undo, so the menu
// entry must be disabled again.
void ShellTest::undoFromTheMenu()
{
    CMainFrame& frame = MakeFrame();
    QTest::keyClick(frame.GetActiveView(), Qt::Key_Return);
    QCOMPARE(Dump(Doc()), QStringLiteral("Title001\nTitle002 s\n"));
    // Needed before the action is read: its enabled state is refreshed here, not at the moment of
    // the change.
    frame.UpdateCommandUI();
    QVERIFY(frame.GetAction(ID_EDIT_UNDO)->isEnabled());
    QTest::keyClick(frame.GetActiveView(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Dump(Doc()), QStringLiteral("Title001 s\n"));
    frame.UpdateCommandUI();
    QVERIFY(!frame.GetAction(ID_EDIT_UNDO)->isEnabled());
}

// Takes one document through its whole life: made, saved under a name, changed, saved again,
// closed and read back. Each stage relies on the file and the prompts left by the one before.
void ShellTest::openModifySaveReopen()
{
    CMainFrame& frame = MakeFrame();
    const QString path = m_dir.filePath(QStringLiteral("first.vtl"));
    QTest::keyClick(frame.GetActiveView(), Qt::Key_Return);
    // Save of a document without a file asks for one.
    m_pPrompts->strSaveName = path;
    QTest::keyClick(frame.GetActiveView(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(!Doc()->IsModified());
    frame.UpdateCommandUI();
    QCOMPARE(frame.GetActiveFrame()->windowTitle(), QStringLiteral("first.vtl"));
    QCOMPARE(frame.windowTitle(), QStringLiteral("Vantorel - first.vtl"));

    // Save again writes to the same file without asking.
    m_pPrompts->strSaveName.clear();
    QTest::keyClick(frame.GetActiveView(), Qt::Key_Return);
    QVERIFY(frame.RunCommand(ID_FILE_SAVE));
    QVERIFY(!Doc()->IsModified());
    QVERIFY(frame.RunCommand(ID_FILE_CLOSE));
    // The second save cleared the modified state, so closing went through without a question. An
    // entry here would mean that the save had left the document marked.
    QVERIFY(m_pPrompts->asked.isEmpty());
    QVERIFY(frame.GetDocManager().GetDocuments().empty());

    m_pPrompts->strOpenName = path;
    QVERIFY(frame.RunCommand(ID_FILE_OPEN));
    QVERIFY(Doc());
    // Two Returns gave three items, the third of them saved by the second save. After reading, the
    // s stands at the first item, whereas after a Return it stands at the new one.
    QCOMPARE(Dump(Doc()), QStringLiteral("Title001 s\nTitle002\nTitle003\n"));
    QCOMPARE(Doc()->GetPathName(), path);
    // The path was saved to twice and then opened, and is still listed once.
    QCOMPARE(frame.GetRecentFiles().GetPaths(), QStringList{path});
    // Opening it again brings its window forward instead of a second copy.
    QCOMPARE(frame.GetDocManager().OpenDocumentFile(path), Doc());
    QCOMPARE(frame.GetMdiArea()->subWindowList().size(), 1);
    QVERIFY(m_pPrompts->errors.isEmpty());
}

// Checks both ways in which text in an unfinished edit could be lost: a save that writes the old
// title, and a close that sees an unmodified document and does not ask.
void ShellTest::textInAnOpenEditorIsSavedAndAskedFor()
{
    CMainFrame& frame = MakeFrame();
    const QString path = m_dir.filePath(QStringLiteral("edited.vtl"));
    m_pPrompts->strSaveName = path;
    QVERIFY(frame.RunCommand(ID_FILE_SAVE));
    QVERIFY(!Doc()->IsModified());

    // Typing into the editor does not mark the document until the edit ends;
    // saving and closing must not lose the typed text.
    CVantorelView* pView = frame.GetActiveView();
    QTest::keyClick(pView, Qt::Key_F2);
    QLineEdit* pEdit = pView->findChild<QLineEdit*>();
    QVERIFY(pEdit);
    pEdit->selectAll();
    QTest::keyClicks(pEdit, QStringLiteral("typed"));
    QVERIFY(frame.RunCommand(ID_FILE_SAVE));
    // A separate document read from the disk, so the check sees what was written and not what the
    // window holds.
    CVantorelDoc reread;
    QString strError;
    QVERIFY(ReadDocumentFile(reread, path, strError));
    QCOMPARE(reread.GetFirstItem()->GetTitle(), "typed");

    QTest::keyClick(pView, Qt::Key_F2);
    // The editor is looked up again because the save ended the first edit, and the old pointer may
    // no longer be valid.
    pEdit = pView->findChild<QLineEdit*>();
    QVERIFY(pEdit);
    QTest::keyClicks(pEdit, QStringLiteral("!"));
    m_pPrompts->answer = IUserPrompts::SaveAnswer::Cancel;
    // RunCommand() returns true although the close was cancelled: it tells that the command was
    // enabled and ran, not that it reached its goal. The question asked and the document still
    // being there are what show the result.
    QVERIFY(frame.RunCommand(ID_FILE_CLOSE));
    QCOMPARE(m_pPrompts->asked.size(), 1);
    QVERIFY(Doc());
}

void ShellTest::saveFailureKeepsTheDocument()
{
    CMainFrame& frame = MakeFrame();
    QTest::keyClick(frame.GetActiveView(), Qt::Key_Return);
    // The folder does not exist, so the file cannot be created.
    m_pPrompts->strSaveName = m_dir.filePath(QStringLiteral("missing-folder/x.vtl"));
    QVERIFY(frame.RunCommand(ID_FILE_SAVE_AS));
    QCOMPARE(m_pPrompts->errors.size(), 1);
    QVERIFY(!m_pPrompts->errors[0].isEmpty());
    // A failed save must leave no trace: the document stays modified and without a path, the
    // window keeps its old title and the file does not enter the recent list. Taking over the new
    // path before the write succeeded would break this.
    QVERIFY(Doc()->IsModified());
    QVERIFY(Doc()->GetPathName().isEmpty());
    QCOMPARE(frame.GetActiveFrame()->windowTitle(), QStringLiteral("Vantorel1"));
    QVERIFY(frame.GetRecentFiles().GetPaths().isEmpty());
}

void ShellTest::openFailureShowsTheReadersText()
{
    CMainFrame& frame = MakeFrame(false);
    const QString path = WriteFile(QStringLiteral("junk.vtl"), QByteArray("this is no outline at all"));
    QVERIFY(!frame.GetDocManager().OpenDocumentFile(path));
    // Comparing the whole list also proves that the failure is reported exactly once.
    QCOMPARE(m_pPrompts->errors, QStringList{QStringLiteral("Unexpected file format.")});
    // The document and window needed for the attempt must not be left behind empty.
    QVERIFY(frame.GetDocManager().GetDocuments().empty());
    QVERIFY(frame.GetMdiArea()->subWindowList().isEmpty());
    QVERIFY(frame.GetRecentFiles().GetPaths().isEmpty());
}

void ShellTest::secondWindowOnOneDocument()
{
    CMainFrame& frame = MakeFrame();
    CVantorelDoc* pDoc = Doc();
    QVERIFY(frame.RunCommand(ID_WINDOW_NEW));
    // Qt lists the windows in the order of their creation by default, so index 0 is the first
    // window and 1 the new one.
    const QList<QMdiSubWindow*> windows = frame.GetMdiArea()->subWindowList();
    QCOMPARE(windows.size(), 2);
    // The :1 and :2 appear only while a document has more than one window. Further down the
    // remaining window goes back to the bare name.
    QCOMPARE(windows[0]->windowTitle(), QStringLiteral("Vantorel1:1"));
    QCOMPARE(windows[1]->windowTitle(), QStringLiteral("Vantorel1:2"));
    auto* pSecond = static_cast<CChildFrame*>(windows[1]);
    QCOMPARE(pSecond->GetDocument(), pDoc);
    QVERIFY(pSecond->GetView() != static_cast<CChildFrame*>(windows[0])->GetView());

    // An item inserted in one window is in the other.
    QTest::keyClick(pSecond->GetView(), Qt::Key_Return);
    QCOMPARE(Dump(pDoc), QStringLiteral("Title001\nTitle002 s\n"));

    // Closing one of two windows asks nothing and keeps the document.
    QVERIFY(windows[0]->close());
    QVERIFY(m_pPrompts->asked.isEmpty());
    QCOMPARE(frame.GetMdiArea()->subWindowList().size(), 1);
    QCOMPARE(pSecond->windowTitle(), QStringLiteral("Vantorel1"));

    // The last window asks; Cancel keeps it open.
    m_pPrompts->answer = IUserPrompts::SaveAnswer::Cancel;
    // close() returns false when the answer is Cancel, and window and document both stay.
    QVERIFY(!pSecond->close());
    QCOMPARE(m_pPrompts->asked, QStringList{"Vantorel1"});
    QCOMPARE(frame.GetDocManager().GetDocuments().size(), size_t(1));
    m_pPrompts->answer = IUserPrompts::SaveAnswer::Discard;
    QVERIFY(pSecond->close());
    QVERIFY(frame.GetDocManager().GetDocuments().empty());
}

// Of the two documents only Vantorel2 is changed, so a single question is expected. Vantorel1 is
// unmodified and must not be asked about.
void ShellTest::exitAsksForModifiedDocuments()
{
    CMainFrame& frame = MakeFrame();
    frame.GetDocManager().OnFileNew();
    QTest::keyClick(frame.GetActiveView(), Qt::Key_Return); // Vantorel2 modified
    m_pPrompts->answer = IUserPrompts::SaveAnswer::Cancel;
    QVERIFY(!frame.close());
    QCOMPARE(m_pPrompts->asked, QStringList{"Vantorel2"});
    // Cancel stops the whole exit: neither document is closed, not even the unmodified one.
    QCOMPARE(frame.GetDocManager().GetDocuments().size(), size_t(2));

    // Yes saves (asking for a file), then the program may end.
    m_pPrompts->answer = IUserPrompts::SaveAnswer::Save;
    m_pPrompts->strSaveName = m_dir.filePath(QStringLiteral("second.vtl"));
    // Vantorel2 has no file yet, so the save takes strSaveName. Without that name there would be
    // nothing to write to.
    QVERIFY(frame.close());
    QVERIFY(QFileInfo::exists(m_pPrompts->strSaveName));
    QVERIFY(frame.GetDocManager().GetDocuments().empty());
}

void ShellTest::droppedFilesOpen()
{
    CMainFrame& frame = MakeFrame(false);
    auto doc = std::make_unique<CVantorelDoc>();
    doc->OnNewDocument();
    const QString path = m_dir.filePath(QStringLiteral("dropped.vtl"));
    QVERIFY(WriteDocumentFileForTest(*doc, path));
    // The web address is not a local file and must be passed over without an error, while the file
    // after it still opens.
    frame.OpenDroppedFiles({QUrl(QStringLiteral("https://example.org/x.vtl")), QUrl::fromLocalFile(path)});
    QVERIFY2(m_pPrompts->errors.isEmpty(), qPrintable(m_pPrompts->errors.join(u'\n')));
    QCOMPARE(frame.GetDocManager().GetDocuments().size(), size_t(1));
    QCOMPARE(frame.GetActiveDocument()->GetPathName(), path);
}

void ShellTest::recentFileList()
{
    CRecentFileList list;
    for (int i = 0; i < 20; ++i)
        list.Add(QStringLiteral("/data/f%1.vtl").arg(i));
    // Of f0 to f19 the list keeps the newest 16, f19 down to f4. Adding f10 again moves it to the
    // front and does not push out another, so the order becomes f10, f19 to f11, f9 to f4.
    list.Add(QStringLiteral("/data/f10.vtl"));
    QCOMPARE(list.GetPaths().size(), 16);
    QCOMPARE(list.GetPaths().first(), QStringLiteral("/data/f10.vtl"));
    QCOMPARE(list.GetPaths().last(), QStringLiteral("/data/f4.vtl"));
    QCOMPARE(list.GetPaths().count(QStringLiteral("/data/f10.vtl")), 1);

    // Kept in the settings as File1 to File16, and read back in order.
    auto settings = OpenSettings();
    QCOMPARE(settings->value(QStringLiteral("Recent File List/File1")).toString(), QStringLiteral("/data/f10.vtl"));
    QCOMPARE(settings->value(QStringLiteral("Recent File List/File16")).toString(), QStringLiteral("/data/f4.vtl"));
    QVERIFY(!settings->contains(QStringLiteral("Recent File List/File17")));
    // A new list reads the settings by itself, so equality proves that the stored order survives.
    QCOMPARE(CRecentFileList().GetPaths(), list.GetPaths());

    // The File menu shows them numbered, in place of the placeholder.
    CMainFrame& frame = MakeFrame(false);
    // The frame's list starts with the 16 stored paths. This one goes to the front and pushes f4
    // out, so the menu still shows 16.
    frame.GetRecentFiles().Add(QStringLiteral("/data/a&b.vtl"));
    frame.UpdateCommandUI();
    const QStringList texts = MenuTexts(MenuOf(frame, 0));
    // Six entries stand before the names in the File menu without a document, so the first name
    // has index 6. An & in a path is doubled, as a single one would be shown as an underline under
    // the next letter.
    QCOMPARE(texts.mid(6, 3), (QStringList{"&1 /data/a&&b.vtl", "&2 /data/f10.vtl", "&3 /data/f19.vtl"}));
    QVERIFY(!texts.contains(QStringLiteral("最近使ったファイル [off]")));
    // That menu has 10 entries with the placeholder. The 16 names replace it, which gives 25.
    QCOMPARE(texts.size(), 10 + 16 - 1);
    // A mnemonic is one key: 1 to 9, then the 0 of 10, then none.
    QStringList numbers;
    for (const QString& text : texts.mid(6, 16))
        numbers << text.section(u' ', 0, 0);
    QCOMPARE(numbers, (QStringList{"&1", "&2", "&3", "&4", "&5", "&6", "&7", "&8", "&9", "1&0", "11", "12", "13", "14",
                                   "15", "16"}));
}

void ShellTest::recentFileThatFailsIsDropped()
{
    CMainFrame& frame = MakeFrame(false);
    const QString gone = m_dir.filePath(QStringLiteral("gone.vtl"));
    auto doc = std::make_unique<CVantorelDoc>();
    doc->OnNewDocument();
    const QString kept = m_dir.filePath(QStringLiteral("kept.vtl"));
    QVERIFY(WriteDocumentFileForTest(*doc, kept));
    frame.GetRecentFiles().Add(kept);
    // Added last, so it is the first entry and the one ID_FILE_MRU_FIRST opens. No such file
    // exists.
    frame.GetRecentFiles().Add(gone);
    QVERIFY(frame.RunCommand(ID_FILE_MRU_FIRST));
    QCOMPARE(m_pPrompts->errors.size(), 1);
    QCOMPARE(frame.GetRecentFiles().GetPaths(), QStringList{kept});
    // The same command now means the other file, because the failed path was dropped and the rest
    // moved up.
    QVERIFY(frame.RunCommand(ID_FILE_MRU_FIRST));
    QCOMPARE(frame.GetActiveDocument()->GetPathName(), kept);
}

// The expected texts belong to the limit of 30 characters that abbreviatedNames() passes.
void ShellTest::abbreviatedNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("currentDir");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short path as it is") << "/home/u/a.vtl" << "/tmp" << "/home/u/a.vtl";
    // In the current folder the bare name is shown, although the full path of 13 characters would
    // fit.
    QTest::newRow("in the current folder") << "/home/u/a.vtl" << "/home/u" << "a.vtl";
    // The full path has 49 characters. "/..." with the last two folders and the name comes to
    // exactly 30, and keeping "/documents" as well would make it 40.
    QTest::newRow("leading folders dropped")
        << "/home/someone/documents/projects/2024/outline.vtl" << "/tmp" << "/.../projects/2024/outline.vtl";
    // 5 + 8 + 4 + 13 characters make 30: the limit itself still counts as fitting.
    QTest::newRow("exactly thirty") << "/home/someone/doc/abcdefgh.vtl" << "/tmp"
                                    << "/home/someone/doc/abcdefgh.vtl";
    // "/..." and the name take 27 characters, and one more folder, "/documents", would make 37.
    QTest::newRow("only the name fits") << "/home/someone/documents/a-rather-long-name.vtl" << "/tmp"
                                        << "/.../a-rather-long-name.vtl";
    // The name alone has 41 characters. It is never cut, and it stands without the "/..." in
    // front.
    QTest::newRow("name longer than the limit")
        << "/home/u/an-exceedingly-long-outline-file-name.vtl" << "/tmp"
        << "an-exceedingly-long-outline-file-name.vtl";
}

void ShellTest::abbreviatedNames()
{
    QFETCH(QString, path);
    QFETCH(QString, currentDir);
    QFETCH(QString, shown);
    QCOMPARE(CRecentFileList::AbbreviateName(path, 30, currentDir), shown);
    // The comparison above has shown that shown equals the result, so this states the general rule
    // for it: within the limit, or else nothing but the file name.
    QVERIFY(shown.size() <= 30 || shown == QFileInfo(path).fileName());
}

// Switches are accepted with a slash, one dash or two, in upper or lower case.
void ShellTest::commandLine_data()
{
    using Action = CCommandLineInfo::Action;
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<QString>("printer");
    // Leaves the columns a row does not need empty, so that commandLine() also checks that nothing
    // was filled in by mistake.
    auto row = [](const char* name, const QStringList& args, Action action, const QStringList& files = {},
                  const QString& pdf = {}, const QString& printer = {}) {
        QTest::newRow(name) << args << int(action) << files << pdf << printer;
    };
    row("nothing", {}, Action::FileNew);
    row("a file", {"a.vtl"}, Action::FileOpen, {"a.vtl"});
    row("an absolute path", {"/p/a.vtl"}, Action::FileOpen, {"/p/a.vtl"});
    // A slash also begins an absolute path, so only a complete switch name counts as a switch.
    // Anything else with a slash is taken for a file, in contrast to an unknown option with
    // dashes, which is an error.
    row("a path named almost like a switch", {"/Registered"}, Action::FileOpen, {"/Registered"});
    row("a path ending in a switch name", {"/home/register"}, Action::FileOpen, {"/home/register"});
    row("/p", {"/p", "a.vtl"}, Action::FilePrint, {"a.vtl"});
    row("-P", {"-P", "a.vtl"}, Action::FilePrint, {"a.vtl"});
    row("/p without a file", {"/p"}, Action::Invalid);
    // Files are counted on both sides of the switch, so the order does not hide the second one.
    row("/p with two files", {"b.vtl", "/p", "a.vtl"}, Action::Invalid);
    row("/pt", {"/pt", "a.vtl", "Office Laser"}, Action::FilePrintTo, {"a.vtl"}, {}, "Office Laser");
    row("--PT", {"--PT", "/d/a.vtl", "lp"}, Action::FilePrintTo, {"/d/a.vtl"}, {}, "lp");
    row("/pt without a printer", {"/pt", "a.vtl"}, Action::Invalid);
    row("print to pdf", {"--print-to-pdf", "a.vtl", "o.pdf"}, Action::PrintToPdf, {"a.vtl"}, "o.pdf");
    row("print to pdf without output", {"--print-to-pdf", "a.vtl"}, Action::Invalid);
    row("/Register", {"/Register"}, Action::Register);
    row("/REGSERVER", {"/REGSERVER"}, Action::Register);
    row("--register", {"--register"}, Action::Register);
    row("/Unregister", {"/Unregister"}, Action::Unregister);
    row("-unregserver", {"-unregserver"}, Action::Unregister);
    row("/Register with a file", {"/Register", "a.vtl"}, Action::Invalid);
    row("/Register and /Unregister", {"/Register", "/Unregister"}, Action::Invalid);
    row("/p and /Register", {"/p", "a.vtl", "/Register"}, Action::Invalid);
    row("/Embedding", {"/Embedding"}, Action::FileNothing);
    row("-automation", {"-automation"}, Action::FileNothing);
    row("/DDE", {"/DDE"}, Action::FileNothing);
    row("/Embedding /Automation", {"/Embedding", "/Automation"}, Action::FileNothing);
    // The switch alone starts without a document, but a file given with it is opened.
    row("/dde with a file", {"/dde", "a.vtl"}, Action::FileOpen, {"a.vtl"});
    row("--help", {"--help"}, Action::ShowHelp);
    row("-h after a file", {"a.vtl", "-h"}, Action::ShowHelp);
    row("--version", {"--Version"}, Action::ShowVersion);
    // A request for the version wins over the print job given before it, just as help wins over a
    // file.
    row("--version after a bad switch", {"/p", "a.vtl", "/version"}, Action::ShowVersion);
    row("unknown option", {"--frobnicate"}, Action::Invalid);
    // After "--" each argument is a file name, even one spelled like a known switch.
    row("a file named like an option", {"--", "-x.vtl", "/Register"}, Action::FileOpen, {"-x.vtl", "/Register"});
}

void ShellTest::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, action);
    QFETCH(QStringList, files);
    QFETCH(QString, pdf);
    QFETCH(QString, printer);
    const CCommandLineInfo info = ParseCommandLine(args);
    QCOMPARE(int(info.action), action);
    // For an invalid command line the files and names are not compared; what is required is a text
    // to show the user.
    if (info.action != CCommandLineInfo::Action::Invalid) {
        QCOMPARE(info.files, files);
        QCOMPARE(info.strPdfPath, pdf);
        QCOMPARE(info.strPrinter, printer);
    } else {
        QVERIFY(!info.strError.isEmpty());
    }
}

void ShellTest::switchesThatStartWithoutADocument()
{
    auto* pApp = static_cast<CVantorelApp*>(qApp);
    for (const char* pszSwitch : {"/Embedding", "-AUTOMATION", "/dde"}) {
        QVERIFY2(pApp->InitInstance({QString::fromLatin1(pszSwitch)}), pszSwitch);
        // Asked for again after each InitInstance(), as a pointer from an earlier start may not be
        // the current frame.
        CMainFrame* pFrame = pApp->GetMainFrame();
        QVERIFY(pFrame->isVisible());
        QVERIFY(pFrame->GetDocManager().GetDocuments().empty());
        QCOMPARE(pFrame->windowTitle(), QStringLiteral("Vantorel"));
    }
    // Help and version end the program at once, successfully.
    for (const char* pszSwitch : {"--help", "--version"}) {
        // A false result means that the program should not enter its event loop, and ExitCode()
        // then holds what it returns to the system.
        QVERIFY(!pApp->InitInstance({QString::fromLatin1(pszSwitch)}));
        QCOMPARE(pApp->ExitCode(), 0);
    }
    QVERIFY(CommandLineHelp().contains(QStringLiteral("/pt FILE PRINTER")));
    QCOMPARE(CommandLineVersion(), QStringLiteral("vantorel (Vantorel) %1\n").arg(QCoreApplication::applicationVersion()));
}

void ShellTest::printToAnUnknownPrinterFails()
{
    auto doc = std::make_unique<CVantorelDoc>();
    doc->OnNewDocument();
    const QString path = m_dir.filePath(QStringLiteral("printto.vtl"));
    QVERIFY(WriteDocumentFileForTest(*doc, path));
    auto* pApp = static_cast<CVantorelApp*>(qApp);
    // The file itself can be read, so the unknown printer is the reason for the failure.
    QVERIFY(!pApp->InitInstance({QStringLiteral("/pt"), path, QStringLiteral("No Such Printer 7")}));
    QCOMPARE(pApp->ExitCode(), 1);
    // The failed job must leave no document open, and the main window must not appear for a run
    // that only prints.
    QVERIFY(pApp->GetMainFrame()->GetDocManager().GetDocuments().empty());
    QVERIFY(!pApp->GetMainFrame()->isVisible());
    QString strError;
    QVERIFY(CPrintService::FindPrinter(QStringLiteral("No Such Printer 7"), strError).isNull());
    // The error has to name the printer, so that a mistyped name can be recognised.
    QVERIFY(strError.contains(QStringLiteral("No Such Printer 7")));
}

void ShellTest::execArguments_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/usr/bin/vantorel" << "/usr/bin/vantorel";
    QTest::newRow("space") << "/opt/my apps/vantorel" << "\"/opt/my apps/vantorel\"";
    // Two layers of escaping meet here: quoting turns $ into \$, and the desktop file's own string
    // rules then double the backslash, giving \\$. The quotation marks inside the path are treated
    // alike.
    QTest::newRow("dollar and quote") << "/a$b/\"v\"" << "\"/a\\\\$b/\\\\\"v\\\\\"\"";
    // The same two layers turn one backslash into two and then four. The literals double them once
    // more for C++.
    QTest::newRow("backslash") << "/a\\b/v" << "\"/a\\\\\\\\b/v\"";
    // A single % would begin a field code in an Exec line, so it is doubled. It does not call for
    // quotation marks.
    QTest::newRow("percent") << "/100%/v" << "/100%%/v";
}

void ShellTest::execArguments()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(QuoteExecArgument(program), exec);
}

void ShellTest::registerAndUnregister()
{
    // A folder of the test's own, so the user's registered programs stay untouched. The spaces in
    // both paths check that they survive the whole procedure.
    const QString home = m_dir.filePath(QStringLiteral("data home"));
    const QString program = QStringLiteral("/opt/my apps/vantorel");
    QStringList report;
    QString strError;
    QVERIFY2(RegisterForUser(home, program, report, strError), qPrintable(strError));
    // The desktop entry must stay first, as it is opened below through files[0].
    const QStringList files{"applications/vantorel.desktop",
                            "mime/packages/vantorel.xml",
                            "icons/hicolor/16x16/apps/vantorel.png",
                            "icons/hicolor/32x32/apps/vantorel.png",
                            "icons/hicolor/48x48/apps/vantorel.png",
                            "icons/hicolor/256x256/apps/vantorel.png",
                            "icons/hicolor/32x32/mimetypes/application-x-vantorel.png"};
    for (const QString& file : files) {
        const QString path = QDir(home).filePath(file);
        QVERIFY2(QFileInfo(path).size() > 0, qPrintable(file));
        QVERIFY2(report.contains(QStringLiteral("installed ") + path), qPrintable(report.join(u'\n')));
    }
    QFile desktop(QDir(home).filePath(files[0]));
    QVERIFY(desktop.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(desktop.readAll()).split(u'\n');
    QVERIFY2(lines.contains(QStringLiteral("Exec=\"/opt/my apps/vantorel\" %F")), qPrintable(lines.join(u'\n')));
    QVERIFY(lines.contains(QStringLiteral("MimeType=application/x-vantorel;")));
    // The globs2 file is made by this tool of the system. Where it is not installed, registering
    // must still succeed, so only the check of its output is skipped.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
        QFile globs(QDir(home).filePath(QStringLiteral("mime/globs2")));
        QVERIFY(globs.open(QIODevice::ReadOnly));
        QVERIFY(globs.readAll().contains("application/x-vantorel:*.vtl"));
    }

    // Registering again replaces the files; removing takes every one away.
    QVERIFY(RegisterForUser(home, program, report, strError));
    report.clear();
    QVERIFY2(UnregisterForUser(home, report, strError), qPrintable(strError));
    for (const QString& file : files) {
        QVERIFY2(!QFileInfo::exists(QDir(home).filePath(file)), qPrintable(file));
        QVERIFY(report.contains(QStringLiteral("removed ") + QDir(home).filePath(file)));
    }
    report.clear();
    QVERIFY(UnregisterForUser(home, report, strError));
    // Removing twice is no error: with nothing left to remove, the report is a single line.
    QCOMPARE(report.size(), 1);

    // A data home that cannot hold folders is an error, not a silent success.
    const QString blocked = WriteFile(QStringLiteral("blocked"), "a file, not a folder");
    QVERIFY(!RegisterForUser(blocked, program, report, strError));
    QVERIFY(!strError.isEmpty());
}

// The setting is text a user can change, so only http and https addresses with a host may pass.
void ShellTest::homePageOnlyOpensWebAddresses_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("opened");
    QTest::newRow("default") << GetHomePageUrl() << true;
    QTest::newRow("https") << "https://example.org/vantorel/" << true;
    // The scheme is matched without regard to case.
    QTest::newRow("http upper case") << "HTTP://EXAMPLE.ORG" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("program path") << "/usr/bin/xterm" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("mail") << "mailto:someone@example.org" << false;
    // The right scheme is not enough; without a host there is no page to open.
    QTest::newRow("no host") << "https://" << false;
    QTest::newRow("empty") << "" << false;
}

void ShellTest::homePageOnlyOpensWebAddresses()
{
    QFETCH(QString, setting);
    QFETCH(bool, opened);
    // An empty result stands for a refused address, so the test checks the decision itself.
    QCOMPARE(!HomePageToOpen(setting).isEmpty(), opened);
}

void ShellTest::printToPdfGivesOnePage()
{
    CMainFrame& frame = MakeFrame();
    CVantorelView* pView = frame.GetActiveView();
    // With the first item this makes 31, which must still be fitted onto a single page.
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(pView, Qt::Key_Return);
    // Kept for the comparison after printing, which must not leave a scale of its own behind in
    // the window.
    const int nZoom = pView->m_nZoom;
    const QString pdf = m_dir.filePath(QStringLiteral("out.pdf"));
    QString strError;
    QVERIFY2(CPrintService::PrintToPdf(*pView, pdf, strError), qPrintable(strError));
    QCOMPARE(CountPdfPages(pdf), 1);
    // Printing leaves the window as it was.
    QCOMPARE(pView->m_nZoom, nZoom);
    QVERIFY(!CPrintService::PrintToPdf(*pView, m_dir.filePath(QStringLiteral("no/such/folder/out.pdf")), strError));
    QVERIFY(!strError.isEmpty());
}

void ShellTest::printFromTheCommandLine()
{
    auto doc = std::make_unique<CVantorelDoc>();
    doc->OnNewDocument();
    const QString path = m_dir.filePath(QStringLiteral("print.vtl"));
    QVERIFY(WriteDocumentFileForTest(*doc, path));
    const QString pdf = m_dir.filePath(QStringLiteral("print.pdf"));
    auto* pApp = static_cast<CVantorelApp*>(qApp);
    // The result is false although the job succeeds: the program ends after printing, and the exit
    // code of 0 is what tells success from failure.
    QVERIFY(!pApp->InitInstance({QStringLiteral("--print-to-pdf"), path, pdf}));
    QCOMPARE(pApp->ExitCode(), 0);
    QCOMPARE(CountPdfPages(pdf), 1);
    QVERIFY(pApp->GetMainFrame()->GetDocManager().GetDocuments().empty());
    QVERIFY(!pApp->GetMainFrame()->isVisible());
    // A file that cannot be read is an error, not a blank page.
    QVERIFY(!pApp->InitInstance({QStringLiteral("--print-to-pdf"), m_dir.filePath(QStringLiteral("none.vtl")),
                                 m_dir.filePath(QStringLiteral("none.pdf"))}));
    QCOMPARE(pApp->ExitCode(), 1);
    // No output file may be left that could be taken for a finished print.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("none.pdf"))));
}

void ShellTest::captionOfAMaximisedWindow()
{
    CMainFrame& frame = MakeFrame(false);
    auto doc = std::make_unique<CVantorelDoc>();
    doc->OnNewDocument();
    const QString path = m_dir.filePath(QStringLiteral("long.vtl"));
    QVERIFY(WriteDocumentFileForTest(*doc, path));
    QVERIFY(frame.GetDocManager().OpenDocumentFile(path));
    CChildFrame* pLong = frame.GetActiveFrame();
    pLong->showMaximized();
    QVERIFY(pLong->isMaximized());
    // Qt moves the window's buttons into the menu bar, the case in which it
    // also writes the window's title into the caption.
    QTRY_VERIFY(frame.menuBar()->cornerWidget(Qt::TopRightCorner)
                && frame.menuBar()->cornerWidget(Qt::TopRightCorner)->isVisible());
    const QString caption = QStringLiteral("Vantorel - long.vtl");
    // QTRY_COMPARE keeps handling events until the texts match or its time runs out, since the
    // caption can change a moment after the window does.
    QTRY_COMPARE(frame.windowTitle(), caption);
    // The native window keeps a title separate from the widget's property, so both are compared;
    // one could be right while the other still shows Qt's own text.
    QCOMPARE(frame.windowHandle()->title(), caption);

    // Another window comes up maximised; the caption follows the active one.
    frame.GetDocManager().OnFileNew();
    // Opening a file does not use up a number, so the first new document of this frame is
    // Vantorel1.
    QTRY_COMPARE(frame.windowTitle(), QStringLiteral("Vantorel - Vantorel1"));
    QVERIFY(frame.GetActiveFrame()->isMaximized());
    frame.GetMdiArea()->setActiveSubWindow(pLong);
    QTRY_COMPARE(frame.windowTitle(), caption);
    QCOMPARE(frame.windowHandle()->title(), caption);
    pLong->showNormal();
    QTRY_COMPARE(frame.windowTitle(), caption);
    frame.GetDocManager().CloseAllDocuments();
    QTRY_COMPARE(frame.windowTitle(), QStringLiteral("Vantorel"));
}

void ShellTest::qtDialogsSpeakJapanese()
{
    auto isJapanese = [](const QString& text) {
        // Kana and kanji lie above 0x3000 and Latin letters below. One such character is enough,
        // so a translated label with a Latin mnemonic passes while an untranslated "Cancel" fails.
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; });
    };
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("x"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    for (QAbstractButton* pButton : box.buttons())
        QVERIFY2(isJapanese(pButton->text()), qPrintable(pButton->text()));

    QFileDialog files(nullptr, QStringLiteral("開く"));
    // A native dialog would have no Qt child widgets, and the searches for labels and buttons
    // below would find nothing.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.show();
    // These are object names inside Qt's own dialog; the null check below makes a missing one fail
    // the test by name.
    for (const char* pszLabel : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        const auto* pLabel = files.findChild<QLabel*>(QString::fromLatin1(pszLabel));
        QVERIFY2(pLabel && isJapanese(pLabel->text()), pszLabel);
    }
    const auto* pButtons = files.findChild<QDialogButtonBox*>();
    QVERIFY(pButtons);
    for (QAbstractButton* pButton : pButtons->buttons())
        QVERIFY2(isJapanese(pButton->text()), qPrintable(pButton->text()));

    QPrinter printer;
    QPageSetupDialog setup(&printer);
    QVERIFY2(isJapanese(setup.windowTitle()), qPrintable(setup.windowTitle()));
    QPrintPreviewDialog preview(&printer);
    QStringList previewTexts;
    // Collects the untranslated texts first, so that a failure lists all of them at once. Actions
    // without a text are passed over.
    for (const QAction* pAction : preview.findChildren<QAction*>())
        if (!pAction->text().isEmpty() && !isJapanese(pAction->text()))
            previewTexts << pAction->text();
    QVERIFY2(previewTexts.isEmpty(), qPrintable(previewTexts.join(u',')));
}

// Tests the real dialog in place of the fake. AskToSave() does not return until the box is
// answered, so a timer that runs inside the dialog's event loop inspects the box and presses a
// button.
void ShellTest::savePrompt()
{
    CMainFrame& frame = MakeFrame(false);
    CDialogPrompts prompts(&frame);
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool bYesIsDefault = false;
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, &answer, [&] {
        // The timer may fire before the box is up, in which case it simply tries again 10 ms
        // later.
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!pBox)
            return;
        // Stopped before the click, so that the box is not answered a second time.
        answer.stop();
        // The box is read before the click, because it may be destroyed once AskToSave() returns.
        text = pBox->text();
        icon = pBox->icon();
        buttons = pBox->standardButtons();
        bYesIsDefault = pBox->defaultButton() == pBox->button(QMessageBox::Yes);
        pBox->button(QMessageBox::No)->click();
    });
    answer.start();
    // The button pressed is No, which has to arrive as Discard and not as Cancel.
    QCOMPARE(prompts.AskToSave(QStringLiteral("Vantorel1")), IUserPrompts::SaveAnswer::Discard);
    QCOMPARE(text, QStringLiteral("Vantorel1 への変更を保存しますか?"));
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QVERIFY(bYesIsDefault);
}

// Written by hand instead of QTEST_MAIN, because the application object has to be a CVantorelApp:
// several tests cast qApp to it. The result is the number of failed tests, 0 if none failed.
int main(int argc, char* argv[])
{
    // Points the standard folders to test locations, and comes before the application object so
    // that its start already sees them.
    QStandardPaths::setTestModeEnabled(true);
    CVantorelApp app(argc, argv);
    // Made after the application and so destroyed before it, as widgets must not outlive the
    // application object.
    ShellTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ShellTest.moc"
