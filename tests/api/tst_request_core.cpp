// The request core against the in-process fake backend.
#include "api/base_api_service.h"
#include "api/json_record.h"
#include "support/diagnostic_capture.h"
#include "support/fake_authorization_source.h"
#include "support/fake_backend.h"
#include "support/task_runner.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QtTest>

namespace {

// A reply record with one required whole number.
struct Probe
{
    qint64 value = 0;
    static Probe fromJson(const JsonReader &json) { return {json.object().get<qint64>(QStringLiteral("value"))}; }
};

// An empty reply type (like the EmptyResponse records of the auth, settings and onboarding clients).
struct EmptyProbe : EmptyAPIResponseRepresentable
{
    static EmptyProbe fromJson(const JsonReader &json)
    {
        json.object();
        return {};
    }
};

// A body record without fields.
struct NoFields
{
    QJsonObject toJson() const { return {}; }
};

struct Credentials
{
    QString email;
    QString password;

    static constexpr auto jsonFields()
    {
        return std::tuple{jsonField("email", &Credentials::email), jsonField("password", &Credentials::password)};
    }
};

// Bodies whose encoding fails with a foreign exception or an Error, and a reply type whose
// decoding fails with a foreign exception.
struct UnencodableBody
{
    QJsonObject toJson() const { throw std::runtime_error("no encoder"); }
};

struct RefusedBody
{
    QJsonObject toJson() const { throw UnderlyingError(QStringLiteral("refused")); }
};

struct FaultyReply
{
    static FaultyReply fromJson(const JsonReader &) { throw std::runtime_error("decoder fault"); }
};

template<typename T>
std::optional<APIError> apiError(const TestTasks::Outcome<T> &outcome)
{
    return outcome.template error<APIError>();
}

} // namespace

class RequestCoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusTable_data();
    void statusTable();
    void requestConvention();
    void postBodies();
    void foreignFailuresAreWrapped();
    void baseAddressJoinedVerbatim();
    void invalidBaseAddressFailsFirst();
    void signedOutSendsNothing();
    void requestsWithoutAuthorization();
    void unauthorizedRetriesOnceWithRefreshedValue();
    void unauthorizedTwiceGivesTwoRequests();
    void unauthorizedWithoutTokensAfterRefresh();
    void unauthorizedWithoutAuthorizationHeader();
    void emptyReplies();
    void topLevelScalars();
    void decodingFailurePrintsRedactedBody();
    void decodingFailureWithBinaryBody();
    void validationLog();
    void validationLogSecondForm();
    void transportFailures();
    void percentEncoding();

private:
    QNetworkAccessManager m_network;
};

void RequestCoreTest::statusTable_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("kind"); // -1: success
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("lines");

    const int success = -1;
    QTest::newRow("200") << 200 << QByteArray(R"({"value": 7})") << success << QString() << QStringList();
    QTest::newRow("201") << 201 << QByteArray(R"({"value": 7, "extra": true})") << success << QString() << QStringList();
    QTest::newRow("299") << 299 << QByteArray(R"({"value": 7})") << success << QString() << QStringList();
    QTest::newRow("403 body ignored") << 403 << QByteArray(R"({"message": "nope"})") << int(APIError::Kind::forbidden)
                                      << QStringLiteral("Access forbidden") << QStringList();
    QTest::newRow("404 with message")
        << 404 << QByteArray(R"({"message": "Meeting not found"})") << int(APIError::Kind::clientError)
        << QStringLiteral("Client error (404): Meeting not found")
        << QStringList{QStringLiteral("🔎 Error Message: Meeting not found"),
                       QStringLiteral("   📥 Response: {\"message\": \"Meeting not found\"}")};
    QTest::newRow("404 empty message")
        << 404 << QByteArray(R"({"message": ""})") << int(APIError::Kind::clientError)
        << QStringLiteral("Client error (404): ")
        << QStringList{QStringLiteral("🔎 Error Message: "), QStringLiteral("   📥 Response: {\"message\": \"\"}")};
    QTest::newRow("400 without message")
        << 400 << QByteArray(R"({"detail": "bad", "token": "t0p"})") << int(APIError::Kind::clientError)
        << QStringLiteral("Client error (400)")
        << QStringList{QStringLiteral("🔎 Error Message: No error message"),
                       QStringLiteral("   📥 Response: {\"detail\": \"bad\", \"token\": \"<redacted>\"}")};
    QTest::newRow("409 not JSON") << 409 << QByteArray("Conflict") << int(APIError::Kind::clientError)
                                  << QStringLiteral("Client error (409)")
                                  << QStringList{QStringLiteral("🔎 Error Message: No error message"),
                                                 QStringLiteral("   📥 Response: Conflict")};
    QTest::newRow("429 binary body") << 429 << QByteArray("\xff\xfe") << int(APIError::Kind::clientError)
                                     << QStringLiteral("Client error (429)")
                                     << QStringList{QStringLiteral("🔎 Error Message: No error message")};
    QTest::newRow("500 with message") << 500 << QByteArray(R"({"message": "Boom", "code": "E1"})")
                                      << int(APIError::Kind::serverError) << QStringLiteral("Server error (500): Boom")
                                      << QStringList();
    QTest::newRow("503 not JSON") << 503 << QByteArray("<html>down</html>") << int(APIError::Kind::serverError)
                                  << QStringLiteral("Server error (503)") << QStringList();
    QTest::newRow("599") << 599 << QByteArray() << int(APIError::Kind::serverError)
                         << QStringLiteral("Server error (599)") << QStringList();
    QTest::newRow("407") << 407 << QByteArray(R"({"message": "proxy"})") << int(APIError::Kind::clientError)
                         << QStringLiteral("Client error (407): proxy")
                         << QStringList{QStringLiteral("🔎 Error Message: proxy"),
                                        QStringLiteral("   📥 Response: {\"message\": \"proxy\"}")};
    QTest::newRow("304") << 304 << QByteArray() << int(APIError::Kind::unexpectedStatusCode)
                         << QStringLiteral("Unexpected status code: 304") << QStringList();
    QTest::newRow("302 not followed") << 302 << QByteArray() << int(APIError::Kind::unexpectedStatusCode)
                                      << QStringLiteral("Unexpected status code: 302") << QStringList();
    QTest::newRow("600") << 600 << QByteArray(R"({"value": 1})") << int(APIError::Kind::unexpectedStatusCode)
                         << QStringLiteral("Unexpected status code: 600") << QStringList();
    QTest::newRow("422") << 422 << QByteArray(R"({"detail": []})") << int(APIError::Kind::validationError)
                         << QStringLiteral("Request validation failed")
                         << QStringList{QStringLiteral("🚨 422 Validation Error Details:"), QStringLiteral("@request"),
                                        QStringLiteral("   ❌ Validation Errors:"), QStringLiteral("   ---")};
}

void RequestCoreTest::statusTable()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, kind);
    QFETCH(QString, description);
    QFETCH(QStringList, lines);

    FakeBackend backend;
    FakeReply reply = FakeReply::json(status, body);
    if (status == 302)
        reply.withHeader("Location", "/elsewhere");
    backend.enqueue(reply);
    backend.setReply("GET", QStringLiteral("/elsewhere"), FakeReply::json(200, QByteArray(R"({"value": 1})")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer abc"));
    BaseAPIService service(m_network, backend.baseURL());
    DiagnosticCapture capture;

    const auto outcome = TestTasks::run(service.get<Probe>(QStringLiteral("/probe")));
    QVERIFY(outcome.finished);
    if (kind == -1) {
        QVERIFY(outcome.succeeded());
        QCOMPARE(outcome.value->value, 7);
    } else {
        const std::optional<APIError> error = apiError(outcome);
        QVERIFY(error);
        QCOMPARE(int(error->kind()), kind);
        QCOMPARE(error->description(), description);
    }
    for (QString &line : lines) {
        if (line == QLatin1String("@request"))
            line = QStringLiteral("   📍 Request: GET ") + backend.baseURL() + QStringLiteral("/probe");
    }
    QCOMPARE(capture.lines(), lines);
    QCOMPARE(backend.requests().size(), 1);
    QCOMPARE(auth.refreshCount(), 0);
}

void RequestCoreTest::requestConvention()
{
    FakeBackend backend;
    backend.enqueue(FakeReply::json(200, QByteArray(R"({"value": 1})")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer abc"));
    BaseAPIService service(m_network, backend.baseURL());

    const APIRequest request = service.makeRequest("GET", QStringLiteral("/calendar/status"),
                                                   BaseAPIService::Authorization::required);
    QCOMPARE(request.request.transferTimeout(), 60'000);
    QCOMPARE(request.request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
             int(QNetworkRequest::ManualRedirectPolicy));
    QCOMPARE(request.request.rawHeaderList(),
             (QList<QByteArray>{"Content-Type", "User-Agent", "Authorization"}));
    QVERIFY(!request.body);

    const auto outcome = TestTasks::run(service.performRequest<Probe>(request));
    QVERIFY(outcome.succeeded());
    const RecordedRequest &received = backend.lastRequest();
    QCOMPARE(received.method, QByteArray("GET"));
    QCOMPARE(received.path, QStringLiteral("/calendar/status"));
    QCOMPARE(received.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(received.header("User-Agent"), QByteArray("Verbalo-macOS/1.0"));
    QCOMPARE(received.header("Authorization"), QByteArray("Bearer abc"));
    QVERIFY(received.body.isEmpty());
}

void RequestCoreTest::postBodies()
{
    FakeBackend backend;
    backend.setReply("POST", QStringLiteral("/empty"), FakeReply::json(200, QByteArray(R"({"value": 1})")));
    backend.setReply("PUT", QStringLiteral("/creds"), FakeReply::json(200, QByteArray(R"({"value": 2})")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer abc"));
    BaseAPIService service(m_network, backend.baseURL());

    QVERIFY(TestTasks::run(service.post<Probe>(QStringLiteral("/empty"), NoFields{})).succeeded());
    QCOMPARE(backend.lastRequest().body, QByteArray("{}"));
    QCOMPARE(backend.lastRequest().header("Content-Type"), QByteArray("application/json"));

    const auto put = TestTasks::run(
        service.put<Probe>(QStringLiteral("/creds"), Credentials{QStringLiteral("a@b.c"), QStringLiteral("pw")}));
    QVERIFY(put.succeeded());
    QCOMPARE(put.value->value, 2);
    QCOMPARE(backend.lastRequest().method, QByteArray("PUT"));
    QCOMPARE(backend.lastRequest().json().object(),
             (QJsonObject{{QStringLiteral("email"), QStringLiteral("a@b.c")}, {QStringLiteral("password"), QStringLiteral("pw")}}));
}

void RequestCoreTest::foreignFailuresAreWrapped()
{
    FakeBackend backend;
    backend.setReply("GET", QStringLiteral("/faulty"), FakeReply::json(200, QByteArray(R"({"value": 1})")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer abc"));
    BaseAPIService service(m_network, backend.baseURL());

    const std::optional<APIError> unencodable =
        apiError(TestTasks::run(service.post<Probe>(QStringLiteral("/body"), UnencodableBody{})));
    QVERIFY(unencodable);
    QCOMPARE(unencodable->kind(), APIError::Kind::encodingError);
    QCOMPARE(unencodable->description(), QStringLiteral("Request encoding failed: no encoder"));
    const std::optional<APIError> refused =
        apiError(TestTasks::run(service.post<Probe>(QStringLiteral("/body"), RefusedBody{})));
    QVERIFY(refused);
    QCOMPARE(refused->kind(), APIError::Kind::encodingError);
    QCOMPARE(refused->description(), QStringLiteral("Request encoding failed: refused"));
    QVERIFY(backend.requests().isEmpty());

    const std::optional<APIError> faulty = apiError(TestTasks::run(service.get<FaultyReply>(QStringLiteral("/faulty"))));
    QVERIFY(faulty);
    QCOMPARE(faulty->kind(), APIError::Kind::networkError);
    QCOMPARE(faulty->description(), QStringLiteral("Network error: decoder fault"));
}

void RequestCoreTest::baseAddressJoinedVerbatim()
{
    FakeBackend backend;
    backend.enqueue(FakeReply::json(200, QByteArray(R"({"value": 1})")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer abc"));
    BaseAPIService service(m_network, backend.baseURL() + QStringLiteral("/"));
    const APIRequest request = service.makeRequest("GET", QStringLiteral("/calendar/status"),
                                                   BaseAPIService::Authorization::required);
    QCOMPARE(request.request.url().toString(), backend.baseURL() + QStringLiteral("//calendar/status"));
    // Qt's HTTP stack normalises the path it writes on the wire ("//" becomes "/"); the address
    // itself keeps the doubled slash.
    QVERIFY(TestTasks::run(service.performRequest<Probe>(request)).succeeded());
}

void RequestCoreTest::invalidBaseAddressFailsFirst()
{
    FakeAuthorizationSource auth(QStringLiteral("Bearer abc"));
    BaseAPIService service(m_network, QStringLiteral("http://exa mple.com"));
    const auto outcome = TestTasks::run(service.get<Probe>(QStringLiteral("/calendar/status")));
    const std::optional<APIError> error = apiError(outcome);
    QVERIFY(error);
    QCOMPARE(error->kind(), APIError::Kind::invalidURL);
    QCOMPARE(error->description(), QStringLiteral("Invalid URL: /calendar/status"));
    QCOMPARE(auth.headerReads(), 0);
}

void RequestCoreTest::signedOutSendsNothing()
{
    FakeBackend backend;
    {
        // No authentication manager at all.
        BaseAPIService bare(m_network, backend.baseURL());
        QCOMPARE(apiError(TestTasks::run(bare.get<Probe>(QStringLiteral("/x"))))->kind(), APIError::Kind::unauthorized);
    }
    FakeAuthorizationSource auth; // no tokens
    BaseAPIService service(m_network, backend.baseURL());
    const auto outcome = TestTasks::run(service.post<Probe>(QStringLiteral("/x"), NoFields{}));
    const std::optional<APIError> error = apiError(outcome);
    QVERIFY(error);
    QCOMPARE(error->kind(), APIError::Kind::unauthorized);
    QCOMPARE(error->description(), QStringLiteral("Authentication required or token expired"));
    QVERIFY(!backend.waitForRequests(1, 200));
    QVERIFY(backend.requests().isEmpty());
}

void RequestCoreTest::requestsWithoutAuthorization()
{
    FakeBackend backend;
    backend.enqueue(FakeReply::json(200, QByteArray(R"({"value": 3})")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer abc"));
    BaseAPIService service(m_network, backend.baseURL());
    const auto outcome = TestTasks::run(
        service.post<Probe>(QStringLiteral("/auth/refresh"), NoFields{}, BaseAPIService::Authorization::none));
    QVERIFY(outcome.succeeded());
    QVERIFY(!backend.lastRequest().hasHeader("Authorization"));
    QCOMPARE(auth.headerReads(), 0);
}

void RequestCoreTest::unauthorizedRetriesOnceWithRefreshedValue()
{
    FakeBackend backend;
    backend.enqueue(FakeReply::json(401, QByteArray(R"({"message": "expired"})")));
    backend.enqueue(FakeReply::json(200, QByteArray(R"({"value": 9})")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer old"));
    auth.setValueAfterRefresh(QStringLiteral("Bearer new"));
    BaseAPIService service(m_network, backend.baseURL());
    DiagnosticCapture capture;

    const auto outcome = TestTasks::run(
        service.post<Probe>(QStringLiteral("/meeting/live"), Credentials{QStringLiteral("e"), QStringLiteral("p")}));
    QVERIFY(outcome.succeeded());
    QCOMPARE(outcome.value->value, 9);
    QCOMPARE(auth.refreshCount(), 1);
    QCOMPARE(backend.requests().size(), 2);
    const RecordedRequest &first = backend.requests().at(0);
    const RecordedRequest &second = backend.requests().at(1);
    QCOMPARE(first.header("Authorization"), QByteArray("Bearer old"));
    QCOMPARE(second.header("Authorization"), QByteArray("Bearer new"));
    QCOMPARE(second.method, first.method);
    QCOMPARE(second.path, first.path);
    QCOMPARE(second.body, first.body);
    QCOMPARE(second.header("Content-Type"), QByteArray("application/json"));
    QVERIFY(capture.lines().isEmpty());
}

void RequestCoreTest::unauthorizedTwiceGivesTwoRequests()
{
    FakeBackend backend;
    backend.setReply("GET", QStringLiteral("/calendar/status"), FakeReply::json(401, QByteArray("{}")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer same")); // refresh does nothing
    BaseAPIService service(m_network, backend.baseURL());
    const auto outcome = TestTasks::run(service.get<Probe>(QStringLiteral("/calendar/status")));
    QCOMPARE(apiError(outcome)->kind(), APIError::Kind::unauthorized);
    QCOMPARE(auth.refreshCount(), 1);
    QCOMPARE(backend.requests().size(), 2);
    QCOMPARE(backend.requests().at(1).header("Authorization"), QByteArray("Bearer same"));
}

void RequestCoreTest::unauthorizedWithoutTokensAfterRefresh()
{
    FakeBackend backend;
    backend.setReply("GET", QStringLiteral("/x"), FakeReply::json(401, QByteArray("{}")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer old"));
    auth.setValueAfterRefresh(std::nullopt);
    BaseAPIService service(m_network, backend.baseURL());
    const auto outcome = TestTasks::run(service.get<Probe>(QStringLiteral("/x")));
    QCOMPARE(apiError(outcome)->kind(), APIError::Kind::unauthorized);
    QCOMPARE(auth.refreshCount(), 1);
    QCOMPARE(backend.requests().size(), 1);
}

void RequestCoreTest::unauthorizedWithoutAuthorizationHeader()
{
    FakeBackend backend;
    backend.setReply("POST", QStringLiteral("/auth/refresh"), FakeReply::json(401, QByteArray("{}")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer abc"));
    BaseAPIService service(m_network, backend.baseURL());
    const auto outcome = TestTasks::run(
        service.post<Probe>(QStringLiteral("/auth/refresh"), NoFields{}, BaseAPIService::Authorization::none));
    QCOMPARE(apiError(outcome)->kind(), APIError::Kind::unauthorized);
    QCOMPARE(auth.refreshCount(), 0);
    QCOMPARE(backend.requests().size(), 1);
}

void RequestCoreTest::emptyReplies()
{
    FakeBackend backend;
    FakeAuthorizationSource auth(QStringLiteral("Bearer abc"));
    BaseAPIService service(m_network, backend.baseURL());
    DiagnosticCapture capture;

    // 204 without a body to an empty reply type: the empty value, nothing printed.
    backend.enqueue(FakeReply::empty(204));
    QVERIFY(TestTasks::run(service.post<EmptyProbe>(QStringLiteral("/auth/logout"), NoFields{})).succeeded());
    QVERIFY(capture.lines().isEmpty());

    // A body of one or more bytes is always decoded, for an empty reply type too.
    backend.enqueue(FakeReply::json(200, QByteArray("{}")));
    QVERIFY(TestTasks::run(service.post<EmptyProbe>(QStringLiteral("/auth/logout"), NoFields{})).succeeded());
    backend.enqueue(FakeReply::json(200, QByteArray("[]")));
    QCOMPARE(apiError(TestTasks::run(service.post<EmptyProbe>(QStringLiteral("/auth/logout"), NoFields{})))->kind(),
             APIError::Kind::decodingError);
    capture.clear();

    // The same empty reply to any other type fails to decode.
    backend.enqueue(FakeReply::empty(204));
    const auto outcome = TestTasks::run(service.get<Probe>(QStringLiteral("/calendar/status")));
    const std::optional<APIError> error = apiError(outcome);
    QCOMPARE(error->kind(), APIError::Kind::decodingError);
    QCOMPARE(error->description(), QStringLiteral("Response decoding failed: Data corrupted at the top level: not valid JSON"));
    QCOMPARE(capture.lines(),
             (QStringList{QStringLiteral("🔎 Decoding failed for GET ") + backend.baseURL() + QStringLiteral("/calendar/status"),
                          QStringLiteral("   Raw response: ")}));
}

void RequestCoreTest::topLevelScalars()
{
    DiagnosticCapture capture;
    FakeBackend backend;
    FakeAuthorizationSource auth(QStringLiteral("Bearer abc"));
    BaseAPIService service(m_network, backend.baseURL());
    backend.enqueue(FakeReply::json(200, QByteArray("0")));
    const auto number = TestTasks::run(service.get<qint64>(QStringLiteral("/n")));
    QVERIFY(number.succeeded());
    QCOMPARE(*number.value, 0);
    backend.enqueue(FakeReply::json(200, QByteArray(" \"x\" ")));
    const auto text = TestTasks::run(service.get<QString>(QStringLiteral("/t")));
    QVERIFY(text.succeeded());
    QCOMPARE(*text.value, QStringLiteral("x"));
    backend.enqueue(FakeReply::json(200, QByteArray("1, 2")));
    QCOMPARE(apiError(TestTasks::run(service.get<qint64>(QStringLiteral("/n"))))->kind(), APIError::Kind::decodingError);
}

void RequestCoreTest::decodingFailurePrintsRedactedBody()
{
    FakeBackend backend;
    backend.enqueue(FakeReply::json(
        200, QByteArray(R"({"access_token": "sekrit", "nested": {"refresh_token": "r1", "Password": 12}, "value": "x"})")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer abc"));
    const QString base = QStringLiteral("http://someone:hunter2@127.0.0.1:") + QString::number(backend.port());
    BaseAPIService service(m_network, base);
    DiagnosticCapture capture;

    const auto outcome = TestTasks::run(service.get<Probe>(QStringLiteral("/auth/x?code=abc&state=s1&limit=2")));
    const std::optional<APIError> error = apiError(outcome);
    QVERIFY(error);
    QCOMPARE(error->kind(), APIError::Kind::decodingError);
    QCOMPARE(error->description(), QStringLiteral("Response decoding failed: Type mismatch at value: expected a whole number"));
    const auto *cause = dynamic_cast<const DecodingError *>(error->cause().get());
    QVERIFY(cause);
    QCOMPARE(cause->kind(), DecodingError::Kind::typeMismatch);
    QCOMPARE(cause->codingPath(), QStringLiteral("value"));
    QCOMPARE(capture.lines(),
             (QStringList{
                 QStringLiteral("🔎 Decoding failed for GET http://<redacted>@127.0.0.1:") + QString::number(backend.port())
                     + QStringLiteral("/auth/x?code=<redacted>&state=<redacted>&limit=2"),
                 QStringLiteral(R"(   Raw response: {"access_token": "<redacted>", "nested": {"refresh_token": "<redacted>", "Password": "<redacted>"}, "value": "x"})")}));
}

void RequestCoreTest::decodingFailureWithBinaryBody()
{
    FakeBackend backend;
    backend.enqueue(FakeReply::text(200, QByteArray("\xc3\x28 binary")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer abc"));
    BaseAPIService service(m_network, backend.baseURL());
    DiagnosticCapture capture;
    QCOMPARE(apiError(TestTasks::run(service.get<Probe>(QStringLiteral("/x"))))->kind(), APIError::Kind::decodingError);
    QCOMPARE(capture.lines(), QStringList{QStringLiteral("🔎 Decoding failed and raw response was not valid UTF-8")});
}

void RequestCoreTest::validationLog()
{
    FakeBackend backend;
    backend.enqueue(FakeReply::json(422, QByteArray(R"({"detail": [
        {"type": "value_error", "loc": ["body", "email"], "msg": "not an email", "input": "bob"},
        {"type": "missing", "loc": ["body", "items", 0, "name"], "msg": "Field required", "input": {"a": 1}},
        {"type": "int_parsing", "loc": [], "msg": "bad", "input": 5},
        {"type": "x", "loc": ["query"], "msg": "no input"},
        {"type": "x", "loc": ["body"], "msg": "null input", "input": null},
        {"type": "x", "loc": ["body", "title"], "msg": "empty", "input": ""},
        {"type": "x", "loc": ["body", "password"], "msg": "too short", "input": "hunter2"},
        {"type": "x", "loc": ["body", "redirect"], "msg": "bad", "input": "verbalo://oauth/callback?code=c1&state=s1"}
    ]})")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer abc"));
    BaseAPIService service(m_network, backend.baseURL());
    DiagnosticCapture capture;

    const auto outcome = TestTasks::run(
        service.post<Probe>(QStringLiteral("/onboarding/x"), Credentials{QStringLiteral("bob"), QStringLiteral("hunter2")}));
    const std::optional<APIError> error = apiError(outcome);
    QCOMPARE(error->kind(), APIError::Kind::validationError);
    QCOMPARE(error->description(), QStringLiteral("Request validation failed"));
    QCOMPARE(error->text(), QStringLiteral("Request validation failed"));

    const QStringList expected{
        QStringLiteral("🚨 422 Validation Error Details:"),
        QStringLiteral("   📍 Request: POST ") + backend.baseURL() + QStringLiteral("/onboarding/x"),
        QStringLiteral(R"(   📤 Request Body: {"email":"bob","password":"<redacted>"})"),
        QStringLiteral("   ❌ Validation Errors:"),
        QStringLiteral("     1. Field: body → email"),
        QStringLiteral("        Type: value_error"),
        QStringLiteral("        Message: not an email"),
        QStringLiteral("        Input: \"bob\""),
        QStringLiteral("     2. Field: body → items → 0 → name"),
        QStringLiteral("        Type: missing"),
        QStringLiteral("        Message: Field required"),
        QStringLiteral("        Input: null"),
        QStringLiteral("     3. Field: "),
        QStringLiteral("        Type: int_parsing"),
        QStringLiteral("        Message: bad"),
        QStringLiteral("        Input: null"),
        QStringLiteral("     4. Field: query"),
        QStringLiteral("        Type: x"),
        QStringLiteral("        Message: no input"),
        QStringLiteral("     5. Field: body"),
        QStringLiteral("        Type: x"),
        QStringLiteral("        Message: null input"),
        QStringLiteral("     6. Field: body → title"),
        QStringLiteral("        Type: x"),
        QStringLiteral("        Message: empty"),
        QStringLiteral("        Input: \"\""),
        QStringLiteral("     7. Field: body → password"),
        QStringLiteral("        Type: x"),
        QStringLiteral("        Message: too short"),
        QStringLiteral("        Input: \"<redacted>\""),
        QStringLiteral("     8. Field: body → redirect"),
        QStringLiteral("        Type: x"),
        QStringLiteral("        Message: bad"),
        QStringLiteral("        Input: \"verbalo://oauth/callback?code=<redacted>&state=<redacted>\""),
        QStringLiteral("   ---"),
    };
    QCOMPARE(capture.lines(), expected);
}

void RequestCoreTest::validationLogSecondForm()
{
    FakeBackend backend;
    backend.enqueue(FakeReply::json(422, QByteArray(R"({"detail": "Invalid code", "code": "abc"})")));
    backend.enqueue(FakeReply::json(422, QByteArray(R"({"detail": [{"type": "x", "loc": [1.5], "msg": "m"}]})")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer abc"));
    BaseAPIService service(m_network, backend.baseURL());
    DiagnosticCapture capture;

    QCOMPARE(apiError(TestTasks::run(service.deleteResource<Probe>(QStringLiteral("/settings/user"))))->kind(),
             APIError::Kind::validationError);
    QCOMPARE(capture.lines(),
             (QStringList{QStringLiteral("🚨 422 Error (could not decode validation details):"),
                          QStringLiteral("   📍 Request: DELETE ") + backend.baseURL() + QStringLiteral("/settings/user"),
                          QStringLiteral(R"(   📥 Response: {"detail": "Invalid code", "code": "<redacted>"})"),
                          QStringLiteral("   Decode Error: Type mismatch at detail: expected an array"),
                          QStringLiteral("   ---")}));
    capture.clear();

    QCOMPARE(apiError(TestTasks::run(service.get<Probe>(QStringLiteral("/x"))))->kind(), APIError::Kind::validationError);
    QCOMPARE(capture.lines().at(3),
             QStringLiteral("   Decode Error: Type mismatch at detail[0].loc[0]: expected a string or an integer"));
}

void RequestCoreTest::transportFailures()
{
    FakeAuthorizationSource auth(QStringLiteral("Bearer abc"));
    DiagnosticCapture capture;

    // Nothing listens on the port.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    BaseAPIService refused(m_network, QStringLiteral("http://127.0.0.1:") + QString::number(closedPort));
    const std::optional<APIError> refusal = apiError(TestTasks::run(refused.get<Probe>(QStringLiteral("/x"))));
    QCOMPARE(refusal->kind(), APIError::Kind::networkError);
    const auto *failure = dynamic_cast<const NetworkFailure *>(refusal->cause().get());
    QVERIFY(failure);
    QCOMPARE(failure->code(), QNetworkReply::ConnectionRefusedError);
    QCOMPARE(refusal->description(), QStringLiteral("Network error: ") + failure->description());

    // The connection is closed without a reply.
    FakeBackend backend;
    backend.setReply("GET", QStringLiteral("/x"), FakeReply::drop()); // Qt resends once on a closed connection
    BaseAPIService dropped(m_network, backend.baseURL());
    const std::optional<APIError> drop = apiError(TestTasks::run(dropped.get<Probe>(QStringLiteral("/x"))));
    QCOMPARE(drop->kind(), APIError::Kind::networkError);
    QVERIFY(drop->description().startsWith(QStringLiteral("Network error: ")));

    // An empty base address leaves a relative address, which cannot be sent.
    BaseAPIService empty(m_network, QString());
    QCOMPARE(apiError(TestTasks::run(empty.get<Probe>(QStringLiteral("/calendar/status"))))->kind(),
             APIError::Kind::networkError);
    QVERIFY(capture.lines().isEmpty());
}

void RequestCoreTest::percentEncoding()
{
    QCOMPARE(BaseAPIService::percentEncoded(QStringLiteral("acme-corp.example.com"), QString()),
             QStringLiteral("acme-corp.example.com"));
    QCOMPARE(BaseAPIService::percentEncoded(QStringLiteral("a b&c=d/e?f#g"), QString()),
             QStringLiteral("a%20b%26c%3Dd%2Fe%3Ff%23g"));
    QCOMPARE(BaseAPIService::percentEncoded(QStringLiteral("é"), QString()), QStringLiteral("%C3%A9"));
    QCOMPARE(BaseAPIService::percentEncodedPathSegment(QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF"), QString()),
             QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF"));
    QCOMPARE(BaseAPIService::percentEncodedPathSegment(QStringLiteral("a/b?c"), QString()), QStringLiteral("a%2Fb%3Fc"));
    for (const QString &dots : {QStringLiteral("."), QStringLiteral("..")}) {
        try {
            BaseAPIService::percentEncodedPathSegment(dots, QStringLiteral("/meeting/") + dots);
            QFAIL("no error");
        } catch (const APIError &error) {
            QCOMPARE(error.description(), QStringLiteral("Invalid URL: /meeting/") + dots);
        }
    }
    const QString loneSurrogate(QChar(0xD800));
    try {
        BaseAPIService::percentEncoded(loneSurrogate, QStringLiteral("Invalid company domain: x"));
        QFAIL("no error");
    } catch (const APIError &error) {
        QCOMPARE(error.kind(), APIError::Kind::invalidURL);
        QCOMPARE(error.description(), QStringLiteral("Invalid URL: Invalid company domain: x"));
    }
}

QTEST_GUILESS_MAIN(RequestCoreTest)
#include "tst_request_core.moc"
