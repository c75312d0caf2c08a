/*
 * Brings the top-level widget named "main" forward, un-minimising it when needed, then posts
 * "showMeetingPrep" with the event id; the post happens even when no such window exists.
 */
#include "app/meeting_prep_opener.h"

#include "app/main_window.h"
#include "app/notification_center.h"

#include <QApplication>
#include <QWidget>

void openMeetingPrep(NotificationCenter &notifications, const QString &eventId)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->objectName() != QLatin1String(MainWindow::kIdentifier))
            continue;
        // showNormal restores a minimised window; show alone would leave it iconified.
        if (window->isMinimized())
            window->showNormal();
        else
            window->show();
        window->raise();
        window->activateWindow();
        break;
    }
    notifications.post(NotificationCenter::kShowMeetingPrep, {{NotificationCenter::kEventIdKey, eventId}});
}
