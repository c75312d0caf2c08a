#include "app/main_window.h"

#include "app/root_view.h"
#include "ui/appearance.h"

MainWindow::MainWindow(const AppContext &context, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QString::fromLatin1(kIdentifier));
    setWindowTitle(QStringLiteral("Verbalo"));
    showRootView(context);
    resize(1200, 800);
    // The screens take their colours when they are made: a new colour scheme makes them anew.
    // What they show comes from the long-lived objects, so nothing is lost but open sheets.
    connect(Appearance::shared(), &Appearance::colorSchemeChanged, this, [this, context] { showRootView(context); });
}

void MainWindow::showRootView(const AppContext &context)
{
    // The old screens stop what they run before the new ones start it again.
    delete takeCentralWidget();
    auto *root = new RootView(context, this);
    setCentralWidget(root);
    root->show();
}

#include "moc_main_window.cpp"
