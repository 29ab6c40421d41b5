/*
 * Opens the program's QSettings anew for every access, so nothing is cached between calls.
 */
#include "app/Settings.h"

#include <QCoreApplication>

namespace {
constexpr const char* kDefaultHomePage = "https://vantorel.example/";
}

QString SettingsOrganization()
{
    // Part of where the settings are stored: with another text, existing ones would no longer be
    // found.
    return QStringLiteral("アプリケーション ウィザードで生成されたローカル アプリケーション");
}

std::unique_ptr<QSettings> OpenSettings()
{
    return std::make_unique<QSettings>(SettingsOrganization(), QCoreApplication::applicationName());
}

int GetPreviewPages()
{
    return OpenSettings()->value(QStringLiteral("Settings/PreviewPages"), 0).toInt();
}

void SetPreviewPages(int nPages)
{
    // The temporary QSettings writes the value out when it is destroyed.
    OpenSettings()->setValue(QStringLiteral("Settings/PreviewPages"), nPages);
}

QString GetHomePageUrl()
{
    return OpenSettings()->value(QStringLiteral("Settings/HomePage"), QString::fromLatin1(kDefaultHomePage)).toString();
}
