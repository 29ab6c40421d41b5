#pragma once

#include <QString>
#include <QStringList>

// The most recently opened or saved files, newest first, kept in the
// settings under "Recent File List" as File1, File2, ...
class CRecentFileList
{
public:
    static constexpr int kMaxEntries = 16;
    static constexpr int kMaxDisplayLength = 30;

    CRecentFileList();

    void Add(const QString& strPath);
    void Remove(int nIndex);
    const QStringList& GetPaths() const { return m_paths; }

    // The text of entry nIndex in the File menu: its number with a mnemonic
    // ("&1" to "&9", "1&0", then none) and the path shortened to 30
    // characters, ampersands doubled.
    QString GetMenuText(int nIndex) const;

    // "/.../dir/file.vtl": the root, an ellipsis and as many trailing parts
    // of the path as fit in nMax characters; never less than the file name.
    static QString AbbreviateName(const QString& strPath, int nMax, const QString& strCurrentDir);

private:
    void Save() const;

    QStringList m_paths;
};
