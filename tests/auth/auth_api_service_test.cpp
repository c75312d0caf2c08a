/*
 * Checks the HTTP requests AuthAPIService sends and how it reads the replies, against a
 * FakeBackend that records every request. In the table-driven requests test, each service call is
 * wrapped in a type-erased Call so calls with different result types share one data column. The
 * test then compares the method, path, query, Authorization header and the exact body bytes. Other
 * tests cover the bounds on verifier length, refusing token-bearing calls when no token is held,
 * which fields an authentication reply must carry, and logout accepting any body. A
 * FakeAuthorizationSource built next to the service decides whether a token is held, without being
 * passed to it.
 */
#include "auth/auth_api_service.h"
#include "auth_replies.h"
#include "support/fake_authorization_source.h"
#include "support/fake_backend.h"
#include "support/task_runner.h"

#include <QJsonObject>
#include <QTest>

#include <functional>

using Call = std::function<QCoro::Task<void>(AuthAPIService &)>;
// Registers Call as a meta-type so it can be the type of a QTest data column.
Q_DECLARE_METATYPE(Call)

namespace {

// Adapts a call returning Task<T> into a Call by awaiting it and dropping the value. An error from
// the operation still ends the wrapper task, which requests() checks with succeeded().
template<typename T>
Call call(std::function<QCoro::Task<T>(AuthAPIService &)> operation)
{
    // The operation is captured by value because the returned lambda outlives this call.
    return [operation](AuthAPIService &service) -> QCoro::Task<void> { co_await operation(service); };
}

// A 43-character verifier, the shortest length that verifierLength shows being sent.
const QString kVerifier(43, QLatin1Char('v'));

} // namespace

class AuthAPIServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requests_data()
    {
        QTest::addColumn<Call>("operation");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("authorized");
        QTest::addColumn<QByteArray>("body"); // exactly, keys in the documented order

        const QByteArray login = AuthReplies::authorization("https://accounts.test/x", "s", 1);
        const QByteArray tokens = AuthReplies::authentication("a");
        // Only the two callback exchanges and verify carry the app_version query. All other rows
        // expect an empty query.
        const QString version = QStringLiteral("app_version=") + AuthAPIService::appVersionString();
        // Both login-address rows expect this same body. The exchange body lists code,
        // code_verifier, state and redirect_uri in that order. Bodies are compared byte for byte,
        // so the service reordering its keys breaks these rows.
        const QByteArray authorizeBody =
            "{\"redirect_uri\":\"verbalo://oauth/callback\",\"code_verifier\":\"" + kVerifier.toLatin1() + "\"}";
        const QByteArray exchangeBody = "{\"code\":\"c\",\"code_verifier\":\"" + kVerifier.toLatin1()
            + "\",\"state\":\"s\",\"redirect_uri\":\"verbalo://oauth/callback\"}";

        QTest::newRow("google login address")
            << call<AuthorizeResponse>([](AuthAPIService &s) { return s.getGoogleAuthorizationURL("verbalo://oauth/callback", kVerifier); })
            << login << QByteArray("POST") << "/auth/login-url/google" << "" << false << authorizeBody;
        QTest::newRow("microsoft login address")
            << call<AuthorizeResponse>([](AuthAPIService &s) { return s.getMicrosoftAuthorizationURL("verbalo://oauth/callback", kVerifier); })
            << login << QByteArray("POST") << "/auth/login-url/microsoft" << "" << false << authorizeBody;
        QTest::newRow("google callback")
            << call<AuthenticationResponse>([](AuthAPIService &s) { return s.exchangeGoogleCallback("c", kVerifier, "s", "verbalo://oauth/callback"); })
            << tokens << QByteArray("POST") << "/auth/callback/google" << version << false << exchangeBody;
        QTest::newRow("microsoft callback")
            << call<AuthenticationResponse>([](AuthAPIService &s) { return s.exchangeMicrosoftCallback("c", kVerifier, "s", "verbalo://oauth/callback"); })
            << tokens << QByteArray("POST") << "/auth/callback/microsoft" << version << false << exchangeBody;
        // Verify and logout are the only rows that expect the held Authorization header. Login,
        // callback and refresh requests go out without it even though a token is held.
        QTest::newRow("verify")
            << call<VerifyConnectionTokenResponse>([](AuthAPIService &s) { return s.verifyConnectionToken(); })
            << AuthReplies::verification() << QByteArray("GET") << "/auth/verify" << version << true << QByteArray();
        QTest::newRow("refresh")
            << call<AuthenticationResponse>([](AuthAPIService &s) { return s.refreshAccessToken("r"); })
            << tokens << QByteArray("POST") << "/auth/refresh" << "" << false << QByteArray("{\"refresh_token\":\"r\"}");
        // logout already returns Task<void>, so it becomes a Call directly. Its empty reply column
        // means no JSON is enqueued for it.
        QTest::newRow("logout")
            << Call([](AuthAPIService &s) { return s.logout(); })
            << QByteArray() << QByteArray("POST") << "/auth/logout" << "" << true << QByteArray("{}");
    }

    void requests()
    {
        QFETCH(Call, operation);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, method);
        FakeBackend backend;
        // An empty reply column selects FakeReply::empty(), which only the logout row uses.
        backend.enqueue(reply.isEmpty() ? FakeReply::empty() : FakeReply::json(200, reply));
        FakeAuthorizationSource auth(QStringLiteral("Bearer held"));
        AuthAPIService service(backend.baseURL());

        const auto outcome = TestTasks::run(operation(service));
        QVERIFY(outcome.succeeded());
        // Each operation must send exactly one request: no retries and no extra calls.
        QCOMPARE(backend.requests().size(), 1);
        const RecordedRequest &request = backend.lastRequest();
        QCOMPARE(request.method, method);
        QTEST(request.path, "path");
        QTEST(request.query, "query");
        QFETCH(bool, authorized);
        QCOMPARE(request.hasHeader("Authorization"), authorized);
        if (authorized)
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer held"));
        QTEST(request.body, "body");
    }

    // The rows probe both edges of the accepted verifier length. 42 and 129 are refused, while 43
    // and 128 are sent.
    void verifierLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("sent");
        QTest::newRow("42") << 42 << false;
        QTest::newRow("43") << 43 << true;
        QTest::newRow("128") << 128 << true;
        QTest::newRow("129") << 129 << false;
    }

    void verifierLength()
    {
        QFETCH(int, length);
        QFETCH(bool, sent);
        FakeBackend backend;
        backend.setReply("POST", "/auth/login-url/google",
                         FakeReply::json(200, AuthReplies::authorization("https://accounts.test/x", "s", 1)));
        AuthAPIService service(backend.baseURL());
        const auto outcome = TestTasks::run(
            service.getGoogleAuthorizationURL(QStringLiteral("verbalo://oauth/callback"), QString(length, QLatin1Char('v'))));
        // A refused verifier never reaches the backend. The 400 client error is produced without
        // any request going out.
        QCOMPARE(backend.requests().size(), sent ? 1 : 0);
        QCOMPARE(outcome.succeeded(), sent);
        if (!sent)
            QCOMPARE(outcome.error<APIError>()->description(), QStringLiteral("Client error (400): Invalid PKCE parameters"));
    }

    // This FakeAuthorizationSource holds no token. The two calls that need one fail as
    // unauthorized and send nothing.
    void withoutTokensNothingIsSent()
    {
        FakeBackend backend;
        FakeAuthorizationSource auth;
        AuthAPIService service(backend.baseURL());
        QCOMPARE(TestTasks::run(service.verifyConnectionToken()).error<APIError>()->kind(), APIError::Kind::unauthorized);
        QCOMPARE(TestTasks::run(service.logout()).error<APIError>()->kind(), APIError::Kind::unauthorized);
        QVERIFY(backend.requests().isEmpty());
    }

    // The minimal reply decodes, leaving refreshToken, expiresIn and company empty. Dropping
    // either is_new_user or user makes decoding fail.
    void authenticationReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("minimal") << AuthReplies::authentication("a") << true;
        QTest::newRow("no is_new_user")
            << QByteArray(R"({"access_token":"a","token_type":"Bearer","user":)" + AuthReplies::user() + "}") << false;
        QTest::newRow("no user") << QByteArray(R"({"access_token":"a","token_type":"Bearer","is_new_user":true})") << false;
    }

    void authenticationReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, decodes);
        FakeBackend backend;
        backend.enqueue(FakeReply::json(200, reply));
        AuthAPIService service(backend.baseURL());
        // refreshAccessToken serves only as a path that decodes an authentication reply. Its
        // argument plays no part in the checks.
        const auto outcome = TestTasks::run(service.refreshAccessToken(QStringLiteral("r")));
        QCOMPARE(outcome.succeeded(), decodes);
        if (decodes) {
            QVERIFY(!outcome.value->refreshToken);
            QVERIFY(!outcome.value->expiresIn);
            QVERIFY(!outcome.value->company);
        } else {
            QCOMPARE(outcome.error<APIError>()->kind(), APIError::Kind::decodingError);
        }
    }

    // Three 200 replies arrive in turn: an empty body, a JSON array and a JSON string. Logout must
    // succeed on each, so it does not depend on the body's shape.
    void logoutAcceptsAnyBody()
    {
        FakeBackend backend;
        FakeAuthorizationSource auth(QStringLiteral("Bearer held"));
        AuthAPIService service(backend.baseURL());
        for (const FakeReply &reply : {FakeReply::empty(200), FakeReply::json(200, QByteArray("[1,2]")),
                                        FakeReply::json(200, QByteArray("\"bye\""))}) {
            backend.enqueue(reply);
            QVERIFY(TestTasks::run(service.logout()).succeeded());
        }
    }
};

QTEST_GUILESS_MAIN(AuthAPIServiceTest)
#include "auth_api_service_test.moc"
