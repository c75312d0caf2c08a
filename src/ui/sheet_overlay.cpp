#include "ui/sheet_overlay.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

SheetOverlay::SheetOverlay(QWidget *content, QWidget *parent)
    : ModalLayer(parent)
{
    setObjectName(QStringLiteral("sheet"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(content, 0, Qt::AlignCenter);
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    raise();
    show();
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
    return ModalLayer::eventFilter(watched, event);
}

void SheetOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        dismiss();
    else
        ModalLayer::keyPressEvent(event);
}

void SheetOverlay::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 90));
}
