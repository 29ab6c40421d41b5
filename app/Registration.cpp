/*
 * Copies a fixed table of embedded files into a user's data folder and removes them again by the
 * same table. RegisterForUser writes the files, passing the desktop entry through DesktopEntryFor
 * so that it starts the given program, and UnregisterForUser deletes whatever targets it finds.
 * Both then refresh the desktop's caches. A file that cannot be written or removed ends the run
 * with an error, while a failed cache tool is merely noted in the report.
 */
#include "app/Registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

// The files live in the shell's static library, which must register them.
static void InitRegistrationResources()
{
    // Q_INIT_RESOURCE must not be used inside a namespace, so this function stands outside the
    // anonymous one.
    Q_INIT_RESOURCE(Registration);
}

namespace {

// One row serves both directions: installing reads the resource and writes the target, removing
// looks at the target alone. A target renamed here would leave the file under its old name behind
// on unregistering.
struct CRegisteredFile
{
    const char* pszResource;
    const char* pszTarget; // under the data home
};

// The same files, under the same names, as the install step's.
const CRegisteredFile s_files[] = {
    {":/registration/vantorel.desktop", "applications/vantorel.desktop"},
    {":/registration/vantorel-mime.xml", "mime/packages/vantorel.xml"},
    {":/registration/vantorel-16.png", "icons/hicolor/16x16/apps/vantorel.png"},
    {":/registration/vantorel-32.png", "icons/hicolor/32x32/apps/vantorel.png"},
    {":/registration/vantorel-48.png", "icons/hicolor/48x48/apps/vantorel.png"},
    {":/registration/vantorel-256.png", "icons/hicolor/256x256/apps/vantorel.png"},
    {":/registration/document.png", "icons/hicolor/32x32/mimetypes/application-x-vantorel.png"},
};

// Runs a cache tool on dir when the tool is installed.
void RefreshCache(const QString& strTool, const QString& strDir, QStringList& report)
{
    const QString tool = QStandardPaths::findExecutable(strTool);
    // A missing tool or folder is no error and leaves no line in the report.
    if (tool.isEmpty() || !QFileInfo(strDir).isDir())
        return;
    // Blocks until the tool ends. A negative status means that it crashed or could not be started.
    const int nStatus = QProcess::execute(tool, {strDir});
    report << (nStatus == 0 ? QStringLiteral("ran %1 %2").arg(strTool, strDir)
                            : QStringLiteral("%1 %2 failed (status %3)").arg(strTool, strDir).arg(nStatus));
}

void RefreshCaches(const QString& strDataHome, QStringList& report)
{
    const QDir home(strDataHome);
    RefreshCache(QStringLiteral("update-mime-database"), home.filePath(QStringLiteral("mime")), report);
    RefreshCache(QStringLiteral("update-desktop-database"), home.filePath(QStringLiteral("applications")), report);
}

} // namespace

QString UserDataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString QuoteExecArgument(const QString& strProgram)
{
    // One of these characters anywhere puts the whole program path in double quotes. The percent
    // sign is not among them, as it is doubled with or without quotes.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool bQuote = false;
    for (QChar c : strProgram)
        bQuote = bQuote || reserved.contains(c);
    QString quoted;
    for (QChar c : strProgram) {
        if (c == u'%')
            quoted += QStringLiteral("%%");
        else if (bQuote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            quoted += QStringLiteral("\\") + c;
        else
            quoted += c;
    }
    if (bQuote)
        quoted = u'"' + quoted + u'"';
    // The key's value is a string, whose own escape doubles every backslash.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return quoted;
}

QByteArray DesktopEntryFor(const QByteArray& entry, const QString& strProgram)
{
    QList<QByteArray> lines = entry.split('\n');
    for (QByteArray& line : lines) {
        if (line.startsWith("Exec=") || line.startsWith("TryExec=")) {
            // The arguments after the program stay as the entry has them.
            const bool bTry = line.startsWith("TryExec=");
            const QByteArray value = line.mid(line.indexOf('=') + 1);
            // The entry's own program name ends at the first space, so it must not contain one.
            // For "Exec=vantorel %f" the rest is " %f", with its leading space, and is put back
            // after the new path.
            const qsizetype nSpace = value.indexOf(' ');
            const QByteArray rest = bTry || nSpace < 0 ? QByteArray() : value.mid(nSpace);
            line = (bTry ? "TryExec=" : "Exec=") + QuoteExecArgument(strProgram).toUtf8() + rest;
        }
    }
    return lines.join('\n');
}

bool RegisterForUser(const QString& strDataHome, const QString& strProgram, QStringList& report, QString& strError)
{
    // Must run before the loop, or the ":/registration/" paths would not open.
    InitRegistrationResources();
    const QDir home(strDataHome);
    for (const CRegisteredFile& file : s_files) {
        QFile source(QString::fromLatin1(file.pszResource));
        if (!source.open(QIODevice::ReadOnly)) {
            strError = QStringLiteral("the program lacks its resource %1").arg(source.fileName());
            return false;
        }
        QByteArray bytes = source.readAll();
        const QString target = home.filePath(QString::fromLatin1(file.pszTarget));
        // The path is made absolute because the desktop starts the program from a working folder
        // of its own.
        if (target.endsWith(u".desktop"))
            bytes = DesktopEntryFor(bytes, QFileInfo(strProgram).absoluteFilePath());
        QSaveFile out(target);
        // The folder is created first, since QSaveFile puts its temporary file beside the target.
        // The target is replaced only by commit, so a failed write leaves an earlier file as it
        // was. Files installed before the failure stay and are listed in the report.
        if (!QDir().mkpath(QFileInfo(target).path()) || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()
            || !out.commit()) {
            strError = QStringLiteral("cannot write %1: %2").arg(target, out.errorString());
            return false;
        }
        report << QStringLiteral("installed %1").arg(target);
    }
    // Last, because the tools build their caches from the files they find in these folders.
    RefreshCaches(strDataHome, report);
    return true;
}

bool UnregisterForUser(const QString& strDataHome, QStringList& report, QString& strError)
{
    const QDir home(strDataHome);
    bool bRemoved = false;
    for (const CRegisteredFile& file : s_files) {
        const QString target = home.filePath(QString::fromLatin1(file.pszTarget));
        // Absent files are passed over, so a partial installation can be removed too.
        if (!QFileInfo::exists(target))
            continue;
        if (!QFile::remove(target)) {
            strError = QStringLiteral("cannot remove %1").arg(target);
            return false;
        }
        report << QStringLiteral("removed %1").arg(target);
        bRemoved = true;
    }
    // Finding nothing counts as success, and with no change the caches need no refresh.
    if (!bRemoved) {
        report << QStringLiteral("nothing to remove under %1").arg(strDataHome);
        return true;
    }
    RefreshCaches(strDataHome, report);
    return true;
}
