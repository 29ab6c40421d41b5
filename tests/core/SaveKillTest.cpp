// A save killed at any moment: a child process saves a large document over
// the file and is killed with SIGKILL after a random delay, again and again.
// The file must always be the old document or the new one, byte for byte,
// and the next save that completes must leave no temporary file behind.
// VANTOREL_KILLED_SAVES sets the number of kills (a thousand for a long run).

#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// About a megabyte of outline; nVariant changes every title.
void FillDocument(CVantorelDoc& doc, int nVariant)
{
    CEntity* pPrev = nullptr;
    for (int i = 0; i < 20000; ++i) {
        CEntity* pItem = doc.m_bank.NewInstance();
        pItem->SetTitle(CString(("item " + std::to_string(i) + " of version " + std::to_string(nVariant)).c_str()));
        pItem->SetContent(CString(std::string(16 + i % 32, static_cast<char>('a' + nVariant)).c_str()));
        if (pPrev)
            pItem->InsertAfter(pPrev);
        else
            pItem->LinkAsFirstChild(&doc.m_bank);
        pPrev = pItem;
    }
}

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

TEST(SaveKill, AKilledSaveLeavesTheOldFileOrTheNewOne)
{
    const int nKills = qEnvironmentVariableIsSet("VANTOREL_KILLED_SAVES")
                           ? qEnvironmentVariableIntValue("VANTOREL_KILLED_SAVES")
                           : 60;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPath = dir.filePath(QStringLiteral("big.vtl"));

    CVantorelDoc docs[2];
    FillDocument(docs[0], 0);
    FillDocument(docs[1], 1);
    const QByteArray bytes[2] = {WriteDocumentBytes(docs[0]), WriteDocumentBytes(docs[1])};
    QString strError;
    ASSERT_TRUE(WriteDocumentFile(docs[0], strPath, strError)) << strError.toStdString();

    // A child's save is slower than the parent's (its pages are copied on
    // write): time one whole child, and spread the delays over a little more.
    const auto saveInChild = [&](int nWhich) {
        const pid_t pid = fork();
        if (pid == 0) {
            QString strChildError;
            _exit(WriteDocumentFile(docs[nWhich], strPath, strChildError) ? 0 : 1);
        }
        return pid;
    };
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pidTimed = saveInChild(1);
    ASSERT_NE(pidTimed, -1);
    int nTimedStatus = 0;
    ASSERT_EQ(waitpid(pidTimed, &nTimedStatus, 0), pidTimed);
    ASSERT_TRUE(WIFEXITED(nTimedStatus) && WEXITSTATUS(nTimedStatus) == 0);
    const auto nChildUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_EQ(ReadAll(strPath), bytes[1]);
    std::mt19937 rng(4242);
    // The longest delay follows the outcomes (longer after an old file,
    // shorter after a new one), so that the kills keep landing around the
    // moment the new file takes the old one's place however busy the machine.
    double dMaxUs = static_cast<double>(nChildUs) * 1.2;

    int nOld = 0;
    int nNew = 0;
    int nCurrent = 1; // which document the file holds
    for (int i = 0; i < nKills; ++i) {
        const int nNext = 1 - nCurrent;
        const pid_t pid = saveInChild(nNext);
        ASSERT_NE(pid, -1);
        usleep(static_cast<useconds_t>(std::uniform_real_distribution<double>(0, dMaxUs)(rng)));
        kill(pid, SIGKILL);
        int nStatus = 0;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        // A child that finished before the kill must have saved.
        if (WIFEXITED(nStatus)) {
            ASSERT_EQ(WEXITSTATUS(nStatus), 0) << "kill " << i;
        }

        const QByteArray now = ReadAll(strPath);
        if (now == bytes[nNext]) {
            ++nNew;
            nCurrent = nNext;
            dMaxUs *= 0.9;
        } else {
            ASSERT_EQ(now, bytes[nCurrent]) << "kill " << i << ": the file is neither the old document nor the new one";
            ++nOld;
            dMaxUs *= 1.1;
        }
    }
    // Both outcomes were seen, so the kills did land during the saves.
    if (nKills >= 20) {
        EXPECT_GT(nOld, 0);
        EXPECT_GT(nNew, 0);
    }
    std::printf("%d killed saves: %d left the old file, %d the new one\n", nKills, nOld, nNew);

    ASSERT_TRUE(WriteDocumentFile(docs[1 - nCurrent], strPath, strError)) << strError.toStdString();
    EXPECT_EQ(ReadAll(strPath), bytes[1 - nCurrent]);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList{"big.vtl"})
        << "no temporary file is left after a save that completes";
}

} // namespace
