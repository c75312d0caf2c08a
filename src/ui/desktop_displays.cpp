/*
 * Counts screens only when the running application is a QGuiApplication; otherwise it reports
 * none.
 */
#include "ui/desktop_displays.h"

#include <QGuiApplication>

namespace DesktopDisplays {

std::optional<int> screenCount()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::nullopt;
    return int(QGuiApplication::screens().size());
}

} // namespace DesktopDisplays
