// The two company creation screens in the app's window against held backend replies: "Abort"
// while a creation runs, and where the keyboard stays while a creation runs and after it failed.
#include "api/json_writer.h"
#include "app/main_window.h"
#include "app/root_view.h"
#include "onboarding/onboarding_state.h"
#include "support/animations.h"
#include "support/app_fixture.h"
#include "support/diagnostic_capture.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(OnboardingFlow)

namespace {

const QString kDemoPath = QStringLiteral("/onboarding/create-demo-sandbox");
const QString kRegisterPath = QStringLiteral("/onboarding/register-company");
const QString kLogoutPath = QStringLiteral("/auth/logout");

// Signed in without a company on the road's creation screen, in an active window.
struct CreationScreen
{
    AppFixture app;
    bool signedIn = false;
    std::unique_ptr<MainWindow> window;

    explicit CreationScreen(OnboardingFlow flow)
    {
        app.onboardingState.setCurrentFlow(flow);
        signedIn = app.restoreSession(AppFixture::user(), std::nullopt);
        const FakeReply created = FakeReply::json(200, toJsonValue(AppFixture::company()));
        app.backend.setReply("POST", kDemoPath, created);
        app.backend.setReply("POST", kRegisterPath, created);
        app.backend.setReply("POST", kLogoutPath, FakeReply::empty(204));
        window = std::make_unique<MainWindow>(app.context());
        window->resize(1200, 860);
        window->show();
        window->activateWindow();
    }

    QAbstractButton *button(const QString &objectName) const
    {
        return qobject_cast<QAbstractButton *>(visibleChild(window.get(), objectName));
    }

    RootView::Screen shown() const { return window->findChild<RootView *>()->shownScreen(); }
};

// Takes every animation running in `window` (a screen's fade) step by step through its first
// half, drawing the window at each step, and leaves it there.
void stepHalfway(QWidget *window)
{
    for (QAbstractAnimation *animation : activeAnimations(window)) {
        animation->pause();
        for (int step = 1; step <= 8 && animation; ++step) {
            animation->setCurrentTime(animation->totalDuration() * step / 16);
            window->repaint();
        }
    }
}

} // namespace

class CompanyCreationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(app_images); }

    void abortWhileACompanyIsCreated_data()
    {
        QTest::addColumn<bool>("replyWhileSigningOut");
        QTest::newRow("the company arrives after the sign-out") << false;
        QTest::newRow("the company arrives while signing out") << true;
    }

    // The creation is not cancelled, but its success comes too late: the app stays signed out,
    // without a company and without a completed registration, and nothing crashes on the way.
    void abortWhileACompanyIsCreated()
    {
        QFETCH(bool, replyWhileSigningOut);
        CreationScreen f(OnboardingFlow::demoSandbox);
        QVERIFY(f.signedIn);
        f.app.backend.hold("POST", kDemoPath);
        if (replyWhileSigningOut)
            f.app.backend.hold("POST", kLogoutPath);
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QVERIFY(f.button(QStringLiteral("startWithDemoData")));
        f.button(QStringLiteral("startWithDemoData"))->click();
        QVERIFY(QTest::qWaitFor([&] { return f.app.backend.heldCount("POST", kDemoPath) == 1; }));

        DiagnosticCapture capture;
        f.button(QStringLiteral("abortButton"))->click();
        // The creation's success, once the app has had it: said in the log, as the user left.
        const auto creationEnded = [&] {
            return capture.lines().contains(
                QStringLiteral("Demo workspace creation finished after the user left: \"%1\" was created but not opened")
                    .arg(AppFixture::company().name));
        };
        if (replyWhileSigningOut) {
            QVERIFY(QTest::qWaitFor([&] { return f.app.backend.heldCount("POST", kLogoutPath) == 1; }));
            QVERIFY(f.app.backend.release("POST", kDemoPath));
            QVERIFY2(QTest::qWaitFor(creationEnded), qPrintable(capture.lines().join(QLatin1Char('\n'))));
            // Every step of a fade that may have begun, up to its middle, before the sign-out ends.
            stepHalfway(f.window.get());
            QVERIFY(f.app.backend.release("POST", kLogoutPath));
        }
        QVERIFY(QTest::qWaitFor([&] {
            return f.app.authentication.manager.authenticationState() == AuthenticationState::unauthenticated;
        }));
        if (!replyWhileSigningOut) {
            QVERIFY(f.app.backend.release("POST", kDemoPath));
            QVERIFY2(QTest::qWaitFor(creationEnded), qPrintable(capture.lines().join(QLatin1Char('\n'))));
        }
        // Every fade at its end, and what it faded out gone.
        finishAnimations(f.window.get());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(!f.app.appState.currentCompany());
        QVERIFY(!f.app.appState.currentUser());
        QVERIFY(!f.app.onboardingState.hasCompletedRegistration());
        QCOMPARE(f.shown(), RootView::Screen::authentication);
        QVERIFY(!visibleChild(f.window.get(), QStringLiteral("MainLayoutView")));
    }

    void abortLeavesAtOnceWhileTheBackendIsHeld_data()
    {
        QTest::addColumn<OnboardingFlow>("flow");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("lateLine");
        QTest::newRow("Create my company workspace")
            << OnboardingFlow::workAccount << "createCompany" << kRegisterPath
            << QStringLiteral("Company creation finished after the user left: \"%1\" was created but not opened");
        QTest::newRow("Start with demo data")
            << OnboardingFlow::demoSandbox << "startWithDemoData" << kDemoPath
            << QStringLiteral(
                   "Demo workspace creation finished after the user left: \"%1\" was created but not opened");
    }

    // With the backend answering neither the creation nor the logout, "Abort" (from the keyboard)
    // shows the sign-in screen while both requests are still held. The creation that succeeds
    // afterwards is said in the log and is not made the user's company.
    void abortLeavesAtOnceWhileTheBackendIsHeld()
    {
        QFETCH(OnboardingFlow, flow);
        QFETCH(QString, button);
        QFETCH(QString, path);
        QFETCH(QString, lateLine);
        CreationScreen f(flow);
        QVERIFY(f.signedIn);
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.app.backend.hold("POST", path);
        f.app.backend.hold("POST", kLogoutPath);
        QTest::keyClicks(visibleChild(f.window.get(), QStringLiteral("companyName")), QStringLiteral("Tailspin"));
        f.button(button)->click();
        QVERIFY(QTest::qWaitFor([&] { return f.app.backend.heldCount("POST", path) == 1; }));

        DiagnosticCapture capture;
        QAbstractButton *abort = f.button(QStringLiteral("abortButton"));
        QVERIFY(abort);
        abort->setFocus(Qt::TabFocusReason);
        QTest::keyClick(abort, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return f.shown() == RootView::Screen::authentication; }, 1000));
        QCOMPARE(f.app.backend.heldCount("POST", path), 1);
        // The logout was sent on the way out and is still unanswered.
        QTRY_COMPARE(f.app.backend.heldCount("POST", kLogoutPath), 1);
        QCOMPARE(f.shown(), RootView::Screen::authentication);
        QCOMPARE(f.app.authentication.manager.authenticationState(), AuthenticationState::unauthenticated);
        QVERIFY(!f.app.authentication.manager.currentTokens());
        QVERIFY(!f.app.appState.currentUser());

        QVERIFY(f.app.backend.release("POST", path));
        const QString line = lateLine.arg(AppFixture::company().name);
        QTRY_VERIFY2(capture.lines().contains(line), qPrintable(capture.lines().join(QLatin1Char('\n'))));
        QVERIFY(f.app.backend.release("POST", kLogoutPath));
        QTRY_VERIFY(f.app.backend.heldCount("POST", kLogoutPath) == 0);
        QCoreApplication::processEvents();
        QVERIFY(!f.app.appState.currentCompany());
        QVERIFY(!f.app.onboardingState.hasCompletedRegistration());
        QCOMPARE(f.shown(), RootView::Screen::authentication);
    }

    void theScreenKeepsItsCardsWhole_data()
    {
        QTest::addColumn<OnboardingFlow>("flow");
        QTest::newRow("work account") << OnboardingFlow::workAccount;
        QTest::newRow("demo workspace") << OnboardingFlow::demoSandbox;
    }

    // The creation screen keeps the window at least 800 by 600, as the sign-in screens do: made as
    // small as it goes, the window shows each card's whole width (the rest scrolls down); it never
    // cuts a card at its side.
    void theScreenKeepsItsCardsWhole()
    {
        QFETCH(OnboardingFlow, flow);
        CreationScreen f(flow);
        QVERIFY(f.signedIn);
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.window->resize(500, 400);
        QVERIFY(QTest::qWaitFor([&] { return f.window->size().width() >= 800; }));
        QVERIFY(f.window->minimumSize().width() >= 800 && f.window->minimumSize().height() >= 600);
        QWidget *screen =
            visibleChild(f.window.get(),
                         flow == OnboardingFlow::workAccount ? QStringLiteral("WorkAccountCompanyCreationView")
                                                             : QStringLiteral("DemoSandboxCompanyCreationView"));
        QVERIFY(screen);
        auto *page = screen->findChild<QAbstractScrollArea *>();
        QVERIFY(page);
        const QRect sight(page->viewport()->mapTo(f.window.get(), QPoint()), page->viewport()->size());
        auto *name = visibleChild(f.window.get(), QStringLiteral("companyName"));
        QVERIFY(name);
        const QRect field(name->mapTo(f.window.get(), QPoint()), name->size());
        QVERIFY2(field.left() >= sight.left() && field.right() <= sight.right(),
                 qPrintable(QStringLiteral("field %1..%2, page %3..%4")
                                .arg(field.left())
                                .arg(field.right())
                                .arg(sight.left())
                                .arg(sight.right())));
    }

    void keyboardStaysOnTheFormWhileCreating_data()
    {
        QTest::addColumn<OnboardingFlow>("flow");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        QTest::newRow("Create my company workspace") << OnboardingFlow::workAccount << "createCompany" << kRegisterPath;
        QTest::newRow("Use demo workspace instead") << OnboardingFlow::workAccount << "useDemoWorkspace" << kDemoPath;
        QTest::newRow("Start with demo data") << OnboardingFlow::demoSandbox << "startWithDemoData" << kDemoPath;
        QTest::newRow("Create workspace") << OnboardingFlow::demoSandbox << "createWorkspace" << kRegisterPath;
    }

    // A button pressed from the keyboard disables itself while it works: the focus stays in its
    // card (never on "Abort"), the next Space signs nobody out, and after a failure the focus
    // is back on the button with the typed name kept.
    void keyboardStaysOnTheFormWhileCreating()
    {
        QFETCH(OnboardingFlow, flow);
        QFETCH(QString, button);
        QFETCH(QString, path);
        CreationScreen f(flow);
        QVERIFY(f.signedIn);
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.app.backend.setReply("POST", path, FakeReply::json(409, QByteArray(R"({"message": "Taken"})")));
        f.app.backend.hold("POST", path);
        auto *name = qobject_cast<QLineEdit *>(visibleChild(f.window.get(), QStringLiteral("companyName")));
        QTest::keyClicks(name, QStringLiteral("Tailspin"));
        QAbstractButton *pressed = f.button(button);
        QVERIFY(pressed);
        pressed->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pressed, Qt::Key_Space);
        QVERIFY(QTest::qWaitFor([&] { return f.app.backend.heldCount("POST", path) == 1; }));

        QVERIFY(!pressed->isEnabled());
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QVERIFY2(focused == pressed->parentWidget(), qPrintable(focused->objectName()));
        QTest::keyClick(focused, Qt::Key_Space);
        QTest::keyClick(focused, Qt::Key_Return);
        QCOMPARE(f.app.authentication.manager.authenticationState(), AuthenticationState::authenticated);
        QVERIFY(f.app.backend.requestsTo("POST", kLogoutPath).isEmpty());

        QVERIFY(f.app.backend.release("POST", path));
        QVERIFY(QTest::qWaitFor([&] { return pressed->isEnabled(); }));
        QCOMPARE(QApplication::focusWidget(), pressed);
        QCOMPARE(name->text(), QStringLiteral("Tailspin"));
    }
};

QTEST_MAIN(CompanyCreationTest)
#include "tst_company_creation.moc"
