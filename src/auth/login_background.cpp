#include "auth/login_background.h"

#include "ui/system_colors.h"

#include <QPainter>
#include <QRadialGradient>

namespace {
QColor glow(float opacity)
{
    return QColor::fromRgbF(0.369f, 0.09f, 0.922f, opacity);
}
} // namespace

LoginBackground::LoginBackground(QWidget *parent)
    : QWidget(parent)
{
}

void LoginBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), SystemColors::windowBackground().current());
    const QPointF centre(width() * 0.5, height() * 1.6);
    const qreal startRadius = 100;
    const qreal endRadius = width() * 1.2;
    // The stops are relative to the end radius; the inner disc up to the start radius keeps the
    // first colour, as a gradient that starts at that radius would.
    const qreal start = endRadius > startRadius ? startRadius / endRadius : 0;
    QRadialGradient gradient(centre, endRadius);
    gradient.setColorAt(0, glow(0.6f));
    gradient.setColorAt(start, glow(0.6f));
    gradient.setColorAt(start + (1 - start) * 0.4, glow(0.3f));
    gradient.setColorAt(start + (1 - start) * 0.8, Qt::transparent);
    gradient.setColorAt(1, Qt::transparent);
    painter.fillRect(rect(), gradient);
}
