/*
 * Keeps the recent documents in memory and mirrors them to the settings. The constructor reads the
 * stored paths once; after that Add and Remove change m_paths and then call Save, which writes the
 * whole list back. GetMenuText turns an entry into a menu line through AbbreviateName, which works
 * on the path text and needs no file to exist.
 */
#include "app/RecentFileList.h"

#include "app/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString Key(int nIndex)
{
    return QStringLiteral("Recent File List/File%1").arg(nIndex + 1);
}
} // namespace

CRecentFileList::CRecentFileList()
{
    auto settings = OpenSettings();
    for (int i = 0; i < kMaxEntries; ++i) {
        const QString path = settings->value(Key(i)).toString();
        // Blank and repeated paths are skipped, so a gap in the stored numbering closes up in
        // memory.
        if (!path.isEmpty() && !m_paths.contains(path))
            m_paths.append(path);
    }
}

void CRecentFileList::Add(const QString& strPath)
{
    // Made absolute so that one file reached by different relative names stays one entry. Removing
    // it before the prepend moves a known path to the front.
    const QString path = QFileInfo(strPath).absoluteFilePath();
    m_paths.removeAll(path);
    m_paths.prepend(path);
    while (m_paths.size() > kMaxEntries)
        m_paths.removeLast();
    Save();
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_paths.size())
        return;
    m_paths.removeAt(nIndex);
    Save();
}

void CRecentFileList::Save() const
{
    auto settings = OpenSettings();
    for (int i = 0; i < kMaxEntries; ++i) {
        // Slots past the end are cleared, or a dropped path would return at the next load: with 3
        // paths, File4 to File16 are removed.
        if (i < m_paths.size())
            settings->setValue(Key(i), m_paths[i]);
        else
            settings->remove(Key(i));
    }
}

QString CRecentFileList::GetMenuText(int nIndex) const
{
    QString name = AbbreviateName(m_paths.value(nIndex), kMaxDisplayLength, QDir::currentPath());
    // Doubled after the shortening, so the extra ampersands do not count towards the display
    // length.
    name.replace(u'&', QStringLiteral("&&"));
    // Only the digits 1 to 9, then the 0 of 10, can be typed as mnemonics.
    QString number;
    if (nIndex < 9)
        number = QStringLiteral("&%1").arg(nIndex + 1);
    else if (nIndex == 9)
        number = QStringLiteral("1&0");
    else
        number = QString::number(nIndex + 1);
    return number + u' ' + name;
}

QString CRecentFileList::AbbreviateName(const QString& strPath, int nMax, const QString& strCurrentDir)
{
    const QFileInfo info(strPath);
    // A file in the current folder is shown by its name alone.
    if (QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(strCurrentDir))
        return info.fileName();
    if (strPath.size() <= nMax)
        return strPath;
    const QString fileName = info.fileName();
    const QString root = strPath.startsWith(u'/') ? QStringLiteral("/") : QString();
    const QString ellipsis = root + QStringLiteral("...");
    if (ellipsis.size() + 1 + fileName.size() > nMax)
        return fileName;
    // Drop leading parts of the path until the rest fits after the ellipsis.
    QStringList parts = strPath.mid(root.size()).split(u'/', Qt::SkipEmptyParts);
    // With nMax 30, "/home/user/projects/notes/plan.vtl" (34 characters) first gives
    // "/.../user/projects/notes/plan.vtl" (33), then "/.../projects/notes/plan.vtl" (28), which is
    // returned.
    while (parts.size() > 1) {
        parts.removeFirst();
        const QString candidate = ellipsis + u'/' + parts.join(u'/');
        if (candidate.size() <= nMax)
            return candidate;
    }
    return ellipsis + u'/' + fileName;
}
