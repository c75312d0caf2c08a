/*
 * A plain HLine frame draws with its WindowText role, so the secondary text token is bound there
 * at 0.3 opacity.
 */
#include "ui/divider.h"

#include "ui/color.h"
#include "ui/theme_binding.h"

Divider::Divider(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("divider"));
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Plain);
    ThemeBinding::bindPalette(this, QPalette::WindowText, Color::textSecondary().withOpacity(0.3));
}
