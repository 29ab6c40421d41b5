#include "TestFiles.h"

#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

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
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }

    QStringList Entries() const { return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System); }

    static unsigned Mode(const QString& strPath)
    {
        struct stat st = {};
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
    limit.rlim_cur = 100;
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    QString strError;
    const bool bSaved = WriteDocumentFile(m_doc, Path("a.vtl"), strError);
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
    ASSERT_EQ(::chmod(QFile::encodeName(Path("a.vtl")).constData(), 0640), 0);
    QString strError;
    ASSERT_TRUE(WriteDocumentFile(m_doc, Path("a.vtl"), strError)) << strError.toStdString();
    EXPECT_EQ(ReadRaw(Path("a.vtl")), WriteDocumentBytes(m_doc));
    EXPECT_EQ(Mode(Path("a.vtl")), 0640u);
}

TEST_F(DocumentFileIo, SavingThroughASymbolicLinkReplacesItsTarget)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("real"));
    WriteRaw(Path("real/a.vtl"), "old");
    ASSERT_TRUE(QFile::link(Path("real/a.vtl"), Path("link.vtl")));
    QString strError;
    ASSERT_TRUE(WriteDocumentFile(m_doc, Path("link.vtl"), strError)) << strError.toStdString();
    EXPECT_TRUE(QFileInfo(Path("link.vtl")).isSymLink());
    EXPECT_EQ(ReadRaw(Path("real/a.vtl")), WriteDocumentBytes(m_doc));
    EXPECT_EQ(QDir(Path("real")).entryList(QDir::Files), QStringList{"a.vtl"});
}

} // namespace
