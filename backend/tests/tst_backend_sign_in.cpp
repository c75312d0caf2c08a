/*
 * Tests the sign-in flow end to end through TestBackend and its SignInDriver. A login address is
 * requested with a PKCE verifier and a redirect URI. An account is then chosen on the served HTML
 * page, and the resulting one-time code is exchanged for access and refresh tokens. Later tests
 * check the code's single use and ten-minute life, the limit on sign-ups per client, the listing
 * and escaping of accounts on the page, and the expiry, rotation and family revocation of tokens.
 * They also cover logout, caching and framing headers, and the validation error body for malformed
 * requests, including how rejected values are echoed. A virtual clock driven by
 * backend.clock().advance() stands in for waiting.
 */
#include "support/expectations.h"
#include "support/test_backend.h"

#include "accounts/sign_in_page.h"
#include "accounts/user_directory.h"
#include "storage/database.h"

#include <QTest>

namespace {

using Authorization = SignInDriver::Authorization;

} // namespace

// The browser sign-in with PKCE, the one-time code, and the session tokens after it.
class TestBackendSignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signInAnswersWithTokensAndAccount_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<bool>("isNewUser");

        // An empty plan marks a row whose reply must hold no company and whose user must hold no
        // company_id.
        QTest::newRow("admin, google") << "google" << TestBackend::kAdmin << "company_admin" << "business" << false;
        QTest::newRow("plain user, microsoft") << "microsoft" << TestBackend::kPlainUser << "company_user"
                                               << "business" << false;
        QTest::newRow("enterprise admin") << "google" << TestBackend::kEnterpriseAdmin << "company_admin"
                                          << "enterprise" << false;
        QTest::newRow("new sign-up has no company") << "microsoft" << "new.rep@startup.example" << "company_user"
                                                    << QString() << true;
    }

    void signInAnswersWithTokensAndAccount()
    {
        QFETCH(QString, provider);
        QFETCH(QString, email);
        QFETCH(QString, role);
        QFETCH(QString, plan);
        QFETCH(bool, isNewUser);
        TestBackend backend;

        const Authorization authorization = backend.signIn().authorize(email, provider);
        // The state sent with the login must come back unchanged on the redirect.
        QCOMPARE(authorization.returnedState, authorization.state);
        const HttpReply reply = backend.signIn().exchange(authorization);
        QCOMPARE(reply.status, 200);
        const QJsonObject body = reply.object();
        QCOMPARE(jsonText(body, "token_type"), QStringLiteral("Bearer"));
        // A lifetime of 3600 seconds matches accessTokenExpires, where a token aged 3599 seconds
        // still works and one aged 3600 does not.
        QCOMPARE(body.value(QLatin1String("expires_in")).toInt(), 3600);
        QCOMPARE(body.value(QLatin1String("is_new_user")).toBool(), isNewUser);
        // Both tokens must be at least 43 characters long and must differ from each other.
        QVERIFY(jsonText(body, "access_token").size() >= 43);
        QVERIFY(jsonText(body, "refresh_token").size() >= 43);
        QVERIFY(jsonText(body, "access_token") != jsonText(body, "refresh_token"));
        const QJsonObject user = body.value(QLatin1String("user")).toObject();
        QCOMPARE(jsonText(user, "email"), email);
        QCOMPARE(jsonText(user, "role"), role);
        QCOMPARE(body.contains(QLatin1String("company")), !plan.isEmpty());
        QCOMPARE(user.contains(QLatin1String("company_id")), !plan.isEmpty());
        if (!plan.isEmpty()) {
            const QJsonObject company = body.value(QLatin1String("company")).toObject();
            QCOMPARE(jsonText(company, "pricing_plan"), plan);
            QCOMPARE(jsonText(company, "id"), jsonText(user, "company_id"));
            QVERIFY(company.value(QLatin1String("enabled_features")).isArray());
        }

        // The app_version query parameter is accepted, and verify must report the same user and
        // company objects as the token reply.
        const HttpReply verified = backend.http().get(QStringLiteral("/auth/verify?app_version=1.0.0"),
                                                      jsonText(body, "access_token"));
        QCOMPARE(verified.status, 200);
        QCOMPARE(verified.object().value(QLatin1String("user")), body.value(QLatin1String("user")));
        QCOMPARE(verified.object().value(QLatin1String("company")), body.value(QLatin1String("company")));
    }

    void signingUpTwiceFindsTheSameUser()
    {
        TestBackend backend;
        // The address differs only in letter case, and the second sign-in uses another provider.
        // The second sign-in still finds the first user, so matching ignores case and provider.
        const auto first = backend.signIn().signIn(QStringLiteral("New.Rep@Startup.example"));
        const auto second = backend.signIn().signIn(QStringLiteral("new.rep@startup.example"), QStringLiteral("microsoft"));
        QCOMPARE(first.reply.value(QLatin1String("is_new_user")).toBool(), true);
        QCOMPARE(second.reply.value(QLatin1String("is_new_user")).toBool(), false);
        QCOMPARE(second.reply.value(QLatin1String("user")), first.reply.value(QLatin1String("user")));
    }

    // New accounts from one client are limited: a burst, then one every so often; past that a
    // new address is refused on the page, while its existing accounts still sign in.
    void signUpsFromOneClientAreLimited()
    {
        TestBackend backend;
        // Starts a Google login and picks an address on the page without exchanging the code. A
        // 302 means the page accepted the choice and redirected.
        const auto signUp = [&backend](int index) {
            const Authorization authorization = backend.signIn().start(QStringLiteral("google"));
            return backend.signIn().choose(authorization, QStringLiteral("rep%1@flood.example").arg(index));
        };
        for (int index = 0; index < SignInPage::kSignUpBurst; ++index)
            QCOMPARE(signUp(index).status, 302);
        // This index was never used, so the 429 comes from the limit and not from an existing
        // account.
        const HttpReply refused = signUp(SignInPage::kSignUpBurst);
        QCOMPARE(refused.status, 429);
        QVERIFY(refused.body.contains("Too many new accounts were made from this computer; try again in a minute."));
        // Past the limit, existing accounts still sign in, both one made in the burst and a seeded
        // one.
        QVERIFY(!backend.signIn().signIn(QStringLiteral("rep0@flood.example")).accessToken.isEmpty());
        QVERIFY(!backend.signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken.isEmpty());

        // Waiting kSecondsPerSignUp seconds, given in milliseconds, frees exactly one slot. The
        // refused index now succeeds, and the next is refused again.
        backend.clock().advance(qint64(SignInPage::kSecondsPerSignUp * 1000));
        QCOMPARE(signUp(SignInPage::kSignUpBurst).status, 302);
        QCOMPARE(signUp(SignInPage::kSignUpBurst + 1).status, 429);
    }

    // Every mismatch refuses the exchange, and the code is spent by the attempt.
    void exchangeChecksStateRedirectVerifierAndProvider_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("code");

        QTest::newRow("wrong verifier") << "verifier" << QString(QLatin1Char('a')).repeated(43) << "invalid_code_verifier";
        // The value column is ignored here; the state is sent lower-cased so that it differs from
        // the one issued.
        QTest::newRow("state of another case") << "state" << QString() << "state_mismatch";
        QTest::newRow("other redirect address") << "redirect" << "verbalo-dev://oauth/callback" << "redirect_uri_mismatch";
        // Exchanging the code at another provider's callback is reported as invalid_grant rather
        // than as a dedicated mismatch code.
        QTest::newRow("other provider") << "provider" << "microsoft" << "invalid_grant";
    }

    void exchangeChecksStateRedirectVerifierAndProvider()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, code);
        TestBackend backend;
        const Authorization authorization = backend.signIn().authorize(TestBackend::kAdmin);

        // Only the argument named by the row is replaced, so each row tests one mismatch at a
        // time.
        const HttpReply refused = backend.signIn().exchange(
            authorization, field == QLatin1String("provider") ? value : authorization.provider,
            field == QLatin1String("verifier") ? value : authorization.verifier,
            field == QLatin1String("state") ? authorization.state.toLower() : authorization.state,
            field == QLatin1String("redirect") ? value : authorization.redirectUri);
        QCOMPARE(refused.status, 400);
        QCOMPARE(jsonText(refused.object(), "code"), code);
        QVERIFY(!jsonText(refused.object(), "message").isEmpty());

        // The correct values now fail too, because the refused attempt already spent the code.
        const HttpReply retried = backend.signIn().exchange(authorization);
        QCOMPARE(retried.status, 400);
        QCOMPARE(jsonText(retried.object(), "code"), QStringLiteral("invalid_grant"));
    }

    void codeWorksOnce()
    {
        TestBackend backend;
        const Authorization authorization = backend.signIn().authorize(TestBackend::kAdmin);
        QCOMPARE(backend.signIn().exchange(authorization).status, 200);
        // A second exchange of the same code fails with invalid_grant and must not hand out
        // tokens.
        const HttpReply reused = backend.signIn().exchange(authorization);
        QCOMPARE(reused.status, 400);
        QCOMPARE(jsonText(reused.object(), "code"), QStringLiteral("invalid_grant"));
        QVERIFY(!reused.object().contains(QLatin1String("access_token")));
    }

    void codeExpiresAfterTenMinutes_data()
    {
        QTest::addColumn<qint64>("waitSeconds");
        QTest::addColumn<int>("status");
        // A code 599 seconds old is still exchanged, and one 600 seconds old is refused, so the
        // 600-second lifetime is exclusive.
        QTest::newRow("just in time") << qint64(599) << 200;
        QTest::newRow("expired") << qint64(600) << 400;
    }

    void codeExpiresAfterTenMinutes()
    {
        QFETCH(qint64, waitSeconds);
        QFETCH(int, status);
        TestBackend backend;
        const Authorization authorization = backend.signIn().authorize(TestBackend::kAdmin);
        backend.clock().advance(waitSeconds * 1000);
        QCOMPARE(backend.signIn().exchange(authorization).status, status);
    }

    void loginAddressCarriesItsExpiryAndExpires()
    {
        TestBackend backend;
        // Calling the login-url endpoint directly returns the state, an expiry of now plus 600
        // seconds, and an address on this server's provider page.
        const HttpReply reply = backend.http().post(
            QStringLiteral("/auth/login-url/google"),
            {{QStringLiteral("redirect_uri"), QStringLiteral("verbalo://oauth/callback")},
             {QStringLiteral("code_verifier"), QString(QLatin1Char('v')).repeated(43)}});
        QCOMPARE(reply.status, 200);
        const QJsonObject body = reply.object();
        QVERIFY(!jsonText(body, "state").isEmpty());
        QCOMPARE(body.value(QLatin1String("expires_at")).toInteger(),
                 backend.clock().now().toSecsSinceEpoch() + 600);
        const QString page = jsonText(body, "authorization_url");
        QVERIFY2(page.startsWith(backend.http().base().toString() + QStringLiteral("/auth/provider/google?login=")),
                 qPrintable(page));
        QCOMPARE(backend.http().get(page).status, 200);

        // Once the login's 600 seconds are up, its page answers 404, still as HTML.
        backend.clock().advance(600 * 1000);
        const HttpReply expired = backend.http().get(page);
        QCOMPARE(expired.status, 404);
        QVERIFY(expired.header("Content-Type").startsWith("text/html"));
    }

    void signInPageListsAccountsEscaped()
    {
        TestBackend backend;
        // Signing in first creates an account whose address contains an ampersand. The page must
        // show it only as &amp; and never raw.
        backend.signIn().signIn(QStringLiteral("tom&jerry@cartoons.example"));
        const Authorization authorization = backend.signIn().start(QStringLiteral("microsoft"));
        const HttpReply page = backend.http().get(QStringLiteral("/auth/provider/microsoft?login=") + authorization.loginId);
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains(TestBackend::kAdmin));
        QVERIFY(page.body.contains(TestBackend::kPlainUser));
        QVERIFY(page.body.contains("tom&amp;jerry@cartoons.example"));
        QVERIFY(!page.body.contains("tom&jerry@"));
    }

    // However many have signed up, the page lists the first accounts made (the demo ones) and
    // says how many more there are; any of them signs in by its address.
    void signInPageListsTheFirstAccountsOnly()
    {
        TestBackend backend;
        // Twice the number of listed accounts are written straight through UserDirectory, which
        // bypasses the sign-up limit on the page.
        constexpr int kSignUps = 2 * SignInPage::kListedAccounts;
        qint64 accounts = 0;
        {
            // The local Database lives only in this block, so it is closed before the page is
            // requested.
            const Database database(backend.databaseFile());
            const UserDirectory users(database);
            for (int index = 0; index < kSignUps; ++index)
                users.addUser({QStringLiteral("visitor.%1@prospect.example").arg(index, 3, 10, QLatin1Char('0')),
                               QStringLiteral("company_user"),
                               {},
                               {},
                               {},
                               {}});
            QSqlQuery count = database.run(QStringLiteral("SELECT COUNT(*) FROM users"));
            // The count includes the seeded demo accounts as well as the added ones, and falls
            // back to 0 if the query returns no row.
            accounts = count.next() ? count.value(0).toLongLong() : 0;
        }
        const Authorization authorization = backend.signIn().start(QStringLiteral("google"));
        const HttpReply page =
            backend.http().get(QStringLiteral("/auth/provider/google?login=") + authorization.loginId);
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains(TestBackend::kAdmin));
        QVERIFY(page.body.contains(TestBackend::kEnterpriseAdmin));
        // Counting the email input fields checks that exactly kListedAccounts accounts are
        // offered.
        QCOMPARE(page.body.count("name=\"email\" value="), SignInPage::kListedAccounts);
        // The remainder is all accounts minus the listed ones; with 45 accounts and 20 listed, the
        // text would read "25 more accounts are not listed".
        QVERIFY2(page.body.contains(QByteArray::number(accounts - SignInPage::kListedAccounts)
                                    + " more accounts are not listed"),
                 page.body.constData());
        QVERIFY(!page.body.contains("visitor.039@prospect.example"));
        // An unlisted address still signs in by being typed, and it is found as an existing user.
        const Authorization last = backend.signIn().authorize(QStringLiteral("visitor.039@prospect.example"));
        const QJsonObject signedIn = backend.signIn().exchange(last).object();
        QCOMPARE(signedIn.value(QLatin1String("is_new_user")), QJsonValue(false));
        QCOMPARE(jsonText(signedIn.value(QLatin1String("user")), "email"),
                 QStringLiteral("visitor.039@prospect.example"));
    }

    void signInPageRefusesABadEmailAndAnotherProvidersLogin()
    {
        TestBackend backend;
        const Authorization authorization = backend.signIn().start(QStringLiteral("google"));
        const HttpReply bad = backend.signIn().choose(authorization, QStringLiteral("not an address"));
        QCOMPARE(bad.status, 422);
        // An invalid address gets 422 with no Location header, so there is no redirect back to the
        // app.
        QVERIFY(bad.header("Location").isEmpty());

        // The login id belongs to the Google login, so presenting it on the Microsoft page gets
        // 404.
        Authorization elsewhere = authorization;
        elsewhere.provider = QStringLiteral("microsoft");
        QCOMPARE(backend.signIn().choose(elsewhere, TestBackend::kAdmin).status, 404);
        // The login is still open for its own provider, and only for one choice.
        QCOMPARE(backend.signIn().choose(authorization, TestBackend::kAdmin).status, 302);
        // The first valid choice succeeds with 302 and closes the login, so a second choice gets
        // 404.
        QCOMPARE(backend.signIn().choose(authorization, TestBackend::kAdmin).status, 404);
    }

    void accessTokenExpires_data()
    {
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<int>("status");
        QTest::newRow("fresh") << qint64(0) << 200;
        QTest::newRow("last second") << qint64(3599) << 200;
        QTest::newRow("expired") << qint64(3600) << 401;
    }

    void accessTokenExpires()
    {
        QFETCH(qint64, ageSeconds);
        QFETCH(int, status);
        TestBackend backend;
        const auto session = backend.signIn().signIn(TestBackend::kAdmin);
        backend.clock().advance(ageSeconds * 1000);
        QCOMPARE(backend.http().get(QStringLiteral("/auth/verify"), session.accessToken).status, status);
    }

    void refreshRotatesTheTokens()
    {
        TestBackend backend;
        const auto session = backend.signIn().signIn(TestBackend::kAdmin);
        // Advancing 3600 seconds expires the access token, but the refresh token must still work.
        backend.clock().advance(3600 * 1000);

        const HttpReply refreshed =
            backend.signIn().refresh(session.refreshToken);
        QCOMPARE(refreshed.status, 200);
        const QJsonObject body = refreshed.object();
        QCOMPARE(body.value(QLatin1String("is_new_user")).toBool(), false);
        QCOMPARE(body.value(QLatin1String("user")), session.reply.value(QLatin1String("user")));
        const QString newAccess = jsonText(body, "access_token");
        const QString newRefresh = jsonText(body, "refresh_token");
        QVERIFY(newAccess != session.accessToken);
        QVERIFY(newRefresh != session.refreshToken);
        QCOMPARE(backend.http().get(QStringLiteral("/auth/verify"), newAccess).status, 200);

        // Each refresh token leads to the next.
        const HttpReply again = backend.signIn().refresh(newRefresh);
        QCOMPARE(again.status, 200);
        QCOMPARE(backend.http().get(QStringLiteral("/auth/verify"), newAccess).status, 401);
        QCOMPARE(backend.http().get(QStringLiteral("/auth/verify"), jsonText(again.object(), "access_token")).status, 200);
    }

    // A replaced refresh token presented again means it was copied: every session descending
    // from that sign-in ends, the other sign-ins of the user stay.
    void reusingAReplacedRefreshTokenRevokesItsFamily()
    {
        TestBackend backend;
        const auto session = backend.signIn().signIn(TestBackend::kAdmin);
        const auto otherSignIn = backend.signIn().signIn(TestBackend::kAdmin);
        // Builds a chain of refreshes, from the sign-in to first to second. The original refresh
        // token is then presented again although it has been replaced.
        const QJsonObject first = backend.signIn().refresh(session.refreshToken).object();
        const QJsonObject second = backend.signIn().refresh(jsonText(first, "refresh_token")).object();
        QVERIFY(!jsonText(second, "access_token").isEmpty());

        QCOMPARE(backend.signIn().refresh(session.refreshToken).status, 401);
        // The replay ends every descendant: the newest access and refresh tokens in the chain stop
        // working.
        QCOMPARE(backend.http().get(QStringLiteral("/auth/verify"), jsonText(second, "access_token")).status, 401);
        QCOMPARE(backend.signIn().refresh(jsonText(second, "refresh_token")).status, 401);
        // A separate sign-in of the same admin is a different family and keeps working.
        QCOMPARE(backend.http().get(QStringLiteral("/auth/verify"), otherSignIn.accessToken).status, 200);
        QCOMPARE(backend.signIn().refresh(otherSignIn.refreshToken).status, 200);
    }

    void tokenRepliesAreNotStored()
    {
        TestBackend backend;
        const Authorization authorization = backend.signIn().authorize(TestBackend::kAdmin);
        const HttpReply signedIn = backend.signIn().exchange(authorization);
        QCOMPARE(signedIn.status, 200);
        // Both the exchange reply and the refresh reply must carry Cache-Control: no-store.
        QCOMPARE(signedIn.header("Cache-Control"), QByteArray("no-store"));
        const HttpReply refreshed = backend.signIn().refresh(jsonText(signedIn.object(), "refresh_token"));
        QCOMPARE(refreshed.status, 200);
        QCOMPARE(refreshed.header("Cache-Control"), QByteArray("no-store"));
    }

    // No other site may show the sign-in page in a frame (and trick a click on an account).
    void signInPagesCannotBeFramed()
    {
        TestBackend backend;
        const Authorization authorization = backend.signIn().start(QStringLiteral("google"));
        const QString page = QStringLiteral("/auth/provider/google?login=") + authorization.loginId;
        // Covers all three kinds of HTML reply: the page itself, the 422 page for a bad address,
        // and the 404 page for an unknown login.
        const QList<HttpReply> replies{
            backend.http().get(page),
            backend.signIn().choose(authorization, QStringLiteral("not an address")),
            backend.http().get(QStringLiteral("/auth/provider/google?login=unknown")),
        };
        for (const HttpReply &reply : replies) {
            QVERIFY(reply.header("Content-Type").startsWith("text/html"));
            QCOMPARE(reply.header("X-Frame-Options"), QByteArray("DENY"));
            QCOMPARE(reply.header("Content-Security-Policy"), QByteArray("frame-ancestors 'none'"));
        }
    }

    void logoutRevokesTheSession()
    {
        TestBackend backend;
        const auto session = backend.signIn().signIn(TestBackend::kAdmin);
        const auto other = backend.signIn().signIn(TestBackend::kAdmin);

        // Logout takes an empty JSON object and the bearer token, and answers 204 with no body.
        // Only the presented session is revoked; the admin's other session stays.
        const HttpReply loggedOut = backend.http().send("POST", QStringLiteral("/auth/logout"), "{}",
                                                       HttpClient::bearer(session.accessToken));
        QCOMPARE(loggedOut.status, 204);
        QVERIFY(loggedOut.body.isEmpty());
        QCOMPARE(backend.http().get(QStringLiteral("/auth/verify"), session.accessToken).status, 401);
        QCOMPARE(backend.signIn().refresh(session.refreshToken).status,
                 401);
        QCOMPARE(backend.http().get(QStringLiteral("/auth/verify"), other.accessToken).status, 200);
    }

    // Malformed bodies get the validation body: a "detail" list of {type, loc, msg[, input]};
    // secrets are never echoed back.
    void malformedBodiesGetTheValidationBody_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("type");
        // For invalid JSON the pattern expects "body" followed by a number after the comma.
        QTest::addColumn<QString>("location"); // a pattern of the joined "loc"
        QTest::addColumn<bool>("echoesInput");

        const QString loginUrl = QStringLiteral("/auth/login-url/google");
        const QByteArray verifier(43, 'v');
        // Fragments are spliced in raw, so callers supply their own quotes, and unquoted values
        // such as null or 42 test the JSON type.
        const auto loginBody = [&](const QByteArray &redirect, const QByteArray &codeVerifier) {
            return "{\"redirect_uri\":" + redirect + ",\"code_verifier\":" + codeVerifier + "}";
        };
        QTest::newRow("not JSON") << loginUrl << QByteArray("{redirect") << "json_invalid" << "body,\\d+" << false;
        QTest::newRow("not an object") << loginUrl << QByteArray("[]") << "model_attributes_type" << "body" << false;
        QTest::newRow("verifier missing") << loginUrl << QByteArray("{\"redirect_uri\":\"verbalo://oauth/callback\"}")
                                          << "missing" << "body,code_verifier" << false;
        QTest::newRow("verifier not text") << loginUrl << loginBody("\"verbalo://oauth/callback\"", "42")
                                           << "string_type" << "body,code_verifier" << false;
        // A verifier of 42 or 129 characters is rejected, while
        // verifierLengthsAtTheLimitsAreAccepted passes 43 and 128. The row with + adds a character
        // outside the accepted set.
        QTest::newRow("verifier of 42") << loginUrl << loginBody("\"verbalo://oauth/callback\"", '"' + QByteArray(42, 'v') + '"')
                                        << "value_error" << "body,code_verifier" << false;
        QTest::newRow("verifier of 129") << loginUrl << loginBody("\"verbalo://oauth/callback\"", '"' + QByteArray(129, 'v') + '"')
                                         << "value_error" << "body,code_verifier" << false;
        QTest::newRow("verifier with +") << loginUrl << loginBody("\"verbalo://oauth/callback\"", '"' + QByteArray(42, 'v') + "+\"")
                                         << "value_error" << "body,code_verifier" << false;
        // A null redirect is reported as missing, not as a wrong type.
        QTest::newRow("redirect null") << loginUrl << loginBody("null", '"' + verifier + '"') << "missing"
                                       << "body,redirect_uri" << false;
        // Rejected redirect addresses are echoed as input, while every verifier row expects no
        // echo.
        QTest::newRow("web redirect") << loginUrl << loginBody("\"https://oauth/callback\"", '"' + verifier + '"')
                                      << "value_error" << "body,redirect_uri" << true;
        QTest::newRow("redirect scheme case") << loginUrl << loginBody("\"Verbalo://oauth/callback\"", '"' + verifier + '"')
                                              << "value_error" << "body,redirect_uri" << true;
        QTest::newRow("redirect host") << loginUrl << loginBody("\"verbalo://auth/callback\"", '"' + verifier + '"')
                                       << "value_error" << "body,redirect_uri" << true;
        QTest::newRow("redirect with query") << loginUrl << loginBody("\"verbalo://oauth/callback?x=1\"", '"' + verifier + '"')
                                             << "value_error" << "body,redirect_uri" << true;
        // A line feed at the very end must not pass for the end of the text.
        QTest::newRow("redirect with a final line feed")
            << loginUrl << loginBody("\"verbalo://oauth/callback\\n\"", '"' + verifier + '"') << "value_error"
            << "body,redirect_uri" << true;
        QTest::newRow("redirect with a control character")
            << loginUrl << loginBody("\"verbalo://oauth/call\\u0007back\"", '"' + verifier + '"') << "value_error"
            << "body,redirect_uri" << true;
        QTest::newRow("verifier with a final line feed")
            << loginUrl << loginBody("\"verbalo://oauth/callback\"", '"' + verifier + "\\n\"") << "value_error"
            << "body,code_verifier" << false;
        // The callback and refresh endpoints use the same validation body, with their own field
        // names in loc.
        QTest::newRow("callback without state")
            << QStringLiteral("/auth/callback/google")
            << QByteArray("{\"code\":\"c\",\"code_verifier\":\"v\",\"redirect_uri\":\"verbalo://oauth/callback\"}")
            << "missing" << "body,state" << false;
        QTest::newRow("callback code not text")
            << QStringLiteral("/auth/callback/microsoft")
            << QByteArray("{\"code\":7,\"code_verifier\":\"v\",\"state\":\"s\",\"redirect_uri\":\"verbalo://oauth/callback\"}")
            << "string_type" << "body,code" << false;
        QTest::newRow("refresh token not text") << QStringLiteral("/auth/refresh")
                                                << QByteArray("{\"refresh_token\":{\"a\":1}}") << "string_type"
                                                << "body,refresh_token" << false;
    }

    void malformedBodiesGetTheValidationBody()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, type);
        QFETCH(QString, location);
        QFETCH(bool, echoesInput);
        TestBackend backend;

        const HttpReply reply = backend.http().send("POST", path, body);
        expectValidationError(reply, type, location);
        // Stops here if the shape check already failed, so the input check runs only on a reply
        // that has a detail entry.
        if (QTest::currentTestFailed())
            return;
        const QJsonObject entry = reply.object().value(QLatin1String("detail")).toArray().first().toObject();
        QCOMPARE(entry.contains(QLatin1String("input")), echoesInput);
    }

    // A rejected value is echoed cut to 200 characters; a long array or object is left out.
    void longRejectedValuesAreCutInTheEcho_data()
    {
        QTest::addColumn<QJsonValue>("redirect");
        QTest::addColumn<QJsonValue>("echo");
        // The text is 8 plus 5000 characters long; the https scheme makes it a rejected redirect.
        const QString longText = QStringLiteral("https://") + QString(5000, QLatin1Char('a'));
        // clang-format off
        QTest::newRow("long text") << QJsonValue(longText) << QJsonValue(longText.left(200) + QChar(0x2026));
        QTest::newRow("text of 200") << QJsonValue(longText.left(200)) << QJsonValue(longText.left(200));
        // The emoji takes two UTF-16 units at positions 199 and 200, so a cut at 200 would split
        // it. The echo keeps the 199 a's and drops the whole emoji before the ellipsis.
        QTest::newRow("emoji across the cut") << QJsonValue(QString(199, QLatin1Char('a')) + QStringLiteral("😀tail")) << QJsonValue(QString(199, QLatin1Char('a')) + QChar(0x2026));
        // clang-format on
        QJsonArray longArray;
        for (int index = 0; index < 500; ++index)
            longArray.append(index);
        // An array of 500 numbers is left out, so the entry has no input and the lookup gives
        // Undefined. A two-element array is echoed whole.
        QTest::newRow("long array") << QJsonValue(longArray) << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("short array") << QJsonValue(QJsonArray{1, 2}) << QJsonValue(QJsonArray{1, 2});
    }

    void longRejectedValuesAreCutInTheEcho()
    {
        QFETCH(QJsonValue, redirect);
        QFETCH(QJsonValue, echo);
        TestBackend backend;
        const HttpReply reply = backend.http().post(
            QStringLiteral("/auth/login-url/google"),
            {{QStringLiteral("redirect_uri"), redirect}, {QStringLiteral("code_verifier"), QString(43, QLatin1Char('v'))}});
        QCOMPARE(reply.status, 422);
        const QJsonObject entry = reply.object().value(QLatin1String("detail")).toArray().first().toObject();
        QCOMPARE(entry.value(QLatin1String("input")), echo);
    }

    void verifierLengthsAtTheLimitsAreAccepted_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("43") << 43;
        QTest::newRow("128") << 128;
    }

    void verifierLengthsAtTheLimitsAreAccepted()
    {
        QFETCH(int, length);
        TestBackend backend;
        const HttpReply reply = backend.http().post(
            QStringLiteral("/auth/login-url/microsoft"),
            {{QStringLiteral("redirect_uri"), QStringLiteral("verbalo-dev://oauth")},
             {QStringLiteral("code_verifier"), QStringLiteral("A-._~").repeated(26).left(length)}});
        QCOMPARE(reply.status, 200);
    }
};

QTEST_GUILESS_MAIN(TestBackendSignIn)
#include "tst_backend_sign_in.moc"
