/*
 * Paints an on/off switch on a checkable button of fixed size, with a focus ring that follows its
 * round ends.
 */
#include "ui/toggle_switch.h"

#include "ui/color.h"
#include "ui/focus_ring.h"
#include "ui/system_colors.h"

#include <QPainter>

namespace {
constexpr qreal kKnobInset = 2;
}

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFixedSize(kSize);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Half the height as the ring's radius matches the track's round ends: 11 for the 22-high
    // switch.
    FocusRing::attach(this, kSize.height() / 2.0);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const QRectF track = QRectF(rect());
    const qreal radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush((isChecked() ? Color::accentPrimary() : SystemColors::gray().withOpacity(0.45)).current());
    painter.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() - 2 * kKnobInset;
    // With the 38×22 size the knob is 22 − 4 = 18 across, at x 2 while off and 38 − 2 − 18 = 18
    // while on.
    const qreal x = isChecked() ? track.right() - kKnobInset - knob : track.left() + kKnobInset;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + kKnobInset, knob, knob));
}

#include "moc_toggle_switch.cpp"
