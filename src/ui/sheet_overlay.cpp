#include "ui/sheet_overlay.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

SheetOverlay::SheetOverlay(QWidget *content, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sheet"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(content, 0, Qt::AlignCenter);
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    raise();
    show();
    content->setFocus();
}

void SheetOverlay::dismiss()
{
    hide();
    Q_EMIT dismissed();
    deleteLater();
}

bool SheetOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void SheetOverlay::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 90));
}

#include "moc_sheet_overlay.cpp"
