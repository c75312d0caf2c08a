/*
 * Shows a content widget centred on a dimmed layer covering its parent, as a sheet with rounded
 * shape, shadow and hairline edge. Parent resizes make the layer cover the parent again and
 * squeeze the content into the room inside the margin; content resizes and moves reshape its mask
 * and redraw. Escape or dismiss hides it, emits dismissed, then deletes it later.
 */
#include "ui/sheet_overlay.h"

#include "ui/drop_shadow.h"
#include "ui/color.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

SheetOverlay::SheetOverlay(QWidget *content, QWidget *parent, qreal cornerRadius)
    : ModalLayer(parent)
    , m_content(content)
    , m_cornerRadius(cornerRadius)
    , m_contentMinimum(content->minimumSize())
    , m_contentMaximum(content->maximumSize())
{
    setObjectName(QStringLiteral("sheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(content, 0, Qt::AlignCenter);
    parent->installEventFilter(this);
    content->installEventFilter(this);
    fitParent();
    raise();
    show();
}

void SheetOverlay::dismiss()
{
    hide();
    Q_EMIT dismissed();
    // Deleted later, so a dismiss from inside an event of the overlay or its content returns
    // before they go.
    deleteLater();
}

bool SheetOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        fitParent();
    if (watched == m_content && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        followContent();
    return ModalLayer::eventFilter(watched, event);
}

void SheetOverlay::fitParent()
{
    // Both margins come off each dimension; a parent smaller than two margins leaves 0 there
    // rather than a negative size.
    const QSize room = (parentWidget()->size() - QSize(2 * kMargin, 2 * kMargin)).expandedTo(QSize(0, 0));
    m_content->setMinimumSize(m_contentMinimum.boundedTo(room));
    m_content->setMaximumSize(m_contentMaximum.boundedTo(room));
    setGeometry(parentWidget()->rect());
}

QPainterPath SheetOverlay::sheetShape() const
{
    QPainterPath shape;
    // In the content's own coordinates and inside its contents margins, so the mask also clips
    // whatever lies in those margins.
    shape.addRoundedRect(QRectF(m_content->rect().marginsRemoved(m_content->contentsMargins())), m_cornerRadius, m_cornerRadius);
    return shape;
}

void SheetOverlay::followContent()
{
    m_content->setMask(QRegion(sheetShape().toFillPolygon().toPolygon()));
    // The edge and shadow were drawn around the old size: all of the layer is drawn again.
    update();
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
    const QRectF sheet = QRectF(m_content->geometry().marginsRemoved(m_content->contentsMargins()));
    painter.setRenderHint(QPainter::Antialiasing);
    DropShadow(QColor(0, 0, 0, 110), 24, QPointF(0, 8)).paint(painter, sheet, m_cornerRadius);
    painter.setPen(QPen(Color::borderPrimary().current(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(sheet.adjusted(-0.5, -0.5, 0.5, 0.5), m_cornerRadius + 0.5, m_cornerRadius + 0.5);
}

#include "moc_sheet_overlay.cpp"
