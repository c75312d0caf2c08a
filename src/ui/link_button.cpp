#include "ui/link_button.h"

#include "ui/focus_ring.h"
#include "ui/theme_binding.h"

LinkButton::LinkButton(const QString &text, const DynamicColor &color, int pixelSize, QWidget *parent)
    : QPushButton(text, parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    ThemeBinding::bindStyleSheet(this,
                                 QStringLiteral("QPushButton { border: none; padding: 5px 8px; font-size: %1px; "
                                                "text-decoration: underline; color: %2; outline: none; }")
                                     .arg(pixelSize),
                                 {color});
    FocusRing::attach(this, 3);
}

#include "moc_link_button.cpp"
