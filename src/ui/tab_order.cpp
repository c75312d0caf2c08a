/*
 * Walks a root's layouts depth first and collects each widget that takes Tab focus, in layout
 * order. It then chains those widgets with QWidget::setTabOrder, each one after the one before it.
 */
#include "ui/tab_order.h"

#include <QLayout>
#include <QWidget>

namespace TabOrder {
namespace {

void collect(QWidget *widget, QList<QWidget *> &stops);

void collect(QLayout *layout, QList<QWidget *> &stops)
{
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem *item = layout->itemAt(index);
        if (QWidget *widget = item->widget())
            collect(widget, stops);
        else if (QLayout *inner = item->layout())
            collect(inner, stops);
    }
}

void collect(QWidget *widget, QList<QWidget *> &stops)
{
    // A control's own controls keep their order inside it (Qt moves them with it).
    if (widget->focusPolicy() & Qt::TabFocus) {
        stops.append(widget);
        return;
    }
    // A widget without Tab focus is searched only through its layout, so any children it holds
    // outside a layout are not collected.
    if (widget->layout())
        collect(widget->layout(), stops);
}

} // namespace

void followLayout(QWidget *root)
{
    QList<QWidget *> stops;
    if (root->layout())
        collect(root->layout(), stops);
    // Starting at 1 links each stop to the one before it; with fewer than two stops nothing
    // changes.
    for (qsizetype index = 1; index < stops.size(); ++index)
        QWidget::setTabOrder(stops.at(index - 1), stops.at(index));
}

} // namespace TabOrder
