#pragma once

#include <QString>
#include <QUrl>

// The home page address of the settings, if it may be opened: the setting is
// outside input, so only a web address (http or https, with a host) is ever
// handed to the desktop, never a file, a script or another program. An empty
// URL otherwise.
QUrl HomePageToOpen(const QString& strSetting);
