/*
 * Checks the keychain service against a real Secret Service item: deleting, saving, reading back
 * and overwriting a token set. Reads are judged against the fake clock, so the same save can read
 * back as Valid or Expired depending on the expiry written.
 */
#include "auth/keychain_service.h"
#include "support/fake_clock.h"
#include "platform/keychain/secret_service_keychain_item.h"
#include "support/diagnostic_capture.h"

#include <QCoro/QCoroTask>
#include <QTest>

// The token store on a real Secret Service (the test wrapper's unlocked gnome-keyring).
class KeychainSecretServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip()
    {
        FakeClock clock;
        SecretServiceKeychainItem item(QStringLiteral("com.verbalo.tests.auth"), QStringLiteral("user_session"));
        KeychainService service(item, clock);
        DiagnosticCapture capture;
        const auto retrieve = [&] { return QCoro::waitFor(service.retrieveTokens()); };

        // Clearing first makes the test independent of anything left by earlier runs.
        QVERIFY(QCoro::waitFor(service.deleteTokens()));
        QCOMPARE(retrieve().kind, TokenValidationResult::Kind::Missing);

        AuthTokens tokens{QStringLiteral("access-1"), QStringLiteral("refresh-1"), QStringLiteral("Bearer"),
                          clock.now().addSecs(3600), clock.now()};
        QVERIFY(QCoro::waitFor(service.saveTokens(tokens)));
        TokenValidationResult read = retrieve();
        QCOMPARE(read.kind, TokenValidationResult::Kind::Valid);
        QCOMPARE(read.tokens->accessToken, QStringLiteral("access-1"));
        QCOMPARE(read.tokens->refreshToken, std::optional<QString>(QStringLiteral("refresh-1")));
        QCOMPARE(read.tokens->expiresAt, tokens.expiresAt);

        tokens.accessToken = QStringLiteral("access-2");
        tokens.refreshToken.reset();
        // Sixty seconds left reads back as Expired, and the dropped refresh token reads back as
        // absent.
        tokens.expiresAt = clock.now().addSecs(60);
        QVERIFY(QCoro::waitFor(service.saveTokens(tokens)));
        read = retrieve();
        QCOMPARE(read.kind, TokenValidationResult::Kind::Expired);
        QCOMPARE(read.tokens->accessToken, QStringLiteral("access-2"));
        QVERIFY(!read.tokens->refreshToken);

        QVERIFY(QCoro::waitFor(service.deleteTokens()));
        QCOMPARE(retrieve().kind, TokenValidationResult::Kind::Missing);
        // Deleting an item that is already gone still succeeds and logs nothing.
        QVERIFY(QCoro::waitFor(service.deleteTokens()));
        QCOMPARE(capture.lines(), QStringList());
    }
};

QTEST_GUILESS_MAIN(KeychainSecretServiceTest)
#include "tst_keychain_secret_service.moc"
