/*
 * Checks how OAuthCallback::parse splits a callback address into code, state and redirect URI, and
 * which addresses it refuses. Each row gives the address, whether parsing succeeds and, when it
 * does, the three expected values.
 */
#include "auth/oauth_callback.h"

#include <QTest>

class OAuthCallbackTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("redirect");

        const QString redirect = QStringLiteral("verbalo://oauth/callback");
        // Repeated code items: the last one is kept, e.g. "code=a&code=b" gives "b".
        QTest::newRow("plain") << "verbalo://oauth/callback?code=abc&state=xyz" << true << "abc" << "xyz" << redirect;
        QTest::newRow("last code wins") << "verbalo://oauth/callback?code=a&code=b&state=s" << true << "b" << "s" << redirect;
        // An item written with "=" and no value counts as present with an empty value.
        QTest::newRow("empty values are present") << "verbalo://oauth/callback?code=&state=" << true << "" << "" << redirect;
        // Percent escapes are decoded ("%2F" becomes "/"), while "+" stays a plus rather than a
        // space.
        QTest::newRow("percent escapes decoded, plus kept")
            << "verbalo://oauth/callback?code=a%2Fb+c&state=%C3%A9" << true << "a/b+c" << QStringLiteral("\u00e9") << redirect;
        // Item names match case-sensitively, so "Code=z" is ignored.
        QTest::newRow("other items ignored") << "verbalo://oauth/callback?x=1&state=s&code=c&Code=z" << true << "c" << "s" << redirect;
        // The redirect URI keeps scheme, host and path as written, dropping the user, port, query
        // and fragment.
        QTest::newRow("scheme and host as written, port and user left out")
            << "Verbalo-Dev://me@OAuth:99/cb?code=c&state=s#frag" << true << "c" << "s" << "Verbalo-Dev://OAuth/cb";
        QTest::newRow("no path") << "verbalo://oauth?code=c&state=s" << true << "c" << "s" << "verbalo://oauth";
        // An item with no "=" counts as missing.
        QTest::newRow("code without value is absent") << "verbalo://oauth/callback?code&state=s" << false << "" << "" << "";
        // A later valueless code cancels an earlier valued one.
        QTest::newRow("later valueless code erases") << "verbalo://oauth/callback?code=a&state=s&code" << false << "" << "" << "";
        QTest::newRow("no code") << "verbalo://oauth/callback?state=s" << false << "" << "" << "";
        QTest::newRow("no state") << "verbalo://oauth/callback?code=c" << false << "" << "" << "";
        QTest::newRow("no query") << "verbalo://oauth/callback" << false << "" << "" << "";
        QTest::newRow("no host") << "verbalo:/callback?code=c&state=s" << false << "" << "" << "";
        QTest::newRow("no scheme") << "//oauth/callback?code=c&state=s" << false << "" << "" << "";
        QTest::newRow("not an address") << "verbalo://oauth/call back?code=c&state=s" << false << "" << "" << "";
    }

    void parse()
    {
        QFETCH(QString, address);
        QFETCH(bool, parsed);
        const std::optional<OAuthCallback> callback = OAuthCallback::parse(address);
        QCOMPARE(callback.has_value(), parsed);
        if (!callback)
            return;
        QTEST(callback->code, "code");
        QTEST(callback->state, "state");
        QTEST(callback->redirectUri, "redirect");
    }
};

QTEST_GUILESS_MAIN(OAuthCallbackTest)
#include "tst_oauth_callback.moc"
