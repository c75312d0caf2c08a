// The onboarding client against the fake backend: the bodies as the backend reads them, the
// ping without authorisation, and nothing sent while signed out.
#include "api/api_error.h"
#include "onboarding/onboarding_api_service.h"
#include "support/fake_authorization_source.h"
#include "support/fake_backend.h"
#include "support/task_runner.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using PingData = std::optional<QMap<QString, QString>>;
// These declarations let std::optional and FeatureType values sit in QTest data columns and be
// read back with QFETCH.
Q_DECLARE_METATYPE(FeatureType)
Q_DECLARE_METATYPE(PingData)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The reply given to both company calls; the decoded company must carry its name.
const QByteArray kCompany = R"({"id": "6F9619FF-8B86-D011-B42D-00CF4FC964FF", "name": "Tailspin", "type": "organization",
                                "pricing_plan": "trial", "enabled_features": []})";

// A body that is not JSON gives a null document whose object() is empty, so companyBodies checks
// isObject separately.
QJsonObject bodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

class OnboardingAPIServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void companyBodies_data();
    void companyBodies();
    void connectsAUserAndReadsTheReply();
    void pings_data();
    void pings();
    void signedOutSendsNoCompanyRequest();
};

void OnboardingAPIServiceTest::companyBodies_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<std::optional<QString>>("domain");
    QTest::addColumn<QJsonObject>("expected");
    // The name goes out with its blanks, and a missing domain leaves company_domain out rather
    // than sending it empty.
    QTest::newRow("register without website") << QStringLiteral("/onboarding/register-company") << std::optional<QString>()
                                              << QJsonObject{{"company_name", "  Tailspin  "}};
    QTest::newRow("register with domain") << QStringLiteral("/onboarding/register-company")
                                          << std::optional<QString>(QStringLiteral("tailspin.example"))
                                          << QJsonObject{{"company_name", "  Tailspin  "}, {"company_domain", "tailspin.example"}};
    // The demo sandbox call takes no arguments and must still send an empty JSON object.
    QTest::newRow("demo sandbox") << QStringLiteral("/onboarding/create-demo-sandbox") << std::optional<QString>() << QJsonObject{};
}

void OnboardingAPIServiceTest::companyBodies()
{
    QFETCH(QString, path);
    QFETCH(std::optional<QString>, domain);
    QFETCH(QJsonObject, expected);
    // Each test builds its own fake backend, so lastRequest and requests() see only this test's
    // traffic.
    FakeBackend backend;
    backend.setReply("POST", path, FakeReply::json(200, kCompany));
    // The service is never handed this object, yet the header check below expects its token on the
    // request, so it must stay alive through the call.
    FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
    OnboardingAPIService service(backend.baseURL());

    // Rows whose path ends in register-company go through registerCompany with the row's domain;
    // the other row goes through createDemoSandbox.
    const auto company = path.endsWith(QLatin1String("register-company"))
        ? TestTasks::run(service.registerCompany(QStringLiteral("  Tailspin  "), domain))
        : TestTasks::run(service.createDemoSandbox());
    QVERIFY(company.succeeded());
    // The name comes from the fake reply, not from the blank-padded argument.
    QCOMPARE(company.value->name, QStringLiteral("Tailspin"));
    const RecordedRequest &request = backend.lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, path);
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer t1"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    // Guards the demo sandbox row: an empty or non-JSON body would also compare equal to an empty
    // object.
    QVERIFY(QJsonDocument::fromJson(request.body).isObject());
    QCOMPARE(bodyOf(request), expected);
}

void OnboardingAPIServiceTest::connectsAUserAndReadsTheReply()
{
    FakeBackend backend;
    backend.setReply("POST", QStringLiteral("/onboarding/create-company-and-connect-user"),
                     FakeReply::json(200, QByteArray(R"({"user": {"id": "1E0A2D4C-0000-4000-8000-000000000001", "email": "a@b.example",
                                               "role": "company_admin"}})")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
    OnboardingAPIService service(backend.baseURL());

    const auto reply = TestTasks::run(service.createCompanyAndConnectUser(
        QStringLiteral("1E0A2D4C-0000-4000-8000-000000000001"), QStringLiteral("Globex"), QStringLiteral("https://globex.example/x")));
    QVERIFY(reply.succeeded());
    QCOMPARE(reply.value->user.email, QStringLiteral("a@b.example"));
    // The reply has no company key, so the decoded company must come out empty.
    QVERIFY(!reply.value->company);
    // The user id as text; the website unchanged.
    QCOMPARE(bodyOf(backend.lastRequest()),
             (QJsonObject{{"user_id", "1E0A2D4C-0000-4000-8000-000000000001"},
                          {"company_name", "Globex"},
                          {"company_domain", "https://globex.example/x"}}));
}

void OnboardingAPIServiceTest::pings_data()
{
    QTest::addColumn<FeatureType>("feature");
    QTest::addColumn<PingData>("data");
    QTest::addColumn<QJsonObject>("expected");
    QTest::addColumn<QByteArray>("replyBody");
    // An empty replyBody selects a 204 reply with no body, which the ping must still accept as
    // success.
    QTest::newRow("without data, empty reply")
        << FeatureType::sandboxRegistrationSelected << PingData()
        << QJsonObject{{"feature", "sandbox_registration_selected"}} << QByteArray();
    // The feature goes out as its snake_case name, and the data map becomes a nested
    // additional_data object.
    QTest::newRow("with data, JSON reply")
        << FeatureType::loginOptionSelected
        << PingData(QMap<QString, QString>{{QStringLiteral("login_provider"), QStringLiteral("GOOGLE")}})
        << QJsonObject{{"feature", "login_option_selected"}, {"additional_data", QJsonObject{{"login_provider", "GOOGLE"}}}}
        << QByteArray(R"({"ok": true})");
}

void OnboardingAPIServiceTest::pings()
{
    QFETCH(FeatureType, feature);
    QFETCH(PingData, data);
    QFETCH(QJsonObject, expected);
    QFETCH(QByteArray, replyBody);
    FakeBackend backend;
    backend.setReply("POST", QStringLiteral("/onboarding/feature-usage-ping"),
                     replyBody.isEmpty() ? FakeReply::text(204, QByteArray()) : FakeReply::json(200, replyBody));
    // Signed in or not, the ping never carries the authorisation.
    FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
    OnboardingAPIService service(backend.baseURL());

    QVERIFY(TestTasks::run(service.sendFeatureUsagePing(feature, data)).succeeded());
    // A token is available here, and the header must still be absent.
    QVERIFY(!backend.lastRequest().hasHeader("Authorization"));
    QCOMPARE(bodyOf(backend.lastRequest()), expected);
}

void OnboardingAPIServiceTest::signedOutSendsNoCompanyRequest()
{
    FakeBackend backend;
    // Built without a token, it stands for the signed-out state.
    FakeAuthorizationSource auth;
    OnboardingAPIService service(backend.baseURL());

    const auto demo = TestTasks::run(service.createDemoSandbox());
    // Both company calls fail with an APIError before reaching the backend, which the empty
    // request list below confirms.
    QCOMPARE(demo.error<APIError>()->description(), QStringLiteral("Authentication required or token expired"));
    const auto connect = TestTasks::run(service.createCompanyAndConnectUser(QStringLiteral("x"), QStringLiteral("y"), std::nullopt));
    QVERIFY(connect.error<APIError>());
    QVERIFY(backend.requests().isEmpty());
    // The ping still goes out.
    QVERIFY(TestTasks::run(service.sendFeatureUsagePing(FeatureType::login, std::nullopt)).finished);
    QCOMPARE(backend.requests().size(), 1);
}

QTEST_GUILESS_MAIN(OnboardingAPIServiceTest)
#include "tst_onboarding_api_service.moc"
