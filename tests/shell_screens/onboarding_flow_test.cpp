// Onboarding of the running app against the local backend: a newcomer signs in with an e-mail
// the backend has never seen, registers a company, sees the tutorial and then the main layout;
// another newcomer takes a demo workspace instead and finds a living calendar.
#include "app/app_delegate.h"
#include "app/main_window.h"
#include "app_fixture.h"
#include "auth/oauth_button.h"
#include "home/home_view.h"
#include "home/home_view_model.h"
#include "local_backend.h"
#include "support/screenshot.h"
#include "onboarding/onboarding_view_model.h"
#include "onboarding/register_start_view.h"
#include "onboarding/work_account_company_creation_view.h"
#include "ui/appearance.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Registers ColorScheme with the meta-type system so it can serve as a column type in the data
// rows and in QFETCH.
Q_DECLARE_METATYPE(ColorScheme)

namespace {

// Members are built in declaration order, so the backend process is already up and its address
// known when AppFixture is constructed with it; if the backend did not come up, the address is
// empty and the fixture falls back to the fake backend, which signUp guards against.
struct RunningApp
{
    LocalBackend server;
    AppFixture app{server.url()};
    AppDelegate delegate{app.oauth};
    MainWindow window{app.context()};

    RunningApp()
    {
        // Starts the test clock at the wall-clock time, the same time the backend process runs on.
        app.clock.set(QDateTime::currentDateTimeUtc());
        // A fresh installation without a stored session.
        app.authManager.setAuthenticationState(AuthenticationState::unauthenticated);
        // A fixed size, so the screenshots taken in the tests come out at the same dimensions on
        // every run.
        window.resize(1200, 860);
        window.show();
    }

    // Presses "Continue with Google" on the registration start and picks the account in the browser.
    bool signUp(const QString &email)
    {
        // Fails early when the backend printed no listening address or the registration start did
        // not appear within 5 s; the cast and click below rely on that view being there.
        if (server.url().isEmpty() || !showsRegisterStart())
            return false;
        auto *start = qobject_cast<RegisterStartView *>(visibleChild(&window, QStringLiteral("RegisterStartView")));
        // Clicks the first OAuthButton of the start view; the app then opens the sign-in page in
        // the test browser, which records it in app.browser.opened().
        start->findChildren<OAuthButton *>().constFirst()->click();
        if (!QTest::qWaitFor([&] { return !app.browser.opened().isEmpty(); }, 10000))
            return false;
        // Hands the callback address that the backend redirected to to the delegate, as the system
        // would; when the page failed this is an empty string, and the wait below then times out.
        delegate.openUrls({LocalBackend::chooseAccount(app.browser.opened().constFirst(), email)});
        // Success means the company-creation screen is showing, the screen a newcomer without a
        // company lands on.
        return QTest::qWaitFor([&] { return visibleChild(&window, QStringLiteral("WorkAccountCompanyCreationView")) != nullptr; }, 10000);
    }

    bool showsRegisterStart()
    {
        return QTest::qWaitFor([&] { return visibleChild(&window, QStringLiteral("RegisterStartView")) != nullptr; }, 5000);
    }

    // Called only after signUp returned true, so the view has been created.
    WorkAccountCompanyCreationView *companyCreation() const { return window.findChild<WorkAccountCompanyCreationView *>(); }

    bool reachesTheTutorial()
    {
        // The tutorial is recognised by its visible "skipTutorial" widget.
        return QTest::qWaitFor([&] { return visibleChild(&window, QStringLiteral("skipTutorial")) != nullptr; }, 10000);
    }

    bool skipsToHome()
    {
        // Called only after reachesTheTutorial returned true, so the skip button exists.
        qobject_cast<QPushButton *>(visibleChild(&window, QStringLiteral("skipTutorial")))->click();
        // Done when the home view exists, its view model has loaded at least once, and the skip
        // button is no longer visible.
        return QTest::qWaitFor([&] {
            auto *home = window.findChild<HomeView *>();
            return home && home->viewModel()->hasLoadedOnce() && !visibleChild(&window, QStringLiteral("skipTutorial"));
        }, 10000);
    }

    void screenshot(const QString &name, ColorScheme scheme) { saveScreenshot(&window, name, scheme); }
};

} // namespace

class OnboardingFlowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(app_images); }

    // Each row runs a test once in the light scheme and once in the dark one;
    // newcomerRegistersACompany_data reuses these rows.
    void schemes_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::newRow("light") << ColorScheme::light;
        QTest::newRow("dark") << ColorScheme::dark;
    }

    void newcomerRegistersACompany_data() { schemes_data(); }

    void newcomerRegistersACompany()
    {
        QFETCH(ColorScheme, scheme);
        // The scheme is forced before RunningApp is built, so the window appears in it from the
        // start.
        Appearance::shared()->setForcedScheme(scheme);
        RunningApp running;
        QVERIFY(running.showsRegisterStart());
        running.screenshot(QStringLiteral("onboarding-register-start"), scheme);
        // On failure, the message is everything the backend printed.
        QVERIFY2(running.signUp(QStringLiteral("jo.newcomer@tailspin-toys.example")), running.server.output().constData());
        // An e-mail the backend has never seen has no company yet and goes through the
        // work-account flow.
        QVERIFY(!running.app.appState.currentCompany());
        QCOMPARE(running.app.onboardingState.currentFlow(), OnboardingFlow::workAccount);

        WorkAccountCompanyCreationView *creation = running.companyCreation();
        auto *create = creation->findChild<QPushButton *>(QStringLiteral("createCompany"));
        // The create button stays disabled until both the name and the website are typed in.
        QVERIFY(!create->isEnabled());
        auto *name = creation->findChild<QLineEdit *>(QStringLiteral("companyName"));
        auto *website = creation->findChild<QLineEdit *>(QStringLiteral("companyWebsite"));
        QTest::keyClicks(name, QStringLiteral("Tailspin Toys"));
        QTest::keyClicks(website, QStringLiteral("https://www.tailspin-toys.example/about"));
        QVERIFY(create->isEnabled());
        running.screenshot(QStringLiteral("onboarding-company-creation"), scheme);

        create->click();
        // On failure, the message is the view model's error text, or empty when it has none.
        QVERIFY2(running.reachesTheTutorial(),
                 qPrintable(creation ? creation->viewModel()->errorMessage().value_or(QString()) : QString()));
        QCOMPARE(running.app.appState.currentCompany()->name, QStringLiteral("Tailspin Toys"));
        // A company registered through this form has the type "organization", unlike the
        // "demo_sandbox" type of the demo workspace.
        QCOMPARE(rawValue(running.app.appState.currentCompany()->type), QStringLiteral("organization"));
        QVERIFY(running.app.onboardingState.hasCompletedRegistration());
        QVERIFY(running.skipsToHome());
        QVERIFY(running.app.onboardingState.hasCompletedTutorial());
    }

    void secondCompanyOnATakenDomainShowsTheReason()
    {
        RunningApp running;
        QVERIFY2(running.signUp(QStringLiteral("sam.taken@globex-copy.example")), running.server.output().constData());
        WorkAccountCompanyCreationView *creation = running.companyCreation();
        // The demo company's own domain is registered already.
        QTest::keyClicks(creation->findChild<QLineEdit *>(QStringLiteral("companyName")), QStringLiteral("Northwind Copy"));
        // The website's domain is the demo company's own, so the backend answers 409; the test
        // checks the message prefix, that no company was set, and that the button is enabled again
        // for another attempt.
        QTest::keyClicks(creation->findChild<QLineEdit *>(QStringLiteral("companyWebsite")), QStringLiteral("northwind-analytics.example"));
        creation->findChild<QPushButton *>(QStringLiteral("createCompany"))->click();
        QVERIFY(QTest::qWaitFor([&] { return creation->viewModel()->errorMessage().has_value(); }, 10000));
        auto *error = creation->findChild<QLabel *>(QStringLiteral("companyCreationError"));
        QVERIFY(error->isVisible());
        QVERIFY2(error->text().startsWith(QLatin1String("Failed to create company: Client error (409): ")), qPrintable(error->text()));
        QVERIFY(!running.app.appState.currentCompany());
        QVERIFY(creation->findChild<QPushButton *>(QStringLiteral("createCompany"))->isEnabled());
    }

    void newcomerTakesADemoWorkspace()
    {
        RunningApp running;
        QVERIFY2(running.signUp(QStringLiteral("kim.trial@gmail.example")), running.server.output().constData());
        running.companyCreation()->findChild<QAbstractButton *>(QStringLiteral("useDemoWorkspace"))->click();
        QVERIFY(running.reachesTheTutorial());
        QCOMPARE(rawValue(running.app.appState.currentCompany()->type), QStringLiteral("demo_sandbox"));
        // The flow stays workAccount even when a demo workspace is taken.
        QCOMPARE(running.app.onboardingState.currentFlow(), OnboardingFlow::workAccount);
        QVERIFY(running.skipsToHome());
        // The demo workspace comes with a calendar of its own.
        HomeView *home = running.window.findChild<HomeView *>();
        QVERIFY(home->viewModel()->hasCalendarAccess());
        // Either list being non-empty is enough, since the demo meetings may fall before or after
        // the clock's current time.
        QVERIFY(!home->viewModel()->visibleUpcomingMeetings().isEmpty() || !home->viewModel()->visiblePastMeetings().isEmpty());
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(OnboardingFlowTest)
#include "onboarding_flow_test.moc"
