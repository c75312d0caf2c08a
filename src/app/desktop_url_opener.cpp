/*
 * Opens addresses through QDesktopServices::openUrl and reports whether the desktop accepted them.
 */
#include "app/desktop_url_opener.h"

#include <QDesktopServices>

bool DesktopUrlOpener::openAllowed(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
