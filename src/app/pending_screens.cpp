#include "app/pending_screens.h"

#include "app/app_router.h"
#include "app/placeholder_page.h"
#include "ui/styled_label.h"

#include <QPushButton>

namespace PendingScreens {
namespace {

QWidget *detailPage(const QString &title, const QString &subject, AppRouter *router, QWidget *parent)
{
    auto *detail = new PlaceholderPage(title, parent);
    detail->addWidget(new StyledLabel(subject, 13, QFont::Normal));
    auto *back = new QPushButton(router->backLabel());
    back->setObjectName(QStringLiteral("backButton"));
    QObject::connect(back, &QPushButton::clicked, router, &AppRouter::goBack);
    detail->addWidget(back);
    return detail;
}

} // namespace

QWidget *meetingPrep(const QString &calendarEventId, AppRouter *router, QWidget *parent)
{
    return detailPage(QStringLiteral("Meeting Preparation"), calendarEventId, router, parent);
}

} // namespace PendingScreens
