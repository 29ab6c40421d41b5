#pragma once

#include <QDateTime>
#include <QString>

#include <map>
#include <vector>

// What is written beside a recovery copy, to list it without reading it.
struct CRecoveryInfo
{
    QString strOriginalPath; // empty for a document never saved
    QString strTitle;
    QDateTime lastChange;
    qint64 nItems = 0;
};

// One recovery copy in the folder: <owner>-<n>.vtl with <owner>-<n>.info.
struct CRecoveryEntry
{
    QString strName; // <owner>-<n>
    QString strOwner;
    QString strDocumentPath; // the .vtl
    CRecoveryInfo info;
    bool bHasInfo = false;
};

// The folder of recovery copies ($XDG_STATE_HOME/vantorel/recovery). Each
// running program holds an flock on <owner>.lock there for its whole life:
// the kernel drops it when the process dies however it dies, so a lock that
// can be taken belongs to a program that is gone (no pid reuse, no reboot,
// no clock to trust), and the copies of its owner are offered for recovery.
// A program never touches the copies of an owner whose lock another process
// holds.
class CRecoveryFolder
{
public:
    // The folder as the XDG base-directory rules give it: $XDG_STATE_HOME
    // when it is an absolute path, else ~/.local/state.
    static QString DefaultLocation();

    explicit CRecoveryFolder(QString strDir);
    ~CRecoveryFolder();
    CRecoveryFolder(const CRecoveryFolder&) = delete;
    CRecoveryFolder& operator=(const CRecoveryFolder&) = delete;

    const QString& GetDir() const { return m_strDir; }
    // Creates the folder and takes this program's lock, once; true when both
    // are there. Tried again at each call after a failure.
    bool Open(QString& strError);
    bool IsOpen() const { return m_nLockFd >= 0; }
    const QString& GetOwner() const { return m_strOwner; }

    // A name no other copy of this program has.
    QString NewEntryName();
    QString DocumentPathOf(const QString& strName) const;
    QString InfoPathOf(const QString& strName) const;

    // Writes the copy, then its description, each as a save writes a file.
    // Touches nothing but the two files: safe on a worker thread, one write
    // a name at a time.
    static bool WriteEntry(const QString& strDir, const QString& strName, const QByteArray& document,
                           const CRecoveryInfo& info, QString& strError);
    void RemoveEntry(const QString& strName);
    // Removes this program's copies and lock: a clean exit.
    void RemoveOwnFiles();

    // The copies of programs that are gone, oldest change first. Their locks
    // stay taken by this program until ReleaseClaims, so that two programs
    // starting together never both take them.
    std::vector<CRecoveryEntry> ClaimStaleEntries();
    // Moves a claimed copy under this program's lock with a new name; false
    // (the copy stays where it is) when it cannot be moved.
    bool AdoptEntry(const CRecoveryEntry& entry, QString& strNewName);
    void DiscardEntry(const CRecoveryEntry& entry);
    // Lets the claimed locks go; a lock whose copies are all gone is removed.
    void ReleaseClaims();

    static bool ReadInfo(const QString& strPath, CRecoveryInfo& info);
    static QByteArray InfoBytes(const CRecoveryInfo& info);

private:
    QString m_strDir;
    QString m_strOwner;
    int m_nLockFd = -1;
    int m_nNextEntry = 1;
    std::map<QString, int> m_claims; // owner -> descriptor holding its lock
};
