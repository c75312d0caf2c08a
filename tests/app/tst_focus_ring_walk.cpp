// Every onboarding and settings screen walked with the keyboard on a real X server: each control
// that Tab reaches shows the app's focus ring, and the ring is seen in a grab of the whole
// screen (not clipped by the window's edge, a scroll area or a neighbour).
#include "app/main_window.h"
#include "support/animations.h"
#include "support/app_fixture.h"
#include "support/drawn_contrast.h"
#include "support/metatypes.h"
#include "support/screenshot.h"
#include "ui/focus_ring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

QString nameOf(const QWidget *widget)
{
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    return QString::fromLatin1(widget->metaObject()->className());
}

// The ring of the focused control on the screen: across the control's left edge, a grab of the
// whole screen shows a ring that stands out at least 3:1 both from what lies around the control
// and from what the control fills inside the ring (an accent-filled button's fill included).
bool ringIsSeen(QWidget *control)
{
    const FocusRing *ring = FocusRing::of(control);
    if (!ring || !ring->isVisible())
        return false;
    const QRectF outline = ring->ringRect();
    const int ringWidth = int(2 * FocusRing::kWidth);
    // Looked at: a few pixels around the control, the ring, and the first pixel of its fill.
    constexpr int kMargin = 3;
    const QPoint from =
        control->mapToGlobal(QPoint(int(outline.left() - FocusRing::kWidth / 2) - kMargin, int(outline.center().y())));
    return QTest::qWaitFor(
        [&] {
            const QImage shot =
                control->screen()->grabWindow(0, from.x(), from.y(), kMargin + ringWidth + 1, 1).toImage();
            if (shot.isNull())
                return false;
            const QRgb around = shot.pixel(0, 0);
            const QRgb fill = shot.pixel(kMargin + ringWidth, 0);
            bool standsOutFromAround = false;
            bool standsOutFromFill = false;
            for (int x = kMargin; x < kMargin + ringWidth; ++x) {
                standsOutFromAround = standsOutFromAround || contrast(shot.pixel(x, 0), around) >= 3;
                standsOutFromFill = standsOutFromFill || contrast(shot.pixel(x, 0), fill) >= 3;
            }
            return standsOutFromAround && standsOutFromFill;
        },
        2000);
}

// Tabs once round the window from what has the focus and gives back every control on the way
// whose focus is not seen. Text fields show theirs as their accent border instead.
QStringList controlsWithoutVisibleRing(QWidget *window, ColorScheme scheme, int *walked)
{
    QStringList missing;
    QList<QWidget *> seen;
    for (int step = 0; step < 100; ++step) {
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : window, Qt::Key_Tab);
        focused = QApplication::focusWidget();
        if (!focused || seen.contains(focused))
            break;
        seen.append(focused);
        if (qobject_cast<QLineEdit *>(focused))
            continue;
        if (!ringIsSeen(focused)) {
            missing.append(nameOf(focused));
            saveScreenshot(window, QStringLiteral("focus-ring-missing-") + nameOf(focused), scheme);
        }
    }
    *walked = int(seen.size());
    return missing;
}

User userWithEmail(const QString &email)
{
    User user = AppFixture::user();
    user.email = email;
    return user;
}

Company demoCompany()
{
    Company company = AppFixture::company();
    company.type = CompanyType::demoSandbox;
    return company;
}

} // namespace

class FocusRingWalkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(app_images); }

    void everyControlShowsItsRing_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<ColorScheme>("scheme");
        for (const char *screen : {"registration start", "test-mode sign-in", "sign-in",
                                   "work-account company creation", "demo-sandbox company creation", "tutorial", "home",
                                   "settings", "personal account set-up", "work account set-up"}) {
            QTest::addRow("%s, light", screen) << QString::fromLatin1(screen) << ColorScheme::light;
            QTest::addRow("%s, dark", screen) << QString::fromLatin1(screen) << ColorScheme::dark;
        }
    }

    void everyControlShowsItsRing()
    {
        QFETCH(QString, screen);
        QFETCH(ColorScheme, scheme);
        AppFixture app;
        app.appearance.setForcedScheme(scheme);
        const bool signedOut = screen == QLatin1String("registration start")
            || screen == QLatin1String("test-mode sign-in") || screen == QLatin1String("sign-in");
        if (signedOut) {
            app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        } else if (screen.endsWith(QLatin1String("company creation"))) {
            app.onboardingState.setCurrentFlow(screen.startsWith(QLatin1String("work")) ? OnboardingFlow::workAccount
                                                                                        : OnboardingFlow::demoSandbox);
            app.signIn(AppFixture::user(), std::nullopt);
        } else {
            app.onboardingState.setHasCompletedTutorial(screen != QLatin1String("tutorial"));
            const QString email = screen.startsWith(QLatin1String("work"))
                ? QStringLiteral("alex@tailspin-toys.example")
                : QStringLiteral("alex.morgan@gmail.com");
            app.signIn(userWithEmail(email), demoCompany());
        }
        MainWindow window(app.context());
        window.resize(1200, 860);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::qWait(400); // the screen's fade-in

        const auto press = [&](const char *objectName) {
            auto *button = qobject_cast<QAbstractButton *>(visibleChild(&window, QString::fromLatin1(objectName)));
            QVERIFY2(button, objectName);
            button->click();
        };
        if (screen == QLatin1String("test-mode sign-in"))
            press("continueToTestMode");
        else if (screen == QLatin1String("sign-in"))
            press("signInLink");
        else if (screen == QLatin1String("settings"))
            press("Account settings");
        else if (screen.endsWith(QLatin1String("set-up"))) {
            press("Set up my company");
            if (screen.startsWith(QLatin1String("work"))) {
                press("accordionLink");
                finishAnimations(&window);
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        int walked = 0;
        const QStringList missing = controlsWithoutVisibleRing(&window, scheme, &walked);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
        QVERIFY2(walked >= 3, qPrintable(QString::number(walked)));
    }
};

QTEST_MAIN(FocusRingWalkTest)
#include "tst_focus_ring_walk.moc"
