#pragma once

#include <QString>

class AppRouter;
class QWidget;

// The screens that are still to come, each as a plain page with its title. Detail pages
// carry their back button, so the app stays usable meanwhile.
namespace PendingScreens {

QWidget *meetingPrep(const QString &calendarEventId, AppRouter *router, QWidget *parent);

} // namespace PendingScreens
