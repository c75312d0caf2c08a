#include "ui/screen_switcher.h"

#include "ui/fade.h"
#include "ui/first_control.h"
#include "ui/widget_picture.h"

#include <QVBoxLayout>

ScreenSwitcher::ScreenSwitcher(int fadeMilliseconds, QWidget *parent)
    : QWidget(parent)
    , m_fadeMilliseconds(fadeMilliseconds)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void ScreenSwitcher::showScreen(int kind, const Factory &factory)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    // The old screen fades out as the new one fades in: a picture of it as the window shows it.
    const bool fades = m_screen && m_fadeMilliseconds > 0;
    const QImage before = fades ? WidgetPicture::shown(m_screen) : QImage();
    // The old screen may be the sender of the change (a button on it), so it goes later.
    if (m_screen) {
        m_screen->hide();
        m_screen->deleteLater();
    }
    m_screen = factory(this);
    m_layout->addWidget(m_screen);
    m_screen->show();
    focusNewScreen();
    if (fades)
        Fade::replace(m_screen, before, m_fadeMilliseconds);
}

void ScreenSwitcher::focusNewScreen()
{
    // The focus went with the old screen (or the new one has taken it already, for a layer of its own).
    QWidget *focused = window()->focusWidget();
    if (focused && focused->isVisible() && !isAncestorOf(focused))
        return;
    if (focused && focused->isVisible() && m_screen->isAncestorOf(focused)) {
        // Asked for by the new screen while it was made, out of sight: it takes the focus now.
        focused->setFocus(Qt::OtherFocusReason);
        return;
    }
    focusFirstControl(m_screen);
}

#include "moc_screen_switcher.cpp"
