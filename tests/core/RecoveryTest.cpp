// Recovery copies: the bytes, the folder of copies with its locks, and the
// keeper that writes them from a worker thread.

#include "TestOutline.h"

#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"
#include "storage/RecoveryFolder.h"
#include "storage/RecoveryKeeper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A command as the key dispatcher runs one: a scope, a change, the flag.
template <class Change>
void RunCommand(CVantorelDoc& doc, Change change)
{
    CUndoManager scope(&doc);
    change();
    doc.SetModifiedFlag(true);
}

void AppendItem(CVantorelDoc& doc, const char* pszTitle)
{
    RunCommand(doc, [&] {
        CEntity* pLast = doc.GetFirstItem();
        while (pLast->GetNextSibling())
            pLast = pLast->GetNextSibling();
        CEntity* pItem = doc.m_bank.NewInstance();
        pItem->SetTitle(CString(pszTitle));
        pItem->InsertAfter(pLast);
    });
}

// The program that owns copies in these tests' folders runs in a child that
// leaves them behind as a killed program would: files and lock stay, the
// kernel drops the flock.
pid_t LeaveCopiesInChild(const QString& strDir, const std::vector<QByteArray>& documents)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        CRecoveryFolder folder(strDir);
        QString strError;
        if (!folder.Open(strError))
            ::_exit(1);
        for (const QByteArray& bytes : documents) {
            CRecoveryInfo info;
            info.strTitle = QStringLiteral("Vantorel1");
            info.lastChange = QDateTime::currentDateTimeUtc();
            if (!CRecoveryFolder::WriteEntry(strDir, folder.NewEntryName(), bytes, info, strError))
                ::_exit(2);
        }
        ::_exit(0);
    }
    return pid;
}

void LeaveCopies(const QString& strDir, const std::vector<QByteArray>& documents)
{
    int nStatus = -1;
    ::waitpid(LeaveCopiesInChild(strDir, documents), &nStatus, 0);
    ASSERT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << nStatus;
}

QByteArray OutlineBytes(const char* pszSpec)
{
    CVantorelDoc doc;
    BuildOutline(doc.m_bank, pszSpec);
    return WriteDocumentBytes(doc);
}

} // namespace

TEST(RecoveryBytes, ASnapshotGivesTheBytesOfASave)
{
    CVantorelDoc doc;
    BuildOutline(doc.m_bank, "A\n Gone\n A1 -\n  A1a\n B s\n @A1a\n @Gone\nC\n");
    FindItem(doc.m_bank, "Gone")->Unlink(); // stays in the bank, is not written
    doc.m_nLayoutOption = 2;
    doc.m_nNumberingOption = 3;
    doc.m_dBoxWidth = 7.25;
    const CBankSnapshot snap = CBankSnapshot::Take(doc.m_bank);
    const QByteArray saved = WriteDocumentBytes(doc);
    qint64 nItems = 0;
    EXPECT_EQ(WriteSnapshotBytes(snap, doc.m_nLayoutOption, doc.m_nNumberingOption, doc.m_dBoxWidth, &nItems), saved);
    EXPECT_EQ(nItems, 7);

    // The snapshot keeps its state while the bank goes on.
    FindItem(doc.m_bank, "C")->SetTitle(CString("changed"));
    EXPECT_EQ(WriteSnapshotBytes(snap, 2, 3, 7.25), saved);

    CVantorelDoc empty;
    EXPECT_EQ(WriteSnapshotBytes(CBankSnapshot::Take(empty.m_bank), 1, 0, 20.0), WriteDocumentBytes(empty));
}

TEST(RecoveryFolder, LocationFollowsTheBaseDirectoryRules)
{
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/somewhere/state");
    EXPECT_EQ(CRecoveryFolder::DefaultLocation(), QStringLiteral("/somewhere/state/vantorel/recovery"));
    qputenv("XDG_STATE_HOME", "relative/state"); // ignored, as the rules say
    EXPECT_EQ(CRecoveryFolder::DefaultLocation(), QDir::homePath() + QStringLiteral("/.local/state/vantorel/recovery"));
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(CRecoveryFolder::DefaultLocation(), QDir::homePath() + QStringLiteral("/.local/state/vantorel/recovery"));
    if (!saved.isNull())
        qputenv("XDG_STATE_HOME", saved);
}

TEST(RecoveryFolder, OnlyTheCopiesOfProgramsThatAreGoneAreOffered)
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("recovery"));
    const QByteArray doc1 = OutlineBytes("one\n");
    const QByteArray doc2 = OutlineBytes("two\n");
    LeaveCopies(dir, {doc1, doc2});

    // A program still running: its copies are never offered.
    CRecoveryFolder running(dir);
    QString strError;
    ASSERT_TRUE(running.Open(strError)) << strError.toStdString();
    const QString runningName = running.NewEntryName();
    ASSERT_TRUE(CRecoveryFolder::WriteEntry(dir, runningName, doc1, CRecoveryInfo{}, strError));

    CRecoveryFolder first(dir);
    ASSERT_TRUE(first.Open(strError));
    const std::vector<CRecoveryEntry> entries = first.ClaimStaleEntries();
    ASSERT_EQ(entries.size(), 2u);
    std::set<QByteArray> contents;
    for (const CRecoveryEntry& entry : entries) {
        EXPECT_NE(entry.strOwner, running.GetOwner());
        EXPECT_EQ(entry.info.strTitle, QStringLiteral("Vantorel1")); // same title, separate copies
        contents.insert(ReadAll(entry.strDocumentPath));
    }
    EXPECT_EQ(contents, (std::set<QByteArray>{doc1, doc2}));

    // A second program starting meanwhile finds them taken.
    CRecoveryFolder second(dir);
    ASSERT_TRUE(second.Open(strError));
    EXPECT_TRUE(second.ClaimStaleEntries().empty());

    // "Later": the first lets them go, and they are offered again.
    first.ReleaseClaims();
    const std::vector<CRecoveryEntry> again = second.ClaimStaleEntries();
    EXPECT_EQ(again.size(), 2u);

    // Recover one (it moves under the program's own lock), discard the other.
    QString adopted;
    ASSERT_TRUE(second.AdoptEntry(again[0], adopted));
    EXPECT_TRUE(contents.count(ReadAll(second.DocumentPathOf(adopted))));
    second.DiscardEntry(again[1]);
    second.ReleaseClaims();

    CRecoveryFolder third(dir);
    ASSERT_TRUE(third.Open(strError));
    EXPECT_TRUE(third.ClaimStaleEntries().empty()); // the adopted copy belongs to a running program
    // Nothing of the program that died is left, its lock included.
    const QStringList left = QDir(dir).entryList(QDir::Files);
    for (const QString& name : left)
        EXPECT_TRUE(name.startsWith(running.GetOwner()) || name.startsWith(first.GetOwner())
                    || name.startsWith(second.GetOwner()) || name.startsWith(third.GetOwner()))
            << name.toStdString();

    // A clean exit takes the program's copies and lock with it.
    second.RemoveOwnFiles();
    for (const QString& name : QDir(dir).entryList(QDir::Files))
        EXPECT_FALSE(name.startsWith(second.GetOwner())) << name.toStdString();
}

TEST(RecoveryFolder, ADamagedCopyIsOfferedAndKeptUntilDiscarded)
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("recovery"));
    LeaveCopies(dir, {QByteArray("\x02\x00\x00\x00garbage", 11)});
    // A copy whose description is gone is still offered.
    for (const QString& name : QDir(dir).entryList({QStringLiteral("*.info")}, QDir::Files))
        QFile::remove(QDir(dir).filePath(name));

    CRecoveryFolder folder(dir);
    QString strError;
    ASSERT_TRUE(folder.Open(strError));
    std::vector<CRecoveryEntry> entries = folder.ClaimStaleEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_FALSE(entries[0].bHasInfo);
    EXPECT_EQ(entries[0].info.strTitle, entries[0].strName);
    CVantorelDoc doc;
    EXPECT_FALSE(ReadDocumentFile(doc, entries[0].strDocumentPath, strError));
    folder.ReleaseClaims();
    EXPECT_TRUE(QFile::exists(entries[0].strDocumentPath));

    CRecoveryFolder next(dir);
    ASSERT_TRUE(next.Open(strError));
    entries = next.ClaimStaleEntries();
    ASSERT_EQ(entries.size(), 1u);
    next.DiscardEntry(entries[0]);
    next.ReleaseClaims();
    EXPECT_FALSE(QFile::exists(entries[0].strDocumentPath));
}

TEST(RecoveryFolder, AFolderThatCannotBeWrittenIsReportedAndTriedAgain)
{
    QTemporaryDir tmp;
    // A file where the folder should be: no permission bits stop root, this does.
    const QString blocker = tmp.filePath(QStringLiteral("state"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    CRecoveryFolder folder(blocker + QStringLiteral("/vantorel/recovery"));
    QString strError;
    EXPECT_FALSE(folder.Open(strError));
    EXPECT_FALSE(strError.isEmpty());
    ASSERT_TRUE(QFile::remove(blocker));
    EXPECT_TRUE(folder.Open(strError));
}

TEST(RecoveryFolder, AFullDiskFailsTheWriteAndKeepsTheLastCopy)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    const QByteArray small = OutlineBytes("small\n");
    QString strError;
    ASSERT_TRUE(CRecoveryFolder::WriteEntry(dir, QStringLiteral("o-1"), small, CRecoveryInfo{}, strError));
    CVantorelDoc big;
    BuildOutline(big.m_bank, "a\n");
    for (int i = 0; i < 3000; ++i)
        big.GetFirstItem()->SetContent(CString(std::string(4096, 'x').c_str()));
    const QByteArray large = WriteDocumentBytes(big) + QByteArray(64 * 1024, 'y');

    // A file-size limit in a child stands for a disk that fills up.
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {16 * 1024, 16 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QString strChildError;
        const bool bOk = CRecoveryFolder::WriteEntry(dir, QStringLiteral("o-1"), large, CRecoveryInfo{}, strChildError);
        ::_exit(bOk ? 0 : strChildError.isEmpty() ? 2 : 3);
    }
    int nStatus = -1;
    ::waitpid(pid, &nStatus, 0);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 3);
    EXPECT_EQ(ReadAll(QDir(dir).filePath(QStringLiteral("o-1.vtl"))), small);
    // And the temporary of the failed write is gone.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 2);
}

class RecoveryKeeperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int s_argc = 1;
        static char s_name[] = "recovery-test";
        static char* s_argv[] = {s_name, nullptr};
        if (!QCoreApplication::instance())
            m_pApp = std::make_unique<QCoreApplication>(s_argc, s_argv);
        m_dir = m_tmp.filePath(QStringLiteral("recovery"));
    }

    QByteArray CopyOf(const CRecoveryFolder& folder, const CRecoveryKeeper& keeper, const CVantorelDoc& doc)
    {
        return ReadAll(folder.DocumentPathOf(keeper.EntryNameOf(&doc)));
    }

    std::unique_ptr<QCoreApplication> m_pApp;
    QTemporaryDir m_tmp;
    QString m_dir;
};

TEST_F(RecoveryKeeperTest, TheCopyFollowsEveryCommandAndGoesWithASave)
{
    CRecoveryFolder folder(m_dir);
    CRecoveryKeeper keeper(folder);
    CVantorelDoc doc;
    doc.OnNewDocument();
    doc.SetTitle(QStringLiteral("Vantorel1"));
    keeper.Watch(&doc);
    EXPECT_FALSE(QDir(m_dir).exists()) << "nothing is written before a change";

    // Many commands in a row: later ones wait for the write in flight.
    for (int i = 0; i < 50; ++i)
        AppendItem(doc, ("item" + std::to_string(i)).c_str());
    keeper.WaitForWrites();
    EXPECT_EQ(CopyOf(folder, keeper, doc), WriteDocumentBytes(doc));
    CRecoveryInfo info;
    ASSERT_TRUE(CRecoveryFolder::ReadInfo(folder.InfoPathOf(keeper.EntryNameOf(&doc)), info));
    EXPECT_EQ(info.strTitle, QStringLiteral("Vantorel1"));
    EXPECT_TRUE(info.strOriginalPath.isEmpty());
    EXPECT_EQ(info.nItems, 51);
    EXPECT_LE(qAbs(info.lastChange.secsTo(QDateTime::currentDateTimeUtc())), 5);

    // Undo ends outside any scope and counts too.
    doc.Undo();
    doc.SetModifiedFlag(true);
    keeper.WaitForWrites();
    EXPECT_EQ(CopyOf(folder, keeper, doc), WriteDocumentBytes(doc));

    // A command that marks nothing writes nothing.
    const QByteArray before = CopyOf(folder, keeper, doc);
    { CUndoManager scope(&doc); }
    keeper.WaitForWrites();
    EXPECT_EQ(CopyOf(folder, keeper, doc), before);

    // Saved while a write is in flight: that write's copy goes too.
    AppendItem(doc, "last");
    keeper.DocumentSaved(&doc);
    keeper.WaitForWrites();
    EXPECT_FALSE(QFile::exists(folder.DocumentPathOf(keeper.EntryNameOf(&doc))));
    AppendItem(doc, "after the save");
    keeper.WaitForWrites();
    EXPECT_EQ(CopyOf(folder, keeper, doc), WriteDocumentBytes(doc));

    // No to saving, and a change after all: the copy holds the change.
    keeper.DocumentDiscarded(&doc);
    AppendItem(doc, "after the No");
    keeper.WaitForWrites();
    EXPECT_EQ(CopyOf(folder, keeper, doc), WriteDocumentBytes(doc));
    // No to saving, and the window closes: the copy goes.
    const QString path = folder.DocumentPathOf(keeper.EntryNameOf(&doc));
    keeper.DocumentDiscarded(&doc);
    keeper.Unwatch(&doc);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(RecoveryKeeperTest, TwoDocumentsOfOneTitleKeepTwoCopies)
{
    CRecoveryFolder folder(m_dir);
    CRecoveryKeeper keeper(folder);
    CVantorelDoc docs[2];
    for (CVantorelDoc& doc : docs) {
        doc.OnNewDocument();
        doc.SetTitle(QStringLiteral("same.vtl"));
        keeper.Watch(&doc);
    }
    AppendItem(docs[0], "in the first");
    AppendItem(docs[1], "in the second");
    keeper.WaitForWrites();
    EXPECT_NE(keeper.EntryNameOf(&docs[0]), keeper.EntryNameOf(&docs[1]));
    for (CVantorelDoc& doc : docs)
        EXPECT_EQ(CopyOf(folder, keeper, doc), WriteDocumentBytes(doc));
    // Closed without being asked (not modified): nothing but a save, a No
    // or a clean exit removes a copy.
    keeper.Unwatch(&docs[0]);
    keeper.Unwatch(&docs[1]);
    EXPECT_EQ(QDir(m_dir).entryList({QStringLiteral("*.vtl")}, QDir::Files).size(), 2);
}

TEST_F(RecoveryKeeperTest, AnUnwritableFolderTurnsRecoveryOffUntilItCanBeWritten)
{
    QFile blocker(m_dir);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CRecoveryFolder folder(m_dir + QStringLiteral("/sub"));
    CRecoveryKeeper keeper(folder);
    CVantorelDoc doc;
    doc.OnNewDocument();
    keeper.Watch(&doc);
    AppendItem(doc, "one");
    keeper.WaitForWrites();
    EXPECT_FALSE(keeper.GetProblem().isEmpty());
    EXPECT_NE(DumpOutline(doc.m_bank).find("one"), std::string::npos); // editing went on

    ASSERT_TRUE(QFile::remove(m_dir));
    AppendItem(doc, "two");
    keeper.WaitForWrites();
    EXPECT_TRUE(keeper.GetProblem().isEmpty()) << keeper.GetProblem().toStdString();
    EXPECT_EQ(CopyOf(folder, keeper, doc), WriteDocumentBytes(doc));
    keeper.Unwatch(&doc, true);
}
