#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

class QWidget;

// Keeps a window that no window manager manages (override-redirect) above every window one does,
// and below every window that is managed by none either and shows above those (a screen locker,
// menus and tooltips of other programs). A window manager stacks its own windows as it likes: it
// raises the window it focuses, puts a full-screen window above its "keep above" layer and may map
// a new window on top of everything. Whenever one of the managed windows is mapped or restacked
// while the window is shown, and at each show, the window is stacked again right below the lowest
// such unmanaged window (relative to it, in one request), or at the top when there is none. It
// never goes above another program's unmanaged window that covers it whole and shows above a
// managed window (a screen locker), even where the window manager has raised a window of its own
// above that one; one below every managed window (an animated wallpaper, a desktop widget) stays
// beneath it. Away from an X server it only raises the window.
class PanelStackKeeper : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit PanelStackKeeper(QWidget &window);
    ~PanelStackKeeper() override;

    // Stacks the shown window in its place, at once.
    void restack();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QWidget &m_window;
    uint32_t m_root = 0; // 0 away from X
};
