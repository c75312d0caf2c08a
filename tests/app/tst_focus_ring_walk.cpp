// Every onboarding and settings screen walked with the keyboard on a real X server: each control
// that Tab reaches shows the app's focus ring, and the ring is seen in a grab of the whole
// screen (not clipped by the window's edge, a scroll area or a neighbour).
#include "app/main_window.h"
#include "core/app_router.h"
#include "meetings/meeting_card.h"
#include "prep/meeting_prep_view_model.h"
#include "support/animations.h"
#include "support/app_fixture.h"
#include "support/demo_sign_in.h"
#include "support/focus_ring_on_screen.h"
#include "support/local_backend.h"
#include "support/metatypes.h"
#include "support/screenshot.h"
#include "ui/focus_ring.h"
#include "ui/related_meetings_section.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

// Names a control for fault lists and screenshot file names: its object name if it has one, else a
// button's text, else its class name. A button with neither object name nor text gets an empty
// name.
QString nameOf(const QWidget *widget)
{
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    return QString::fromLatin1(widget->metaObject()->className());
}

// Tabs once round the window from what has the focus and gives back every control on the way
// whose focus is not seen. Text fields show theirs as their accent border instead.
QStringList controlsWithoutVisibleRing(QWidget *window, ColorScheme scheme, int *walked)
{
    QStringList missing;
    QList<QWidget *> seen;
    // The walk ends when Tab brings the focus back to a control already seen or leaves nothing
    // focused. The 100-step cap only stops a chain longer than that, which would then be checked
    // only in part.
    for (int step = 0; step < 100; ++step) {
        QWidget *focused = QApplication::focusWidget();
        // With nothing focused, Tab goes to the window so that the first stop is reached.
        QTest::keyClick(focused ? focused : window, Qt::Key_Tab);
        focused = QApplication::focusWidget();
        if (!focused || seen.contains(focused))
            break;
        seen.append(focused);
        // Line edits count towards `walked` but are not checked for a ring.
        if (qobject_cast<QLineEdit *>(focused))
            continue;
        // Only ringLeavesContentClear fills this, and only when it fails, so it is read only in
        // that branch.
        QString fault;
        if (!ringIsSeen(focused)) {
            missing.append(nameOf(focused));
            // One screenshot per failing control and scheme, named after the control, so a missing
            // ring can be seen afterwards.
            saveScreenshot(window, QStringLiteral("focus-ring-missing-") + nameOf(focused), scheme);
        } else if (!ringLeavesContentClear(focused, &fault)) {
            missing.append(nameOf(focused) + QStringLiteral(" (") + fault + QLatin1Char(')'));
            saveScreenshot(window, QStringLiteral("focus-ring-covers-") + nameOf(focused), scheme);
        }
    }
    *walked = int(seen.size());
    return missing;
}

// The fixture's user with only the email changed. The caller picks a work-looking address for the
// "work" screens and a personal one otherwise.
User userWithEmail(const QString &email)
{
    User user = AppFixture::user();
    user.email = email;
    return user;
}

// The fixture's company marked as a demo sandbox. It is given to every signed-in screen except the
// two company-creation ones, which sign in with no company.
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
    // The app's images must be registered before any window that draws them is built.
    void initTestCase() { Q_INIT_RESOURCE(app_images); }

    void everyControlShowsItsRing_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<ColorScheme>("scheme");
        // Ten screens, each in light and dark, make 20 rows. A new screen needs a matching branch
        // below, or it is walked as a signed-in screen with no button pressed.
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
        // Three ways in. Signed-out screens start unauthenticated. Company creation sets the flow
        // and signs in without a company. Every other screen signs in with a company, and only
        // "tutorial" leaves the tutorial unfinished.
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
        // At a scale of 2 the screen holds less of the window.
        window.resize(QSize(1200, 860).boundedTo(window.screen()->availableGeometry().size() - QSize(40, 60)));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Buttons are looked up and pressed only once the window has stopped moving.
        QVERIFY2(waitForRest(&window),
                 qPrintable(QStringLiteral("still moving after 5 s: ") + describeActiveAnimations(&window)));

        // QVERIFY2 inside this lambda returns only from the lambda. A missing button records the
        // failure, but the steps after press() still run.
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
            // Both set-up screens go through "Set up my company". The work one also opens the
            // accordion and finishes its animation, so its controls are in place before Tab
            // reaches them.
            press("Set up my company");
            if (screen.startsWith(QLatin1String("work"))) {
                press("accordionLink");
                finishAnimations(&window);
            }
        }
        // Widgets the clicks scheduled for deletion are destroyed now, so the walk cannot reach a
        // screen that has just been replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        int walked = 0;
        const QStringList missing = controlsWithoutVisibleRing(&window, scheme, &walked);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
        // At least three stops, so a walk that ends at once cannot pass with nothing checked.
        QVERIFY2(walked >= 3, qPrintable(QString::number(walked)));
        // Only a screenshot for inspection; nothing here checks the ring on "skipTutorial".
        if (QWidget *skip = visibleChild(&window, QStringLiteral("skipTutorial"))) {
            skip->setFocus(Qt::TabFocusReason);
            saveScreenshot(&window, QStringLiteral("ring-on-skip"), scheme);
        }
    }

    void meetingScreensShowTheirRings_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::newRow("light") << ColorScheme::light;
        QTest::newRow("dark") << ColorScheme::dark;
    }

    // A past meeting of the demo data on the local backend, its notes, its transcript and every
    // tab of its preparation: tab strips, section headers and links show rings clear of their text.
    void meetingScreensShowTheirRings()
    {
        QFETCH(ColorScheme, scheme);
        LocalBackend server{{QStringLiteral("--meeting-prep-delay"), QStringLiteral("200")}};
        // An empty URL means the backend did not start; its output is shown as the reason.
        QVERIFY2(!server.url().isEmpty(), server.output().constData());
        AppFixture app(server.url());
        app.appearance.setForcedScheme(scheme);
        // The app's fake clock is set to the real time.
        app.clock.set(QDateTime::currentDateTimeUtc()); // the backend's sign-in expires by the real clock
        app.onboardingState.setHasCompletedRegistration(true);
        app.onboardingState.setHasCompletedTutorial(true);
        MainWindow window(app.context());
        window.resize(QSize(1200, 860).boundedTo(window.screen()->availableGeometry().size() - QSize(40, 60)));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY2(signInThroughTheBrowser(app, QStringLiteral("alex.morgan@northwind-analytics.example")),
                 server.output().constData());
        // Polls for a visible child with this name for up to 15 s and gives back null if none
        // appears.
        const auto waitFor = [&](const QString &name) {
            QWidget *found = nullptr;
            (void)QTest::qWaitFor([&] { return (found = visibleChild(&window, name)) != nullptr; },
                                  15000); // none found: null
            return found;
        };
        // Each screen is walked only after it comes to rest and must give no faults and at least
        // three stops. As with press above, a failed check returns only from this lambda.
        const auto walk = [&](const QString &screen) {
            QVERIFY2(
                waitForRest(&window),
                qPrintable(screen + QStringLiteral(": still moving after 5 s: ") + describeActiveAnimations(&window)));
            int walked = 0;
            const QStringList missing = controlsWithoutVisibleRing(&window, scheme, &walked);
            QVERIFY2(missing.isEmpty(), qPrintable(screen + QStringLiteral(": ") + missing.join(QStringLiteral(", "))));
            QVERIFY2(walked >= 3, qPrintable(screen));
        };

        app.router.setRootTab(MainLayoutTab::meetings);
        QVERIFY(waitFor(QStringLiteral("meetingCard")));
        MeetingCard *withPrep = meetingCardWithPreparation(&window);
        QVERIFY(withPrep);
        withPrep->click();
        QVERIFY(waitFor(QStringLiteral("notes")));
        walk(QStringLiteral("meeting notes"));
        // After the walk, the tab strip's "Meeting Notes" tab is focused so the screenshot shows
        // its ring.
        waitFor(QStringLiteral("Meeting Notes"))->setFocus(Qt::TabFocusReason);
        saveScreenshot(&window, QStringLiteral("ring-on-tab-strip"), scheme);
        qobject_cast<QAbstractButton *>(waitFor(QStringLiteral("Transcript")))->click();
        QVERIFY(waitFor(QStringLiteral("transcriptRow")));
        walk(QStringLiteral("transcript"));

        qobject_cast<QAbstractButton *>(waitFor(QStringLiteral("prepMaterials")))->click();
        // On each poll, every active fake timer with the preparation polling interval is fired, so
        // polling goes on without real waiting. The wait ends once "prepContent" is visible and
        // the related meetings, if shown, have finished loading.
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (int index = 0; index < app.timers.count(); ++index) {
                    FakeTimer *timer = app.timers.timer(index);
                    if (timer && timer->isActive() && timer->interval() == MeetingPrepViewModel::kPollingInterval)
                        timer->fire();
                }
                // The page is built anew once the meetings related to the company are in.
                const auto *related = window.findChild<RelatedMeetingsSection *>(QStringLiteral("relatedMeetings"));
                return visibleChild(&window, QStringLiteral("prepContent")) != nullptr
                    && !(related && related->isLoading());
            },
            15000));
        // Each of the four preparation tabs is chosen through the router and walked once its
        // "prepTab" page is visible.
        for (const PrepTab tab :
             {PrepTab::overviewAndTips, PrepTab::talkingPoints, PrepTab::customerDetails, PrepTab::previousMeetings}) {
            app.router.setPrepTab(tab);
            QVERIFY(waitFor(QStringLiteral("prepTab")));
            // The tab is named by its enum value in fault messages.
            walk(QStringLiteral("preparation tab %1").arg(int(tab)));
            // The "website" link appears only on some tabs; where it does, it is focused for a
            // screenshot of its ring.
            if (QWidget *website = visibleChild(&window, QStringLiteral("website"))) {
                website->setFocus(Qt::TabFocusReason);
                saveScreenshot(&window, QStringLiteral("ring-on-website-link"), scheme);
            }
        }
    }
};

QTEST_MAIN(FocusRingWalkTest)
#include "tst_focus_ring_walk.moc"
