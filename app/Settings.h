#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// The per-user settings of the program, under the organisation key and the
// application name set at start-up.
std::unique_ptr<QSettings> OpenSettings();

// The organisation key the settings live under.
QString SettingsOrganization();

// Print preview's page count ("Settings"/"PreviewPages"): 0 until the user
// chooses one or two pages.
int GetPreviewPages();
void SetPreviewPages(int nPages);

// The address the home-page command opens ("Settings"/"HomePage").
QString GetHomePageUrl();
