/*
 * Keeps each recovery copy as a pair of files in one folder, the document bytes and a small JSON
 * description, and decides by flock whose pairs this process may take over. ClaimStaleEntries
 * gathers the locks of other owners in m_claims, AdoptEntry and DiscardEntry act only on owners
 * found there, and ReleaseClaims ends the round by closing those descriptors. This process's own
 * lock is held apart in m_nLockFd, from Open until RemoveOwnFiles or the destructor. File names
 * carry the ownership: a copy's name begins with its owner and a dash, so matching a prefix finds
 * what belongs together.
 */
#include "storage/RecoveryFolder.h"

#include "storage/DocumentFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String kDocumentSuffix(".vtl");
const QLatin1String kInfoSuffix(".info");
const QLatin1String kLockSuffix(".lock");

// Opens the lock file and takes its flock; -1 when another process holds it.
// The file must still be the one at the path once locked: a program that
// removes a lock file holds its flock while it does, so a descriptor on a
// removed file is never a lock.
int TakeLock(const QString& strPath)
{
    const QByteArray path = QFile::encodeName(strPath);
    // Another round is needed only when the file locked was no longer the one at the path; O_CREAT
    // then makes or opens the current one. A lock held elsewhere ends the search at once.
    for (int nAttempt = 0; nAttempt < 8; ++nAttempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
        struct stat held = {};
        struct stat named = {};
        // Between open and flock the former holder may have removed the file. The lock would then
        // be on an inode without a name, while another process could create the path anew and lock
        // that, and both would think they own it. Comparing inode and device rules this out.
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_ino == named.st_ino
            && held.st_dev == named.st_dev)
            return fd;
        ::close(fd);
    }
    return -1;
}

QString BootId()
{
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed()) : QString();
}

QString OwnerOf(const QString& strName)
{
    // The last dash splits the name: "4711xab-3" gives "4711xab". Without a dash, or with only a
    // leading one, the result is empty, and ClaimStaleEntries skips the file.
    const qsizetype nDash = strName.lastIndexOf(u'-');
    return nDash > 0 ? strName.left(nDash) : QString();
}

} // namespace

QString CRecoveryFolder::DefaultLocation()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // The rules say a relative path there is to be ignored.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/vantorel/recovery");
}

CRecoveryFolder::CRecoveryFolder(QString strDir) : m_strDir(std::move(strDir))
{
    // The random part tells apart two processes that were given the same pid. Digits, the x and
    // base 36 letters never contain a dash, which OwnerOf and the prefix matches rely on.
    m_strOwner = QString::number(QCoreApplication::applicationPid()) + u'x'
        + QString::number(QRandomGenerator::global()->generate64(), 36);
}

CRecoveryFolder::~CRecoveryFolder()
{
    // Closing the own lock without removing files is deliberate: copies still in the folder can
    // then be claimed by the next program. RemoveOwnFiles has to be called first when nothing
    // should stay.
    ReleaseClaims();
    if (m_nLockFd >= 0)
        ::close(m_nLockFd);
}

bool CRecoveryFolder::Open(QString& strError)
{
    if (m_nLockFd >= 0)
        return true;
    QDir dir(m_strDir);
    // The permissions are narrowed only on a folder created here; one that exists already keeps
    // its own.
    if (!dir.exists()) {
        // Cleared so that an old errno is not reported as the reason when mkpath fails without
        // setting one; EACCES then stands in.
        errno = 0;
        if (!QDir().mkpath(m_strDir)) {
            strError = QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EACCES));
            return false;
        }
        // Copies of documents are for this user's eyes only.
        QFile::setPermissions(m_strDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    errno = 0;
    const int fd = TakeLock(m_strDir + u'/' + m_strOwner + kLockSuffix);
    if (fd < 0) {
        strError = QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EACCES));
        return false;
    }
    // For people reading the folder; the flock is what counts.
    const QByteArray text = QByteArray::number(QCoreApplication::applicationPid()) + '\n' + BootId().toLatin1() + '\n';
    if (::ftruncate(fd, 0) == 0 && ::write(fd, text.constData(), static_cast<size_t>(text.size())) < 0) {
        // Only the description is lost.
    }
    m_nLockFd = fd;
    return true;
}

QString CRecoveryFolder::NewEntryName()
{
    // The counter only goes up, so a name is not given out again after its files were removed.
    return m_strOwner + u'-' + QString::number(m_nNextEntry++);
}

QString CRecoveryFolder::DocumentPathOf(const QString& strName) const
{
    return m_strDir + u'/' + strName + kDocumentSuffix;
}

QString CRecoveryFolder::InfoPathOf(const QString& strName) const
{
    return m_strDir + u'/' + strName + kInfoSuffix;
}

QByteArray CRecoveryFolder::InfoBytes(const CRecoveryInfo& info)
{
    QJsonObject obj;
    obj.insert(QStringLiteral("path"), info.strOriginalPath);
    obj.insert(QStringLiteral("title"), info.strTitle);
    // Stored in UTC, so that changes recorded under different time zones still sort in their true
    // order.
    obj.insert(QStringLiteral("changed"), info.lastChange.toUTC().toString(Qt::ISODateWithMs));
    obj.insert(QStringLiteral("items"), info.nItems);
    return QJsonDocument(obj).toJson();
}

bool CRecoveryFolder::ReadInfo(const QString& strPath, CRecoveryInfo& info)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reads at most 1 MiB. A longer description is cut, and JSON that does not parse counts as no
    // description; info is then left as it was.
    const QJsonDocument json = QJsonDocument::fromJson(file.read(1 << 20));
    if (!json.isObject())
        return false;
    // A missing key is no failure: it gives an empty string, an invalid time or 0.
    const QJsonObject obj = json.object();
    info.strOriginalPath = obj.value(QStringLiteral("path")).toString();
    info.strTitle = obj.value(QStringLiteral("title")).toString();
    info.lastChange = QDateTime::fromString(obj.value(QStringLiteral("changed")).toString(), Qt::ISODateWithMs);
    info.nItems = obj.value(QStringLiteral("items")).toInteger();
    return true;
}

bool CRecoveryFolder::WriteEntry(const QString& strDir, const QString& strName, const QByteArray& document,
                                 const CRecoveryInfo& info, QString& strError)
{
    const QString base = strDir + u'/' + strName;
    // The document goes first, and its failure stops the description from being written. A crash
    // between the two leaves a copy without a current description, which ClaimStaleEntries can
    // still list.
    return WriteFileAtomically(base + kDocumentSuffix, document, strError)
        && WriteFileAtomically(base + kInfoSuffix, InfoBytes(info), strError);
}

void CRecoveryFolder::RemoveEntry(const QString& strName)
{
    // The description goes first: if the removal is cut short, the copy is still there to be
    // listed, whereas a lone description would never be.
    QFile::remove(InfoPathOf(strName));
    QFile::remove(DocumentPathOf(strName));
}

void CRecoveryFolder::RemoveOwnFiles()
{
    if (m_nLockFd < 0)
        return;
    QDir dir(m_strDir);
    const QString prefix = m_strOwner + u'-';
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (name.startsWith(prefix))
            dir.remove(name);
    }
    // The name is removed before the descriptor is closed, so the flock covers the removal as
    // TakeLock expects. With m_nLockFd back at -1 the destructor closes nothing twice, and Open
    // may start over.
    dir.remove(m_strOwner + kLockSuffix);
    ::close(m_nLockFd);
    m_nLockFd = -1;
}

std::vector<CRecoveryEntry> CRecoveryFolder::ClaimStaleEntries()
{
    std::vector<CRecoveryEntry> entries;
    QDir dir(m_strDir);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // Every owner with a copy or a lock here, each asked once.
    std::map<QString, bool> owners;
    for (const QString& name : names) {
        QString owner;
        // Descriptions alone name no owner here. Lock files do, so that a lock left without copies
        // is claimed too and ReleaseClaims can remove it.
        if (name.endsWith(kDocumentSuffix))
            owner = OwnerOf(name.chopped(kDocumentSuffix.size()));
        else if (name.endsWith(kLockSuffix))
            owner = name.chopped(kLockSuffix.size());
        if (owner.isEmpty() || owner == m_strOwner)
            continue;
        if (owners.find(owner) == owners.end()) {
            // An owner claimed by an earlier call must be recognised here: flock belongs to the
            // open file, so a second TakeLock would fail against this process's own descriptor.
            bool bClaimed = m_claims.find(owner) != m_claims.end();
            if (!bClaimed) {
                // An owner whose lock file is gone is claimed as well, since TakeLock creates the
                // file.
                const int fd = TakeLock(m_strDir + u'/' + owner + kLockSuffix);
                if (fd >= 0) {
                    m_claims[owner] = fd;
                    bClaimed = true;
                }
            }
            owners[owner] = bClaimed;
        }
        if (!owners[owner] || !name.endsWith(kDocumentSuffix))
            continue;
        CRecoveryEntry entry;
        entry.strName = name.chopped(kDocumentSuffix.size());
        entry.strOwner = owner;
        entry.strDocumentPath = dir.filePath(name);
        entry.bHasInfo = ReadInfo(InfoPathOf(entry.strName), entry.info);
        // The entry name and the file's own time stand in, so the copy can still be shown and
        // sorted.
        if (!entry.bHasInfo) {
            entry.info.strTitle = entry.strName;
            entry.info.lastChange = QFileInfo(entry.strDocumentPath).lastModified();
        }
        entries.push_back(std::move(entry));
    }
    // Stable, so copies with equal times stay in the name order of the listing.
    std::stable_sort(entries.begin(), entries.end(), [](const CRecoveryEntry& a, const CRecoveryEntry& b) {
        return a.info.lastChange < b.info.lastChange;
    });
    return entries;
}

bool CRecoveryFolder::AdoptEntry(const CRecoveryEntry& entry, QString& strNewName)
{
    QString strError;
    // The claim is checked first, then Open makes sure that the new name will be covered by a lock
    // of this process.
    if (m_claims.find(entry.strOwner) == m_claims.end() || !Open(strError))
        return false;
    const QString name = NewEntryName();
    const QByteArray from = QFile::encodeName(entry.strDocumentPath);
    // A rename within one folder is atomic, so the copy is always under the old or the new name,
    // and this process holds the locks of both owners. Afterwards the entry's own path is stale;
    // only strNewName leads to the copy.
    if (::rename(from.constData(), QFile::encodeName(DocumentPathOf(name)).constData()) != 0)
        return false;
    // Without its description the copy is still whole; the next write gives it one.
    ::rename(QFile::encodeName(InfoPathOf(entry.strName)).constData(), QFile::encodeName(InfoPathOf(name)).constData());
    strNewName = name;
    return true;
}

void CRecoveryFolder::DiscardEntry(const CRecoveryEntry& entry)
{
    if (m_claims.find(entry.strOwner) == m_claims.end())
        return;
    QDir dir(m_strDir);
    // The copy, its description and the temporaries of a write that was cut off.
    const QString prefix = entry.strName + u'.';
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (name.startsWith(prefix))
            dir.remove(name);
    }
}

void CRecoveryFolder::ReleaseClaims()
{
    QDir dir(m_strDir);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const auto& [owner, fd] : m_claims) {
        const QString prefix = owner + u'-';
        // While one copy is left, its files and the lock file stay and only the descriptor is
        // closed, so another program can claim them later. Without a copy, leftover descriptions
        // and temporaries go together with the lock file.
        const bool bCopiesLeft = std::any_of(names.begin(), names.end(), [&](const QString& name) {
            return name.startsWith(prefix) && name.endsWith(kDocumentSuffix);
        });
        if (!bCopiesLeft) {
            for (const QString& name : names) {
                if (name.startsWith(prefix))
                    dir.remove(name);
            }
            // Removed while still locked: see TakeLock.
            dir.remove(owner + kLockSuffix);
        }
        ::close(fd);
    }
    m_claims.clear();
}
