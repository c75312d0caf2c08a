#include "ui/sheet_overlay.h"

#include "ui/drop_shadow.h"
#include "ui/color.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

SheetOverlay::SheetOverlay(QWidget *content, QWidget *parent)
    : ModalLayer(parent)
    , m_content(content)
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
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
    // The sheet lifts off the dimmed window on a shadow, inside a hairline of the border colour:
    // a dark sheet is hardly lighter than the dimmed dark window around it.
    const QRectF sheet = QRectF(m_content->geometry());
    painter.setRenderHint(QPainter::Antialiasing);
    DropShadow(QColor(0, 0, 0, 110), 24, QPointF(0, 8)).paint(painter, sheet, 0);
    painter.setPen(QPen(Color::borderPrimary().current(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(sheet.adjusted(-0.5, -0.5, 0.5, 0.5));
}

#include "moc_sheet_overlay.cpp"
