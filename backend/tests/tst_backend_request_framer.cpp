/*
 * Checks that RequestFramer counts finished requests, reports the phase it has reached and refuses
 * with an HTTP status anything that breaks a limit or rule, and that HostPolicy accepts only the
 * Host values it should. Each framing row is fed twice, once whole and once a byte at a time,
 * through two helpers that each build a new framer with the small limits below and reduce it to an
 * Outcome; both results must match the row. A refused framer takes no further bytes. The host rows
 * pair a Host value with whether any address is allowed.
 */
#include "http/host_policy.h"
#include "http/request_framer.h"

#include <QTest>

namespace {

using Phase = RequestFramer::Phase;

// Limits small enough that a row can cross each one with a few bytes: a head of 128, a body of 10
// and a JSON body of 4.
ConnectionLimits limits()
{
    ConnectionLimits limits;
    limits.maxHeadBytes = 128;
    limits.maxBodyBytes = 10;
    // The JSON limit is below the general one, so rows can show that the content type picks the
    // limit: 5 bytes of JSON are refused, while 10 bytes of multipart form data pass.
    limits.maxJsonBodyBytes = 4;
    return limits;
}

// What a framer shows after a stream, compared field by field for both ways of feeding.
struct Outcome
{
    qint64 completed = 0;
    Phase phase = Phase::BetweenRequests;
    int refusal = 0; // the status of the refusal, 0 for none
};

// One feed of the whole stream; the refusal status comes from the returned error, or is 0 when
// there is none.
Outcome framedAtOnce(const QByteArray &stream)
{
    RequestFramer framer(limits(), HostPolicy());
    const auto error = framer.feed(stream);
    return {framer.completedRequests(), framer.phase(), error ? int(error->status()) : 0};
}

Outcome framedByteByByte(const QByteArray &stream)
{
    RequestFramer framer(limits(), HostPolicy());
    // Stops at the first refusal, so the counts reflect the framer at that byte, as the
    // whole-stream feed reports them.
    for (const char byte : stream) {
        if (const auto error = framer.feed(QByteArrayView(&byte, 1)))
            return {framer.completedRequests(), framer.phase(), int(error->status())};
    }
    return {framer.completedRequests(), framer.phase(), 0};
}

} // namespace

// Following requests through the bytes as Qt's parser frames them, and refusing what breaks a
// limit before the parser buffers it.
class TestBackendRequestFramer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a stream, the requests it completes, the phase it ends in and the refusal
    // status, or 0 for none.
    void framesRequests_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<qint64>("completed");
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<int>("refusal");

        const QByteArray get = "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n";
        QTest::newRow("request without body") << get << qint64(1) << Phase::BetweenRequests << 0;
        QTest::newRow("line feeds alone") << QByteArray("GET / HTTP/1.1\nHost: localhost\n\n") << qint64(1)
                                          << Phase::BetweenRequests << 0;
        // Empty lines before a request line are passed over, so this still counts as one request
        // with no refusal.
        QTest::newRow("blank lines before") << "\r\n\r\n" + get << qint64(1) << Phase::BetweenRequests << 0;
        QTest::newRow("half a head") << get.left(20) << qint64(0) << Phase::Head << 0;
        // The Content-Length of 5 takes "GET /" as the body, then the following GET is framed on
        // its own: 2 requests in total.
        QTest::newRow("body, then the next request")
            << "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 5\r\n\r\nGET /" + get << qint64(2)
            << Phase::BetweenRequests << 0;
        QTest::newRow("half a body") << QByteArray("POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 5\r\n\r\nab")
                                     << qint64(0) << Phase::Body << 0;
        QTest::newRow("empty body") << QByteArray("POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\n\r\n")
                                    << qint64(1) << Phase::BetweenRequests << 0;
        QTest::newRow("body at the limit")
            << QByteArray("POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 10\r\n\r\n0123456789") << qint64(1)
            << Phase::BetweenRequests << 0;
        // 11 is over the body limit of 10, so the request is refused with 413 once the head ends,
        // before any body byte arrives; nothing completes and the phase stays Head.
        QTest::newRow("body over the limit") << QByteArray("POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 11\r\n\r\n")
                                             << qint64(0) << Phase::Head << 413;
        QTest::newRow("JSON body at its limit")
            << QByteArray("POST / HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\nContent-Length: 4\r\n\r\n"
                          "null")
            << qint64(1) << Phase::BetweenRequests << 0;
        // A lowercase header name and a media type in mixed case with a charset parameter still
        // select the JSON limit, so 5 bytes get 413.
        QTest::newRow("JSON body over its limit")
            << QByteArray("POST / HTTP/1.1\r\nHost: localhost\r\ncontent-type: Application/JSON; charset=utf-8\r\n"
                          "Content-Length: 5\r\n\r\n")
            << qint64(0) << Phase::Head << 413;
        QTest::newRow("form body over the JSON limit")
            << QByteArray("POST / HTTP/1.1\r\nHost: localhost\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                          "Content-Length: 10\r\n\r\n0123456789")
            << qint64(1) << Phase::BetweenRequests << 0;
        // A repeated Content-Length with the same value is accepted and frames a 2-byte body.
        QTest::newRow("the same length twice")
            << QByteArray("POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2\r\ncontent-length: 2\r\n\r\n{}")
            << qint64(1) << Phase::BetweenRequests << 0;
        // 128 bytes: "GET / HTTP/1.1\r\n" (16), "Host: localhost\r\n" (17), a header of 93, "\r\n".
        const QByteArray headAtTheLimit = "GET / HTTP/1.1\r\nHost: localhost\r\nX: " + QByteArray(88, 'a') + "\r\n\r\n";
        // The next row inserts one 'a' at offset 36, inside the X header's value, which makes the
        // head 129 bytes and draws 431.
        QTest::newRow("head at the limit") << headAtTheLimit << qint64(1) << Phase::BetweenRequests << 0;
        QTest::newRow("head over the limit") << headAtTheLimit.left(36) + 'a' + headAtTheLimit.mid(36) << qint64(0)
                                             << Phase::Head << 431;
        const QByteArray upgrade = "GET / HTTP/1.1\r\nHost: localhost\r\nConnection: upgrade\r\nUpgrade: websocket\r\n";
        // clang-format off
        QTest::newRow("WebSocket upgrade, then frames") << upgrade + "Sec-WebSocket-Key: k\r\nSec-WebSocket-Version: 13\r\n\r\n\x81\x05hello GET" << qint64(0) << Phase::Upgraded << 0;
        // clang-format on
        // Qt's WebSocket server would answer these itself and then read the closed socket.
        QTest::newRow("WebSocket upgrade without a key")
            << upgrade + "Sec-WebSocket-Version: 13\r\n\r\n" << qint64(0) << Phase::Head << 400;
        // Version 8 instead of 13 is refused with 400, as a missing key is.
        QTest::newRow("WebSocket upgrade of another version")
            << upgrade + "Sec-WebSocket-Key: k\r\nSec-WebSocket-Version: 8\r\n\r\n" << qint64(0) << Phase::Head << 400;
        // Qt answers these as plain requests: what follows is still framed and limited.
        QTest::newRow("upgrade to another protocol, then a body over the limit")
            << QByteArray("GET / HTTP/1.1\r\nHost: localhost\r\nConnection: Upgrade\r\nUpgrade: h2c\r\n\r\n"
                          "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 11\r\n\r\n")
            << qint64(1) << Phase::Head << 413;
        // Connection: upgrade without an Upgrade header is a plain request, so the request after
        // it is framed too: 2 completed.
        QTest::newRow("Connection: upgrade without Upgrade, then a request")
            << QByteArray("GET / HTTP/1.1\r\nHost: localhost\r\nConnection: upgrade\r\n\r\n") + get << qint64(2)
            << Phase::BetweenRequests << 0;
        // A Host the default policy does not accept is refused with 421.
        QTest::newRow("Host of another name") << QByteArray("GET / HTTP/1.1\r\nHost: rebound.example\r\n\r\n") << qint64(0)
                                              << Phase::Head << 421;
        // A chunked body has no length to check against the limit, so it is refused with 411.
        QTest::newRow("chunked") << QByteArray("POST / HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n\r\n")
                                 << qint64(0) << Phase::Head << 411;
        QTest::newRow("version missing") << QByteArray("GET /\r\nHost: localhost\r\n\r\n") << qint64(0) << Phase::Head
                                         << 400;
        QTest::newRow("folded header") << QByteArray("GET / HTTP/1.1\r\nHost: localhost\r\n folded\r\n\r\n") << qint64(0)
                                       << Phase::Head << 400;
    }

    // Whole or a byte at a time: the framing does not depend on how the bytes arrive.
    void framesRequests()
    {
        QFETCH(QByteArray, stream);
        QFETCH(qint64, completed);
        QFETCH(Phase, phase);
        QFETCH(int, refusal);

        // Both feeding modes must give the same refusal, count and phase; any difference between
        // them fails the row.
        for (const Outcome &outcome : {framedAtOnce(stream), framedByteByByte(stream)}) {
            QCOMPARE(outcome.refusal, refusal);
            QCOMPARE(outcome.completed, completed);
            QCOMPARE(outcome.phase, phase);
        }
    }

    // A refusal ends the framer's work on the stream.
    void framerTakesNothingAfterARefusal()
    {
        RequestFramer framer(limits(), HostPolicy());
        QVERIFY(framer.feed("GET / HTTP/1.1\r\nHost: rebound.example\r\n\r\n"));
        // A valid request fed after the refusal draws no new error and completes nothing.
        QVERIFY(!framer.feed("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n"));
        QCOMPARE(framer.completedRequests(), 0);
    }

    void hostPolicy_data()
    {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<bool>("anyAddress");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("loopback address") << QByteArray("127.0.0.1:8787") << false << true;
        QTest::newRow("loopback address without port") << QByteArray("127.0.0.1") << false << true;
        QTest::newRow("IPv6 loopback") << QByteArray("[::1]:8787") << false << true;
        QTest::newRow("localhost") << QByteArray("localhost:8787") << false << true;
        QTest::newRow("localhost in capitals") << QByteArray("LocalHost") << false << true;
        QTest::newRow("another name") << QByteArray("rebound.example:8787") << false << false;
        // Only the exact name counts: localhost as a subdomain, or with a trailing dot, is
        // refused.
        QTest::newRow("localhost as a subdomain") << QByteArray("localhost.rebound.example") << false << false;
        QTest::newRow("localhost with a dot") << QByteArray("localhost.") << false << false;
        QTest::newRow("address of the network") << QByteArray("192.168.1.20:8787") << false << false;
        // Allowing any address admits a network address but still refuses a name other than
        // localhost.
        QTest::newRow("address of the network, remote allowed") << QByteArray("192.168.1.20:8787") << true << true;
        QTest::newRow("name, remote allowed") << QByteArray("rebound.example") << true << false;
        QTest::newRow("empty") << QByteArray() << false << false;
        // A malformed port, an unclosed bracket or a blank inside the value rejects the whole
        // Host.
        QTest::newRow("port not a number") << QByteArray("127.0.0.1:80a") << false << false;
        QTest::newRow("empty port") << QByteArray("localhost:") << false << false;
        QTest::newRow("unclosed bracket") << QByteArray("[::1:8787") << false << false;
        QTest::newRow("blank inside") << QByteArray("127.0.0.1 :8787") << false << false;
    }

    void hostPolicy()
    {
        QFETCH(QByteArray, host);
        QFETCH(bool, anyAddress);
        QFETCH(bool, accepted);
        // The framing rows use HostPolicy() with no argument; here the policy is built from the
        // row's flag.
        QCOMPARE(HostPolicy(anyAddress).accepts(host), accepted);
    }
};

// The tests need only an event loop, not a GUI, so a core application runs them.
QTEST_GUILESS_MAIN(TestBackendRequestFramer)
#include "tst_backend_request_framer.moc"
