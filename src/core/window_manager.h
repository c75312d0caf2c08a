#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Holds the two window actions the main window's views hand over when they come on screen:
// open and close a window by its identifier. Both are empty until first set and never cleared.
class WindowManager : public QObject
{
    Q_OBJECT

public:
    using WindowAction = std::function<void(const QString &windowId)>;

    using QObject::QObject;

    // The app's one window manager, registered by the composition root.
    static WindowManager *shared();

    const WindowAction &openWindow() const { return m_openWindow; }
    void setOpenWindow(WindowAction action);

    const WindowAction &dismissWindow() const { return m_dismissWindow; }
    void setDismissWindow(WindowAction action);

Q_SIGNALS:
    void openWindowChanged();
    void dismissWindowChanged();

private:
    WindowAction m_openWindow;
    WindowAction m_dismissWindow;
};
