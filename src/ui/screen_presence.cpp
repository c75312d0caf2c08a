/*
 * Tracks whether a page is on screen and passes only real changes to its hooks, and switches every
 * such page under a root widget together.
 */
#include "ui/screen_presence.h"

#include <QWidget>

#include <functional>

namespace {

void forEachPage(const QWidget &root, const std::function<void(ScreenPresence &)> &call)
{
    QList<QWidget *> widgets = root.findChildren<QWidget *>();
    // findChildren leaves out root itself, so it is put first: a root that is a page changes
    // before the pages inside it.
    widgets.prepend(const_cast<QWidget *>(&root));
    for (QWidget *widget : std::as_const(widgets)) {
        if (auto *page = dynamic_cast<ScreenPresence *>(widget))
            call(*page);
    }
}

} // namespace

void ScreenPresence::appear()
{
    if (m_isOnScreen)
        return;
    m_isOnScreen = true;
    cameOnScreen();
}

void ScreenPresence::disappear()
{
    if (!m_isOnScreen)
        return;
    m_isOnScreen = false;
    leftScreen();
}

void ScreenPresence::appearWithin(const QWidget &root)
{
    forEachPage(root, [](ScreenPresence &page) { page.appear(); });
}

void ScreenPresence::disappearWithin(const QWidget &root)
{
    forEachPage(root, [](ScreenPresence &page) { page.disappear(); });
}
