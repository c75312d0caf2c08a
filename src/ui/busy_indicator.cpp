/*
 * Draws a fixed-size spinner: a faint full circle as a track and a 100-degree arc whose start a
 * timer turns while the widget is shown. Mouse events pass through it to whatever lies beneath.
 */
#include "ui/busy_indicator.h"

#include <QPainter>
#include <QTimer>

namespace {
constexpr int kStepDegrees = 30;
// One step of 30 degrees every 80 ms: a full turn takes 12 steps, 960 ms.
constexpr int kStepMilliseconds = 80;
} // namespace

BusyIndicator::BusyIndicator(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(kStepMilliseconds);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // The modulo keeps the angle within 0 to 330.
        m_angle = (m_angle + kStepDegrees) % 360;
        update();
    });
}

void BusyIndicator::setColor(const DynamicColor &color)
{
    m_color = color;
    update();
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is a tenth of the width but at least 2: diameter 16 gives 2, 40 gives 4. The circle
    // is inset by it so the stroke stays inside the widget.
    const qreal penWidth = qMax(2.0, width() / 10.0);
    const QRectF circle = QRectF(rect()).adjusted(penWidth, penWidth, -penWidth, -penWidth);
    const QColor color = m_color ? m_color->current() : palette().color(QPalette::WindowText);
    QColor track = color;
    track.setAlphaF(0.2);
    painter.setPen(QPen(track, penWidth));
    painter.drawEllipse(circle);
    painter.setPen(QPen(color, penWidth, Qt::SolidLine, Qt::RoundCap));
    // Qt arc angles are in sixteenths of a degree and run counterclockwise, so negating turns the
    // arc clockwise; at 90 degrees the start is -1440.
    painter.drawArc(circle, -m_angle * 16, 100 * 16);
}

// The animation runs only while the indicator can be seen.
void BusyIndicator::showEvent(QShowEvent *)
{
    m_timer->start();
}

void BusyIndicator::hideEvent(QHideEvent *)
{
    m_timer->stop();
}
