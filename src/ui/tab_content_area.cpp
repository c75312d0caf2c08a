#include "ui/tab_content_area.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace TabContentArea {

QScrollArea *make()
{
    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("tabContent"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

void show(QScrollArea *area, QWidget *tab)
{
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(32, 32, 32, 32);
    column->addWidget(tab);
    column->addStretch();
    area->setWidget(content);
}

} // namespace TabContentArea
