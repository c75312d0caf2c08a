// The floor under Verbalo's first window: bare_qt_window plus only what Verbalo's first screen
// cannot do without, one step more in each program built from this file (bench/CMakeLists.txt):
//   floor_text_window      + a line of text (a QLabel: the fonts every text needs)
//   floor_icon_window      + Verbalo's window icon: its small sizes with the window, all of them
//                            once the window is shown, as Verbalo's window takes them
//   floor_keychain_window  + reading Verbalo's sign-in item through QtKeychain from the Secret
//                            Service once the window is shown, as Verbalo's start-up does
// Each links only what its step needs, so its start and its memory are that step's.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#if defined(FLOOR_WINDOW_ICON)
#include "app/app_icon.h"
#endif
#if defined(FLOOR_KEYCHAIN)
#include "core/bundle_identifier.h"

#include <qt6keychain/keychain.h>
#endif

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor window"));
    auto *column = new QVBoxLayout(&window);
    column->addWidget(new QLabel(QStringLiteral("Checking authentication...")), 0, Qt::AlignCenter);
    window.resize(1200, 800);
#if defined(FLOOR_WINDOW_ICON)
    window.setWindowIcon(AppIcon::smallIcon());
#endif
    window.show();
#if defined(FLOOR_WINDOW_ICON)
    QTimer::singleShot(0, &window, [&window] { window.setWindowIcon(AppIcon::icon()); });
#endif
#if defined(FLOOR_KEYCHAIN)
    // The item KeychainService keeps the sign-in tokens in; the job deletes itself when done.
    auto *read =
        new QKeychain::ReadPasswordJob(QLatin1String(AppIdentity::kBundleIdentifier) + QStringLiteral(".auth"));
    read->setKey(QStringLiteral("user_session"));
    read->setInsecureFallback(false);
    read->start();
#endif
    return application.exec();
}
