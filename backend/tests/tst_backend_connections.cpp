#include "support/bodies_in_flight.h"
#include "support/expectations.h"
#include "support/knowledge_requests.h"
#include "support/raw_connection.h"
#include "support/test_backend.h"

#include "http/guarded_tcp_server.h"
#include "meetings/meeting_store.h"
#include "storage/database.h"
#include "upload_sizes.h"
#include "wire/wire_format.h"

#include <QFile>
#include <QTest>
#include <QUuid>

#include <memory>
#include <vector>

namespace {

constexpr qint64 kBodyLimit = 64 * 1024;
constexpr int kConnectionCap = 4;

ConnectionLimits smallLimits()
{
    ConnectionLimits limits;
    limits.maxConnections = kConnectionCap;
    limits.maxHeadBytes = 1024;
    limits.maxBodyBytes = kBodyLimit;
    limits.maxJsonBodyBytes = kBodyLimit;
    return limits;
}

// Time-outs alone, without the floor rate that cuts a slow request sooner.
ConnectionLimits smallLimitsWithoutFloorRate()
{
    ConnectionLimits limits = smallLimits();
    limits.minRequestBytesPerSecond = 0;
    return limits;
}

QByteArray hostHeader(quint16 port)
{
    return "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
}

// A whole request for the session check, which answers 401 without a token: proof that a
// request reached the endpoints.
QByteArray verifyRequest(quint16 port)
{
    return "GET /auth/verify HTTP/1.1\r\n" + hostHeader(port) + "\r\n";
}

// Waits until a new connection is served (one that was refused with 503 before).
bool servesANewConnection(quint16 port)
{
    return QTest::qWaitFor(
        [port] {
            RawConnection client(port);
            client.send(verifyRequest(port));
            return client.readReply().status == 401;
        },
        5000);
}

using Connections = std::vector<std::unique_ptr<RawConnection>>;

constexpr qint64 kHeldBackMs = 300;

// A backend that holds back its replies to POST /meeting/live (a knob of its tests), beside the
// replies its reader threads make (with none, the readings run on the main connection).
std::unique_ptr<TestBackend> backendHoldingBackLiveMeetings(int readerThreads)
{
    return std::make_unique<TestBackend>([readerThreads](BackendOptions &options) {
        options.liveMeetings.replyDelaysMs = {{LiveMeetingOptions::Operation::Create, kHeldBackMs}};
        options.readerThreads = readerThreads;
    });
}

// A request with its Host and access token filled in for the "HOST" and "TOKEN" in its text.
QByteArray filledIn(QByteArray request, quint16 port, const QString &token)
{
    return request.replace("HOST", hostHeader(port)).replace("TOKEN", token.toLatin1());
}

// A transcript's PUT to a meeting no one has (404 once its body is in), its body as large as any
// may be: its head without the Authorization line and the blank line ("HOST" stands for the Host
// header line), and its body.
struct LargePut
{
    QByteArray head;
    QByteArray body;
};

LargePut largeTranscriptPut()
{
    LargePut put;
    put.head = "PUT /meeting/live/" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces)
        + " HTTP/1.1\r\nHOSTContent-Type: application/json\r\nContent-Length: " + QByteArray::number(kBodyLimit)
        + "\r\n";
    put.body = "{\"transcript\": [], \"instant_answer_logs\": []}";
    put.body.append(QByteArray(kBodyLimit - put.body.size(), ' '));
    return put;
}

// The first of the connections was closed with the busy reply for a new one; the others stay.
void expectTheFirstGaveWay(const Connections &connections)
{
    const HttpReply closed = connections.front()->readReply();
    QCOMPARE(closed.status, 503);
    QCOMPARE(jsonText(closed.object(), "code"), QStringLiteral("too_many_connections"));
    for (std::size_t other = 1; other < connections.size(); ++other)
        QVERIFY(connections.at(other)->isConnected());
}

// A backend at the cap of smallLimits() that holds back its replies to new live meetings this long.
std::unique_ptr<TestBackend> backendHoldingBackAtTheCap(qint64 heldBackMs)
{
    return std::make_unique<TestBackend>([heldBackMs](BackendOptions &options) {
        options.limits = smallLimits();
        options.liveMeetings.replyDelaysMs = {{LiveMeetingOptions::Operation::Create, heldBackMs}};
    });
}

// The holders of the cap's connections: a client without a sign-in (no token), the users of two
// companies, and a newcomer without a company; their tokens.
QStringList tokensOfTheCap(TestBackend &backend)
{
    QStringList tokens{QString()};
    for (const char *email : {TestBackend::kAdmin, TestBackend::kEnterpriseAdmin, "newcomer@held.example"})
        tokens.append(backend.signIn().signIn(QString::fromLatin1(email)).accessToken);
    return tokens;
}

// A connection for each token, each asking for a new live meeting (no body), one after another on
// the backend's clock.
Connections startLiveMeetings(TestBackend &backend, const QStringList &tokens)
{
    Connections open;
    for (const QString &token : tokens) {
        const QByteArray authorization = token.isEmpty() ? QByteArray() : "Authorization: Bearer TOKEN\r\n";
        open.push_back(std::make_unique<RawConnection>(backend.port()));
        open.back()->send(filledIn("POST /meeting/live HTTP/1.1\r\nHOST" + authorization + "Content-Length: 0\r\n\r\n",
                                   backend.port(), token));
        backend.letTimePass(10);
    }
    return open;
}

// Adds meetings of three hours to the user's: a line every five seconds, each the sentence of
// about twenty words said so many times.
void addThreeHourMeetings(TestBackend &backend, const QJsonObject &user, int meetings, int sentencesPerLine)
{
    const qint64 start = backend.clock().now().toMSecsSinceEpoch() + 24 * 60 * 60 * 1000;
    const Database database(backend.databaseFile());
    QJsonArray transcript;
    const QString line = QStringLiteral("We would like to know how the rollout would go for our regional "
                                        "teams and what the onboarding looks like in the first month. ")
                             .repeated(sentencesPerLine);
    for (int second = 0; second < 3 * 3600; second += 5) {
        transcript.append(QJsonObject{{QStringLiteral("speaker"), QStringLiteral("Customer")},
                                      {QStringLiteral("text"), line},
                                      {QStringLiteral("timestamp"), WireFormat::timestamp(start + second * 1000)}});
    }
    for (int meeting = 0; meeting < meetings; ++meeting) {
        MeetingStore(database).add({jsonText(user, "company_id"), jsonText(user, "id"),
                                    QStringLiteral("Rollout review %1").arg(meeting), QStringLiteral("zoom"), start,
                                    start + 3 * 3600 * 1000, {}, transcript, {}, QStringLiteral("discovery"), {}, {},
                                    std::nullopt});
    }
}

// A field of this process's memory status (/proc/self/status: "VmRSS", "VmHWM", ...), in bytes.
qint64 memoryStatusBytes(QByteArrayView field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field) && line.at(field.size()) == ':')
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// The most resident memory this process holds from now on beyond what it holds now.
class ResidentRise
{
public:
    ResidentRise()
    {
        // Starts the high-water mark anew at what is resident now.
        QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
        m_reset = clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
        m_start = memoryStatusBytes("VmRSS");
    }
    // Whether the high-water mark could be started anew.
    bool isMeasuring() const { return m_reset && m_start >= 0; }
    qint64 mostSoFar() const { return memoryStatusBytes("VmHWM") - m_start; }

private:
    bool m_reset = false;
    qint64 m_start = -1;
};

} // namespace

// What one client may take of the backend: connections, time and bytes. Requests are sent raw
// over real sockets, the time is moved on the backend's fake clock.
class TestBackendConnections : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedRequestsGetTheirErrorAndTheConnectionCloses_data()
    {
        QTest::addColumn<QByteArray>("request"); // "HOST" stands for a valid Host header line
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");

        const QByteArray json = "Content-Type: application/json\r\n";
        QTest::newRow("body over the limit") << "POST /auth/refresh HTTP/1.1\r\nHOST" + json +
                                                    "Content-Length: 65537\r\n\r\n"
                                             << 413 << "payload_too_large";
        QTest::newRow("body over the limit, waiting for 100 Continue")
            << "POST /auth/refresh HTTP/1.1\r\nHOST" + json + "Content-Length: 104857600\r\nExpect: 100-continue\r\n\r\n"
            << 413 << "payload_too_large";
        QTest::newRow("headers over the limit")
            << "GET /auth/verify HTTP/1.1\r\nHOSTX-Padding: " + QByteArray(1100, 'a') + "\r\n\r\n" << 431
            << "headers_too_large";
        QTest::newRow("request line over the limit, unfinished")
            << "GET /" + QByteArray(1100, 'a') << 431 << "headers_too_large";
        QTest::newRow("chunked body") << "POST /auth/refresh HTTP/1.1\r\nHOST" + json +
                                             "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"
                                      << 411 << "length_required";
        QTest::newRow("two lengths") << QByteArray("POST /auth/refresh HTTP/1.1\r\nHOSTContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}")
                                     << 400 << "bad_request";
        QTest::newRow("length not a number") << QByteArray("POST /auth/refresh HTTP/1.1\r\nHOSTContent-Length: 2x\r\n\r\n{}") << 400
                                             << "bad_request";
        QTest::newRow("negative length") << QByteArray("POST /auth/refresh HTTP/1.1\r\nHOSTContent-Length: -1\r\n\r\n") << 400
                                         << "bad_request";
        QTest::newRow("request line without version") << QByteArray("GET /auth/verify\r\nHOST\r\n") << 400
                                                      << "bad_request";
        QTest::newRow("header line without colon") << QByteArray("GET /auth/verify HTTP/1.1\r\nHOSTnonsense\r\n\r\n")
                                                   << 400 << "bad_request";
        QTest::newRow("no host") << QByteArray("GET /auth/verify HTTP/1.1\r\n\r\n") << 400 << "bad_request";
        QTest::newRow("two hosts") << QByteArray("GET /auth/verify HTTP/1.1\r\nHOSTHOST\r\n") << 400 << "bad_request";
        // A page of another site whose name resolves to this machine (DNS rebinding).
        // clang-format off
        QTest::newRow("host of another site") << QByteArray("GET /auth/verify HTTP/1.1\r\nHost: evil.example\r\n\r\n") << 421 << "host_not_allowed";
        QTest::newRow("host ending like localhost") << QByteArray("GET /auth/verify HTTP/1.1\r\nHost: localhost.evil.example\r\n\r\n") << 421 << "host_not_allowed";
        QTest::newRow("host with a loopback address in its name") << QByteArray("GET /auth/verify HTTP/1.1\r\nHost: 127.0.0.1.nip.io\r\n\r\n") << 421 << "host_not_allowed";
        QTest::newRow("host address not loopback") << QByteArray("GET /auth/verify HTTP/1.1\r\nHost: 192.0.2.7:8787\r\n\r\n") << 421 << "host_not_allowed";
        QTest::newRow("host with a bad port") << QByteArray("GET /auth/verify HTTP/1.1\r\nHost: 127.0.0.1:http\r\n\r\n") << 421 << "host_not_allowed";
        QTest::newRow("sign-in page for another site") << QByteArray("GET /auth/provider/google?login=x HTTP/1.1\r\nHost: attacker.example:8787\r\n\r\n") << 421 << "host_not_allowed";
        // clang-format on
    }

    void refusedRequestsGetTheirErrorAndTheConnectionCloses()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QString, code);
        TestBackend backend(smallLimits());

        RawConnection client(backend.port());
        QVERIFY(client.isConnected());
        client.send(request.replace("HOST", hostHeader(backend.port())));
        const HttpReply reply = client.readReply();
        QCOMPARE(reply.status, status);
        QCOMPARE(jsonText(reply.object(), "code"), code);
        QVERIFY(!jsonText(reply.object(), "message").isEmpty());
        QCOMPARE(reply.header("Connection"), QByteArray("close"));
        QVERIFY(client.waitForClose());
        QCOMPARE(backend.http().get(QStringLiteral("/auth/verify")).status, 401);
    }

    void hostsOfThisMachineAreServed_data()
    {
        QTest::addColumn<QByteArray>("host"); // "PORT" stands for the port
        QTest::newRow("address and port") << QByteArray("127.0.0.1:PORT");
        QTest::newRow("address") << QByteArray("127.0.0.1");
        QTest::newRow("other loopback address") << QByteArray("127.0.0.2:PORT");
        QTest::newRow("localhost") << QByteArray("localhost:PORT");
        QTest::newRow("localhost in capitals") << QByteArray("LOCALHOST");
        QTest::newRow("IPv6 loopback") << QByteArray("[::1]:PORT");
    }

    void hostsOfThisMachineAreServed()
    {
        QFETCH(QByteArray, host);
        TestBackend backend(smallLimits());
        RawConnection client(backend.port());
        client.send("GET /auth/verify HTTP/1.1\r\nHost: " + host.replace("PORT", QByteArray::number(backend.port())) +
                    "\r\n\r\n");
        QCOMPARE(client.readReply().status, 401);
    }

    void bodiesUpToTheLimitAreRead()
    {
        TestBackend backend(smallLimits());
        // A JSON body of exactly the limit: the token is unknown, so the refresh answers 401.
        QByteArray body = "{\"refresh_token\":\"unknown\"}";
        body.append(QByteArray(kBodyLimit - body.size(), ' '));
        QCOMPARE(backend.http().send("POST", QStringLiteral("/auth/refresh"), body).status, 401);
    }

    // JSON is parsed whole on the request thread: its bodies have a tighter limit, others keep theirs.
    void jsonBodiesHaveTheirOwnLimit()
    {
        ConnectionLimits limits = smallLimits();
        limits.maxJsonBodyBytes = kBodyLimit / 4;
        TestBackend backend(limits);
        QByteArray body = "{\"refresh_token\":\"unknown\"}";
        body.append(QByteArray(kBodyLimit / 4 - body.size(), ' '));
        QCOMPARE(backend.http().send("POST", QStringLiteral("/auth/refresh"), body).status, 401);

        const HttpReply refused = backend.http().send("POST", QStringLiteral("/auth/refresh"), body + ' ');
        QCOMPARE(refused.status, 413);
        QCOMPARE(jsonText(refused.object(), "code"), QStringLiteral("payload_too_large"));
        QCOMPARE(jsonText(refused.object(), "message"),
                 QStringLiteral("A JSON body may take %1 bytes at most").arg(kBodyLimit / 4));
        // A body of another type is read up to the limit of every body (and then refused as not JSON).
        QCOMPARE(backend.http()
                     .send("POST", QStringLiteral("/auth/refresh"), QByteArray(kBodyLimit, 'x'), {},
                           QByteArrayLiteral("text/plain"))
                     .status,
                 415);
    }

    void aBodyOverTheLimitSentWholeStillGetsItsReply()
    {
        TestBackend backend(smallLimits());
        RawConnection client(backend.port());
        const QByteArray body(4 * 1024 * 1024, 'x');
        client.send("POST /auth/refresh HTTP/1.1\r\n" + hostHeader(backend.port()) +
                    "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QCOMPARE(client.readReply().status, 413);
        QVERIFY(client.waitForClose());
    }

    // Bodies received at once are limited together, since Qt keeps about three copies of each
    // until its request is complete; so are large JSON bodies, which are parsed whole on the
    // request thread: the other clients are served meanwhile.
    void bodiesInFlightAreLimitedTogether_data()
    {
        addBodiesInFlightRows(smallLimits(), {kBodyLimit + kBodyLimit / 2, 1});
    }

    void bodiesInFlightAreLimitedTogether()
    {
        QFETCH(ConnectionLimits, limits);
        TestBackend backend(limits);
        const QByteArray head = "POST /auth/refresh HTTP/1.1\r\n" + hostHeader(backend.port()) +
                                "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(kBodyLimit) +
                                "\r\n\r\n";
        QByteArray body = "{\"refresh_token\":\"unknown\"}";
        body.append(QByteArray(kBodyLimit - body.size(), ' '));

        RawConnection first(backend.port());
        first.send(head + body.left(10));
        RawConnection second(backend.port());
        second.send(head);
        const HttpReply refused = second.readReply();
        QCOMPARE(refused.status, 503);
        QCOMPARE(jsonText(refused.object(), "code"), QStringLiteral("busy"));
        QVERIFY(second.waitForClose());
        RawConnection other(backend.port());
        other.send(verifyRequest(backend.port()));
        QCOMPARE(other.readReply().status, 401);

        // The first body goes on; once it is in, there is room again.
        first.send(body.mid(10));
        QCOMPARE(first.readReply().status, 401);
        RawConnection third(backend.port());
        third.send(head + body.left(10));
        third.send(body.mid(10));
        QCOMPARE(third.readReply().status, 401);

        // A client that leaves half-way gives its room back.
        std::make_unique<RawConnection>(backend.port())->send(head + body.left(10));
        QVERIFY(QTest::qWaitFor(
            [&] {
                RawConnection next(backend.port());
                next.send(head + body.left(10));
                next.send(body.mid(10));
                return next.readReply().status == 401;
            },
            5000));
    }

    // Requests kept alive on one connection stay in step with their bodies: a body that looks
    // like a request is only a body.
    void keptAliveRequestsFollowEachOther()
    {
        TestBackend backend(smallLimits());
        RawConnection client(backend.port());
        const QByteArray body = "{\"refresh_token\":\"GET / HTTP/1.1\\r\\nHost: evil.example\\r\\n\\r\\n\"}";
        for (int round = 0; round < 3; ++round) {
            client.send("POST /auth/refresh HTTP/1.1\r\n" + hostHeader(backend.port()) +
                        "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                        "\r\n\r\n" + body);
            QCOMPARE(client.readReply().status, 401);
            client.send("\r\n" + verifyRequest(backend.port()));
            QCOMPARE(client.readReply().status, 401);
        }
        // Two requests in one piece.
        client.send(verifyRequest(backend.port()) + verifyRequest(backend.port()));
        QCOMPARE(client.readReply().status, 401);
        QCOMPARE(client.readReply().status, 401);
        QVERIFY(client.isConnected());
    }

    void aRequestAskingToCloseIsAnsweredThenClosed_data()
    {
        QTest::addColumn<QByteArray>("request"); // "HOST" stands for a valid Host header line
        QTest::newRow("Connection: close") << QByteArray("GET /auth/verify HTTP/1.1\r\nHOSTConnection: close\r\n\r\n");
        QTest::newRow("HTTP/1.0") << QByteArray("GET /auth/verify HTTP/1.0\r\nHOST\r\n");
        QTest::newRow("kept-alive, then close")
            << QByteArray("GET /auth/verify HTTP/1.1\r\nHOST\r\nGET /auth/verify HTTP/1.1\r\nHOSTConnection: Close\r\n\r\n");
    }

    void aRequestAskingToCloseIsAnsweredThenClosed()
    {
        QFETCH(QByteArray, request);
        TestBackend backend(smallLimits());
        RawConnection client(backend.port());
        client.send(request.replace("HOST", hostHeader(backend.port())));
        for (qsizetype answered = 0; answered < request.count("GET "); ++answered)
            QCOMPARE(client.readReply().status, 401);
        QVERIFY(client.waitForClose());
    }

    // Some replies are made after the requests that follow them: on a reader thread, or held
    // back. A connection still gets its replies in the order of its requests, and a close the
    // last one asks for waits for them all.
    void repliesKeepTheOrderOfTheirRequests_data()
    {
        QTest::addColumn<QByteArrayList>("requests"); // "HOST" and "TOKEN" stand for a Host line and a token
        QTest::addColumn<QList<int>>("statuses");
        const QByteArray read = "GET /meeting/user?limit=5 HTTP/1.1\r\nHOSTAuthorization: Bearer TOKEN\r\n\r\n";
        const QByteArray readMissing = "GET /meeting/00000000-0000-4000-8000-000000000000 HTTP/1.1\r\n"
                                       "HOSTAuthorization: Bearer TOKEN\r\n\r\n";
        const QByteArray heldBack = "POST /meeting/live HTTP/1.1\r\nHOSTContent-Length: 0\r\n\r\n";
        const QByteArray atOnce = "GET /no/such/path HTTP/1.1\r\nHOST\r\n";
        const QByteArray closing = "GET /auth/verify HTTP/1.1\r\nHOSTConnection: close\r\n\r\n";
        const QByteArray readThenClose = "GET /meeting/user HTTP/1.1\r\nHOSTAuthorization: Bearer TOKEN\r\n"
                                         "Connection: close\r\n\r\n";
        QTest::newRow("read, then at once") << QByteArrayList{read, atOnce} << QList<int>{200, 404};
        QTest::newRow("held back, then at once") << QByteArrayList{heldBack, atOnce} << QList<int>{401, 404};
        QTest::newRow("two reads") << QByteArrayList{read, readMissing, read} << QList<int>{200, 404, 200};
        QTest::newRow("all kinds, closing")
            << QByteArrayList{heldBack, read, atOnce, closing} << QList<int>{401, 200, 404, 401};
        QTest::newRow("a read asking to close") << QByteArrayList{readThenClose} << QList<int>{200};
        QTest::newRow("held back, then a read asking to close")
            << QByteArrayList{heldBack, readThenClose} << QList<int>{401, 200};
    }

    void repliesKeepTheOrderOfTheirRequests()
    {
        QFETCH(QByteArrayList, requests);
        QFETCH(QList<int>, statuses);
        for (const int readerThreads : {BackendOptions::defaultReaderThreads(), 0}) {
            const auto backend = backendHoldingBackLiveMeetings(readerThreads);
            const QString token = backend->signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
            RawConnection client(backend->port());
            QByteArray pipelined;
            for (const QByteArray &request : requests)
                pipelined += filledIn(request, backend->port(), token);
            client.send(pipelined);
            QList<int> received;
            for (qsizetype index = 0; index < statuses.size(); ++index)
                received.append(client.readReply().status);
            QCOMPARE(received, statuses);
            if (requests.constLast().contains("Connection: close"))
                QVERIFY(client.waitForClose());
            else
                QVERIFY(client.isConnected());
        }
    }

    // A client that leaves before its reply is made takes nothing else down.
    void aClientGoneBeforeItsReplyLeavesTheOthersServed_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("read") << QByteArray("GET /meeting/user HTTP/1.1\r\nHOSTAuthorization: Bearer TOKEN\r\n\r\n");
        QTest::newRow("held back") << QByteArray("POST /meeting/live HTTP/1.1\r\nHOSTContent-Length: 0\r\n\r\n");
    }

    void aClientGoneBeforeItsReplyLeavesTheOthersServed()
    {
        QFETCH(QByteArray, request);
        const auto backend = backendHoldingBackLiveMeetings(BackendOptions::defaultReaderThreads());
        const QString token = backend->signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
        for (int client = 0; client < 8; ++client)
            RawConnection(backend->port()).send(filledIn(request, backend->port(), token));
        RawConnection staying(backend->port());
        for (int round = 0; round < 3; ++round) {
            staying.send(filledIn(request, backend->port(), token));
            QVERIFY(staying.readReply().status != 0);
        }
    }

    void anHttp10RequestAskingToStayIsKept()
    {
        TestBackend backend(smallLimits());
        RawConnection client(backend.port());
        client.send("GET /auth/verify HTTP/1.0\r\n" + hostHeader(backend.port()) + "Connection: keep-alive\r\n\r\n");
        QCOMPARE(client.readReply().status, 401);
        client.send(verifyRequest(backend.port()));
        QCOMPARE(client.readReply().status, 401);
    }

    // At the cap with a request under way on every connection, a new one is refused.
    // At the cap with a request being answered on every connection, each for a holder within its
    // share (three companies, a client without a sign-in), a new one is refused.
    void connectionsBeyondTheCapAreRefused()
    {
        const auto backend = backendHoldingBackAtTheCap(kHeldBackMs);
        const QStringList tokens = tokensOfTheCap(*backend);
        QCOMPARE(tokens.size(), kConnectionCap);
        // The newcomer's company of its own.
        QCOMPARE(backend->http().post(QStringLiteral("/onboarding/create-demo-sandbox"), {}, tokens.last()).status, 200);
        const Connections open = startLiveMeetings(*backend, tokens);
        for (const auto &connection : open)
            QVERIFY(connection->isConnected());
        RawConnection refused(backend->port());
        const HttpReply reply = refused.readReply();
        QCOMPARE(reply.status, 503);
        QCOMPARE(jsonText(reply.object(), "code"), QStringLiteral("too_many_connections"));
        QVERIFY(refused.waitForClose());

        // The connections within the cap are answered (the bodies are not JSON), and then make room.
        QList<int> statuses;
        for (const auto &connection : open)
            statuses.append(connection->readReply().status);
        QCOMPARE(statuses, QList<int>({401, 415, 415, 415}));
        QVERIFY(servesANewConnection(backend->port()));
    }

    // A user without a company holds as the client's address: at the cap, beside a client of the
    // same address without a sign-in, that holder is beyond its share, and its connection that
    // has waited the longest gives way for a new one, though its reply is being made.
    void aUserWithoutACompanyHoldsAsItsAddress()
    {
        const auto backend = backendHoldingBackAtTheCap(LiveMeetingOptions::kMaximumReplyDelayMs);
        const Connections open = startLiveMeetings(*backend, tokensOfTheCap(*backend));
        RawConnection newcomer(backend->port());
        newcomer.send(verifyRequest(backend->port()));
        QCOMPARE(newcomer.readReply().status, 401);
        expectTheFirstGaveWay(open);
    }

    // Connections that trickle their requests do not keep others out: at the cap, the one of
    // them that has been receiving its request the longest is closed for a new one, and a
    // signed-in client is served while the others go on trickling.
    void atTheCapTricklingRequestsMakeRoom()
    {
        TestBackend backend(smallLimits());
        const QString token = backend.signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
        const QByteArray trickled = "POST /auth/refresh HTTP/1.1\r\n" + hostHeader(backend.port())
            + "Content-Type: application/json\r\nContent-Length: 60000\r\n\r\n{";
        Connections trickling;
        for (int index = 0; index < kConnectionCap; ++index) {
            trickling.push_back(std::make_unique<RawConnection>(backend.port()));
            trickling.back()->send(trickled);
            backend.letTimePass(10);
        }
        RawConnection client(backend.port());
        client.send(
            filledIn("GET /meeting/user HTTP/1.1\r\nHOSTAuthorization: Bearer TOKEN\r\n\r\n", backend.port(), token));
        QCOMPARE(client.readReply().status, 200);
        expectTheFirstGaveWay(trickling);
    }

    // A request whose head or body arrives slower than the floor rate is cut once its first
    // moments are over; one arriving at a useful rate goes on.
    void aRequestArrivingTooSlowlyIsCut_data()
    {
        QTest::addColumn<QByteArray>("start"); // "HOST" stands for a valid Host header line
        QTest::addColumn<int>("bytesPerSecond");
        QTest::addColumn<bool>("cut");
        const QByteArray body = "POST /auth/refresh HTTP/1.1\r\nHOSTContent-Type: application/json\r\n"
                                "Content-Length: 60000\r\n\r\n{";
        QTest::newRow("head, a byte a second") << QByteArray("GET /auth/verify HTTP/1.1\r\nHOST") << 1 << true;
        QTest::newRow("body, a byte a second") << body << 1 << true;
        QTest::newRow("body, 512 bytes a second") << body << 512 << true;
        QTest::newRow("body, 2 KB a second") << body << 2048 << false;
        QTest::newRow("body, none after its head") << body.chopped(1) << 0 << true;
    }

    void aRequestArrivingTooSlowlyIsCut()
    {
        QFETCH(QByteArray, start);
        QFETCH(int, bytesPerSecond);
        QFETCH(bool, cut);
        const ConnectionLimits limits = smallLimits();
        TestBackend backend(limits);
        RawConnection client(backend.port());
        client.send(start.replace("HOST", hostHeader(backend.port())));
        const qint64 seconds = (limits.slowRequestGraceMs + limits.pauseBeforeBodyMs) / 1000 + 2;
        for (qint64 second = 0; second < seconds && client.isConnected(); ++second) {
            backend.letTimePass(1000);
            client.send(QByteArray(bytesPerSecond, 'x'));
        }
        if (cut) {
            QCOMPARE(client.readReply().status, 408);
            QVERIFY(client.waitForClose());
        } else {
            QVERIFY(client.isConnected());
        }
    }

    // The floor rate judges what the client has sent: a backend whose thread was too busy to
    // read it, or a short pause between the head and the body, cuts no request sent in time.
    void aRequestSentInTimeIsNotCut_data()
    {
        QTest::addColumn<qint64>("pauseMs");   // after the head, before the body
        QTest::addColumn<int>("stalledMs");     // then the backend reads nothing while 2 KB a second arrive
        QTest::newRow("the backend stalls while the body arrives") << qint64(0) << 3000;
        QTest::newRow("a pause before the body") << qint64(3000) << 0;
    }

    void aRequestSentInTimeIsNotCut()
    {
        QFETCH(qint64, pauseMs);
        QFETCH(int, stalledMs);
        const ConnectionLimits limits = smallLimits();
        QVERIFY(pauseMs + stalledMs > limits.slowRequestGraceMs); // the floor rate is judged meanwhile
        TestBackend backend(limits);
        const QByteArray body = "{\"refresh_token\":\"" + QByteArray(8 * 1024, 'x') + "\"}";
        RawConnection client(backend.port());
        client.send("POST /auth/refresh HTTP/1.1\r\n" + hostHeader(backend.port())
                    + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                    + "\r\n\r\n");
        backend.letTimePass(pauseMs);
        qsizetype sent = 0;
        if (stalledMs > 0) {
            client.send(body.first(1024));
            sent = 1024;
            for (int ms = 0; ms < stalledMs; ms += 1000) {
                QVERIFY2(client.sendUnread(body.sliced(sent, 2048)), "the backend's system did not take the bytes");
                sent += 2048;
                backend.letTimePass(1000);
            }
        }
        client.send(body.sliced(sent));
        QCOMPARE(client.readReply().status, 401);
    }

    // An upload on a link that pauses now and then (a laptop on Wi-Fi) is judged by the floor
    // rate over a window that forgives a pause of a few seconds: it goes in, while a sender
    // that stays below the floor is still cut.
    void anUploadWithPausesIsNotCut_data()
    {
        QTest::addColumn<qint64>("bytesPerSecond");
        QTest::addColumn<qint64>("pauseEveryBytes"); // 0: a single pause half-way
        QTest::addColumn<bool>("cut");
        constexpr qint64 kMegabyte = UploadSizes::kMegabyte;
        QTest::newRow("1 MB/s, one pause") << kMegabyte << qint64(0) << false;
        QTest::newRow("1 MB/s, a pause every 5 MB") << kMegabyte << 5 * kMegabyte << false;
        QTest::newRow("1.5 MB/s, a pause every 5 MB") << 3 * kMegabyte / 2 << 5 * kMegabyte << false;
        QTest::newRow("2 MB/s, a pause every 5 MB") << 2 * kMegabyte << 5 * kMegabyte << false;
        QTest::newRow("400 KB/s, no pause") << 400 * 1000LL << qint64(0) << true;
    }

    void anUploadWithPausesIsNotCut()
    {
        QFETCH(qint64, bytesPerSecond);
        QFETCH(qint64, pauseEveryBytes);
        QFETCH(bool, cut);
        constexpr qint64 kPauseMs = 4000;
        TestBackend backend(ConnectionLimits{});
        const QString token = backend.signIn().signIn(TestBackend::kAdmin).accessToken;
        const MultipartBody form = KnowledgeRequests::fileItem(
            QStringLiteral("Freight handbook"), "freight.txt",
            QByteArray("Freight is booked a week ahead. ").repeated(UploadSizes::kMaximumKnowledgeFileBytes / 32));
        const QByteArray body = form.finish();
        const qint64 pauseEvery = pauseEveryBytes > 0 ? pauseEveryBytes : body.size() / 2;
        RawConnection client(backend.port());
        client.send("POST /knowledge-base HTTP/1.1\r\n" + hostHeader(backend.port()) + "Authorization: Bearer "
                    + token.toLatin1() + "\r\nContent-Type: " + form.contentType()
                    + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
        qint64 sent = 0;
        qint64 sinceLastPause = 0;
        while (sent < body.size() && client.isConnected()) {
            // A tenth of a second's bytes at a time.
            const qint64 piece = std::min(bytesPerSecond / 10, body.size() - sent);
            client.send(QByteArrayView(body).sliced(sent, piece));
            sent += piece;
            sinceLastPause += piece;
            backend.letTimePass(100);
            if (sinceLastPause >= pauseEvery && sent < body.size()) {
                for (qint64 ms = 0; ms < kPauseMs && client.isConnected(); ms += 100)
                    backend.letTimePass(100);
                sinceLastPause = 0;
            }
        }
        const HttpReply reply = client.readReply();
        if (cut) {
            QCOMPARE(reply.status, 408);
        } else {
            QCOMPARE(reply.status, 200);
            QCOMPARE(jsonText(reply.object(), "name"), QStringLiteral("Freight handbook"));
        }
    }

    // Bodies larger than a form or a refresh take their share of the bodies in flight (and the
    // turn of a large JSON body) only for a signed-in client: others cannot hold it, and a
    // signed-in client's body is received beside them.
    void theUploadBudgetGoesToSignedInClients_data()
    {
        ConnectionLimits limits = smallLimits();
        limits.maxBodyBytesWithoutSignIn = 1024;
        addBodiesInFlightRows(limits, {kBodyLimit + kBodyLimit / 2, 1});
    }

    void theUploadBudgetGoesToSignedInClients()
    {
        QFETCH(ConnectionLimits, limits);
        TestBackend backend(limits);
        const QString token = backend.signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
        const auto [head, body] = largeTranscriptPut();

        Connections unsigned_;
        for (const QByteArray &authorization : {QByteArray(), QByteArray("Authorization: Bearer made-up\r\n")}) {
            unsigned_.push_back(std::make_unique<RawConnection>(backend.port()));
            unsigned_.back()->send(filledIn(head + authorization + "\r\n{", backend.port(), {}));
            const HttpReply refused = unsigned_.back()->readReply();
            QCOMPARE(refused.status, 401);
            QCOMPARE(jsonText(refused.object(), "code"), QStringLiteral("not_authenticated"));
            QVERIFY(unsigned_.back()->waitForClose());
        }
        RawConnection signedIn(backend.port());
        signedIn.send(filledIn(head + "Authorization: Bearer TOKEN\r\n\r\n", backend.port(), token) + body);
        QCOMPARE(signedIn.readReply().status, 404);
    }

    // A body that needs a sign-in is checked for each request: the next one on the connection,
    // of the same length and arriving with the end of a signed-in one's body, is refused before
    // any of it is read when its own token names no one.
    void aPipelinedLargeBodyNeedsItsOwnSignIn_data()
    {
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("no token") << QByteArray();
        QTest::newRow("a made-up token") << QByteArray("Authorization: Bearer made-up\r\n");
    }

    void aPipelinedLargeBodyNeedsItsOwnSignIn()
    {
        QFETCH(QByteArray, authorization);
        ConnectionLimits limits = smallLimits();
        limits.maxBodyBytesWithoutSignIn = 1024;
        TestBackend backend(limits);
        const QString token = backend.signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
        const auto [head, body] = largeTranscriptPut();

        RawConnection client(backend.port());
        // The signed-in body is under way, then its end comes with the next request's head and
        // the start of its body.
        client.send(filledIn(head + "Authorization: Bearer TOKEN\r\n\r\n", backend.port(), token)
                    + body.chopped(10));
        client.send(body.right(10) + filledIn(head + authorization + "\r\n", backend.port(), {}) + body.left(10));
        const HttpReply refused = client.readReply();
        QCOMPARE(refused.status, 401);
        QCOMPARE(jsonText(refused.object(), "code"), QStringLiteral("not_authenticated"));
        QVERIFY(client.waitForClose());
    }

    // Connections kept alive with nothing under way do not keep others out: at the cap, the
    // one idle the longest is closed for a new one. A connection with a request under way stays.
    void atTheCapTheLongestIdleConnectionMakesRoom()
    {
        TestBackend backend(smallLimits());
        RawConnection busy(backend.port());
        busy.send("GET /auth/verify HTTP/1.1\r\n");
        Connections idle;
        for (int index = 1; index < kConnectionCap; ++index) {
            idle.push_back(std::make_unique<RawConnection>(backend.port()));
            idle.back()->send(verifyRequest(backend.port()));
            QCOMPARE(idle.back()->readReply().status, 401);
            backend.letTimePass(10);
        }
        Connections newcomers;
        for (int round = 0; round < 2; ++round) {
            newcomers.push_back(std::make_unique<RawConnection>(backend.port()));
            newcomers.back()->send(verifyRequest(backend.port()));
            QCOMPARE(newcomers.back()->readReply().status, 401);
            backend.letTimePass(10);
            QVERIFY(idle.at(round)->waitForClose());
            QVERIFY(idle.at(round + 1)->isConnected());
        }
        QVERIFY(busy.isConnected());
        busy.send(hostHeader(backend.port()) + "\r\n");
        QCOMPARE(busy.readReply().status, 401);
    }

    // Half-sent requests are closed at the header time-out (when the floor rate has not cut them before).
    void halfSentRequestsAreClosedAtTheHeaderTimeOut()
    {
        const ConnectionLimits limits = smallLimitsWithoutFloorRate();
        TestBackend backend(limits);
        Connections halfSent;
        for (int index = 0; index < kConnectionCap; ++index) {
            halfSent.push_back(std::make_unique<RawConnection>(backend.port()));
            halfSent.back()->send("GET /auth/verify HTTP/1.1\r\n" + hostHeader(backend.port()));
        }

        backend.letTimePass(limits.headerTimeoutMs - 1);
        // Still open: the rest of its head is answered.
        halfSent.front()->send("\r\n");
        QCOMPARE(halfSent.front()->readReply().status, 401);

        backend.letTimePass(1);
        for (std::size_t index = 1; index < halfSent.size(); ++index) {
            const HttpReply reply = halfSent.at(index)->readReply();
            QCOMPARE(reply.status, 408);
            QCOMPARE(jsonText(reply.object(), "code"), QStringLiteral("timeout"));
            QVERIFY(halfSent.at(index)->waitForClose());
        }
        QVERIFY(servesANewConnection(backend.port()));
    }

    // A head sent a few bytes at a time does not win time: the time-out counts from its first byte.
    void aTrickledHeadIsCutAtTheHeaderTimeOut()
    {
        const ConnectionLimits limits = smallLimitsWithoutFloorRate();
        TestBackend backend(limits);
        RawConnection client(backend.port());
        const QByteArray request = verifyRequest(backend.port());
        qsizetype sent = 0;
        for (; sent < 5; ++sent) {
            client.send(request.mid(sent, 1));
            backend.letTimePass(limits.headerTimeoutMs / 5 - 1);
        }
        QVERIFY(client.isConnected());
        backend.letTimePass(5);
        QCOMPARE(client.readReply().status, 408);
        QVERIFY(client.waitForClose());
    }

    void aBodyThatStopsIsCutAtTheRequestTimeOut()
    {
        const ConnectionLimits limits = smallLimitsWithoutFloorRate();
        TestBackend backend(limits);
        RawConnection client(backend.port());
        client.send("POST /auth/refresh HTTP/1.1\r\n" + hostHeader(backend.port()) +
                    "Content-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"refresh_token\":");
        backend.letTimePass(limits.requestTimeoutMs - 1);
        QVERIFY(client.isConnected());
        backend.letTimePass(1);
        QCOMPARE(client.readReply().status, 408);
        QVERIFY(client.waitForClose());
    }

    void anIdleConnectionIsClosedAfterTheIdleTimeOut()
    {
        const ConnectionLimits limits = smallLimits();
        TestBackend backend(limits);
        RawConnection client(backend.port());
        for (int round = 0; round < 2; ++round) {
            client.send(verifyRequest(backend.port()));
            QCOMPARE(client.readReply().status, 401);
            backend.letTimePass(limits.idleTimeoutMs - 1);
        }
        QVERIFY(client.isConnected());
        backend.letTimePass(1);
        QVERIFY(client.waitForClose());
        QCOMPARE(client.readReply().status, 0);
    }

    // A client that sends request after request and reads none of its replies cannot make the
    // backend keep them: past what a connection may owe, it is cut.
    void aClientLeavingItsRepliesUnreadIsCut_data()
    {
        QTest::addColumn<int>("maxRepliesInFlight");
        QTest::addColumn<qint64>("maxUnreadReplyBytes");
        QTest::addColumn<int>("requestsAtOnce");
        QTest::addColumn<QByteArray>("request");
        constexpr int kUnbounded = 1'000'000'000;
        QTest::newRow("requests beyond those in flight")
            << 64 << qint64(kUnbounded) << 65 << QByteArray("GET /no/such/path HTTP/1.1\r\nHOST\r\n");
        QTest::newRow("replies beyond those unread")
            << kUnbounded << qint64(1024 * 1024) << 16
            << QByteArray("GET /tutorial/light/answer_and_notes.png HTTP/1.1\r\nHOST\r\n");
    }
    void aClientLeavingItsRepliesUnreadIsCut()
    {
        QFETCH(int, maxRepliesInFlight);
        QFETCH(qint64, maxUnreadReplyBytes);
        QFETCH(int, requestsAtOnce);
        QFETCH(QByteArray, request);
        ConnectionLimits limits;
        limits.maxRepliesInFlight = maxRepliesInFlight;
        limits.maxUnreadReplyBytes = maxUnreadReplyBytes;
        TestBackend backend(limits);
        RawConnection pipelining(backend.port());
        pipelining.leaveRepliesUnread();
        const QByteArray batch = filledIn(request, backend.port(), {}).repeated(requestsAtOnce);
        // Beyond what the system holds of the replies (a few MB), then beyond the server's cap.
        for (int round = 0; round < 200 && pipelining.isConnected(); ++round)
            pipelining.send(batch);
        QVERIFY2(pipelining.waitForClose(), "the connection that never read its replies is still open");
        RawConnection other(backend.port());
        other.send(verifyRequest(backend.port()));
        QCOMPARE(other.readReply().status, 401);
    }

    // A reply is owed only while the client leaves it unread and sends on: one reading its
    // reply gets it whole, however much larger than what a connection may owe it is (a user's
    // list of long meetings).
    void aLargeReplyGoesWholeToAClientReadingIt()
    {
        ConnectionLimits limits;
        limits.maxUnreadReplyBytes = 1024 * 1024;
        TestBackend backend(limits);
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        constexpr int kMeetings = 10;
        addThreeHourMeetings(backend, admin.reply.value(QLatin1String("user")).toObject(), kMeetings, 2);
        const HttpReply list =
            backend.http().get(QStringLiteral("/meeting/user?limit=%1").arg(kMeetings), admin.accessToken);
        QCOMPARE(list.status, 200);
        QVERIFY(list.body.size() > 3 * limits.maxUnreadReplyBytes);
        QCOMPARE(list.array().size(), kMeetings);
    }

    // A reply is not copied whole to be written: the socket shares the bytes made for it, so
    // that making and writing it takes less than twice its size (a copy took two and a half).
    void aLargeReplyIsHeldOnceUntilItsClientTakesIt()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        // About 55 MB of meetings: every buffer of the reply is a block of its own.
        addThreeHourMeetings(backend, admin.reply.value(QLatin1String("user")).toObject(), 24, 8);
        const QString list = QStringLiteral("/meeting/user?limit=100");
        const qint64 replyBytes = backend.http().get(list, admin.accessToken).body.size();
        QVERIFY2(replyBytes > 48 * 1024 * 1024, qPrintable(QString::number(replyBytes)));
        RawConnection reading(backend.port());
        reading.leaveRepliesUnread();
        const ResidentRise resident;
        QVERIFY(resident.isMeasuring());
        reading.send("GET " + list.toUtf8() + " HTTP/1.1\r\n" + hostHeader(backend.port())
                     + "Authorization: Bearer " + admin.accessToken.toUtf8() + "\r\n\r\n");
        QVERIFY(reading.waitForReplyToBegin());
        const qint64 held = resident.mostSoFar();
        QVERIFY2(held < 2 * replyBytes, qPrintable(QStringLiteral("%1 bytes held at most for a reply of %2")
                                                          .arg(held)
                                                          .arg(replyBytes)));
    }

    // A reply written in two pieces must not wait for the client's delayed ACK.
    void acceptedConnectionsHaveLowDelay()
    {
        FakeClock clock;
        GuardedTcpServer server(ConnectionLimits{}, HostPolicy(), clock);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000));
        QTcpSocket *accepted = server.nextPendingConnection();
        QCOMPARE(accepted->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBackendConnections)
#include "tst_backend_connections.moc"
