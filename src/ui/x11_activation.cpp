#include "ui/x11_activation.h"

#include "ui/x11_connection.h"

#include <QAbstractNativeEventFilter>
#include <QWidget>

namespace {

// One activation: appends nothing to a property of the window's own, and sends _NET_ACTIVE_WINDOW
// with the time of the change the server then reports. Goes with the window, or once it has sent.
class ServerTimeActivation : public QObject, public QAbstractNativeEventFilter
{
public:
    ServerTimeActivation(QWidget &window, xcb_connection_t *connection)
        : QObject(&window)
        , m_connection(connection)
        , m_window(xcb_window_t(window.winId()))
        , m_stamp(x11Atom(connection, "_VERBALO_ACTIVATION_TIME"))
        , m_activeWindow(x11Atom(connection, "_NET_ACTIVE_WINDOW"))
    {
        qGuiApp->installNativeEventFilter(this);
        // Qt listens to property changes on its windows: the server reports this one with its time.
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, m_stamp, XCB_ATOM_CARDINAL, 32, 0, nullptr);
        xcb_flush(m_connection);
    }
    ~ServerTimeActivation() override
    {
        if (qGuiApp)
            qGuiApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (m_sent || eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
        if (change->window != m_window || change->atom != m_stamp)
            return false;
        m_sent = true;
        send(change->time);
        deleteLater();
        return false; // Qt takes the time as its own too
    }

private:
    void send(xcb_timestamp_t time) const
    {
        x11AskWindowManager(m_connection, m_window, m_activeWindow, {1, time}); // 1: an application's request
    }

    xcb_connection_t *const m_connection;
    const xcb_window_t m_window;
    const xcb_atom_t m_stamp;
    const xcb_atom_t m_activeWindow;
    bool m_sent = false;
};

} // namespace

bool X11Activation::activate(QWidget &window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window.isWindow())
        return false;
    new ServerTimeActivation(window, connection);
    return true;
}
