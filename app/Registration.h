#pragma once

#include <QString>
#include <QStringList>

// Installs for one user what the install step installs for everyone: the
// desktop entry, the icons and the .vtl file type, taken from the program's
// resources, then refreshes the desktop's caches where their tools exist.

// $XDG_DATA_HOME, or ~/.local/share.
QString UserDataHome();

// Both add a line to report for every file written or removed and every
// cache refreshed; false with strError set when a file cannot be written or
// removed.
bool RegisterForUser(const QString& strDataHome, const QString& strProgram, QStringList& report, QString& strError);
bool UnregisterForUser(const QString& strDataHome, QStringList& report, QString& strError);

// The desktop entry with its Exec line naming strProgram.
QByteArray DesktopEntryFor(const QByteArray& entry, const QString& strProgram);
// strProgram quoted as the desktop entry's Exec key wants it.
QString QuoteExecArgument(const QString& strProgram);
