#include "onboarding/corner_glow.h"

#include "ui/color.h"
#include "ui/drop_shadow.h"

#include <QEvent>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kDiameter = 150;
constexpr qreal kShift = 50;
constexpr qreal kBlur = 20;
constexpr qreal kOpacity = 0.1;

} // namespace

CornerGlow::CornerGlow(QWidget *card, qreal cornerRadius)
    : QWidget(card)
    , m_cornerRadius(cornerRadius)
{
    setObjectName(QStringLiteral("cornerGlow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(card->rect());
    card->installEventFilter(this);
    raise();
}

bool CornerGlow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void CornerGlow::paintEvent(QPaintEvent *)
{
    const QRectF circle(width() - kDiameter + kShift, -kShift, kDiameter, kDiameter);
    const qreal reach = DropShadow(Qt::black, kBlur, {}).reach().left();
    const QRectF area = circle.adjusted(-reach, -reach, reach, reach);
    const qreal ratio = devicePixelRatioF();

    // The blurred disc as a mask, then the gradient through it.
    QImage glow((area.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    glow.setDevicePixelRatio(ratio);
    glow.fill(Qt::transparent);
    {
        QPainter painter(&glow);
        painter.translate(-area.topLeft());
        DropShadow(Qt::black, kBlur, {}).paint(painter, circle, kDiameter / 2);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        const QColor accent = Color::accentPrimary().current();
        QColor clear = accent;
        clear.setAlpha(0);
        QLinearGradient gradient(circle.topRight(), circle.bottomLeft());
        gradient.setColorAt(0, accent);
        gradient.setColorAt(1, clear);
        painter.fillRect(area, gradient);
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.setClipPath(card);
    painter.setOpacity(kOpacity);
    painter.drawImage(area.topLeft(), glow);
}
