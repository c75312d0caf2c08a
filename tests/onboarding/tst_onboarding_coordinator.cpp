// The onboarding coordinator's choice of screen, as a table over the sign-in state, the
// current company, the registration flag and the road.
#include "onboarding/onboarding_coordinator.h"

#include <QTest>

using Screen = OnboardingCoordinator::Screen;
using State = AuthenticationState;
using Flow = OnboardingFlow;

Q_DECLARE_METATYPE(Screen)
Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(Flow)

class OnboardingCoordinatorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void screenFor_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("hasCompany");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<Flow>("flow");
        QTest::addColumn<Screen>("expected");

        // Signed out: the flag alone decides, whatever the road or a stale company.
        QTest::newRow("fresh installation")
            << State::unauthenticated << false << false << false << Flow::workAccount << Screen::registerStart;
        QTest::newRow("fresh, test-mode road")
            << State::unauthenticated << false << false << false << Flow::demoSandbox << Screen::registerStart;
        QTest::newRow("registered before")
            << State::unauthenticated << false << true << false << Flow::workAccount << Screen::login;
        QTest::newRow("registered, test-mode road")
            << State::unauthenticated << false << true << false << Flow::demoSandbox << Screen::login;
        QTest::newRow("registered, stale company")
            << State::unauthenticated << true << true << false << Flow::workAccount << Screen::login;
        // A stored sign-in that could not be checked (backend or keychain out of reach): the
        // sign-in screen, with its "Try Again", also before any registration here.
        QTest::newRow("kept sign-in, fresh")
            << State::unauthenticated << false << false << true << Flow::workAccount << Screen::login;
        QTest::newRow("kept sign-in, registered")
            << State::unauthenticated << false << true << true << Flow::demoSandbox << Screen::login;
        QTest::newRow("kept sign-in, signed in")
            << State::authenticated << true << false << true << Flow::workAccount << Screen::none;
        // Checking and authenticating count as signed out.
        QTest::newRow("checking, fresh") << State::checking << false << false << false << Flow::workAccount
                                         << Screen::registerStart;
        QTest::newRow("checking, registered")
            << State::checking << true << true << false << Flow::workAccount << Screen::login;
        QTest::newRow("authenticating, fresh")
            << State::authenticating << false << false << false << Flow::demoSandbox << Screen::registerStart;
        QTest::newRow("authenticating, registered")
            << State::authenticating << false << true << false << Flow::demoSandbox << Screen::login;
        // Signed in with a company: nothing, never a company creation.
        QTest::newRow("company, work road")
            << State::authenticated << true << false << false << Flow::workAccount << Screen::none;
        QTest::newRow("company, test-mode road")
            << State::authenticated << true << true << false << Flow::demoSandbox << Screen::none;
        // Signed in without one: the company creation of the road, whatever the flag.
        QTest::newRow("no company, work road") << State::authenticated << false << false << false << Flow::workAccount
                                               << Screen::workAccountCompanyCreation;
        QTest::newRow("no company, test-mode road") << State::authenticated << false << false << false
                                                    << Flow::demoSandbox << Screen::demoSandboxCompanyCreation;
        QTest::newRow("registered, no company, test-mode road")
            << State::authenticated << false << true << false << Flow::demoSandbox
            << Screen::demoSandboxCompanyCreation;
        QTest::newRow("registered, no company, work road") << State::authenticated << false << true << false
                                                           << Flow::workAccount << Screen::workAccountCompanyCreation;
    }

    void screenFor()
    {
        QFETCH(State, state);
        QFETCH(bool, hasCompany);
        QFETCH(bool, registered);
        QFETCH(bool, kept);
        QFETCH(Flow, flow);
        QFETCH(Screen, expected);
        QCOMPARE(OnboardingCoordinator::screenFor(state, hasCompany, registered, kept, flow), expected);
    }
};

QTEST_GUILESS_MAIN(OnboardingCoordinatorTest)
#include "tst_onboarding_coordinator.moc"
