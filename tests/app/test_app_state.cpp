/*
 * Tests AppState, which holds the signed-in user, their company and an in-meeting flag, by
 * watching its change signals through lambdas and QSignalSpy. The tests fix the order of
 * notifications, when a company change counts as one, and which state clearSession resets.
 */
#include "app/app_state.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Each call draws a fresh random id, so two users with the same email are still different records.
User user(const QString &email)
{
    User result;
    result.id = QUuid::createUuid();
    result.email = email;
    return result;
}

// Each call draws a new id, so two companies both named Acme are unequal and the second counts as
// a change.
Company company(const QString &name)
{
    Company result;
    result.id = QUuid::createUuid();
    result.name = name;
    return result;
}

} // namespace

class TestAppState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsSignedOut()
    {
        AppState state;
        QVERIFY(!state.isInMeeting());
        QVERIFY(!state.currentUser());
        QVERIFY(!state.currentCompany());
    }

    void setSessionTellsUserThenCompany()
    {
        AppState state;
        QStringList heard;
        // The handlers record what is visible when each signal fires. The expected list shows that
        // the user signal comes before the new company is stored, and the company signal comes
        // after both are set.
        connect(&state, &AppState::currentUserChanged, this, [&] {
            heard << QStringLiteral("user:%1 company:%2")
                         .arg(state.currentUser() ? state.currentUser()->email : QStringLiteral("-"),
                              state.currentCompany() ? state.currentCompany()->name : QStringLiteral("-"));
        });
        connect(&state, &AppState::currentCompanyChanged, this, [&] {
            heard << QStringLiteral("company:%1 user:%2")
                         .arg(state.currentCompany() ? state.currentCompany()->name : QStringLiteral("-"),
                              state.currentUser() ? state.currentUser()->email : QStringLiteral("-"));
        });

        state.setSession(user(QStringLiteral("a@x.example")), company(QStringLiteral("Acme")));
        // This Acme has a new id, so its company signal fires again.
        state.setSession(user(QStringLiteral("b@x.example")), company(QStringLiteral("Acme")));
        QCOMPARE(heard, (QStringList{"user:a@x.example company:-", "company:Acme user:a@x.example",
                                     "user:b@x.example company:Acme", "company:Acme user:b@x.example"}));
    }

    void setSessionWithoutCompanyClearsTheOldOne()
    {
        AppState state;
        state.setSession(user(QStringLiteral("a@x.example")), company(QStringLiteral("Acme")));
        QSignalSpy companyChanges(&state, &AppState::currentCompanyChanged);
        state.setSession(user(QStringLiteral("b@x.example")), std::nullopt);
        QCOMPARE(state.currentUser()->email, QStringLiteral("b@x.example"));
        QVERIFY(!state.currentCompany());
        QCOMPARE(companyChanges.count(), 1);
    }

    void companyChangeIsToldOnlyWhenItChanged()
    {
        AppState state;
        const Company acme = company(QStringLiteral("Acme"));
        QSignalSpy companyChanges(&state, &AppState::currentCompanyChanged);
        state.setSession(user(QStringLiteral("a@x.example")), acme);
        // Passing the very same company again emits nothing. The later rename does emit, because
        // company equality includes the name.
        state.setSession(user(QStringLiteral("a@x.example")), acme); // a refreshed session, same company
        QCOMPARE(companyChanges.count(), 1);
        Company renamed = acme;
        renamed.name = QStringLiteral("Acme Ltd");
        state.setCurrentCompany(renamed);
        QCOMPARE(companyChanges.count(), 2);
        state.clearSession();
        // The second clear finds no company to remove, so the count rises only once.
        state.clearSession();
        QCOMPARE(companyChanges.count(), 3);
    }

    void clearSessionEmptiesBothEvenWhenEmpty()
    {
        AppState state;
        state.setSession(user(QStringLiteral("a@x.example")), company(QStringLiteral("Acme")));
        state.clearSession();
        QVERIFY(!state.currentUser());
        QVERIFY(!state.currentCompany());
        QSignalSpy userChanges(&state, &AppState::currentUserChanged);
        state.clearSession();
        QVERIFY(!state.currentUser());
        QVERIFY(!state.currentCompany());
        // Clearing a session that is already empty still emits currentUserChanged once.
        QCOMPARE(userChanges.count(), 1);
    }

    void inMeetingStaysOnceSet()
    {
        AppState state;
        QSignalSpy changes(&state, &AppState::isInMeetingChanged);
        state.setIsInMeeting(true);
        // clearSession leaves the meeting flag as it was.
        state.clearSession();
        QVERIFY(state.isInMeeting());
        QCOMPARE(changes.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAppState)
#include "test_app_state.moc"
