#pragma once

#include "core/error.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <optional>

// The desktop's windows as the meeting side and the overlay see them: which application is in
// front, the top-level windows front to back, and a signal when another application comes to
// the front. One implementation talks to the X server, a fake serves the tests.

using WindowId = quint32;

// The application that owns a window.
struct WindowApplication
{
    QString bundleIdentifier; // BundleIdentifiers: "com.google.Chrome", "x11.wmclass.xterm", ...
    QString name;             // for people: "Chromium", "xterm"
    std::optional<qint64> processId;

    bool operator==(const WindowApplication &other) const = default;
};

// One top-level window, as read at one moment.
struct WindowInfo
{
    WindowId id = 0;
    QString title; // may be empty
    std::optional<WindowApplication> owner; // none when the window names no application
    // The window with its decorations, in desktop coordinates (origin top left, y down) as the
    // window server counts them: device pixels, which are QScreen::geometry()'s only at a
    // display scale of 1.
    QRect frame;
    // Shown to the user: mapped, not minimised, and on the current virtual desktop.
    bool isOnScreen = false;
};

// Reading the window list failed (no window server, no window manager, connection lost).
class WindowSystemError final : public Error
{
public:
    explicit WindowSystemError(QString description)
        : m_description(std::move(description))
    {
    }
    QString description() const override { return m_description; }

private:
    QString m_description;
};

class WindowSystem : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The application of the window the user last activated; none when no window is active.
    // Verbalo's own windows never count: while one of them is active this stays the
    // application the user came from.
    virtual std::optional<WindowApplication> frontmostApplication() const = 0;

    // Every top-level window, the frontmost first. A window that closes while it is read is left
    // out. Throws WindowSystemError when the list cannot be read at all.
    virtual QCoro::Task<QList<WindowInfo>> windows() = 0;

    // Asks the window manager to bring the application's frontmost window forward (restoring
    // it when minimised); false when the application has no window or the list cannot be read.
    virtual QCoro::Task<bool> activateApplication(WindowApplication application) = 0;

Q_SIGNALS:
    // Another application came to the front: sent when the owner of the active window changes,
    // not when focus moves between the windows of one application, and never for Verbalo.
    void applicationActivated(const WindowApplication &application);
};
