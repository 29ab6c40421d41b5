/*
 * Trims and strictly parses the setting, so a malformed address yields an empty URL instead of
 * being repaired.
 */
#include "app/HomePage.h"

QUrl HomePageToOpen(const QString& strSetting)
{
    const QUrl url(strSetting.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return {};
    return url;
}
