// Two programs on one file, and recovery through the shell: each program is
// a main window with its own document manager, as two processes would have.
#include "app/DocManager.h"
#include "app/FileChangePrompts.h"
#include "app/MainFrame.h"
#include "app/Recovery.h"
#include "app/UserPrompts.h"
#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"
#include "storage/RecoveryKeeper.h"
#include "TestOutline.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers at once from its public fields, so no modal dialog can stop the test run. A test sets
// the field it needs before the call that will ask.
class CFakePrompts : public IUserPrompts
{
public:
    QStringList errors;
    // No test here changes this, so a question about unsaved changes is answered by dropping them.
    SaveAnswer answer = SaveAnswer::Discard;
    // Must be set before a first save or a save under another name, as both take their path from
    // it.
    QString strSaveName;

    void ShowError(const QString& strText) override { errors << strText; }
    SaveAnswer AskToSave(const QString&) override { return answer; }
    QString GetOpenFileName() override { return {}; }
    QString GetSaveFileName(const QString&) override { return strSaveName; }
};

// Notes each question in asked, then answers from the fields. The tests judge by that list whether
// a program noticed a change at all, and how often.
class CFakeChangePrompts : public IFileChangePrompts
{
public:
    // With Cancel as the default, an unforeseen question makes DoFileSave return false and trips
    // the QVERIFY around the save.
    SaveOverAnswer saveOver = SaveOverAnswer::Cancel;
    bool bReload = true;
    QStringList asked; // "save over", "reload" or "warn", in order

    SaveOverAnswer AskSaveOverChanged(const QString&) override
    {
        asked << QStringLiteral("save over");
        return saveOver;
    }
    bool AskReload(const QString&) override
    {
        asked << QStringLiteral("reload");
        return bReload;
    }
    void WarnChanged(const QString&) override { asked << QStringLiteral("warn"); }
};

// One program: its window, its prompts.
struct CProgram
{
    // Declared first and handed both prompt objects. The raw pointers below own nothing and are
    // good only as long as the frame and its document manager keep those objects.
    CMainFrame frame;
    CFakePrompts* pPrompts = nullptr;
    CFakeChangePrompts* pChange = nullptr;

    CProgram()
    {
        auto prompts = std::make_unique<CFakePrompts>();
        // Taken before the move, which leaves the unique_ptr null.
        pPrompts = prompts.get();
        frame.SetPrompts(std::move(prompts));
        frame.OnCreate();
        auto change = std::make_unique<CFakeChangePrompts>();
        pChange = change.get();
        frame.GetDocManager().SetFileChangePrompts(std::move(change));
    }
    CDocManager& Docs() { return frame.GetDocManager(); }
};

// Adds a top-level item behind the last one and marks the document modified. The undo scope lives
// until the function returns, so the whole edit falls inside it.
void AppendItem(CVantorelDoc& doc, const char* pszTitle)
{
    CUndoManager scope(&doc);
    // The document needs at least one item, because the loop dereferences pLast straight away. New
    // documents and files made by NewFile meet this.
    CEntity* pLast = doc.GetFirstItem();
    while (pLast->GetNextSibling())
        pLast = pLast->GetNextSibling();
    CEntity* pItem = doc.m_bank.NewInstance();
    pItem->SetTitle(CString(pszTitle));
    pItem->InsertAfter(pLast);
    doc.SetModifiedFlag(true);
}

// A new document saved as shared.vtl: the file both programs open.
QString NewFile(const QTemporaryDir& dir)
{
    // QTemporaryDir deletes its folder when destroyed, so the caller's dir must outlive the
    // programs that have this path open. The tests declare it first for that reason.
    const QString path = dir.filePath(QStringLiteral("shared.vtl"));
    CVantorelDoc doc;
    doc.OnNewDocument();
    QString strError;
    // QVERIFY expands to a plain return and cannot be used in a function with a result, hence
    // qFatal, which ends the run.
    if (!WriteDocumentFile(doc, path, strError))
        qFatal("cannot write %s: %s", qPrintable(path), qPrintable(strError));
    return path;
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots in the order declared. Each makes its own folder and programs, so
// none depends on what another left behind.
class FileChangeRecoveryTest : public QObject
{
    Q_OBJECT

private slots:
    void theSecondSaveAsksAndCancelKeepsTheOtherProgramsFile();
    void anUnmodifiedDocumentReloadsWhatTheOtherProgramSaved();
    void aModifiedDocumentIsWarnedOnce();
    void recoveryOpensTheCopiesOfAProgramThatDied();
    void theStatusBarSaysWhyRecoveryIsOff();
};

// Takes one file through the three answers to a save over a changed file: Cancel, SaveAs and
// Overwrite. What makes a program ask is a save by another program after it read the file, so the
// order of opening and saving matters throughout.
void FileChangeRecoveryTest::theSecondSaveAsksAndCancelKeepsTheOtherProgramsFile()
{
    QTemporaryDir dir;
    const QString path = NewFile(dir);
    CProgram first;
    CProgram second;
    // Both read the file before either saves, so the first program's knowledge of it goes stale
    // with the second's save.
    CVantorelDoc* pFirst = first.Docs().OpenDocumentFile(path);
    CVantorelDoc* pSecond = second.Docs().OpenDocumentFile(path);
    QVERIFY(pFirst && pSecond);

    AppendItem(*pSecond, "from the second");
    QVERIFY(second.Docs().DoFileSave(pSecond));
    QVERIFY(second.pChange->asked.isEmpty()); // its own file, unchanged since it read it
    // The bytes that have to survive both the cancelled save and the save under another name.
    const QByteArray secondsFile = ReadAll(path);

    // The first saves over it: asked, and Cancel leaves the file alone.
    AppendItem(*pFirst, "from the first");
    first.pChange->saveOver = IFileChangePrompts::SaveOverAnswer::Cancel;
    QVERIFY(!first.Docs().DoFileSave(pFirst));
    // Filtered, because the file watcher reports into the same list at moments the test does not
    // control.
    QCOMPARE(first.pChange->asked.filter(QStringLiteral("save over")).size(), 1);
    QCOMPARE(ReadAll(path), secondsFile);
    QVERIFY(pFirst->IsModified());

    // Another name: the other program's file stays, ours goes beside it.
    const QString other = dir.filePath(QStringLiteral("mine.vtl"));
    // The name has to be in place before the save, since SaveAs goes on to ask for one.
    first.pPrompts->strSaveName = other;
    first.pChange->saveOver = IFileChangePrompts::SaveOverAnswer::SaveAs;
    QVERIFY(first.Docs().DoFileSave(pFirst));
    QCOMPARE(ReadAll(path), secondsFile);
    QCOMPARE(ReadAll(other), WriteDocumentBytes(*pFirst));
    QCOMPARE(pFirst->GetPathName(), other);

    // Overwrite, asked for: the save goes through, and the next is not asked.
    AppendItem(*pSecond, "again");
    // The first program wrote elsewhere, so the shared file is still what the second last saved.
    // Were it asked here, its default Cancel would fail the save.
    QVERIFY(second.Docs().DoFileSave(pSecond));
    CProgram third;
    // Opened between two saves of the second program, so that the later one puts the third out of
    // date.
    CVantorelDoc* pThird = third.Docs().OpenDocumentFile(path);
    AppendItem(*pSecond, "once more");
    QVERIFY(second.Docs().DoFileSave(pSecond));
    AppendItem(*pThird, "third");
    third.pChange->saveOver = IFileChangePrompts::SaveOverAnswer::Overwrite;
    QVERIFY(third.Docs().DoFileSave(pThird));
    QCOMPARE(ReadAll(path), WriteDocumentBytes(*pThird));
    AppendItem(*pThird, "third again");
    QVERIFY(third.Docs().DoFileSave(pThird));
    // Still 1 after two saves: the overwrite asked, and the save after it compared against the
    // file the third program had just written.
    QCOMPARE(third.pChange->asked.filter(QStringLiteral("save over")).size(), 1);
}

// The reader has no edits of its own, so a change on disk leads to the reload question, which the
// fake accepts. Waiting with QTRY_COMPARE keeps the event loop running, without which no watcher
// notice could arrive.
void FileChangeRecoveryTest::anUnmodifiedDocumentReloadsWhatTheOtherProgramSaved()
{
    QTemporaryDir dir;
    const QString path = NewFile(dir);
    CProgram reader;
    CProgram writer;
    CVantorelDoc* pReader = reader.Docs().OpenDocumentFile(path);
    CVantorelDoc* pWriter = writer.Docs().OpenDocumentFile(path);
    AppendItem(*pWriter, "written elsewhere");
    QVERIFY(writer.Docs().DoFileSave(pWriter));

    // The watcher notices; the reader is asked and shows the new outline.
    QTRY_COMPARE_WITH_TIMEOUT(reader.pChange->asked, QStringList{QStringLiteral("reload")}, 5000);
    // The outline, not the selection, is what a file holds.
    QCOMPARE(WriteDocumentBytes(*pReader), ReadAll(path));
    QCOMPARE(WriteDocumentBytes(*pReader), WriteDocumentBytes(*pWriter));
    // After the reload the document counts as freshly read: it is unmodified, and no undo step
    // leads back to the old outline.
    QVERIFY(!pReader->IsModified());
    QVERIFY(!pReader->CanUndo());

    // Saving it now asks nothing: it holds what the file holds.
    AppendItem(*pReader, "then mine");
    QVERIFY(reader.Docs().DoFileSave(pReader));
    QCOMPARE(reader.pChange->asked, QStringList{QStringLiteral("reload")});
    // Our own save is no change by another program either.
    QTest::qWait(300);
    // The 300 ms wait processes events, giving a late notice about the reader's own save time to
    // show up as a second entry.
    QCOMPARE(reader.pChange->asked, QStringList{QStringLiteral("reload")});
}

// Edits first and lets the other program save twice. Unsaved work must never be replaced, so the
// only reaction allowed is one warning for both saves.
void FileChangeRecoveryTest::aModifiedDocumentIsWarnedOnce()
{
    QTemporaryDir dir;
    const QString path = NewFile(dir);
    CProgram editing;
    CProgram other;
    CVantorelDoc* pEditing = editing.Docs().OpenDocumentFile(path);
    CVantorelDoc* pOther = other.Docs().OpenDocumentFile(path);
    AppendItem(*pEditing, "unsaved work");
    // Taken before the other program writes, to show at the end that the edited outline was not
    // touched.
    const std::string unsaved = DumpOutline(pEditing->m_bank);
    for (const char* pszTitle : {"one", "two"}) {
        AppendItem(*pOther, pszTitle);
        QVERIFY(other.Docs().DoFileSave(pOther));
        // Called directly, so the result does not hang on when the watcher fires. The second pass
        // meets yet another version of the file and has to stay silent.
        editing.Docs().CheckFileChanged(pEditing);
    }
    QCOMPARE(editing.pChange->asked.count(QStringLiteral("warn")), 1);
    QVERIFY(!editing.pChange->asked.contains(QStringLiteral("reload")));
    QCOMPARE(DumpOutline(pEditing->m_bank), unsaved);
}

// Three programs use one state folder in turn: the first leaves copies behind, the second recovers
// them, and the third finds nothing to recover while the second is still running.
void FileChangeRecoveryTest::recoveryOpensTheCopiesOfAProgramThatDied()
{
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state"));
    const QString path = dir.filePath(QStringLiteral("saved.vtl"));
    // Kept outside the block, because the documents they are taken from are gone when it ends.
    QByteArray untitledOutline;
    QByteArray savedOutline;
    {
        CProgram dying;
        // Declared after the program whose frame it uses, so it is destroyed before that frame.
        CRecoverySession session(dying.frame, state);
        CVantorelDoc* pUntitled = dying.Docs().OnFileNew();
        AppendItem(*pUntitled, "never saved");
        CVantorelDoc* pSaved = dying.Docs().OnFileNew();
        dying.pPrompts->strSaveName = path;
        QVERIFY(dying.Docs().DoFileSave(pSaved));
        AppendItem(*pSaved, "after the save");
        // The copies must be on disk before the folder is listed and before the block ends.
        session.GetKeeper().WaitForWrites();
        untitledOutline = WriteDocumentBytes(*pUntitled);
        savedOutline = WriteDocumentBytes(*pSaved);
        const QString owner = session.GetFolder().GetOwner();
        // Copy names start with the owner and a dash. Two are expected, one for the untitled
        // document and one for the saved document with later edits.
        QCOMPARE(QDir(state).entryList({owner + QStringLiteral("-*.vtl")}, QDir::Files).size(), 2);
        // Leaving without a clean exit lets the lock go and keeps the
        // copies, as a kill does.
    }

    CProgram next;
    CRecoverySession session(next.frame, state);
    std::vector<CRecoveryEntry> offered;
    // The callback takes the place of the recovery dialog: it keeps the offered entries for the
    // count below and chooses to recover them.
    const int nOpened = session.OfferRecovery([&](const std::vector<CRecoveryEntry>& entries) {
        offered = entries;
        return CRecoveryDialog::Choice::Recover;
    });
    QCOMPARE(nOpened, 2);
    QCOMPARE(static_cast<int>(offered.size()), 2);
    std::vector<CVantorelDoc*> docs = next.Docs().GetDocuments();
    QCOMPARE(static_cast<int>(docs.size()), 2);
    QStringList outlines;
    for (CVantorelDoc* pDoc : docs) {
        QVERIFY(pDoc->IsModified());
        // The path tells the two documents apart, so the test does not depend on the order they
        // were recovered in.
        if (pDoc->GetPathName().isEmpty()) {
            QCOMPARE(pDoc->GetTitle(), QStringLiteral("Vantorel1"));
            QCOMPARE(WriteDocumentBytes(*pDoc), untitledOutline);
        } else {
            QCOMPARE(pDoc->GetPathName(), path);
            QCOMPARE(WriteDocumentBytes(*pDoc), savedOutline);
            // Save writes to the original file.
            QVERIFY(next.Docs().DoFileSave(pDoc));
            // The file lacked the last edit until this save. No save name was set in this program,
            // so the path must have come with the copy.
            QCOMPARE(ReadAll(path), savedOutline);
        }
    }
    // A new document is numbered past the recovered one.
    QCOMPARE(next.Docs().OnFileNew()->GetTitle(), QStringLiteral("Vantorel2"));

    // Nothing is offered twice: the copies now belong to this program.
    CProgram third;
    CRecoverySession thirdSession(third.frame, state);
    // The callback would accept whatever it was shown, so 0 means there was nothing to open.
    QCOMPARE(thirdSession.OfferRecovery([](const std::vector<CRecoveryEntry>&) {
        return CRecoveryDialog::Choice::Recover;
    }), 0);

    // A clean exit leaves nothing of this program.
    for (CVantorelDoc* pDoc : next.Docs().GetDocuments())
        next.Docs().OnFileClose(pDoc);
    session.CleanExit();
    // The third session is still alive and may keep files of its own here, so only names beginning
    // with this program's owner count.
    for (const QString& name : QDir(state).entryList(QDir::Files))
        QVERIFY2(!name.startsWith(session.GetFolder().GetOwner()), qPrintable(name));
}

// A plain file named state stands where a folder is needed, so the recovery folder below it cannot
// be created until the file is removed.
void FileChangeRecoveryTest::theStatusBarSaysWhyRecoveryIsOff()
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("state"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    CProgram program;
    // isVisible is true only when the parents are shown too, so the frame must be up before the
    // label can be tested.
    program.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&program.frame));
    CRecoverySession session(program.frame, blocker + QStringLiteral("/recovery"));
    CVantorelDoc* pDoc = program.Docs().OnFileNew();
    AppendItem(*pDoc, "typed");
    session.GetKeeper().WaitForWrites();
    QVERIFY(session.GetProblemLabel()->isVisible());
    QVERIFY(session.GetProblemLabel()->text().contains(QStringLiteral("停止中")));
    // A menu's prompt comes and goes over the message pane: the note stays.
    program.frame.statusBar()->showMessage(QStringLiteral("prompt"));
    // QStatusBar hides its ordinary widgets while a temporary message is up, so the label is
    // checked once the message has come and gone.
    program.frame.statusBar()->clearMessage();
    QVERIFY(session.GetProblemLabel()->isVisible());

    QVERIFY(QFile::remove(blocker));
    // The same session has to recover without a restart. This edit gives it a reason to write
    // again, now that the path is free.
    AppendItem(*pDoc, "typed again");
    session.GetKeeper().WaitForWrites();
    QVERIFY(!session.GetProblemLabel()->isVisible());
    QVERIFY(QFile::exists(session.GetFolder().DocumentPathOf(session.GetKeeper().EntryNameOf(pDoc))));
}

// The moc output is included below because a class with Q_OBJECT defined in a .cpp file needs it
// in the same translation unit.
QTEST_MAIN(FileChangeRecoveryTest)
#include "FileChangeRecoveryTest.moc"
