/*
 * Reports whether a compositing manager is running by watching the owner of the X11 selection
 * _NET_WM_CM_S and relaying its ownedChanged signal as activeChanged.
 */
#include "overlay/compositor_watch.h"

#include "ui/x11_selection_watch.h"

CompositorWatch::CompositorWatch(QObject *parent)
    : QObject(parent)
    , m_selection(new X11SelectionWatch("_NET_WM_CM_S", this))
{
    connect(m_selection, &X11SelectionWatch::ownedChanged, this, &CompositorWatch::activeChanged);
}

bool CompositorWatch::isActive() const
{
    // When no selection is being watched, it reports true.
    return !m_selection->isWatching() || m_selection->isOwned();
}

#include "moc_compositor_watch.cpp"
