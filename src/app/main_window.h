#pragma once

#include <QMainWindow>

struct AppContext;

// The application's one window, "Verbalo", showing the root view. It is made once: a new colour
// scheme re-colours its screens in place (theme_binding.h). It comes up with the small sizes of
// the app's icon and takes all of them once its first frame is drawn: the large ones would hold
// that frame up by tens of milliseconds. It opens at 1200 by 800, or smaller where the screen's
// available area holds less, and then, once the window manager's frame is known, with that frame
// wholly on the screen.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr auto kIdentifier = "main";

    explicit MainWindow(const AppContext &context, QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fitOnScreen();

    bool m_watchingFirstExpose = false;
    bool m_fitPending = false; // shown larger than the room its screen has, until it fits
};
