#pragma once

#include <QMainWindow>

struct AppContext;

// The application's one window, "Verbalo", showing the root view. It is made once: a new colour
// scheme re-colours its screens in place (theme_binding.h). It comes up with the small sizes of
// the app's icon and takes all of them once its first frame is drawn: the large ones would hold
// that frame up by tens of milliseconds.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr auto kIdentifier = "main";

    explicit MainWindow(const AppContext &context, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
