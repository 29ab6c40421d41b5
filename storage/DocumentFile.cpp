#include "storage/DocumentFile.h"

#include "model/BankSnapshot.h"
#include "model/TextPool.h"
#include "model/VantorelDoc.h"
#include "storage/Archive.h"
#include "storage/FileException.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <map>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int32_t kStoredVersion = 2;

// Record kinds of the item list; anything else ends the list.
constexpr int32_t kKindEnd = 0;
// The shortest item record: an instance of version 0 with two empty texts
// (its kind, three ids and two one-byte lengths).
constexpr uint64_t kMinRecordBytes = 18;
constexpr int32_t kKindInstance = 1;
constexpr int32_t kKindReference = 2;

const char* const kTextUnexpectedFormat = "Unexpected file format.";
const char* const kTextFailedToOpen = "Failed to open document.";
const char* const kTextFailedToSave = "Failed to save document.";

// From a file id to the item made for it; lives for one load only. A later
// record with the same file id takes it over. The ids from 1 to a bound that
// grows with the records read index a table directly (the program numbers
// the items it saves from 1, with gaps only where items were dropped); the
// ids beyond it, and those below 1, are kept in an ordered map until the
// table grows over them.
// NOTE: the table holds at most a few slots a record read, so a file of few
// records naming large ids allocates no more than before.
class CIdTable
{
public:
    explicit CIdTable(const CTreeNodeRootWithBank& bank) : m_bank(bank) {}

    void Insert(NodeId nFileId, CEntity* pItem)
    {
        ++m_nInserted;
        if (nFileId > 0 && static_cast<size_t>(nFileId) > m_direct.size()) {
            const size_t nBound = std::min<size_t>(4 * m_nInserted + 4096, INT32_MAX);
            if (static_cast<size_t>(nFileId) <= nBound)
                Grow(std::max(static_cast<size_t>(nFileId), std::min(nBound, 2 * m_direct.size())));
        }
        if (nFileId > 0 && static_cast<size_t>(nFileId) <= m_direct.size())
            m_direct[static_cast<size_t>(nFileId) - 1] = pItem->m_nId;
        else
            m_other[nFileId] = pItem->m_nId;
    }

    void Reserve(size_t nIds) { m_direct.reserve(std::min<size_t>(nIds, INT32_MAX)); }

    CEntity* Find(NodeId nFileId) const
    {
        if (nFileId > 0 && static_cast<size_t>(nFileId) <= m_direct.size())
            return m_bank.LookupEntity(m_direct[static_cast<size_t>(nFileId) - 1]);
        if (m_other.empty())
            return nullptr;
        auto it = m_other.find(nFileId);
        return it != m_other.end() ? m_bank.LookupEntity(it->second) : nullptr;
    }

    // Calls f on every item the table holds, in no particular order.
    template <class F>
    void ForEach(F f) const
    {
        for (NodeId nId : m_direct) {
            if (nId != kNoNode)
                f(m_bank.LookupEntity(nId));
        }
        for (const auto& entry : m_other)
            f(m_bank.LookupEntity(entry.second));
    }

private:
    // The table covers the ids 1 .. nSize; those of them in the map move over.
    void Grow(size_t nSize)
    {
        const NodeId nFirst = static_cast<NodeId>(m_direct.size()) + 1;
        m_direct.resize(nSize, kNoNode);
        auto it = m_other.lower_bound(nFirst);
        while (it != m_other.end() && static_cast<size_t>(it->first) <= nSize) {
            m_direct[static_cast<size_t>(it->first) - 1] = it->second;
            it = m_other.erase(it);
        }
    }

    // The items by their ids in the bank, which are never 0.
    const CTreeNodeRootWithBank& m_bank;
    std::vector<NodeId> m_direct; // file id - 1 -> item
    std::map<NodeId, NodeId> m_other;
    size_t m_nInserted = 0;
};

// What one item record gave: the new item and the ids the file names.
struct CItemRecord
{
    CEntity* pItem = nullptr;
    NodeId nFileId = kNoNode;
    NodeId nPrevSibling = kNoNode;
    NodeId nParent = kNoNode;
};

void ReadRecordHeader(CArchive& ar, CItemRecord& record)
{
    ar >> record.nFileId >> record.nPrevSibling >> record.nParent;
    record.pItem->SetSelected(0);
}

// Reads the next record into a new item of the bank. False at the end of
// the list: a kind that the version does not know ends it after 4 bytes.
bool ReadItemRecord(CArchive& ar, CTreeNodeRootWithBank& bank, int nVersion, CItemRecord& record)
{
    int32_t nKind;
    ar >> nKind;
    if (nKind == kKindInstance) {
        CEntityInstance* pItem = bank.NewBlankInstance(); // its texts follow
        record.pItem = pItem;
        ReadRecordHeader(ar, record);
        CString strTitle;
        CString strContent;
        ar >> strTitle >> strContent;
        pItem->SetTitle(strTitle);
        pItem->SetContent(strContent);
        if (nVersion >= 1) {
            int32_t nExpanded;
            ar >> nExpanded;
            pItem->SetExpanded(nExpanded != 0 ? 1 : 0);
        }
        return true;
    }
    if (nKind == kKindReference && nVersion >= 1) {
        CEntityReference* pItem = bank.NewReference(nullptr);
        record.pItem = pItem;
        ReadRecordHeader(ar, record);
        NodeId nTarget;
        ar >> nTarget;
        pItem->SetTarget(nTarget); // still a file id; translated after the list
        if (nVersion >= 2) {
            CString strContent;
            ar >> strContent;
            pItem->SetContent(strContent);
        }
        return true;
    }
    return false;
}

// Links a new item where its record says: after its previous sibling, else
// as the first child of its parent, else in front of the top-level items.
// NOTE: an anchor that cannot take the item leaves it unlinked, as a missing
// one does: a previous sibling that is itself not linked anywhere (it would
// give an unlinked item a sibling) and the item itself (a record may name its
// own file id). So whatever a file says, the tree stays well formed. A
// reference copy does take children: it never shows them, but they belong to
// the outline and are saved again.
void LinkLoadedItem(CTreeNodeRootWithBank& bank, const CIdTable& table, const CItemRecord& record)
{
    CEntity* pItem = record.pItem;
    if (record.nPrevSibling != kNoNode) {
        CEntity* pAnchor = table.Find(record.nPrevSibling);
        if (pAnchor && pAnchor != pItem && pAnchor->m_nBack != kNoNode)
            pItem->InsertAfter(pAnchor);
    } else if (record.nParent != kNoNode) {
        CEntity* pParent = table.Find(record.nParent);
        if (pParent && pParent != pItem)
            pItem->LinkAsFirstChild(pParent);
    } else {
        pItem->LinkAsFirstChild(&bank);
    }
}

// Turns the file ids in the targets of the reference copies into the new ids.
// Only the items the table holds have their targets translated; the order
// does not matter, as each reads only its own target and the new id of the
// item found.
void TranslateTargets(const CIdTable& table)
{
    table.ForEach([&table](CEntity* pItem) {
        if (pItem->IsInstance())
            return;
        auto* pReference = static_cast<CEntityReference*>(pItem);
        CEntity* pTarget = table.Find(pReference->m_nTarget);
        pReference->SetTarget(pTarget ? pTarget->m_nId : kNoNode);
    });
}

// Version 1 stores no content for reference copies: each takes the content
// of the instance its target stands for.
// NOTE: this runs after every target is translated, so a reference copy whose
// target is another reference copy follows the chain to its instance. Where
// the chain reaches no instance (a target missing from the file, or reference
// copies that point at each other) the content stays empty.
// Only contents of reference copies are set, and only those of instances
// read, so the order does not matter either.
void FillReferenceContents(const CIdTable& table)
{
    table.ForEach([](CEntity* pItem) {
        if (pItem->IsInstance())
            return;
        CEntityInstance* pInstance = pItem->GetInstance();
        pItem->SetContent(pInstance ? pInstance->GetContent() : CString());
    });
}

// Every command needs an item to act on: an outline that came out empty gets
// the one item File New makes. Nothing of the file is lost by dropping the
// items read, as none of them is linked into the tree, and none could be
// reached from it.
void GiveFirstItemIfEmpty(CVantorelDoc& doc)
{
    if (doc.GetFirstItem())
        return;
    doc.m_bank.ResetContents(kNoNode, 1);
    doc.m_bank.NewInstance()->LinkAsFirstChild(&doc.m_bank);
}

void LoadDocument(CVantorelDoc& doc, CArchive& ar, int nVersion)
{
    CTreeNodeRootWithBank& bank = doc.m_bank;
    CIdTable table(bank);
    CItemRecord record;
    // A file's texts are read once and mostly kept as they are.
    CTextPool texts;
    // No record is shorter, so the tables hold every item the file can name
    // without copying themselves as they grow; room never written to costs
    // no memory.
    const size_t nMaxRecords = static_cast<size_t>(ar.GetBytesLeft() / kMinRecordBytes);
    bank.ReserveItems(nMaxRecords);
    table.Reserve(nMaxRecords);
    while (ReadItemRecord(ar, bank, nVersion, record) && record.nFileId != kNoNode) {
        table.Insert(record.nFileId, record.pItem);
        LinkLoadedItem(bank, table, record);
    }
    if (nVersion >= 1)
        TranslateTargets(table);
    if (nVersion == 1)
        FillReferenceContents(table);

    GiveFirstItemIfEmpty(doc);
    doc.GetFirstItem()->SetSelected(1);
    // The outline grows again only as the user adds items.
    bank.m_mapInstances.ReleaseSpareRoom();
    bank.m_mapReferences.ReleaseSpareRoom();

    if (nVersion >= 1)
        ar >> doc.m_nLayoutOption >> doc.m_nNumberingOption;
    if (nVersion >= 2) {
        double dBoxWidth;
        ar >> dBoxWidth;
        doc.m_dBoxWidth = CVantorelDoc::BoundBoxWidth(dBoxWidth);
    }
}

// The item records of version 2, from the live bank or from a snapshot of
// it: one walk for both, so that a recovery copy holds the bytes a save
// would write. Items gives Find(id), a pointer to the item or null, and
// Write(ar, id, item, nPrevSibling, nParent); an item has m_nNext and
// m_nFirstChild (the entities) or nNext and nFirstChild (the records).
// Returns the number of items written.
template <class Items>
size_t StoreItemList(CArchive& ar, const Items& items, NodeId nFirstItem)
{
    size_t nWritten = 0;
    // Every linked item in pre-order, folded branches included. Each level of
    // the walk remembers its parent and the sibling written last, which are
    // the two links of the next record there.
    struct Level
    {
        NodeId nParent;
        NodeId nPrevSibling;
        NodeId nNext;
    };
    std::vector<Level> stack;
    if (items.Find(nFirstItem))
        stack.push_back({kNoNode, kNoNode, nFirstItem});
    while (!stack.empty()) {
        Level& level = stack.back();
        const NodeId id = level.nNext;
        const auto* pItem = items.Find(id);
        if (!pItem) {
            stack.pop_back();
            continue;
        }
        items.Write(ar, id, *pItem, level.nPrevSibling, level.nParent);
        ++nWritten;
        level.nPrevSibling = id;
        level.nNext = Items::NextOf(*pItem);
        const NodeId nChild = Items::FirstChildOf(*pItem);
        if (items.Find(nChild))
            stack.push_back({id, kNoNode, nChild});
    }
    ar << kKindEnd;
    return nWritten;
}

struct BankItems
{
    const CTreeNodeRootWithBank& bank;

    const CEntity* Find(NodeId id) const { return bank.LookupEntity(id); }
    static NodeId NextOf(const CEntity& item) { return item.m_nNext; }
    static NodeId FirstChildOf(const CEntity& item) { return item.m_nFirstChild; }
    static void Write(CArchive& ar, NodeId id, const CEntity& item, NodeId nPrevSibling, NodeId nParent)
    {
        if (item.IsInstance()) {
            ar << kKindInstance << id << nPrevSibling << nParent;
            ar << item.GetTitle() << item.GetContent();
            ar << int32_t{item.IsExpanded() ? 1 : 0};
        } else {
            ar << kKindReference << id << nPrevSibling << nParent;
            ar << static_cast<const CEntityReference&>(item).m_nTarget << item.GetContent();
        }
    }
};

struct SnapshotItems
{
    using Record = CBankSnapshot::Record;
    const CBankSnapshot& snap;

    const Record* Find(NodeId id) const { return snap.FindRecord(id); }
    static NodeId NextOf(const Record& rec) { return rec.nNext; }
    static NodeId FirstChildOf(const Record& rec) { return rec.nFirstChild; }
    static void Write(CArchive& ar, NodeId id, const Record& rec, NodeId nPrevSibling, NodeId nParent)
    {
        if (!rec.bReference) {
            ar << kKindInstance << id << nPrevSibling << nParent;
            ar << rec.strTitle << rec.strContent;
            ar << int32_t{rec.bExpanded != 0 ? 1 : 0};
        } else {
            ar << kKindReference << id << nPrevSibling << nParent;
            ar << rec.nTarget << rec.strContent;
        }
    }
};

void StoreOptions(CArchive& ar, int nLayoutOption, int nNumberingOption, double dBoxWidth)
{
    ar << int32_t{nLayoutOption & 1} << int32_t{nNumberingOption & 1} << dBoxWidth;
}

// ---- files -------------------------------------------------------------------

// A fault without a text of its own gets the message of the whole operation.
QString FileErrorText(const CFileException& e, const QString& strPath, const char* pszDefault)
{
    if (e.m_cause == CFileException::none || e.m_cause == CFileException::genericException)
        return QString::fromLatin1(pszDefault);
    return CFileException::GetErrorMessage(e.m_cause, strPath);
}

void OpenForReading(QFile& file)
{
    const QFileInfo info(file.fileName());
    if (!info.exists())
        throw CFileException(info.absoluteDir().exists() ? CFileException::fileNotFound : CFileException::badPath);
    if (info.isDir())
        throw CFileException(CFileException::accessDenied);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        CFileException::ThrowErrno(errno);
}

bool ReadDocumentFrom(CVantorelDoc& doc, CArchive& ar, const QString& strPath, QString& strError, int* pVersion)
{
    if (pVersion)
        *pVersion = -1;
    doc.SetModifiedFlag(true);
    try {
        if (ar.IsAtEnd())
            GiveFirstItemIfEmpty(doc); // a 0-byte file is a new document
        else
            doc.Serialize(ar);
    } catch (const CArchiveException& e) {
        if (pVersion)
            *pVersion = ar.GetObjectSchema();
        const bool bFormat = e.m_cause == CArchiveException::endOfFile || e.m_cause == CArchiveException::badSchema
            || e.m_cause == CArchiveException::badClass || e.m_cause == CArchiveException::badIndex;
        strError = QString::fromLatin1(bFormat ? kTextUnexpectedFormat : kTextFailedToOpen);
        return false;
    } catch (const CFileException& e) {
        strError = FileErrorText(e, strPath, kTextFailedToOpen);
        return false;
    } catch (const std::bad_alloc&) {
        strError = QString::fromLatin1(kTextFailedToOpen);
        return false;
    }
    if (pVersion)
        *pVersion = ar.GetObjectSchema();
    // Views learn of a new outline as a whole, however many items it holds.
    doc.m_bank.GetPendingChanges().SetEverything();
    doc.SetModifiedFlag(false);
    return true;
}

// A device or a pipe has no file to replace: it is written in place.
void WriteInPlace(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        CFileException::ThrowErrno(errno);
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush())
        CFileException::ThrowErrno(errno);
}

// The temporary files of a save are named <file>.vtl-save-<random> beside the
// file they replace: a name no user file has, so that what a killed save left
// behind is known to be ours and is removed by the next save.
const char kTempInfix[] = ".vtl-save-";

void RemoveLeftoverTemporaries(const QFileInfo& target)
{
    const QString strPrefix = target.fileName() + QLatin1String(kTempInfix);
    QDir dir = target.absoluteDir();
    // Compared by hand: a file name may hold the characters of a wildcard.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& strName : names) {
        if (strName.startsWith(strPrefix))
            dir.remove(strName);
    }
}

void WriteAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qint64 nLeft = bytes.size();
    while (nLeft > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(nLeft));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            CFileException::ThrowErrno(n < 0 ? errno : ENOSPC);
        p += n;
        nLeft -= n;
    }
}

// Whether the permission bits of a file let this process write it: the
// owner's bits for its owner, the group's for a member, the others' for the
// rest. Read from the bits, not from access(), so that root, whom access()
// lets write anything, is refused a file nobody may write as well.
bool ModeAllowsWriting(const struct stat& st)
{
    if (st.st_uid == ::geteuid())
        return (st.st_mode & S_IWUSR) != 0;
    if (st.st_gid == ::getegid())
        return (st.st_mode & S_IWGRP) != 0;
    const int nGroups = ::getgroups(0, nullptr);
    if (nGroups > 0) {
        std::vector<gid_t> groups(static_cast<size_t>(nGroups));
        const int nGot = ::getgroups(nGroups, groups.data());
        if (nGot > 0 && std::find(groups.begin(), groups.begin() + nGot, st.st_gid) != groups.begin() + nGot)
            return (st.st_mode & S_IWGRP) != 0;
    }
    return (st.st_mode & S_IWOTH) != 0;
}

// Writes the bytes over the file's own contents: its inode, and with it its
// hard links, owner and group, stay. Called only once a complete, synced
// copy of the bytes exists beside it, so that a failure or a kill here
// leaves the new document on disk.
void OverwriteContents(const QByteArray& targetPath, const QByteArray& bytes)
{
    const int fd = ::open(targetPath.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        CFileException::ThrowErrno(errno);
    try {
        WriteAll(fd, bytes);
        if (::ftruncate(fd, bytes.size()) != 0 || ::fsync(fd) != 0)
            CFileException::ThrowErrno(errno);
    } catch (...) {
        const int nErrno = errno;
        ::close(fd);
        errno = nErrno;
        throw;
    }
    if (::close(fd) != 0)
        CFileException::ThrowErrno(errno);
}

void WriteReplacing(const QString& strPath, const QByteArray& bytes)
{
    // The file a symbolic link names is replaced, and the link stays.
    QFileInfo target(strPath);
    if (target.isSymLink())
        target = QFileInfo(target.exists() ? target.canonicalFilePath() : target.symLinkTarget());
    const QByteArray targetPath = QFile::encodeName(target.absoluteFilePath());
    struct stat old = {};
    const bool bReplacing = ::stat(targetPath.constData(), &old) == 0;
    // A rename would replace a file that its permissions keep from us as long
    // as the folder is writable: it stays as it is.
    if (bReplacing && (!ModeAllowsWriting(old) || ::access(targetPath.constData(), W_OK) != 0))
        throw CFileException(CFileException::accessDenied);

    // Every byte is written and synced into a new file beside the target,
    // which is renamed over it only then: the target is always the old
    // document or the new one, whenever the process dies.
    QByteArray tempPath;
    int fd = -1;
    for (int nAttempt = 0; fd < 0; ++nAttempt) {
        tempPath = QFile::encodeName(target.absoluteFilePath() + QLatin1String(kTempInfix)
                                     + QString::number(QRandomGenerator::global()->generate64(), 36));
        fd = ::open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || nAttempt > 16)) {
            // Creating a file finds no entry only when a folder on its way is missing.
            if (errno == ENOENT)
                throw CFileException(CFileException::badPath);
            CFileException::ThrowErrno(errno);
        }
    }
    try {
        WriteAll(fd, bytes);
        // The replaced file's permissions carry over; a new file gets the
        // default ones (0666 less the umask, from open).
        if ((bReplacing && ::fchmod(fd, old.st_mode & 07777) != 0) || ::fsync(fd) != 0)
            CFileException::ThrowErrno(errno);
        // A rename would cut the other hard links off the document, or give
        // it our owner or group where we cannot give it back its own: those
        // files are written in place, over the copy just synced.
        bool bInPlace = false;
        if (bReplacing) {
            struct stat made = {};
            if (::fstat(fd, &made) != 0)
                CFileException::ThrowErrno(errno);
            bInPlace = old.st_nlink > 1;
            if (!bInPlace && (made.st_uid != old.st_uid || made.st_gid != old.st_gid))
                bInPlace = ::fchown(fd, old.st_uid, old.st_gid) != 0
                    || ::fchmod(fd, old.st_mode & 07777) != 0; // chown drops set-id bits
        }
        const int nClosed = ::close(fd);
        fd = -1;
        if (nClosed != 0)
            CFileException::ThrowErrno(errno);
        if (bInPlace) {
            const QByteArray copyPath = tempPath;
            // From here the copy is the one whole document on disk: a failure
            // keeps it (the next save of this file removes it).
            tempPath.clear();
            OverwriteContents(targetPath, bytes);
            ::unlink(copyPath.constData());
        } else if (::rename(tempPath.constData(), targetPath.constData()) != 0) {
            CFileException::ThrowErrno(errno);
        }
    } catch (...) {
        const int nErrno = errno;
        if (fd >= 0)
            ::close(fd);
        if (!tempPath.isEmpty())
            ::unlink(tempPath.constData());
        errno = nErrno;
        throw;
    }
    RemoveLeftoverTemporaries(target);
}

} // namespace

// ---- CVantorelDoc --------------------------------------------------------------

void CVantorelDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kStoredVersion;
        StoreFormat2(ar);
        return;
    }
    using Loader = void (*)(CVantorelDoc&, CArchive&);
    static constexpr Loader s_loaders[] = {
        [](CVantorelDoc& doc, CArchive& a) { doc.LoadFormat0(a); },
        [](CVantorelDoc& doc, CArchive& a) { doc.LoadFormat1(a); },
        [](CVantorelDoc& doc, CArchive& a) { doc.LoadFormat2(a); },
    };
    int32_t nVersion;
    ar >> nVersion;
    ar.SetObjectSchema(nVersion);
    // NOTE: a version this program does not know is refused, not opened as
    // an empty outline: saving that would destroy a file of a newer format.
    if (static_cast<uint32_t>(nVersion) >= std::size(s_loaders))
        throw CArchiveException(CArchiveException::badSchema);
    s_loaders[nVersion](*this, ar);
}

void CVantorelDoc::StoreFormat2(CArchive& ar)
{
    StoreItemList(ar, BankItems{m_bank}, m_bank.m_nFirstChild);
    StoreOptions(ar, m_nLayoutOption, m_nNumberingOption, m_dBoxWidth);
}

void CVantorelDoc::LoadFormat0(CArchive& ar)
{
    LoadDocument(*this, ar, 0);
}

void CVantorelDoc::LoadFormat1(CArchive& ar)
{
    LoadDocument(*this, ar, 1);
}

void CVantorelDoc::LoadFormat2(CArchive& ar)
{
    LoadDocument(*this, ar, 2);
}

// ---- reading and writing -----------------------------------------------------

bool ReadDocumentBytes(CVantorelDoc& doc, const QByteArray& bytes, QString& strError, int* pVersion)
{
    CArchive ar(bytes.constData(), static_cast<size_t>(bytes.size()));
    return ReadDocumentFrom(doc, ar, QString(), strError, pVersion);
}

QByteArray WriteSnapshotBytes(const CBankSnapshot& snap, int nLayoutOption, int nNumberingOption, double dBoxWidth,
                              qint64* pItems)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    ar << kStoredVersion;
    const size_t nItems = StoreItemList(ar, SnapshotItems{snap}, snap.GetFirstChild());
    if (pItems)
        *pItems = static_cast<qint64>(nItems);
    StoreOptions(ar, nLayoutOption, nNumberingOption, dBoxWidth);
    buffer.close();
    return bytes;
}

QByteArray WriteDocumentBytes(CVantorelDoc& doc)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    doc.Serialize(ar);
    buffer.close();
    return bytes;
}

bool ReadDocumentFile(CVantorelDoc& doc, const QString& strPath, QString& strError)
{
    return ReadDocumentFile(doc, strPath, strError, nullptr);
}

bool ReadDocumentFile(CVantorelDoc& doc, const QString& strPath, QString& strError, int* pVersion)
{
    if (pVersion)
        *pVersion = -1;
    QFile file(strPath);
    try {
        OpenForReading(file);
    } catch (const CFileException& e) {
        strError = FileErrorText(e, strPath, kTextFailedToOpen);
        return false;
    }
    // A regular file is read ahead in large pieces; a pipe or a device only
    // as each field needs it.
    CArchive ar(&file, CArchive::load, file.isSequential() ? CArchive::asAsked : CArchive::readAhead);
    return ReadDocumentFrom(doc, ar, strPath, strError, pVersion);
}

bool WriteFileAtomically(const QString& strPath, const QByteArray& bytes, QString& strError)
{
    try {
        WriteReplacing(strPath, bytes);
    } catch (const CFileException& e) {
        strError = FileErrorText(e, strPath, kTextFailedToSave);
        return false;
    }
    return true;
}

bool WriteDocumentFile(CVantorelDoc& doc, const QString& strPath, QString& strError)
{
    try {
        const QByteArray bytes = WriteDocumentBytes(doc);
        const QFileInfo info(strPath); // follows symbolic links
        if (info.isDir())
            throw CFileException(CFileException::accessDenied);
        if (info.exists() && !info.isFile())
            WriteInPlace(strPath, bytes);
        else
            WriteReplacing(strPath, bytes);
    } catch (const CFileException& e) {
        strError = FileErrorText(e, strPath, kTextFailedToSave);
        return false;
    } catch (const CArchiveException&) {
        strError = QString::fromLatin1(kTextFailedToSave);
        return false;
    } catch (const std::bad_alloc&) {
        strError = QString::fromLatin1(kTextFailedToSave);
        return false;
    }
    return true;
}
