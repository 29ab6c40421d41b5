/*
 * Records a regular file's size, modification time and SHA-256 hash, then compares them with the
 * file on disk later. Matching size and time settle the comparison without reading the contents.
 */
#include "storage/FileIdentity.h"

#include <QCryptographicHash>
#include <QFile>

#include <sys/stat.h>

CFileIdentity CFileIdentity::Of(const QString& strPath)
{
    CFileIdentity id;
    struct stat st = {};
    // A directory or missing file yields the default identity, with bExists false.
    if (::stat(QFile::encodeName(strPath).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return id;
    id.bExists = true;
    id.nSize = st.st_size;
    id.nModifiedNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    QFile file(strPath);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (file.open(QIODevice::ReadOnly) && hash.addData(&file))
        id.hash = hash.result();
    return id;
}

bool CFileIdentity::ChangedOnDisk(const QString& strPath) const
{
    struct stat st = {};
    if (::stat(QFile::encodeName(strPath).constData(), &st) != 0)
        return false;
    const qint64 nModifiedNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (bExists && st.st_size == nSize && nModifiedNs == this->nModifiedNs)
        return false;
    const CFileIdentity now = Of(strPath);
    // If no file was remembered, whatever now exists at the path counts as changed.
    return !bExists || now.nSize != nSize || now.hash != hash;
}
