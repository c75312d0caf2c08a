#pragma once

#include "ui/x11_window_place.h"

#include <QMainWindow>

struct AppContext;

// The application's one window, "Verbalo", showing the root view. It is made once: a new colour
// scheme re-colours its screens in place (theme_binding.h). It comes up with the small sizes of
// the app's icon and takes all of them once its first frame is drawn: the large ones would hold
// that frame up by tens of milliseconds. It opens at 1200 by 800, or smaller where the screen's
// available area holds less. Back from the tray it comes where it was, to the device pixel.
// Whenever it comes on the screen (also back from the tray), its screens change what they need,
// it is un-maximised, or the screen's available area changes, its frame (known once the window
// manager has it) is kept wholly within that area: shrunk to the room there as far as the minimum
// sizes of what it shows allow, and moved into it (a window the user moved partly off the screen
// is moved back only when it comes on screen again or shrinks).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr auto kIdentifier = "main";

    explicit MainWindow(const AppContext &context, QWidget *parent = nullptr);

    void setVisible(bool visible) override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Fits the window to the room on its screen once the events of this turn are handled, however
    // often it is asked; placeSoon also moves its frame into the screen's available area.
    void fitSoon();
    void placeSoon();
    void fitOnScreen();

    bool m_fitQueued = false;
    bool m_placePending = false;
    // The size last asked of the window manager by fitting.
    QSize m_askedSize;
    X11WindowPlace m_placeOnServer;
};
