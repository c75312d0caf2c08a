#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

class QWidget;

// Keeps a window that no window manager manages (override-redirect) above every window one does.
// A window manager stacks its own windows as it likes: it raises the window it focuses, puts a
// full-screen window above its "keep above" layer and may map a new window on top of everything.
// Whenever one of the managed windows is mapped or restacked while the window is shown, the
// window is raised again (windows that are not managed either, such as menus and tooltips of
// other applications, are left above it). Does nothing away from an X server.
class PanelStackKeeper : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit PanelStackKeeper(QWidget &window);
    ~PanelStackKeeper() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void raise();

    QWidget &m_window;
    uint32_t m_root = 0; // 0 away from X
};
