#include "support/bodies_in_flight.h"
#include "support/expectations.h"
#include "support/raw_connection.h"
#include "support/reader_gate.h"
#include "support/test_backend.h"

#include <QScopeGuard>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kConnectionCap = 4;
constexpr qint64 kBodyBytes = 64 * 1024;

using Connections = std::vector<std::unique_ptr<RawConnection>>;

// A request of the signed-in client with this token.
QByteArray signedInRequest(QByteArray requestLine, quint16 port, const QString &token)
{
    return requestLine + "\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\nAuthorization: Bearer "
        + token.toLatin1() + "\r\n";
}

QByteArray meetingsRequest(quint16 port, const QString &token)
{
    return signedInRequest("GET /meeting/user HTTP/1.1", port, token) + "\r\n";
}

QByteArray verifyRequest(quint16 port, const QString &token)
{
    return signedInRequest("GET /auth/verify HTTP/1.1", port, token) + "\r\n";
}

// The head of a transcript's PUT to a meeting no one has (404 once the body is in), and its body.
QByteArray transcriptHead(quint16 port, const QString &token)
{
    return signedInRequest("PUT /meeting/live/" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + " HTTP/1.1",
                           port, token)
        + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(kBodyBytes) + "\r\n\r\n";
}

QByteArray transcriptBody()
{
    QByteArray body = R"({"transcript": [], "instant_answer_logs": []})";
    return body.append(QByteArray(kBodyBytes - body.size(), ' '));
}

// Bodies larger than a form or a refresh need a sign-in, and each is as large as any may be.
ConnectionLimits bodyLimits()
{
    ConnectionLimits limits;
    limits.maxBodyBytes = kBodyBytes;
    limits.maxJsonBodyBytes = kBodyBytes;
    limits.maxBodyBytesWithoutSignIn = 1024;
    return limits;
}

QString accessToken(TestBackend &backend, const char *email)
{
    return backend.signIn().signIn(QString::fromLatin1(email)).accessToken;
}

// The sign-in's first step, as the app sends it before anyone is signed in: the login address
// asked for with a PKCE verifier (200).
QByteArray signInFirstStep(quint16 port)
{
    const QByteArray body =
        R"({"redirect_uri": "verbalo://oauth/callback", "code_verifier": ")" + QByteArray(43, 'v') + "\"}";
    return "POST /auth/login-url/google HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
        + body;
}

// The token of a user who signs up and makes a company of their own (a demo workspace).
QString accessTokenOfANewCompany(TestBackend &backend, const char *email)
{
    const QString token = accessToken(backend, email);
    if (backend.http().post(QStringLiteral("/onboarding/create-demo-sandbox"), {}, token).status != 200)
        return {};
    return token;
}

// Lets the connections of the test's sign-ins go at their idle time-out, so that the test's own
// take every place; false when some stay open.
bool closeTheSignInsConnections(TestBackend &backend)
{
    backend.letTimePass(ConnectionLimits().idleTimeoutMs);
    return QTest::qWaitFor([&backend] { return backend.backend().server().openConnections() == 0; });
}

// Two clients of one holder each start a transcript's body, whose share of the bodies in flight
// (bytes, or the turn of a large JSON body) is all one holder may take: another company's body is
// received meanwhile, the second client is refused, and the first one's request is answered
// firstStatus once its body is in.
void expectOneHoldersShareWhileAnotherIsServed(const ConnectionLimits &limits, const char *firstEmail,
                                               const char *secondEmail, int firstStatus)
{
    TestBackend backend(limits);
    const quint16 port = backend.port();
    const QString first = accessToken(backend, firstEmail);
    const QString second = accessToken(backend, secondEmail);
    const QString other = accessToken(backend, TestBackend::kEnterpriseAdmin);
    const QByteArray body = transcriptBody();

    RawConnection holding(port);
    holding.send(transcriptHead(port, first) + body.left(10));
    RawConnection beyond(port);
    beyond.send(transcriptHead(port, second) + body.left(10));

    // Its head first, so that its body takes its share as it comes.
    RawConnection served(port);
    served.send(transcriptHead(port, other) + body.left(10));
    served.send(body.mid(10));
    QCOMPARE(served.readReply().status, 404);
    QVERIFY(holding.isConnected());

    const HttpReply refused = beyond.readReply();
    QCOMPARE(refused.status, 503);
    QCOMPARE(jsonText(refused.object(), "code"), QStringLiteral("busy"));
    holding.send(body.mid(10));
    QCOMPARE(holding.readReply().status, firstStatus);
}

} // namespace

// What one holder (a company, else the client's address: a user without one, a client without a
// sign-in) may take of the backend while others wait: its share of the connections, even while
// their replies are being made, of the bodies being received and of the replies held. All clients come from this machine's one
// address, as the app and any other local process do.
class TestBackendHolderShares : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // At the cap, a company holding more than its share of the connections gives one way for a
    // new one, even while its replies are being made (its waiting readings, held back by the
    // test on the backend's one reader thread); another company's waiting reply is kept.
    void aHolderBeyondItsShareGivesWayWhileItsRepliesWait_data()
    {
        QTest::addColumn<bool>("otherWaitsFirst");
        QTest::newRow("one company waits on every connection") << false;
        QTest::newRow("another company waits on one") << true;
    }

    void aHolderBeyondItsShareGivesWayWhileItsRepliesWait()
    {
        QFETCH(bool, otherWaitsFirst);
        ReaderGate gate;
        TestBackend backend([&gate](BackendOptions &options) {
            options.limits.maxConnections = kConnectionCap;
            options.readerThreads = 1;
            options.readingStarts = [&gate](const QString &company) { gate.starting(company); };
        });
        const auto releaseReader = qScopeGuard([&gate] { gate.release(); });
        const quint16 port = backend.port();
        const QString flooder = accessToken(backend, TestBackend::kAdmin);
        const QString other = accessToken(backend, TestBackend::kEnterpriseAdmin);
        // The sign-ins' connections go at their idle time-out: the test's own take every slot.
        backend.letTimePass(ConnectionLimits().idleTimeoutMs);
        QTRY_COMPARE(backend.backend().server().openConnections(), 0);

        gate.hold();
        Connections waiting;
        const auto wait = [&](const QString &token) {
            waiting.push_back(std::make_unique<RawConnection>(port));
            waiting.back()->send(meetingsRequest(port, token));
        };
        if (otherWaitsFirst)
            wait(other);
        while (waiting.size() < kConnectionCap)
            wait(flooder);
        // The first reading holds the reader, the others wait for it.
        QTRY_VERIFY(gate.started().size() == 1 && backend.backend().server().waitingReadings() == kConnectionCap - 1);

        // A new client of the other company is served while they all still wait.
        RawConnection newcomer(port);
        newcomer.send(verifyRequest(port, other));
        QCOMPARE(newcomer.readReply().status, 200);
        QCOMPARE(gate.started().size(), 1);

        // One of the flood's connections gave way with the busy reply; the rest are answered.
        gate.release();
        int gaveWay = 0;
        for (std::size_t index = 0; index < waiting.size(); ++index) {
            const HttpReply reply = waiting.at(index)->readReply();
            const bool others = otherWaitsFirst && index == 0;
            if (reply.status == 503 && !others) {
                ++gaveWay;
                QCOMPARE(jsonText(reply.object(), "code"), QStringLiteral("too_many_connections"));
            } else {
                QVERIFY2(reply.status == 200,
                         qPrintable(QStringLiteral("connection %1 answered %2").arg(index).arg(reply.status)));
            }
        }
        QCOMPARE(gaveWay, 1);
    }

    // At the cap, a newcomer always gets a connection while a holder holds more than one: the
    // holder holding the most gives one way, whatever its connections are doing (here each waits
    // for a reply being made), also when the holders each hold as many as the connections shared
    // out among them and the newcomer, rounded up; and when free sign-ups of the newcomer's own
    // address hold them all.
    void aNewcomerAlwaysGetsAConnection_data()
    {
        QTest::addColumn<QStringList>("holders"); // whose connections they are, in turn
        QTest::addColumn<bool>("signingIn");      // the newcomer: the sign-in's first step, else a new company's read
        const QStringList companies{QString::fromLatin1(TestBackend::kAdmin),
                                    QString::fromLatin1(TestBackend::kEnterpriseAdmin)};
        QStringList signUps;
        for (int index = 0; index < kConnectionCap; ++index)
            signUps.append(QStringLiteral("sign-up.%1@mailbox.example").arg(index));
        QTest::newRow("two companies, the sign-in's first step") << companies << true;
        QTest::newRow("two companies, a new company's read") << companies << false;
        QTest::newRow("free sign-ups, the sign-in's first step") << signUps << true;
        QTest::newRow("free sign-ups, a new company's read") << signUps << false;
    }

    void aNewcomerAlwaysGetsAConnection()
    {
        QFETCH(QStringList, holders);
        QFETCH(bool, signingIn);
        TestBackend backend([](BackendOptions &options) {
            options.limits.maxConnections = kConnectionCap;
            options.liveMeetings.replyDelaysMs = {
                {LiveMeetingOptions::Operation::Create, LiveMeetingOptions::kMaximumReplyDelayMs}};
        });
        const quint16 port = backend.port();
        QStringList tokens;
        for (const QString &email : std::as_const(holders))
            tokens.append(accessToken(backend, qPrintable(email)));
        const QString newcomer = accessTokenOfANewCompany(backend, "newcomer@held.example");
        QVERIFY(!newcomer.isEmpty());
        QVERIFY(closeTheSignInsConnections(backend));

        const QByteArray start = R"({"started_datetime_utc":"2027-01-15T08:00:00Z","meeting_application":"zoom"})";
        Connections holding;
        for (int index = 0; index < kConnectionCap; ++index) {
            holding.push_back(std::make_unique<RawConnection>(port));
            holding.back()->send(
                rawRequest(port, "POST", "/meeting/live", tokens.at(index % tokens.size()), "application/json", start));
            backend.letTimePass(10);
        }
        QCOMPARE(backend.backend().server().openConnections(), kConnectionCap);

        RawConnection arriving(port);
        arriving.send(signingIn ? signInFirstStep(port) : verifyRequest(port, newcomer));
        QCOMPARE(arriving.readReply().status, 200);
        // The one of theirs that has waited the longest made room; the others' replies are still made.
        const HttpReply gaveWay = holding.front()->readReply();
        QCOMPARE(gaveWay.status, 503);
        QCOMPARE(jsonText(gaveWay.object(), "code"), QStringLiteral("too_many_connections"));
        for (std::size_t index = 1; index < holding.size(); ++index)
            QVERIFY(holding.at(index)->isConnected());
    }

    // Replies made that wait behind an earlier one still being made are held for their holder,
    // as are replies written and unread: beyond what the backend keeps of them, the holder
    // furthest over its share gives way (its connection holding the most is cut), while another
    // company's replies are made and taken.
    void repliesWaitingInTheirOrderCountInTheirHoldersShare()
    {
        constexpr qint64 kRepliesKept = 128 * 1024;
        constexpr int kRequestsBehind = 60;
        TestBackend backend([](BackendOptions &options) {
            options.limits.maxReplyBytesHeld = kRepliesKept;
            // The first reply is still being made while the test runs.
            options.liveMeetings.replyDelaysMs = {
                {LiveMeetingOptions::Operation::Create, LiveMeetingOptions::kMaximumReplyDelayMs}};
        });
        const quint16 port = backend.port();
        const QString holder = accessToken(backend, TestBackend::kAdmin);
        const QString other = accessToken(backend, TestBackend::kEnterpriseAdmin);
        const QByteArray start = R"({"started_datetime_utc":"2027-01-15T08:00:00Z","meeting_application":"zoom"})";
        // What the replies behind the first come to is beyond what the backend keeps.
        QVERIFY(backend.http().get(QStringLiteral("/meeting/user"), holder).body.size() * kRequestsBehind
                > 2 * kRepliesKept);

        RawConnection holding(port);
        holding.send(signedInRequest("POST /meeting/live HTTP/1.1", port, holder)
                     + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(start.size())
                     + "\r\n\r\n" + start + meetingsRequest(port, holder).repeated(kRequestsBehind));
        QVERIFY2(holding.waitForClose(), "the replies waiting behind the first were kept");
        QVERIFY(!holding.hasReceived());

        RawConnection served(port);
        served.send(meetingsRequest(port, other));
        QCOMPARE(served.readReply().status, 200);
    }

    // A reply being read is never cut: when the replies held are more than the backend keeps, a
    // holder whose replies wait unread (behind a reply still being made) gives way, not a company
    // whose client reads its reply as it comes, though that reply is larger than theirs.
    void aReplyBeingReadIsNeverCut()
    {
        qint64 repliesKept = ConnectionLimits().maxReplyBytesHeld;
        TestBackend backend([&repliesKept](BackendOptions &options) {
            options.limits.maxReplyBytesHeld = repliesKept;
            options.liveMeetings.replyDelaysMs = {
                {LiveMeetingOptions::Operation::Create, LiveMeetingOptions::kMaximumReplyDelayMs}};
        });
        const QStringList leaving{accessTokenOfANewCompany(backend, "first.leaving@held.example"),
                                  accessTokenOfANewCompany(backend, "second.leaving@held.example")};
        const QString reading = accessTokenOfANewCompany(backend, "reading@held.example");
        const QString theirs = QStringLiteral("/meeting/user?limit=60");
        const QString list = QStringLiteral("/meeting/user?limit=100");
        QList<qint64> theirSizes;
        for (const QString &token : leaving)
            theirSizes.append(backend.http().get(theirs, token).body.size());
        const qint64 left = theirSizes.at(0) + theirSizes.at(1);
        const qint64 read = backend.http().get(list, reading).body.size();
        // What the backend keeps: their replies and half the one read. Each of theirs is more than
        // a third of that (a holder's share), and less than the one read.
        repliesKept = left + read / 2;
        for (const qint64 size : theirSizes)
            QVERIFY2(size > read / 2 && size < read, qPrintable(QStringLiteral("%1 and %2").arg(size).arg(read)));
        backend.restart();
        const quint16 port = backend.port();

        // Each reads its meetings behind a reply held back (a new live meeting without its body, 415).
        Connections holding;
        for (const QString &token : leaving) {
            holding.push_back(std::make_unique<RawConnection>(port));
            holding.back()->send(rawRequest(port, "POST", "/meeting/live", token)
                                 + rawRequest(port, "GET", theirs.toLatin1(), token));
        }
        QTRY_COMPARE(backend.backend().server().replyBytesHeld(), left);

        RawConnection reader(port);
        reader.send(rawRequest(port, "GET", list.toLatin1(), reading));
        const HttpReply reply = reader.readReply();
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body.size(), read);
        // One of them gave way, its replies dropped; the other still waits.
        QTRY_COMPARE(std::count_if(holding.begin(), holding.end(),
                                   [](const auto &connection) { return !connection->isConnected(); }),
                     1);
        for (const auto &connection : holding)
            QVERIFY(!connection->hasReceived());
    }

    // A company holding its share of the bodies being received (their bytes, or the turns of
    // large JSON bodies) is refused another while another company's body is received.
    void aHolderTakesOnlyItsShareOfTheBodiesInFlight_data()
    {
        addBodiesInFlightRows(bodyLimits(), {2 * kBodyBytes, 2}, BodiesInFlight{kBodyBytes, 1});
    }

    void aHolderTakesOnlyItsShareOfTheBodiesInFlight()
    {
        QFETCH(ConnectionLimits, limits);
        // Of one company; theirs is a transcript of a meeting no one has.
        expectOneHoldersShareWhileAnotherIsServed(limits, TestBackend::kAdmin, TestBackend::kPlainUser, 404);
    }

    // Two companies' bodies fill what the bodies in flight may hold together (their bytes, or the
    // turns of large JSON bodies): a third company, holding none, still starts one, while a holder
    // with one is refused another beyond what the others leave.
    void aHolderWithNoneAlwaysStartsABody_data()
    {
        addBodiesInFlightRows(bodyLimits(), {2 * kBodyBytes, 2}, BodiesInFlight{2 * kBodyBytes, 2});
    }

    void aHolderWithNoneAlwaysStartsABody()
    {
        QFETCH(ConnectionLimits, limits);
        TestBackend backend(limits);
        const quint16 port = backend.port();
        const QString first = accessToken(backend, TestBackend::kAdmin);
        const QString second = accessToken(backend, TestBackend::kEnterpriseAdmin);
        const QString newcomer = accessTokenOfANewCompany(backend, "newcomer@held.example");
        QVERIFY(!newcomer.isEmpty());
        const QByteArray body = transcriptBody();

        Connections holding;
        for (const QString &token : {first, second}) {
            holding.push_back(std::make_unique<RawConnection>(port));
            holding.back()->send(transcriptHead(port, token) + body.left(10));
        }
        RawConnection served(port);
        served.send(transcriptHead(port, newcomer) + body.left(10));
        served.send(body.mid(10));
        QCOMPARE(served.readReply().status, 404);

        RawConnection beyond(port);
        beyond.send(transcriptHead(port, accessToken(backend, TestBackend::kPlainUser)) + body.left(10));
        const HttpReply refused = beyond.readReply();
        QCOMPARE(refused.status, 503);
        QCOMPARE(jsonText(refused.object(), "code"), QStringLiteral("busy"));
        for (const auto &connection : holding) {
            connection->send(body.mid(10));
            QCOMPARE(connection->readReply().status, 404);
        }
    }

    // The sign-in's own requests come without a token, from the address that free sign-ups (users
    // without a company) hold as: their bodies, however many, refuse none of them.
    void theSignInIsNeverRefusedForTheBodiesOfFreeSignUps_data()
    {
        QTest::addColumn<QByteArray>("request"); // "PORT" stands for the port
        QTest::addColumn<int>("status");
        QTest::newRow("the login address") << QByteArray() << 200;
        QTest::newRow("a refresh") << QByteArray("POST /auth/refresh HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n"
                                                 "Content-Type: application/json\r\nContent-Length: 27\r\n\r\n"
                                                 R"({"refresh_token":"made-up"})")
                                   << 401;
    }

    void theSignInIsNeverRefusedForTheBodiesOfFreeSignUps()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        ConnectionLimits limits = bodyLimits();
        limits.maxBodyBytesInFlight = 4 * kBodyBytes;
        limits.maxBodyBytesInFlightPerHolder = 2 * kBodyBytes;
        TestBackend backend(limits);
        const quint16 port = backend.port();
        const QByteArray body = transcriptBody();
        Connections signedUp;
        for (const char *email : {"first.sign-up@mailbox.example", "second.sign-up@mailbox.example"}) {
            signedUp.push_back(std::make_unique<RawConnection>(port));
            signedUp.back()->send(transcriptHead(port, accessToken(backend, email)) + body.left(10));
        }

        // Its head, then its body, as the app writes them.
        const QByteArray whole =
            request.isEmpty() ? signInFirstStep(port) : request.replace("PORT", QByteArray::number(port));
        const qsizetype bodyStart = whole.indexOf("\r\n\r\n") + 4;
        RawConnection signingIn(port);
        signingIn.send(whole.first(bodyStart));
        signingIn.send(whole.sliced(bodyStart));
        QCOMPARE(signingIn.readReply().status, status);
        for (const auto &connection : signedUp) {
            connection->send(body.mid(10));
            QCOMPARE(connection->readReply().status, 403);
        }
    }

    // Free sign-ups from one address (users without a company) are one holder: two of them hold
    // one turn of the large JSON bodies between them, and another company's is received meanwhile.
    void freeSignUpsOfOneAddressAreOneHolder()
    {
        ConnectionLimits limits = bodyLimits();
        limits.largeJsonBodyBytes = kBodyBytes / 2;
        limits.maxLargeJsonBodies = 2;
        limits.maxLargeJsonBodiesPerHolder = 1;
        // Received whole, then refused: a user without a company has no meetings.
        expectOneHoldersShareWhileAnotherIsServed(limits, "first.sign-up@mailbox.example",
                                                  "second.sign-up@mailbox.example", 403);
    }

    // A body that takes a share of the bodies being received must come fast enough to be in
    // whole soon: faster than the floor rate of all requests, so that a slow sender holds its
    // share only for the first moments.
    void aLargeBodyMustComeFastEnoughToGiveItsShareBack_data()
    {
        QTest::addColumn<qint64>("bytesPerSecond");
        QTest::addColumn<bool>("cut");
        QTest::newRow("2 KB a second, above the floor of all requests") << qint64(2048) << true;
        QTest::newRow("in whole well within its time")
            << kBodyBytes * 1000 / (ConnectionLimits().largeBodyTimeMs / 2) << false;
    }

    void aLargeBodyMustComeFastEnoughToGiveItsShareBack()
    {
        QFETCH(qint64, bytesPerSecond);
        QFETCH(bool, cut);
        TestBackend backend(bodyLimits());
        const quint16 port = backend.port();
        const QByteArray body = transcriptBody();
        RawConnection client(port);
        client.send(transcriptHead(port, accessToken(backend, TestBackend::kAdmin)));
        qint64 sent = 0;
        const qint64 seconds = ConnectionLimits().largeBodyTimeMs / 1000;
        for (int second = 0; second < seconds && sent < body.size() && client.isConnected(); ++second) {
            backend.letTimePass(1000);
            client.send(body.mid(sent, bytesPerSecond));
            sent += bytesPerSecond;
        }
        QCOMPARE(client.readReply().status, cut ? 408 : 404);
    }
};

QTEST_GUILESS_MAIN(TestBackendHolderShares)
#include "tst_backend_holder_shares.moc"
