#include "onboarding/company_creation_button.h"

#include "ui/busy_indicator.h"
#include "ui/color.h"
#include "ui/focus_hold.h"
#include "ui/focus_ring.h"
#include "ui/theme_binding.h"

#include <QStyle>

CompanyCreationButton::CompanyCreationButton(const QString &title, int height, int pixelSize, QWidget *parent)
    : QPushButton(title, parent)
    , m_title(title)
    , m_spinner(new BusyIndicator(20, this))
{
    setFixedHeight(height);
    setCursor(Qt::PointingHandCursor);
    ThemeBinding::bindStyleSheet(this,
                                 QStringLiteral("QPushButton { border: none; border-radius: 8px; color: white; font-size: %1px;"
                                                " font-weight: 600; background: %2; outline: none; }"
                                                " QPushButton[faded=\"true\"] { background: %3; }"
                                                " QPushButton:disabled { color: white; }")
                                     .arg(pixelSize),
                                 {Color::accentPrimary(), Color::accentPrimary().withOpacity(0.5)});
    FocusRing::attach(this, 8);
    m_spinner->setColor(DynamicColor::fixed(Qt::white));
    m_spinner->hide();
    setFormState(false, false);
}

void CompanyCreationButton::setFormState(bool formValid, bool loading)
{
    // A click disables the button that has the focus: the card keeps it, not the next control.
    FocusHold::setEnabled(this, formValid && !loading);
    if (property("faded").toBool() != !formValid) {
        setProperty("faded", !formValid);
        style()->unpolish(this);
        style()->polish(this);
    }
    setText(loading ? QString() : m_title);
    m_spinner->setVisible(loading);
}

void CompanyCreationButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

#include "moc_company_creation_button.cpp"
