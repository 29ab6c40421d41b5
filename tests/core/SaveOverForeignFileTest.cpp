// Saving over a file that is not simply ours: one we may not write, one with
// other hard links, one of another owner. Run as root too: a file's
// permission bits decide, not what root could force.

#include "TestOutline.h"

#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"
#include "storage/FileException.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty, which never equals the 12 bytes of m_old, so an
// unreadable file fails the comparison.
QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The keyword struct is required here, because stat also names the function called below.
struct stat StatOf(const QString& strPath)
{
    struct stat st = {};
    ::stat(QFile::encodeName(strPath).constData(), &st);
    return st;
}

// WriteOnly truncates and rewrites the existing file instead of replacing it, so its inode and
// other hard links stay. The helper returns void because ASSERT_TRUE needs that, and a failed
// assertion leaves only this helper, not the calling test.
void WriteRaw(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class SaveOverForeignFile : public ::testing::Test
{
protected:
    // Gives each test a file whose bytes differ from the document in memory, so a refused save and
    // a completed one can be told apart by content.
    void SetUp() override
    {
        m_path = m_dir.filePath(QStringLiteral("doc.vtl"));
        BuildOutline(m_doc.m_bank, "new\n");
        m_old = QByteArray("old contents");
        WriteRaw(m_path, m_old);
    }

    QTemporaryDir m_dir;
    QString m_path;
    CVantorelDoc m_doc;
    QByteArray m_old;
};

} // namespace

TEST_F(SaveOverForeignFile, AFileTheUserMayNotWriteIsRefusedAndLeftAlone)
{
    struct Case
    {
        const char* pszWhat;
        uid_t nOwner;
        mode_t nMode;
    };
    const uid_t nMe = ::geteuid();
    // 0464 grants write to the group but not to the owner. The owner's bits alone apply to the
    // owner, so the group's write bit must not let the save through.
    std::vector<Case> cases = {{"read-only", nMe, 0444}, {"owner may not write", nMe, 0464}};
    // Another owner's file needs root to make.
    if (nMe == 0)
        cases.push_back({"another owner's", 4242, 0644});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // Needs the mode and owner put back at the end of the previous round, since without root a
        // read-only file could not be opened for writing here.
        WriteRaw(m_path, m_old);
        // A group of -1 leaves the group as it is.
        ASSERT_EQ(::chown(QFile::encodeName(m_path).constData(), c.nOwner, static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(m_path).constData(), c.nMode), 0);
        const struct stat before = StatOf(m_path);
        QString strError;
        EXPECT_FALSE(WriteDocumentFile(m_doc, m_path, strError));
        EXPECT_EQ(strError, CFileException::GetErrorMessage(CFileException::accessDenied, m_path));
        EXPECT_EQ(ReadAll(m_path), m_old);
        const struct stat after = StatOf(m_path);
        // An unchanged inode shows that the file was not swapped for a new one with equal bytes.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, c.nOwner);
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1) << "no temporary left";
        ::chmod(QFile::encodeName(m_path).constData(), 0644);
        ::chown(QFile::encodeName(m_path).constData(), nMe, static_cast<gid_t>(-1));
    }
}

TEST_F(SaveOverForeignFile, AFileWithOtherLinksIsWrittenInPlace)
{
    const QString other = m_dir.filePath(QStringLiteral("other-name.vtl"));
    // Both names now lead to one inode. Renaming a new file over m_path would leave the other name
    // on the old contents.
    ASSERT_EQ(::link(QFile::encodeName(m_path).constData(), QFile::encodeName(other).constData()), 0);
    // Longer than the new document, so that what is left over must be cut.
    WriteRaw(m_path, QByteArray(4096, 'z'));
    const struct stat before = StatOf(m_path);
    QString strError;
    ASSERT_TRUE(WriteDocumentFile(m_doc, m_path, strError)) << strError.toStdString();
    const QByteArray expected = WriteDocumentBytes(m_doc);
    EXPECT_EQ(ReadAll(m_path), expected);
    EXPECT_EQ(ReadAll(other), expected);
    const struct stat after = StatOf(m_path);
    EXPECT_EQ(after.st_ino, before.st_ino);
    // A replaced file would have a new inode with a single link.
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 2) << "the synced copy is gone";
}

// The test process is neither user 4242 nor, normally, in group 4343, so the last 6 of 0666 is
// what permits the write. The inode is not compared: owner, group and mode must survive however
// the bytes get there.
TEST_F(SaveOverForeignFile, AnotherOwnersFileWeMayWriteKeepsItsOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a file of another owner needs root";
    ASSERT_EQ(::chown(QFile::encodeName(m_path).constData(), 4242, 4343), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(m_path).constData(), 0666), 0);
    QString strError;
    ASSERT_TRUE(WriteDocumentFile(m_doc, m_path, strError)) << strError.toStdString();
    EXPECT_EQ(ReadAll(m_path), WriteDocumentBytes(m_doc));
    const struct stat after = StatOf(m_path);
    EXPECT_EQ(after.st_uid, 4242u);
    EXPECT_EQ(after.st_gid, 4343u);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(after.st_mode & 07777, 0666u);
}
