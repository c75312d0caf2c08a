#pragma once

// An XSETTINGS manager of the test's own, on a connection of its own to the X server: it owns the
// screen's "_XSETTINGS_S0" selection and publishes "Xft/DPI" in the XSETTINGS wire format, as a
// desktop's settings daemon does. Qt's xcb plugin looks for the manager when it connects, so the
// manager is made before the application.

#include "x11_desktop.h"

#include <QByteArray>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdlib>

class XSettingsManager
{
public:
    explicit XSettingsManager(int dpi)
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_settings = X11Desktop::atom(m_connection, "_XSETTINGS_SETTINGS");
        setDpi(dpi);
        const xcb_atom_t selection = X11Desktop::atom(m_connection, "_XSETTINGS_S0");
        xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t *owner =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), nullptr);
        m_owns = owner && owner->owner == m_window;
        std::free(owner);
    }

    ~XSettingsManager() { xcb_disconnect(m_connection); }

    XSettingsManager(const XSettingsManager &) = delete;
    XSettingsManager &operator=(const XSettingsManager &) = delete;

    // True when this manager owns the screen's settings selection.
    bool owns() const { return m_owns; }

    // Publishes "Xft/DPI" as `dpi` dots per inch (in 1024ths, a newer serial each time).
    void setDpi(int dpi)
    {
        QByteArray settings;
        settings.append(char(0)); // least significant byte first
        settings.append(3, '\0');
        appendCard32(settings, m_serial);
        appendCard32(settings, 1); // one setting
        settings.append(char(0));  // an integer
        settings.append(char(0));
        const QByteArray name("Xft/DPI");
        settings.append(char(name.size() & 0xff));
        settings.append(char(name.size() >> 8));
        settings.append(name);
        settings.append((4 - name.size() % 4) % 4, '\0');
        appendCard32(settings, m_serial);
        appendCard32(settings, quint32(dpi * 1024));
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, m_settings, m_settings, 8,
                            quint32(settings.size()), settings.constData());
        xcb_flush(m_connection);
        ++m_serial;
    }

private:
    static void appendCard32(QByteArray &bytes, quint32 value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((value >> shift) & 0xff));
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_settings = XCB_NONE;
    quint32 m_serial = 0;
    bool m_owns = false;
};
