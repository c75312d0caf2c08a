/*
 * Styles a flat push button as an underlined link through a theme-bound style sheet and gives it a
 * focus ring. setSidePadding rebuilds the whole sheet, so each call replaces the padding set
 * before.
 */
#include "ui/link_button.h"

#include "ui/focus_ring.h"
#include "ui/theme_binding.h"

LinkButton::LinkButton(const QString &text, const DynamicColor &color, int pixelSize, QWidget *parent)
    : QPushButton(text, parent)
    , m_color(color)
    , m_pixelSize(pixelSize)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setSidePadding(kSidePadding, kSidePadding);
    FocusRing::attach(this, 3);
}

void LinkButton::setSidePadding(int leading, int trailing)
{
    // CSS shorthand runs top, right, bottom, left, so trailing fills the right padding and leading
    // the left. The colour slot %4 stays open here, and m_color is handed to the binding along
    // with the sheet.
    ThemeBinding::bindStyleSheet(
        this,
        QStringLiteral("QPushButton { border: none; padding: 5px %1px 5px %2px; font-size: %3px;"
                       " text-decoration: underline; color: %4; outline: none; }")
            .arg(trailing)
            .arg(leading)
            .arg(m_pixelSize),
        {m_color});
}

#include "moc_link_button.cpp"
