/*
 * Tests the two deletion endpoints, DELETE /settings/company and DELETE /settings/user, through a
 * TestBackend that signs in seeded demo accounts. Each test signs in first and then checks the
 * result of a deletion through /auth/verify, refresh calls and fresh sign-ins. Refused company
 * deletions must leave the session and its company as they were. A company deletion must end the
 * sessions of every member but not those of another company. A user deletion must end only that
 * user's sessions and remove that user's meeting.
 */
#include "support/expectations.h"
#include "support/test_backend.h"

#include <QTest>

namespace {

// Missing keys fall through as an empty object and then an empty string, so a reply without a
// company yields an empty name rather than an error.
QString companyName(const SignInDriver::Session &session)
{
    return session.reply.value(QLatin1String("company")).toObject().value(QLatin1String("name")).toString();
}

} // namespace

// Deleting the own account or the whole company, and what the deletion takes with it.
class TestBackendSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void companyDeletionNeedsAnAdminOutsideEnterprise_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("status");
        // Only the plain business admin may delete. The enterprise admin is refused with 403 like
        // a plain user, and a user with no company gets 404.
        QTest::newRow("plain user") << TestBackend::kPlainUser << 403;
        QTest::newRow("enterprise admin") << TestBackend::kEnterpriseAdmin << 403;
        QTest::newRow("user without a company") << "solo.seller@freelance.example" << 404;
    }

    void companyDeletionNeedsAnAdminOutsideEnterprise()
    {
        QFETCH(QString, email);
        QFETCH(int, status);
        TestBackend backend;
        const auto session = backend.signIn().signIn(email);

        const HttpReply refused = backend.http().remove(QStringLiteral("/settings/company"), session.accessToken);
        QCOMPARE(refused.status, status);
        QVERIFY(!refused.object().value(QLatin1String("message")).toString().isEmpty());
        // The refusal must change nothing: the same token still verifies and reports the company
        // it had at sign-in.
        const HttpReply verified = backend.http().get(QStringLiteral("/auth/verify"), session.accessToken);
        QCOMPARE(verified.status, 200);
        QCOMPARE(verified.object().value(QLatin1String("company")), session.reply.value(QLatin1String("company")));
    }

    void adminDeletesTheCompanyWithAllItsUsers()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const auto colleague = backend.signIn().signIn(TestBackend::kPlainUser);
        // The enterprise admin serves as a control; their session must survive the deletion of the
        // other company.
        const auto outsider = backend.signIn().signIn(TestBackend::kEnterpriseAdmin);
        QCOMPARE(companyName(admin), QStringLiteral("Northwind Analytics"));

        const HttpReply deleted = backend.http().remove(QStringLiteral("/settings/company"), admin.accessToken);
        QCOMPARE(deleted.status, 204);
        QVERIFY(deleted.body.isEmpty());

        // Both members of the deleted company lose their access tokens and their refresh tokens.
        for (const auto &session : {admin, colleague}) {
            QCOMPARE(backend.http().get(QStringLiteral("/auth/verify"), session.accessToken).status, 401);
            QCOMPARE(backend.signIn().refresh(session.refreshToken)
                         .status,
                     401);
        }
        QCOMPARE(backend.http().get(QStringLiteral("/auth/verify"), outsider.accessToken).status, 200);
        // The colleague's address now signs up afresh, without a company.
        const auto again = backend.signIn().signIn(TestBackend::kPlainUser);
        QCOMPARE(again.reply.value(QLatin1String("is_new_user")).toBool(), true);
        QVERIFY(!again.reply.contains(QLatin1String("company")));
    }

    void userDeletesTheOwnAccount()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const auto user = backend.signIn().signIn(TestBackend::kPlainUser);
        // The plain user is expected to own exactly one meeting. The admin can open it before the
        // deletion (200) and gets 404 after it, so the user's meetings go with the account.
        const QJsonArray meetings = backend.http().get(QStringLiteral("/meeting/user"), user.accessToken).array();
        QCOMPARE(meetings.size(), 1);
        const QString meetingPath =
            QStringLiteral("/meeting/") + meetings.first().toObject().value(QLatin1String("id")).toString();
        QCOMPARE(backend.http().get(meetingPath, admin.accessToken).status, 200);

        QCOMPARE(backend.http().remove(QStringLiteral("/settings/user"), user.accessToken).status,
                 204);
        QCOMPARE(backend.http().get(QStringLiteral("/auth/verify"), user.accessToken).status, 401);
        QCOMPARE(backend.signIn().refresh(user.refreshToken).status,
                 401);
        QCOMPARE(backend.http().get(meetingPath, admin.accessToken).status, 404);
        // The company and its admin are untouched.
        const HttpReply verified = backend.http().get(QStringLiteral("/auth/verify"), admin.accessToken);
        QCOMPARE(verified.status, 200);
        QCOMPARE(verified.object().value(QLatin1String("company")), admin.reply.value(QLatin1String("company")));
    }
};

QTEST_GUILESS_MAIN(TestBackendSettings)
#include "tst_backend_settings.moc"
