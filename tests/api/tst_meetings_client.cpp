// The meetings client against the fake backend.
#include "api/meetings_api_service.h"
#include "support/api_fixture.h"
#include "support/diagnostic_capture.h"
#include "support/fake_authorization_source.h"
#include "support/fake_backend.h"
#include "support/task_runner.h"

#include <QNetworkAccessManager>
#include <QtTest>

class MeetingsClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void userMeetings();
    void previousMeetings_data();
    void previousMeetings();
    void singleMeeting();
    void signedOut();
    void invalidBaseAddress();
    void listFailsAsAWhole();

private:
    QNetworkAccessManager m_network;
};

void MeetingsClientTest::userMeetings()
{
    FakeBackend backend;
    backend.setReply("GET", QStringLiteral("/meeting/user"), FakeReply::json(200, apiFixture(QStringLiteral("meetings_page.json"))));
    FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
    MeetingsAPIService service(m_network, backend.baseURL());

    const auto outcome = TestTasks::run(service.fetchUserMeetings(30, 0));
    QVERIFY(outcome.succeeded());
    QCOMPARE(outcome.value->size(), 2);
    QCOMPARE(outcome.value->at(1).meetingTitle, QStringLiteral("Manual meeting"));
    QCOMPARE(backend.lastRequest().query, QStringLiteral("limit=30&offset=0"));
    QCOMPARE(backend.lastRequest().url.toString(), backend.baseURL() + QStringLiteral("/meeting/user?limit=30&offset=0"));
    QCOMPARE(backend.lastRequest().header("Authorization"), QByteArray("Bearer t1"));

    QVERIFY(TestTasks::run(service.fetchUserMeetings(10, -5)).finished);
    QCOMPARE(backend.lastRequest().query, QStringLiteral("limit=10&offset=-5"));

    backend.setReply("GET", QStringLiteral("/meeting/user"), FakeReply::json(200, QByteArray("[]")));
    const auto empty = TestTasks::run(service.fetchUserMeetings(30, 30));
    QVERIFY(empty.succeeded());
    QVERIFY(empty.value->isEmpty());
}

void MeetingsClientTest::previousMeetings_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("query");
    QTest::newRow("plain") << "contoso-eu.example.com" << "company_domain=contoso-eu.example.com";
    QTest::newRow("blank") << "con toso.com" << "company_domain=con%20toso.com";
    QTest::newRow("ampersand and slash") << "a.com&limit=1/x" << "company_domain=a.com%26limit%3D1%2Fx";
    QTest::newRow("non-ASCII") << "müller.de" << "company_domain=m%C3%BCller.de";
}

void MeetingsClientTest::previousMeetings()
{
    QFETCH(QString, domain);
    QFETCH(QString, query);
    FakeBackend backend;
    backend.setReply("GET", QStringLiteral("/meeting/previous-meetings-with-customer"),
                     FakeReply::json(200, apiFixture(QStringLiteral("previous_meetings.json"))));
    FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
    MeetingsAPIService service(m_network, backend.baseURL());
    const auto outcome = TestTasks::run(service.fetchPreviousMeetings(domain));
    QVERIFY(outcome.succeeded());
    QCOMPARE(outcome.value->at(0).meetingType, QStringLiteral("discovery"));
    QCOMPARE(backend.lastRequest().query, query);
    QCOMPARE(QUrlQuery(backend.lastRequest().url).queryItems(QUrl::FullyDecoded).size(), 1);
}

void MeetingsClientTest::singleMeeting()
{
    FakeBackend backend;
    const QByteArray meeting = QJsonDocument(QJsonDocument::fromJson(apiFixture(QStringLiteral("meetings_page.json"))).array().at(0).toObject()).toJson();
    backend.setReply("GET", QStringLiteral("/meeting/5D0C2B7A-8E1F-4C3D-9A6B-2F4E8C1A9B70"), FakeReply::json(200, meeting));
    FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
    MeetingsAPIService service(m_network, backend.baseURL());

    const auto outcome = TestTasks::run(service.fetchMeeting(QStringLiteral("5D0C2B7A-8E1F-4C3D-9A6B-2F4E8C1A9B70")));
    QVERIFY(outcome.succeeded());
    QCOMPARE(outcome.value->meetingTitle, QStringLiteral("Discovery call – Contoso"));

    // An identifier cannot add a path segment or a query.
    TestTasks::run(service.fetchMeeting(QStringLiteral("x/../../settings/user?y=1")));
    QCOMPARE(backend.lastRequest().path, QStringLiteral("/meeting/x%2F..%2F..%2Fsettings%2Fuser%3Fy%3D1"));
    QVERIFY(backend.lastRequest().query.isEmpty());
    const auto dots = TestTasks::run(service.fetchMeeting(QStringLiteral("..")));
    QCOMPARE(dots.error<APIError>()->description(), QStringLiteral("Invalid URL: /meeting/.."));
    QCOMPARE(backend.requests().size(), 2);
}

void MeetingsClientTest::signedOut()
{
    FakeBackend backend;
    FakeAuthorizationSource auth; // no tokens
    MeetingsAPIService service(m_network, backend.baseURL());
    QCOMPARE(TestTasks::run(service.fetchUserMeetings(30, 0)).error<APIError>()->kind(), APIError::Kind::unauthorized);
    QCOMPARE(TestTasks::run(service.fetchPreviousMeetings(QStringLiteral("a.com"))).error<APIError>()->kind(),
             APIError::Kind::unauthorized);
    QCOMPARE(TestTasks::run(service.fetchMeeting(QStringLiteral("m1"))).error<APIError>()->kind(), APIError::Kind::unauthorized);
    QVERIFY(backend.requests().isEmpty());
}

void MeetingsClientTest::invalidBaseAddress()
{
    FakeAuthorizationSource auth; // checked after the address
    MeetingsAPIService service(m_network, QStringLiteral("http://bad host"));
    QCOMPARE(TestTasks::run(service.fetchUserMeetings(30, 0)).error<APIError>()->description(),
             QStringLiteral("Invalid URL: /meeting/user?limit=30&offset=0"));
    QCOMPARE(TestTasks::run(service.fetchMeeting(QStringLiteral("m1"))).error<APIError>()->description(),
             QStringLiteral("Invalid URL: /meeting/m1"));
    const QString lone(QChar(0xDC00));
    QCOMPARE(TestTasks::run(service.fetchPreviousMeetings(lone)).error<APIError>()->description(),
             QStringLiteral("Invalid URL: Invalid company domain: ") + lone);
}

void MeetingsClientTest::listFailsAsAWhole()
{
    FakeBackend backend;
    backend.setReply("GET", QStringLiteral("/meeting/user"), FakeReply::json(200, apiFixture(QStringLiteral("meetings_unknown_platform.json"))));
    FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
    MeetingsAPIService service(m_network, backend.baseURL());
    DiagnosticCapture capture;
    const std::optional<APIError> error = TestTasks::run(service.fetchUserMeetings(30, 0)).error<APIError>();
    QCOMPARE(error->kind(), APIError::Kind::decodingError);
    QCOMPARE(error->description(),
             QStringLiteral("Response decoding failed: Data corrupted at [1].meeting_application: not one of the accepted values"));
    QCOMPARE(capture.lines().size(), 2);
    QCOMPARE(capture.lines().at(0), QStringLiteral("🔎 Decoding failed for GET ") + backend.baseURL()
                                        + QStringLiteral("/meeting/user?limit=30&offset=0"));
}

QTEST_GUILESS_MAIN(MeetingsClientTest)
#include "tst_meetings_client.moc"
