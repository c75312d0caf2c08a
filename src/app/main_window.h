#pragma once

#include <QMainWindow>

struct AppContext;

// The application's one window, "Verbalo", showing the root view.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr auto kIdentifier = "main";

    explicit MainWindow(const AppContext &context, QWidget *parent = nullptr);

private:
    void showRootView(const AppContext &context);
};
