// The floor under Verbalo's first window: bare_qt_window plus only what Verbalo's first screen
// cannot do without, one step more in each program built from this file (bench/CMakeLists.txt):
//   floor_text_window      + a line of text (a QLabel: the fonts every text needs)
//   floor_icon_window      + Verbalo's window icon: its small sizes with the window, all of them
//                            once the window is shown, as Verbalo's window takes them
//   floor_libraries_window + linked with the libraries of Verbalo's lowest layer, loaded before
//                            main: before its first window Verbalo claims its single instance (a
//                            local socket: Qt Network), reads its configuration (libplist), opens
//                            the session bus and the X connection, and builds the services its
//                            screens bind to (the network, the keychain)
//   floor_keychain_window  + reading Verbalo's sign-in item through QtKeychain from the Secret
//                            Service once the window is shown, as Verbalo's start-up does
//   floor_fade_window      + after the start-up pause, the next screen (a line of text) cross-faded
//                            with the first by Verbalo's own fade, as its sign-in screen comes
// Each step keeps the ones before it, so its start and its memory are the floor to that step.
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
#if defined(FLOOR_FADE)
#include "ui/fade.h"
#include "ui/widget_picture.h"
#endif

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor window"));
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *firstScreen = new QLabel(QStringLiteral("Checking authentication..."));
    firstScreen->setAlignment(Qt::AlignCenter);
    column->addWidget(firstScreen);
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
#if defined(FLOOR_FADE)
    // The start-up pause, then the next screen in place of the first, cross-faded.
    QTimer::singleShot(500, &window, [column, firstScreen] {
        const QImage before = WidgetPicture::shown(firstScreen);
        delete firstScreen;
        auto *nextScreen = new QLabel(QStringLiteral("Sign in to Verbalo"));
        nextScreen->setAlignment(Qt::AlignCenter);
        column->addWidget(nextScreen);
        nextScreen->show();
        Fade::replace(nextScreen, before, 300);
    });
#endif
    return application.exec();
}
