/*
 * Saves documents to files and reads them back on a real file system, and checks the message and
 * what is left on disk after several kinds of failure. The fixture gives each test its own
 * temporary folder and a new document, and its raw helpers handle bytes without the code under
 * test. The second half reads the same bytes from memory, a regular file and a named pipe, turns
 * each result into one string and requires the three to agree, for whole files and for files cut
 * short.
 */
#include "TestFiles.h"

#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tests run as root in CI, so no failure here relies on file permissions:
// they come from a missing folder, a folder in place of the file, a full
// device and a file size limit.
class DocumentFileIo : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_doc.OnNewDocument();
    }

    QString Path(const char* pszName) const { return m_dir.filePath(QString::fromLatin1(pszName)); }

    static void WriteRaw(const QString& strPath, const QByteArray& bytes)
    {
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QByteArray ReadRaw(const QString& strPath)
    {
        QFile file(strPath);
        // The marker keeps a file that cannot be opened apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }

    QStringList Entries() const { return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System); }

    static unsigned Mode(const QString& strPath)
    {
        struct stat st = {};
        // Only the permission bits are kept, without the file type; 0 means that the file could
        // not be examined.
        return ::stat(QFile::encodeName(strPath).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    QTemporaryDir m_dir;
    CVantorelDoc m_doc;
};

TEST_F(DocumentFileIo, SavesAndReadsBack)
{
    QString strError;
    ASSERT_TRUE(WriteDocumentFile(m_doc, Path("a.vtl"), strError)) << strError.toStdString();
    EXPECT_EQ(ReadRaw(Path("a.vtl")), WriteDocumentBytes(m_doc));
    CVantorelDoc doc;
    ASSERT_TRUE(ReadDocumentFile(doc, Path("a.vtl"), strError)) << strError.toStdString();
    EXPECT_EQ(DescribeDocument(doc), kNewDocument);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(Entries(), QStringList{"a.vtl"}) << "no temporary file is left";
}

TEST_F(DocumentFileIo, ReadingFailuresNameTheFile)
{
    CVantorelDoc doc;
    QString strError;
    EXPECT_FALSE(ReadDocumentFile(doc, Path("missing.vtl"), strError));
    EXPECT_EQ(strError, Path("missing.vtl") + " was not found.");
    EXPECT_FALSE(ReadDocumentFile(doc, Path("nowhere/a.vtl"), strError));
    EXPECT_EQ(strError, Path("nowhere/a.vtl") + " contains an invalid path.");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.vtl"));
    EXPECT_FALSE(ReadDocumentFile(doc, Path("folder.vtl"), strError));
    EXPECT_EQ(strError, "Access to " + Path("folder.vtl") + " was denied.");
}

TEST_F(DocumentFileIo, AnEmptyFileOpensAsANewDocument)
{
    WriteRaw(Path("empty.vtl"), QByteArray());
    CVantorelDoc doc;
    QString strError;
    // Starts at 0 so that the -1 expected below must come from the read: an empty file has no
    // version number.
    int nVersion = 0;
    ASSERT_TRUE(ReadDocumentFile(doc, Path("empty.vtl"), strError, &nVersion)) << strError.toStdString();
    EXPECT_EQ(DescribeDocument(doc), kNewDocument);
    EXPECT_EQ(nVersion, -1);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocumentFileIo, AnUnknownVersionIsRefusedAndTheFileStaysAsItWas)
{
    const QByteArray newer = CFileBytes(3).Instance(1, 0, 0, "from a newer program").End().Bytes("more");
    WriteRaw(Path("newer.vtl"), newer);
    // Taken before the read, since equal bytes alone would not show that the file was written
    // again.
    const QDateTime modified = QFileInfo(Path("newer.vtl")).lastModified();
    CVantorelDoc doc;
    QString strError;
    int nVersion = 0;
    EXPECT_FALSE(ReadDocumentFile(doc, Path("newer.vtl"), strError, &nVersion));
    EXPECT_EQ(strError, "Unexpected file format.");
    EXPECT_EQ(nVersion, 3);
    EXPECT_EQ(ReadRaw(Path("newer.vtl")), newer);
    EXPECT_EQ(QFileInfo(Path("newer.vtl")).lastModified(), modified);
}

TEST_F(DocumentFileIo, ATruncatedFileIsAnUnexpectedFormat)
{
    WriteRaw(Path("cut.vtl"), WriteDocumentBytes(m_doc).left(30));
    CVantorelDoc doc;
    QString strError;
    EXPECT_FALSE(ReadDocumentFile(doc, Path("cut.vtl"), strError));
    EXPECT_EQ(strError, "Unexpected file format.");
}

TEST_F(DocumentFileIo, SavingIntoAMissingFolderFails)
{
    QString strError;
    EXPECT_FALSE(WriteDocumentFile(m_doc, Path("nowhere/a.vtl"), strError));
    EXPECT_EQ(strError, Path("nowhere/a.vtl") + " contains an invalid path.");
    EXPECT_TRUE(Entries().isEmpty());
}

TEST_F(DocumentFileIo, SavingOverAFolderFailsAndKeepsTheFolder)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.vtl"));
    QString strError;
    EXPECT_FALSE(WriteDocumentFile(m_doc, Path("folder.vtl"), strError));
    EXPECT_EQ(strError, "Access to " + Path("folder.vtl") + " was denied.");
    EXPECT_TRUE(QFileInfo(Path("folder.vtl")).isDir());
    EXPECT_EQ(Entries(), QStringList{"folder.vtl"});
}

TEST_F(DocumentFileIo, SavingToAFullDiskFails)
{
    if (!QFileInfo(QStringLiteral("/dev/full")).exists())
        GTEST_SKIP() << "no /dev/full";
    QString strError;
    EXPECT_FALSE(WriteDocumentFile(m_doc, QStringLiteral("/dev/full"), strError));
    EXPECT_EQ(strError, "Disk full while accessing /dev/full.");
    // A device is written in place, never replaced by a file.
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile());

    // The same through a symbolic link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), Path("full.vtl")));
    // The message names the path the caller gave, not the device that the link leads to.
    EXPECT_FALSE(WriteDocumentFile(m_doc, Path("full.vtl"), strError));
    EXPECT_EQ(strError, "Disk full while accessing " + Path("full.vtl") + ".");
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile());
}

TEST_F(DocumentFileIo, AFailedSaveLeavesTheOldFileIntact)
{
    const QByteArray old("the previous version of the document");
    WriteRaw(Path("a.vtl"), old);
    m_doc.GetFirstItem()->SetTitle(CString(std::string(4000, 't')));

    // Writing more than 100 bytes now fails (EFBIG), as a full disk would.
    struct rlimit saved = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limit = saved;
    // Only the soft limit is lowered, so that it can be raised again without privileges.
    limit.rlim_cur = 100;
    // Exceeding the limit raises SIGXFSZ, which ends the process by default; ignored, it lets the
    // write return an error.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    QString strError;
    const bool bSaved = WriteDocumentFile(m_doc, Path("a.vtl"), strError);
    // The limit holds for the whole process, so it is lifted before the checks, which may
    // themselves write output to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(bSaved);
    EXPECT_EQ(strError, "Failed to save document.");
    EXPECT_EQ(ReadRaw(Path("a.vtl")), old);
    EXPECT_EQ(Entries(), QStringList{"a.vtl"}) << "the temporary file is removed";
}

TEST_F(DocumentFileIo, SavingReplacesTheFileAndKeepsItsPermissions)
{
    WriteRaw(Path("a.vtl"), "old");
    // 0640 differs from the 0644 or 0600 that a new file commonly gets, so a match shows that the
    // mode was carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(Path("a.vtl")).constData(), 0640), 0);
    QString strError;
    ASSERT_TRUE(WriteDocumentFile(m_doc, Path("a.vtl"), strError)) << strError.toStdString();
    EXPECT_EQ(ReadRaw(Path("a.vtl")), WriteDocumentBytes(m_doc));
    EXPECT_EQ(Mode(Path("a.vtl")), 0640u);
}

TEST_F(DocumentFileIo, SavingThroughASymbolicLinkReplacesItsTarget)
{
    // The target lies in another folder than the link, so the last check can show that nothing is
    // left beside the target.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("real"));
    WriteRaw(Path("real/a.vtl"), "old");
    ASSERT_TRUE(QFile::link(Path("real/a.vtl"), Path("link.vtl")));
    QString strError;
    ASSERT_TRUE(WriteDocumentFile(m_doc, Path("link.vtl"), strError)) << strError.toStdString();
    EXPECT_TRUE(QFileInfo(Path("link.vtl")).isSymLink());
    EXPECT_EQ(ReadRaw(Path("real/a.vtl")), WriteDocumentBytes(m_doc));
    EXPECT_EQ(QDir(Path("real")).entryList(QDir::Files), QStringList{"a.vtl"});
}

// ---- the same bytes from memory, a regular file and a pipe ---------------------

// What a read gave, in one text: the outline or the message, and the version.
std::string Outcome(bool bLoaded, const CVantorelDoc& doc, const QString& strError, int nVersion)
{
    return (bLoaded ? DescribeDocument(doc) : "error " + strError.toStdString()) + " version "
        + std::to_string(nVersion);
}

std::string ReadFromMemory(const QByteArray& bytes)
{
    CVantorelDoc doc;
    QString strError;
    // -2 is neither a version nor the -1 of a file without one, so a result that was never set
    // would show in the text.
    int nVersion = -2;
    const bool bLoaded = ReadDocumentBytes(doc, bytes, strError, &nVersion);
    return Outcome(bLoaded, doc, strError, nVersion);
}

std::string ReadFromFile(const QString& strPath)
{
    CVantorelDoc doc;
    QString strError;
    int nVersion = -2;
    const bool bLoaded = ReadDocumentFile(doc, strPath, strError, &nVersion);
    return Outcome(bLoaded, doc, strError, nVersion);
}

// Through a named pipe that a thread fills and closes; the reader may stop
// before the end.
std::string ReadThroughPipe(const QString& strFifo, const QByteArray& bytes)
{
    const QByteArray fifo = QFile::encodeName(strFifo);
    ::unlink(fifo.constData());
    if (::mkfifo(fifo.constData(), 0600) != 0)
        return "no pipe";
    // If the reader stops early, the next write raises SIGPIPE, which would end the test process;
    // ignored, it makes write return -1 and the loop stops.
    auto previousHandler = std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] {
        // Opening a pipe for writing blocks until a reader opens it, hence the separate thread.
        // With no bytes to send, the loop is skipped and the close alone gives the reader its end
        // of file.
        const int fd = ::open(fifo.constData(), O_WRONLY | O_CLOEXEC);
        for (qsizetype nDone = 0; fd >= 0 && nDone < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.constData() + nDone, static_cast<size_t>(bytes.size() - nDone));
            if (n <= 0)
                break; // the reader is gone
            nDone += n;
        }
        if (fd >= 0)
            ::close(fd);
    });
    const std::string outcome = ReadFromFile(strFifo);
    writer.join();
    std::signal(SIGPIPE, previousHandler);
    return outcome;
}

// A version 2 outline of about 300 KB: texts of every length up to 300 bytes,
// so that the reader's 64 KB pieces end inside fields of different kinds, a
// content longer than a piece, wide texts and reference copies.
QByteArray LargeFile()
{
    CFileBytes file(2);
    for (NodeId i = 1; i <= 1500; ++i) {
        const std::string title(static_cast<size_t>(i * 7 % 301), static_cast<char>('a' + i % 26));
        // The first condition that fits wins: 99 is a multiple of both 9 and 11 and becomes a
        // reference copy. Item 9 refers to item 4, as 9 / 2 rounds down.
        if (i % 9 == 0) {
            file.Reference(i, i - 1, 0, i / 2, title);
        } else if (i % 11 == 0) {
            // "日本" as a wide text of two characters.
            file.Int(1).Int(i).Int(i - 1).Int(0);
            // The three marker bytes are followed by the length in characters, 2, and then two
            // bytes for each character, low byte first: E5 65 is U+65E5.
            file.Bytes(std::string_view("\xff\xfe\xff\x02\xe5\x65\x2c\x67", 8)).Str("").Int(1);
        } else {
            // Item 700 is a multiple of neither 9 nor 11, so it does reach this branch and carries
            // the long content; its 70000 bytes exceed a piece of 65536.
            file.Instance(i, i - 1, 0, title, i == 700 ? std::string(70000, 'c') : std::string("x"), i % 2);
        }
    }
    return file.End(2, 1, 33.5);
}

struct SourceCase
{
    const char* pszName;
    QByteArray bytes;
    bool bLoads = true;
};

class DocumentSources : public DocumentFileIo, public testing::WithParamInterface<SourceCase>
{
};

TEST_P(DocumentSources, GiveTheSameDocument)
{
    const QByteArray& bytes = GetParam().bytes;
    WriteRaw(Path("a.vtl"), bytes);
    const std::string expected = ReadFromMemory(bytes);
    // Without this check, three identical failures would pass as agreement. Searching backwards
    // from position 0 finds "error" only at the very start of the text.
    EXPECT_EQ(expected.rfind("error", 0) != 0, GetParam().bLoads) << expected;
    EXPECT_EQ(ReadFromFile(Path("a.vtl")), expected);
    EXPECT_EQ(ReadThroughPipe(Path("pipe"), bytes), expected);
}

// Bytes after the end of the document do not make a read fail, so the file with trailing bytes is
// expected to load.
INSTANTIATE_TEST_SUITE_P(
    Files, DocumentSources,
    testing::Values(SourceCase{"Empty", QByteArray()},
                    SourceCase{"Version0", CFileBytes(0).Instance(1, 0, 0, "A", "a").Instance(2, 0, 1, "B").End()},
                    SourceCase{"Version1", CFileBytes(1).Instance(1, 0, 0, "A", "a").Reference(2, 1, 0, 1).End(0, 1)},
                    SourceCase{"UnknownVersion", CFileBytes(3).Instance(1, 0, 0, "A").End(), false},
                    SourceCase{"TrailingBytes", CFileBytes(2).Instance(1, 0, 0, "A").End().Bytes("trailing")},
                    SourceCase{"Large", LargeFile()}),
    [](const testing::TestParamInfo<SourceCase>& info) { return info.param.pszName; });

// Every length short of the whole file fails the same way from every source;
// for the large file, the lengths around the ends of its 64 KB pieces and in
// its long content.
TEST_F(DocumentFileIo, ATruncatedFileFailsAlikeFromEverySource)
{
    // The raw bytes in the middle are item 2: four numbers, a wide text of one character, an empty
    // text and a last number, 16 + 6 + 1 + 4 = 27 bytes. Cuts thus fall inside a wide text as
    // well.
    const QByteArray small = CFileBytes(2)
                                 .Instance(1, 0, 0, std::string(300, 't'), "\x93\xfa")
                                 .Bytes(std::string_view("\x01\0\0\0\x02\0\0\0\x01\0\0\0\0\0\0\0"
                                                         "\xff\xfe\xff\x01\xe5\x65\0\x01\0\0\0", 27))
                                 .Reference(3, 2, 0, 1, "r")
                                 .End();
    const QByteArray large = LargeFile();
    struct Cut
    {
        const QByteArray* pFile;
        qsizetype nLength;
    };
    std::vector<Cut> cuts;
    // Starts at 1 because a file of no bytes is not a truncated one: it opens as a new document.
    for (qsizetype n = 1; n < small.size(); ++n)
        cuts.push_back({&small, n});
    // No title comes near 70000 bytes, so the search finds the content of item 700, and 30000
    // bytes further on is still inside it.
    const qsizetype nInLongContent = large.indexOf(std::string(70000, 'c').c_str()) + 30000;
    // 65536 and 131072 are the ends of the first two pieces; 12 bytes to either side give 25 cuts
    // around each point.
    for (qsizetype nMiddle : {qsizetype{65536}, qsizetype{131072}, nInLongContent}) {
        for (qsizetype n = nMiddle - 12; n <= nMiddle + 12; ++n)
            cuts.push_back({&large, n});
    }
    for (const Cut& cut : cuts) {
        const QByteArray bytes = cut.pFile->left(cut.nLength);
        // The version takes the first four bytes, so a cut after 3 bytes reports -1 and a cut
        // after 4 already reports 2.
        const std::string expected =
            std::string("error Unexpected file format. version ") + (cut.nLength < 4 ? "-1" : "2");
        WriteRaw(Path("cut.vtl"), bytes);
        ASSERT_EQ(ReadFromMemory(bytes), expected) << cut.nLength;
        ASSERT_EQ(ReadFromFile(Path("cut.vtl")), expected) << cut.nLength;
        ASSERT_EQ(ReadThroughPipe(Path("pipe"), bytes), expected) << cut.nLength;
    }
}

} // namespace
