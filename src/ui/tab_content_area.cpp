/*
 * make gives a new scroll area the name "tabContent". show wraps the tab in a fresh padded column
 * and hands that column to the area.
 */
#include "ui/tab_content_area.h"

#include "ui/scroll_area.h"

#include <QVBoxLayout>

namespace TabContentArea {

ScrollArea *make()
{
    auto *area = new ScrollArea;
    area->setObjectName(QStringLiteral("tabContent"));
    return area;
}

void show(ScrollArea *area, QWidget *tab)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(32, 32, 32, 32);
    column->addWidget(tab);
    // The stretch takes the spare height, so a short tab stays at the top.
    column->addStretch();
    area->setContent(content);
}

} // namespace TabContentArea
