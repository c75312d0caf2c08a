/*
 * Paints a fixed 36-pixel circle in the accent colour. It shows the stored initial centred in
 * white, or a white person symbol when none is set.
 */
#include "app/avatar_view.h"

#include "ui/color.h"
#include "ui/font.h"
#include "ui/symbol_icon.h"

#include <QPainter>

namespace {
constexpr int kDiameter = 36;
}

AvatarView::AvatarView(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(kDiameter, kDiameter);
}

void AvatarView::setInitial(const QString &initial)
{
    m_initial = initial;
    // update() schedules a repaint so the new initial appears.
    update();
}

void AvatarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::accentPrimary().current());
    // The widget's rect is the fixed 36 by 36 square, so the ellipse is a full circle.
    painter.drawEllipse(rect());
    if (m_initial.isEmpty()) {
        SymbolIcon::paint(painter, QRectF(rect()), QStringLiteral("person.fill"), 14, Qt::white);
        return;
    }
    painter.setFont(Font::system(16, QFont::Medium));
    painter.setPen(Qt::white);
    // The whole stored string is drawn, not only its first character.
    painter.drawText(rect(), Qt::AlignCenter, m_initial);
}

#include "moc_avatar_view.cpp"
