// Onboarding of the running app against the local backend: a newcomer signs in with an e-mail
// the backend has never seen, registers a company, sees the tutorial and then the main layout;
// another newcomer takes a demo workspace instead and finds a living calendar; the test-mode
// road; and demo users who move to a company of their own from the set-up sheets.
#include "app/app_delegate.h"
#include "app/main_window.h"
#include "app/root_view.h"
#include "auth/oauth_button.h"
#include "core/configuration.h"
#include "home/home_view.h"
#include "home/home_view_model.h"
#include "onboarding/account_setup_view.h"
#include "onboarding/company_setup_view_model.h"
#include "onboarding/demo_sandbox_login_view.h"
#include "onboarding/onboarding_tutorial_view.h"
#include "onboarding/onboarding_view_model.h"
#include "onboarding/register_start_view.h"
#include "onboarding/tutorial_slide_view.h"
#include "onboarding/work_account_company_creation_view.h"
#include "support/animations.h"
#include "support/app_fixture.h"
#include "support/local_backend.h"
#include "support/local_configuration.h"
#include "support/reply_holding_relay.h"
#include "support/screenshot.h"
#include "ui/appearance.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

Q_DECLARE_METATYPE(ColorScheme)

namespace {

struct RunningApp
{
    LocalBackend server;
    ReplyHoldingRelay relay{server.url()};
    AppFixture app{relay.url()};
    LocalConfiguration configuration{app.configuration, relay.url()};
    AppDelegate delegate{app.authentication.oauth};
    MainWindow window{app.context()};

    RunningApp()
    {
        app.clock.set(QDateTime::currentDateTimeUtc());
        // A fresh installation without a stored session.
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        window.resize(1200, 860);
        window.show();
    }

    // Presses "Continue with Google" on the registration start and picks the account in the browser.
    bool signUp(const QString &email)
    {
        if (server.url().isEmpty() || !showsRegisterStart())
            return false;
        return pressGoogleAndChoose(visibleChild(&window, QStringLiteral("RegisterStartView")), email)
            && shows("WorkAccountCompanyCreationView");
    }

    // Presses the first Google button inside the screen and picks the account in the browser.
    bool pressGoogleAndChoose(QWidget *screen, const QString &email)
    {
        const qsizetype opened = app.browser.opened().size();
        QAbstractButton *google = screen->findChild<OAuthButton *>();
        if (!google)
            google = screen->findChild<QAbstractButton *>(QStringLiteral("signUpGoogle"));
        google->click();
        if (!QTest::qWaitFor([&] { return app.browser.opened().size() > opened; }, 10000))
            return false;
        delegate.openUrls({LocalBackend::chooseAccount(app.browser.opened().constLast(), email)});
        return true;
    }

    bool shows(const char *objectName)
    {
        return QTest::qWaitFor([&] { return visibleChild(&window, QString::fromLatin1(objectName)) != nullptr; }, 10000);
    }

    QAbstractButton *button(const char *objectName) const
    {
        return qobject_cast<QAbstractButton *>(visibleChild(&window, QString::fromLatin1(objectName)));
    }

    // From the home screen's demo banner: the set-up sheet for the user's address.
    AccountSetupView *openSetupSheet(const char *sheetName)
    {
        button("Set up my company")->click();
        if (!shows(sheetName))
            return nullptr;
        return qobject_cast<AccountSetupView *>(visibleChild(&window, QString::fromLatin1(sheetName)));
    }

    // Pages through the tutorial with a screenshot of each slide, then "Get Started".
    void pageThroughTheTutorial(const QString &set, ColorScheme scheme)
    {
        auto *tutorial = window.findChild<OnboardingTutorialView *>();
        // Once it has faded in.
        (void)QTest::qWaitFor([&] { return tutorial->graphicsEffect() == nullptr; }, 5000);
        for (int slide = 1; slide <= 6; ++slide) {
            auto *view = tutorial->findChild<TutorialSlideView *>();
            (void)QTest::qWaitFor([&] { return view->picture() != TutorialSlideView::Picture::loading; }, 5000);
            screenshot(QStringLiteral("tutorial-%1-%2").arg(set).arg(slide), scheme);
            button(slide < 6 ? "nextSlide" : "getStarted")->click();
        }
    }

    // A newcomer with a work address who took a demo workspace, with the work sheet open and its
    // sign-up buttons shown.
    AccountSetupView *demoUserWithOpenWorkSheet(const QString &email)
    {
        if (!signUp(email))
            return nullptr;
        button("useDemoWorkspace")->click();
        if (!reachesTheTutorial())
            return nullptr;
        button("skipTutorial")->click();
        if (!shows("Set up my company"))
            return nullptr;
        AccountSetupView *sheet = openSetupSheet("WorkAccountSetupView");
        if (sheet) {
            sheet->findChild<QAbstractButton *>(QStringLiteral("accordionLink"))->click();
            finishAnimations(sheet);
        }
        return sheet;
    }

    // Presses a sign-up button of the sheet and gives back the page opened in the browser.
    QUrl startSheetSignUp(AccountSetupView *sheet, const char *buttonName)
    {
        const qsizetype opened = app.browser.opened().size();
        sheet->findChild<QAbstractButton *>(QString::fromLatin1(buttonName))->click();
        if (!QTest::qWaitFor([&] { return app.browser.opened().size() > opened; }, 10000))
            return {};
        return app.browser.opened().constLast();
    }

    bool showsRegisterStart()
    {
        return QTest::qWaitFor([&] { return visibleChild(&window, QStringLiteral("RegisterStartView")) != nullptr; }, 5000);
    }

    WorkAccountCompanyCreationView *companyCreation() const { return window.findChild<WorkAccountCompanyCreationView *>(); }

    bool reachesTheTutorial() { return shows("skipTutorial"); }

    bool skipsToHome()
    {
        qobject_cast<QAbstractButton *>(visibleChild(&window, QStringLiteral("skipTutorial")))->click();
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

    void schemes_data() { addColourSchemeRows(); }

    void newcomerRegistersACompany_data() { schemes_data(); }

    void newcomerRegistersACompany()
    {
        QFETCH(ColorScheme, scheme);
        RunningApp running;
        running.app.appearance.setForcedScheme(scheme);
        QVERIFY(running.showsRegisterStart());
        running.screenshot(QStringLiteral("onboarding-register-start"), scheme);
        QVERIFY2(running.signUp(QStringLiteral("jo.newcomer@tailspin-toys.example")), running.server.output().constData());
        QVERIFY(!running.app.appState.currentCompany());
        QCOMPARE(running.app.onboardingState.currentFlow(), OnboardingFlow::workAccount);

        // Gone once the company is created: the failure text is read only while it is there.
        const QPointer<WorkAccountCompanyCreationView> creation = running.companyCreation();
        auto *create = creation->findChild<QPushButton *>(QStringLiteral("createCompany"));
        QVERIFY(!create->isEnabled());
        auto *name = creation->findChild<QLineEdit *>(QStringLiteral("companyName"));
        auto *website = creation->findChild<QLineEdit *>(QStringLiteral("companyWebsite"));
        QTest::keyClicks(name, QStringLiteral("Tailspin Toys"));
        QTest::keyClicks(website, QStringLiteral("https://www.tailspin-toys.example/about"));
        QVERIFY(create->isEnabled());
        running.screenshot(QStringLiteral("onboarding-company-creation"), scheme);

        create->click();
        QVERIFY2(running.reachesTheTutorial(),
                 qPrintable(creation ? creation->viewModel()->errorMessage().value_or(QString()) : QString()));
        QCOMPARE(running.app.appState.currentCompany()->name, QStringLiteral("Tailspin Toys"));
        QCOMPARE(rawValue(running.app.appState.currentCompany()->type), QStringLiteral("organization"));
        QVERIFY(running.app.onboardingState.hasCompletedRegistration());
        running.pageThroughTheTutorial(QStringLiteral("company"), scheme);
        QVERIFY(running.app.onboardingState.hasCompletedTutorial());
        QVERIFY(QTest::qWaitFor([&] {
            auto *home = running.window.findChild<HomeView *>();
            return home && home->viewModel()->hasLoadedOnce() && !visibleChild(&running.window, QStringLiteral("OnboardingTutorialView"));
        }, 10000));
    }

    void theNewCompanysAdminMayDeleteIt_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("own company") << QStringLiteral("createCompany");
        QTest::newRow("demo workspace") << QStringLiteral("useDemoWorkspace");
    }

    // The backend makes the creator the company's admin: right after the creation, without a new
    // sign-in, the app holds that user and the settings offer to delete the company.
    void theNewCompanysAdminMayDeleteIt()
    {
        QFETCH(QString, road);
        RunningApp running;
        QVERIFY2(running.signUp(QStringLiteral("lee.owner@wingtip-owners.example")),
                 running.server.output().constData());
        QVERIFY(running.app.appState.currentUser()->role != UserRole::companyAdmin);
        WorkAccountCompanyCreationView *creation = running.companyCreation();
        QTest::keyClicks(creation->findChild<QLineEdit *>(QStringLiteral("companyName")),
                         QStringLiteral("Wingtip Owners"));
        creation->findChild<QAbstractButton *>(road)->click();
        QVERIFY(running.reachesTheTutorial());
        QCOMPARE(running.app.appState.currentUser()->role, UserRole::companyAdmin);
        QCOMPARE(running.app.appState.currentUser()->companyId,
                 std::optional<QUuid>(running.app.appState.currentCompany()->id));
        QVERIFY(running.skipsToHome());
        running.button("Account settings")->click();
        QVERIFY(running.shows("SettingsView"));
        QVERIFY(visibleChild(&running.window, QStringLiteral("Delete company & all users")));
    }

    // "Abort" after the backend created the company, before its reply came: the sign-in screen
    // says so, and the next sign-in opens that company.
    void aCompanyCreatedAfterAbortIsToldOnTheSignInScreen()
    {
        RunningApp running;
        QVERIFY2(running.signUp(QStringLiteral("ari.late@litware-late.example")), running.server.output().constData());
        WorkAccountCompanyCreationView *creation = running.companyCreation();
        QTest::keyClicks(creation->findChild<QLineEdit *>(QStringLiteral("companyName")),
                         QStringLiteral("Litware Late"));
        // The backend creates the company; its reply comes after the Abort.
        running.relay.hold("POST /onboarding/register-company");
        creation->findChild<QPushButton *>(QStringLiteral("createCompany"))->click();
        QVERIFY(QTest::qWaitFor([&] { return running.relay.holdsAReply(); }, 10000));
        running.button("abortButton")->click();
        QVERIFY(running.showsRegisterStart());
        running.relay.release();

        QVERIFY(running.shows("signInError"));
        auto *notice = qobject_cast<QLabel *>(visibleChild(&running.window, QStringLiteral("signInError")));
        QCOMPARE(notice->text(),
                 QStringLiteral("\"Litware Late\" was created after you chose Abort. Signing in again opens it."));
        QVERIFY(!running.app.appState.currentCompany());

        const qsizetype opened = running.app.browser.opened().size();
        qobject_cast<QAbstractButton *>(visibleChild(&running.window, QStringLiteral("Continue with Google")))->click();
        QVERIFY(QTest::qWaitFor([&] { return running.app.browser.opened().size() > opened; }, 10000));
        running.delegate.openUrls({LocalBackend::chooseAccount(running.app.browser.opened().constLast(),
                                                               QStringLiteral("ari.late@litware-late.example"))});
        QTRY_VERIFY_WITH_TIMEOUT(running.app.appState.currentCompany(), 10000);
        QCOMPARE(running.app.appState.currentCompany()->name, QStringLiteral("Litware Late"));
    }

    void secondCompanyOnATakenDomainShowsTheReason()
    {
        RunningApp running;
        QVERIFY2(running.signUp(QStringLiteral("sam.taken@globex-copy.example")), running.server.output().constData());
        WorkAccountCompanyCreationView *creation = running.companyCreation();
        // The demo company's own domain is registered already.
        QTest::keyClicks(creation->findChild<QLineEdit *>(QStringLiteral("companyName")), QStringLiteral("Northwind Copy"));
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
        QCOMPARE(running.app.onboardingState.currentFlow(), OnboardingFlow::workAccount);
        QVERIFY(running.skipsToHome());
        // The demo workspace comes with a calendar of its own.
        HomeView *home = running.window.findChild<HomeView *>();
        QVERIFY(home->viewModel()->hasCalendarAccess());
        QVERIFY(!home->viewModel()->visibleUpcomingMeetings().isEmpty() || !home->viewModel()->visiblePastMeetings().isEmpty());
    }

    // Test mode: the test-mode sign-in, a demo workspace, the demo tutorial; then from the home
    // screen the personal sheet, where a cancelled sign-in keeps the demo session and the form
    // moves the user to a company of their own.
    void testModeRoadToACompany_data() { schemes_data(); }

    void testModeRoadToACompany()
    {
        QFETCH(ColorScheme, scheme);
        RunningApp running;
        running.app.appearance.setForcedScheme(scheme);
        QVERIFY2(running.showsRegisterStart(), running.server.output().constData());
        running.button("continueToTestMode")->click();
        QVERIFY(running.shows("DemoSandboxLoginView"));
        QCOMPARE(running.app.onboardingState.currentFlow(), OnboardingFlow::demoSandbox);
        running.screenshot(QStringLiteral("onboarding-test-mode-sign-in"), scheme);
        QVERIFY(running.pressGoogleAndChoose(visibleChild(&running.window, QStringLiteral("DemoSandboxLoginView")),
                                             QStringLiteral("kim.trial@gmail.com")));
        QVERIFY(running.shows("DemoSandboxCompanyCreationView"));
        running.screenshot(QStringLiteral("onboarding-demo-company-creation"), scheme);
        running.button("startWithDemoData")->click();
        QVERIFY(running.reachesTheTutorial());
        QCOMPARE(rawValue(running.app.appState.currentCompany()->type), QStringLiteral("demo_sandbox"));
        QCOMPARE(running.window.findChild<OnboardingTutorialView *>()->slides().last().title, QStringLiteral("You're ready to explore"));
        running.pageThroughTheTutorial(QStringLiteral("demo"), scheme);
        QVERIFY(running.app.onboardingState.hasCompletedTutorial());
        QVERIFY(running.shows("Set up my company"));

        const User demoUser = *running.app.appState.currentUser();
        const Company demoCompany = *running.app.appState.currentCompany();
        AccountSetupView *sheet = running.openSetupSheet("PersonalAccountSetupView");
        QVERIFY(sheet);
        running.screenshot(QStringLiteral("account-setup-personal"), scheme);

        // A sign-in started in the sheet and cancelled in the browser: the demo session stays.
        const qsizetype opened = running.app.browser.opened().size();
        sheet->findChild<QAbstractButton *>(QStringLiteral("signUpGoogle"))->click();
        QVERIFY(QTest::qWaitFor([&] { return running.app.browser.opened().size() > opened; }, 10000));
        QCOMPARE(running.app.authentication.manager.authenticationState(), AuthenticationState::authenticating);
        QCOMPARE(running.window.findChild<RootView *>()->shownScreen(), RootView::Screen::main);
        running.app.authentication.oauth.cancel();
        QVERIFY(QTest::qWaitFor([&] { return !sheet->viewModel()->isAuthenticating(); }, 10000));
        QCOMPARE(running.app.authentication.manager.authenticationState(), AuthenticationState::authenticated);
        QCOMPARE(running.app.appState.currentUser()->id, demoUser.id);
        QCOMPARE(running.app.appState.currentCompany()->id, demoCompany.id);
        QVERIFY(!sheet->viewModel()->pendingUserId());
        QVERIFY(sheet->isVisible());

        // The form moves the demo user to a company of their own.
        QTest::keyClicks(sheet->findChild<QLineEdit *>(QStringLiteral("companyName")), QStringLiteral("Kim Trading"));
        sheet->findChild<QAbstractButton *>(QStringLiteral("continueSetup"))->click();
        QVERIFY(QTest::qWaitFor([&] { return !visibleChild(&running.window, QStringLiteral("PersonalAccountSetupView")); }, 10000));
        QCOMPARE(running.app.appState.currentUser()->id, demoUser.id);
        QCOMPARE(running.app.appState.currentCompany()->name, QStringLiteral("Kim Trading"));
        QCOMPARE(rawValue(running.app.appState.currentCompany()->type), QStringLiteral("organization"));
        QCOMPARE(running.window.findChild<RootView *>()->shownScreen(), RootView::Screen::main);
    }

    // The work sheet's sign-up goes on in the browser: the sheet says so and offers "Cancel";
    // another sign-up click starts it again; closing the sheet cancels it. The pages of the
    // sign-ins given up, finished later, sign nobody in.
    void sheetSignInCancelRestartAndClose_data() { schemes_data(); }

    void sheetSignInCancelRestartAndClose()
    {
        QFETCH(ColorScheme, scheme);
        RunningApp running;
        running.app.appearance.setForcedScheme(scheme);
        AccountSetupView *sheet = running.demoUserWithOpenWorkSheet(QStringLiteral("noa.trial@fabrikam-shop.example"));
        QVERIFY2(sheet, running.server.output().constData());
        const QUuid demoUser = running.app.appState.currentUser()->id;
        auto *name = sheet->findChild<QLineEdit *>(QStringLiteral("companyName"));
        auto *pending = sheet->findChild<QWidget *>(QStringLiteral("signInPending"));
        QVERIFY(!pending->isVisible());

        const QUrl firstPage = running.startSheetSignUp(sheet, "signUpGoogle");
        QVERIFY(firstPage.isValid());
        QVERIFY(pending->isVisible());
        QVERIFY(!name->isEnabled());
        running.screenshot(QStringLiteral("account-setup-work-signing-in"), scheme);
        // A second click starts another sign-in.
        const QUrl secondPage = running.startSheetSignUp(sheet, "signUpMicrosoft");
        QVERIFY(secondPage.isValid());
        QVERIFY(secondPage != firstPage);
        QVERIFY(sheet->viewModel()->isAuthenticating());

        sheet->findChild<QAbstractButton *>(QStringLiteral("cancelSignIn"))->click();
        QVERIFY(!sheet->viewModel()->isAuthenticating());
        QVERIFY(!pending->isVisible());
        QVERIFY(name->isEnabled());
        QVERIFY(QTest::qWaitFor(
            [&] { return running.app.authentication.manager.authenticationState() == AuthenticationState::authenticated; }));
        QVERIFY(!running.app.authentication.oauth.isWaitingForCallback());

        // Closing the sheet while a sign-in waits cancels it.
        const QUrl thirdPage = running.startSheetSignUp(sheet, "signUpGoogle");
        QVERIFY(thirdPage.isValid());
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return !visibleChild(&running.window, QStringLiteral("WorkAccountSetupView")); }));
        QVERIFY(QTest::qWaitFor([&] { return !running.app.authentication.oauth.isWaitingForCallback(); }));
        QVERIFY(QTest::qWaitFor(
            [&] { return running.app.authentication.manager.authenticationState() == AuthenticationState::authenticated; }));

        // The browser pages finished afterwards change nothing.
        for (const QUrl &page : {firstPage, secondPage, thirdPage})
            running.delegate.openUrls({LocalBackend::chooseAccount(page, QStringLiteral("noa@fabrikam-real.example"))});
        QCoreApplication::processEvents();
        QCOMPARE(running.app.appState.currentUser()->id, demoUser);
        QCOMPARE(running.app.authentication.manager.authenticationState(), AuthenticationState::authenticated);
        QCOMPARE(running.window.findChild<RootView *>()->shownScreen(), RootView::Screen::main);
    }

    // A demo user with a work address: the work sheet, its sign-up buttons behind the link, a
    // sign-in there with another (new) work account that keeps the main layout and the sheet,
    // and the form that connects a company to that account.
    void workSheetMovesTheUserToACompany_data() { schemes_data(); }

    void workSheetMovesTheUserToACompany()
    {
        QFETCH(ColorScheme, scheme);
        RunningApp running;
        running.app.appearance.setForcedScheme(scheme);
        QVERIFY2(running.signUp(QStringLiteral("lee.trial@contoso-shop.example")), running.server.output().constData());
        running.button("useDemoWorkspace")->click();
        QVERIFY(running.reachesTheTutorial());
        running.button("skipTutorial")->click();
        QVERIFY(running.shows("Set up my company"));
        const QUuid demoUser = running.app.appState.currentUser()->id;
        HomeView *home = running.window.findChild<HomeView *>();
        QVERIFY(QTest::qWaitFor([&] { return !home->viewModel()->visibleUpcomingMeetings().isEmpty(); }, 10000));
        AccountSetupView *sheet = running.openSetupSheet("WorkAccountSetupView");
        QVERIFY(sheet);
        running.screenshot(QStringLiteral("account-setup-work"), scheme);
        sheet->findChild<QAbstractButton *>(QStringLiteral("accordionLink"))->click();
        finishAnimations(sheet);
        QVERIFY(sheet->findChild<QWidget *>(QStringLiteral("signUpGoogle"))->isVisible());
        running.screenshot(QStringLiteral("account-setup-work-open"), scheme);

        QVERIFY(running.pressGoogleAndChoose(sheet, QStringLiteral("lee@contoso-real.example")));
        QVERIFY(QTest::qWaitFor([&] { return sheet->viewModel()->pendingUserId().has_value(); }, 10000));
        const QUuid newUser = *sheet->viewModel()->pendingUserId();
        QVERIFY(newUser != demoUser);
        QCOMPARE(running.app.appState.currentUser()->id, newUser);
        QVERIFY(!running.app.appState.currentCompany());
        QCOMPARE(running.app.authentication.manager.authenticationState(), AuthenticationState::authenticated);
        // The sheet is still open over the main layout, and the home screen behind it is the new
        // account's: the demo meetings are gone.
        QCOMPARE(running.window.findChild<RootView *>()->shownScreen(), RootView::Screen::main);
        QVERIFY(sheet->isVisible());
        QVERIFY(QTest::qWaitFor([&] {
            return home->viewModel()->hasLoadedOnce() && home->viewModel()->visibleUpcomingMeetings().isEmpty()
                && home->viewModel()->visiblePastMeetings().isEmpty();
        }, 10000));

        QTest::keyClicks(sheet->findChild<QLineEdit *>(QStringLiteral("companyName")), QStringLiteral("Contoso Real"));
        QTest::keyClicks(sheet->findChild<QLineEdit *>(QStringLiteral("companyWebsite")), QStringLiteral("contoso-real.example"));
        sheet->findChild<QAbstractButton *>(QStringLiteral("continueSetup"))->click();
        QVERIFY(QTest::qWaitFor([&] { return !visibleChild(&running.window, QStringLiteral("WorkAccountSetupView")); }, 10000));
        QCOMPARE(running.app.appState.currentUser()->id, newUser);
        QCOMPARE(running.app.appState.currentCompany()->name, QStringLiteral("Contoso Real"));
        QCOMPARE(rawValue(running.app.appState.currentCompany()->type), QStringLiteral("organization"));
        QCOMPARE(running.window.findChild<RootView *>()->shownScreen(), RootView::Screen::main);
    }
};

QTEST_MAIN(OnboardingFlowTest)
#include "tst_onboarding_flow.moc"
