/*
 * Tests AuthTokens by itself: the expiry check against a given time, the JSON form it writes, and
 * how fromJson reads JSON back, including the error text for each malformed input. Every case uses
 * a fixed "now", so none depends on the machine's clock.
 */
#include "auth/auth_tokens.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class AuthTokensTest : public QObject
{
    Q_OBJECT

private:
    const QDateTime m_now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

private Q_SLOTS:
    // The rows show a 300-second margin. Tokens with 300 seconds or less left already count as
    // expired, those with 301 or more do not, and tokens without an expiry time never do.
    void expiry_data()
    {
        QTest::addColumn<bool>("hasExpiry");
        QTest::addColumn<qint64>("secondsLeft");
        QTest::addColumn<bool>("expired");
        QTest::newRow("no expiry time") << false << qint64(0) << false;
        QTest::newRow("exactly at the margin") << true << qint64(300) << true;
        QTest::newRow("one second beyond the margin") << true << qint64(301) << false;
        QTest::newRow("ten minutes left") << true << qint64(600) << false;
        QTest::newRow("four minutes left") << true << qint64(240) << true;
        QTest::newRow("long past") << true << qint64(-86400) << true;
    }

    void expiry()
    {
        QFETCH(bool, hasExpiry);
        QFETCH(qint64, secondsLeft);
        QFETCH(bool, expired);
        // Issued three years before now, to show that only expiresAt decides expiry, not the
        // tokens' age.
        AuthTokens tokens{QStringLiteral("a"), std::nullopt, QStringLiteral("Bearer"), std::nullopt,
                          m_now.addYears(-3)};
        if (hasExpiry)
            tokens.expiresAt = m_now.addSecs(secondsLeft);
        QCOMPARE(tokens.isExpired(m_now), expired);
    }

    void storedFormLeavesAbsentOptionalsOut()
    {
        // issuedAt is stored as seconds, fractions included, counted from a reference instant 90.5
        // seconds before this one, not from the Unix epoch.
        const AuthTokens tokens{QStringLiteral("access"), std::nullopt, QStringLiteral("bearer"), std::nullopt,
                                QDateTime(QDate(2001, 1, 1), QTime(0, 1, 30, 500), Qt::UTC)};
        const QJsonObject object = QJsonDocument::fromJson(tokens.toJson()).object();
        // Absent refreshToken and expiresAt are left out instead of being written as null.
        // QJsonObject returns its keys sorted, so the expected list is alphabetical.
        QCOMPARE(object.keys(), (QStringList{"accessToken", "issuedAt", "tokenType"}));
        QCOMPARE(object.value("issuedAt").toDouble(), 90.5);
        QCOMPARE(object.value("tokenType").toString(), QStringLiteral("bearer"));
    }

    // All five fields must survive a write and a read, with expiresAt one hour after issuedAt.
    void roundTrip()
    {
        const AuthTokens tokens{QStringLiteral("access"), QStringLiteral("refresh"), QStringLiteral("Bearer"),
                                m_now.addSecs(3600), m_now};
        const std::optional<AuthTokens> read = AuthTokens::fromJson(tokens.toJson());
        QVERIFY(read);
        QCOMPARE(read->accessToken, tokens.accessToken);
        QCOMPARE(read->refreshToken, tokens.refreshToken);
        QCOMPARE(read->tokenType, tokens.tokenType);
        QCOMPARE(read->expiresAt, tokens.expiresAt);
        QCOMPARE(read->issuedAt, tokens.issuedAt);
    }

    // Null optionals and unknown keys are accepted. A required key that is absent, or any key with
    // the wrong JSON type, gives a message naming that key. Input that is not a JSON object fails,
    // and those rows do not check the message.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("error");
        QTest::newRow("nulls for optionals, unknown key")
            << QByteArray(R"({"accessToken":"a","tokenType":"Bearer","issuedAt":1,"refreshToken":null,"expiresAt":null,"x":1})")
            << true << QString();
        QTest::newRow("no tokenType")
            << QByteArray(R"({"accessToken":"a","issuedAt":1})") << false
            << QStringLiteral("Key not found at tokenType");
        QTest::newRow("no accessToken")
            << QByteArray(R"({"tokenType":"Bearer","issuedAt":1})") << false
            << QStringLiteral("Key not found at accessToken");
        QTest::newRow("no issuedAt")
            << QByteArray(R"({"accessToken":"a","tokenType":"Bearer"})") << false
            << QStringLiteral("Key not found at issuedAt");
        QTest::newRow("date as text")
            << QByteArray(R"({"accessToken":"a","tokenType":"Bearer","issuedAt":"2020-01-01"})") << false
            << QStringLiteral("Type mismatch at issuedAt: expected a number");
        QTest::newRow("refresh token as number")
            << QByteArray(R"({"accessToken":"a","tokenType":"Bearer","issuedAt":1,"refreshToken":5})") << false
            << QStringLiteral("Type mismatch at refreshToken: expected a string");
        QTest::newRow("not JSON") << QByteArray("secret-looking garbage") << false << QString();
        QTest::newRow("a list") << QByteArray("[]") << false << QString();
    }

    void reading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(QString, error);
        QString reported;
        const std::optional<AuthTokens> tokens = AuthTokens::fromJson(json, &reported);
        QCOMPARE(tokens.has_value(), readable);
        // Rows with an empty error only check that reading fails.
        if (!error.isEmpty())
            QCOMPARE(reported, error);
        // A report must never echo the input, so raw stored bytes do not end up in an error
        // message.
        QVERIFY(!reported.contains(QStringLiteral("garbage")));
        // The one readable row gives null optionals, which must come back empty.
        if (tokens) {
            QVERIFY(!tokens->refreshToken);
            QVERIFY(!tokens->expiresAt);
        }
    }
};

QTEST_GUILESS_MAIN(AuthTokensTest)
#include "tst_auth_tokens.moc"
