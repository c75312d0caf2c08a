/*
 * Checks that each listed endpoint answers a missing or wrong Authorization value with 401, a
 * Bearer challenge and a message, and lets the same request through with the real access token.
 * Tokens exist only after the test's own backend signs someone in, so the data rows carry ACCESS
 * and REFRESH as placeholders that the test function replaces. A second test checks that deleting
 * a user makes a token of that user's other session fail too.
 */
#include "support/expectations.h"
#include "support/test_backend.h"

#include <QTest>

// Every endpoint that needs a signed-in user refuses a request without a valid access token.
class TestBackendAuthorisation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusesWithoutAValidAccessToken_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("authorization");

        const QList<QPair<QByteArray, QString>> endpoints{
            {"GET", QStringLiteral("/auth/verify?app_version=1.0.0")},
            {"POST", QStringLiteral("/auth/logout")},
            {"DELETE", QStringLiteral("/settings/user")},
            {"DELETE", QStringLiteral("/settings/company")},
            {"GET", QStringLiteral("/meeting/user?limit=30&offset=0")},
            {"GET", QStringLiteral("/meeting/previous-meetings-with-customer?company_domain=acme-logistics.example")},
            {"GET", QStringLiteral("/meeting/0F6A7E0C-3B7D-4E51-9A8C-2D3F4B5A6C7D")},
        };
        for (const auto &[method, path] : endpoints) {
            // The row name drops the query, as in "GET /meeting/user, no header".
            const QByteArray name = method + ' ' + path.section(QLatin1Char('?'), 0, 0).toLatin1();
            QTest::newRow((name + ", no header").constData()) << method << path << QByteArray();
            QTest::newRow((name + ", unknown token").constData()) << method << path << QByteArray("Bearer not-a-token");
            // The same session's refresh token must not serve as an access token.
            QTest::newRow((name + ", refresh token").constData()) << method << path << QByteArray("Bearer REFRESH");
            // The valid access token under another scheme.
            QTest::newRow((name + ", other scheme").constData()) << method << path << QByteArray("Basic ACCESS");
            // The scheme with an empty token.
            QTest::newRow((name + ", scheme only").constData()) << method << path << QByteArray("Bearer ");
        }
    }

    void refusesWithoutAValidAccessToken()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, authorization);
        TestBackend backend;
        const auto session = backend.signIn().signIn(TestBackend::kAdmin);
        // Rows without a placeholder stay as they are.
        authorization.replace("ACCESS", session.accessToken.toLatin1());
        authorization.replace("REFRESH", session.refreshToken.toLatin1());

        const HttpReply reply = backend.http().send(method, path, "{}", authorization);
        QCOMPARE(reply.status, 401);
        QCOMPARE(reply.header("WWW-Authenticate"), QByteArray("Bearer"));
        QVERIFY(!reply.object().value(QLatin1String("message")).toString().isEmpty());
        // The same request with the access token is let through.
        QVERIFY(backend.http().send(method, path, "{}", HttpClient::bearer(session.accessToken)).status != 401);
    }

    void refusesTheTokenOfADeletedUser()
    {
        TestBackend backend;
        const auto session = backend.signIn().signIn(TestBackend::kPlainUser);
        // A second session of the same user: its token is refused as well, so the refusal follows
        // the user's deletion rather than the revoking of the first token alone.
        const auto other = backend.signIn().signIn(TestBackend::kPlainUser);
        QCOMPARE(backend.http().remove(QStringLiteral("/settings/user"), session.accessToken).status,
                 204);
        QCOMPARE(backend.http().get(QStringLiteral("/meeting/user"), other.accessToken).status, 401);
    }
};

QTEST_GUILESS_MAIN(TestBackendAuthorisation)
#include "tst_backend_authorisation.moc"
