#pragma once

#include <QMainWindow>

struct AppContext;

// The application's one window, "Verbalo", showing the root view. It is made once: a new colour
// scheme re-colours its screens in place (theme_binding.h).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr auto kIdentifier = "main";

    explicit MainWindow(const AppContext &context, QWidget *parent = nullptr);
};
