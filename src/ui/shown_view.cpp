#include "ui/shown_view.h"

#include <QLayout>
#include <QWidget>

void replaceShownView(QWidget *&shown, QWidget *next, QLayout *layout)
{
    if (shown) {
        shown->hide();
        shown->deleteLater();
    }
    shown = next;
    layout->addWidget(next);
}
