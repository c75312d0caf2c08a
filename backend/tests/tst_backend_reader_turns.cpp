#include "support/raw_connection.h"
#include "support/reader_gate.h"
#include "support/test_backend.h"

#include "http/reader_pool.h"
#include "wire/wire_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {

QByteArray meetingsRequest(quint16 port, const QString &token)
{
    return "GET /meeting/user HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\nAuthorization: Bearer "
        + token.toLatin1() + "\r\n\r\n";
}

constexpr int kFlood = 20;

} // namespace

// The readings of many companies share the reader threads in turns: a company that floods them
// with pipelined requests keeps no other waiting, has only so many waiting, and its waiting
// readings go with its connection. Run against the backend with one reader thread, held by the
// test while the requests queue up.
class TestBackendReaderTurns : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ReaderGate> m_gate;
    std::unique_ptr<ReaderGate> m_processing; // the background thread, as it makes a meeting's notes
    std::unique_ptr<TestBackend> m_backend;
    QString m_flooder; // Northwind's admin
    QString m_other;   // of Globex

    int waiting() const { return m_backend->backend().server().waitingReadings(); }

    // A live meeting of the flooder that has ended with a line of transcript; its identifier,
    // empty when a request failed.
    QString endedMeeting()
    {
        const auto send = [this](const QByteArray &method, const QString &path, const QJsonObject &body) {
            return m_backend->http().send(method, path, QJsonDocument(body).toJson(QJsonDocument::Compact),
                                          HttpClient::bearer(m_flooder));
        };
        const qint64 startedMs = m_backend->clock().now().toMSecsSinceEpoch() - 60'000;
        const HttpReply started = send("POST", QStringLiteral("/meeting/live"),
                                       {{QStringLiteral("started_datetime_utc"), WireFormat::timestamp(startedMs)},
                                        {QStringLiteral("meeting_application"), QStringLiteral("zoom")}});
        const QString id = started.object().value(QStringLiteral("id")).toString();
        const QJsonObject line{{QStringLiteral("speaker"), QStringLiteral("Others")},
                               {QStringLiteral("text"), QStringLiteral("Can your product connect to our ERP?")},
                               {QStringLiteral("timestamp"), WireFormat::timestamp(startedMs + 5'000)}};
        const HttpReply updated = send("PUT", QStringLiteral("/meeting/live/") + id,
                                       {{QStringLiteral("transcript"), QJsonArray{line}},
                                        {QStringLiteral("instant_answer_logs"), QJsonArray()}});
        return started.status == 200 && updated.status == 200 ? id : QString();
    }

    // Sends `count` of the flooder's readings on `connection` while the reader is held: true once
    // the first has started and the others wait.
    bool flood(RawConnection &connection, int count)
    {
        QByteArray requests;
        for (int index = 0; index < count; ++index)
            requests += meetingsRequest(m_backend->port(), m_flooder);
        connection.send(requests);
        return QTest::qWaitFor([&] { return m_gate->started().size() == 1 && waiting() == count - 1; });
    }

private Q_SLOTS:
    void init()
    {
        m_gate = std::make_unique<ReaderGate>();
        m_processing = std::make_unique<ReaderGate>();
        m_backend = std::make_unique<TestBackend>([this](BackendOptions &options) {
            options.readerThreads = 1;
            options.readingStarts = [gate = m_gate.get()](const QString &company) { gate->starting(company); };
            options.liveMeetings.processingDelayMs = 0;
            options.liveMeetings.processingStarts = [gate = m_processing.get()](const QString &company) {
                gate->starting(company);
            };
        });
        m_flooder = m_backend->signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
        m_other = m_backend->signIn().signIn(QString::fromLatin1(TestBackend::kEnterpriseAdmin)).accessToken;
        QVERIFY(!m_flooder.isEmpty() && !m_other.isEmpty());
    }

    void cleanup()
    {
        m_gate->release();
        m_processing->release();
        m_backend.reset();
        m_gate.reset();
        m_processing.reset();
    }

    // Another company's reading comes next, while the flood's readings still wait.
    void anotherCompanyIsServedWhileAFloodWaits()
    {
        const quint16 port = m_backend->port();
        m_gate->hold();
        RawConnection flooding(port);
        QVERIFY(flood(flooding, kFlood));

        RawConnection other(port);
        other.send(meetingsRequest(port, m_other));
        QTRY_COMPARE(waiting(), kFlood);
        m_gate->release();
        QCOMPARE(other.readReply().status, 200);

        const QStringList started = m_gate->started();
        QVERIFY2(started.size() >= 2, "the other company's reading never started");
        // The flood's first reading held the reader; the other company's came next.
        qsizetype otherAt = 1;
        while (otherAt < started.size() && started.at(otherAt) == started.at(0))
            ++otherAt;
        QVERIFY2(
            otherAt == 1,
            qPrintable(QStringLiteral("the other company's reading started after %1 of the flood's").arg(otherAt)));
        for (int index = 0; index < kFlood; ++index)
            QCOMPARE(flooding.readReply().status, 200);
    }

    // Beyond its share of waiting readings, a company is told to come back later, while
    // another's are still taken.
    void aCompanysWaitingReadingsAreBounded()
    {
        const quint16 port = m_backend->port();
        const int sent = 1 + ReaderPool::kWaitingPerCompany;
        m_gate->hold();
        RawConnection flooding(port);
        QVERIFY(flood(flooding, sent));

        RawConnection again(port);
        again.send(meetingsRequest(port, m_flooder));
        const HttpReply refused = again.readReply();
        QCOMPARE(refused.status, 503);
        QCOMPARE(refused.object().value(QStringLiteral("code")).toString(), QStringLiteral("busy"));

        RawConnection other(port);
        other.send(meetingsRequest(port, m_other));
        QTRY_COMPARE(waiting(), ReaderPool::kWaitingPerCompany + 1);
        m_gate->release();
        QCOMPARE(other.readReply().status, 200);
        for (int index = 0; index < sent; ++index)
            QCOMPARE(flooding.readReply().status, 200);
    }

    // A flood whose connection closes leaves nothing to read: its waiting readings are dropped
    // as it goes, not run for no one.
    void aClosedConnectionsWaitingReadingsAreDropped()
    {
        const quint16 port = m_backend->port();
        m_gate->hold();
        {
            RawConnection flooding(port);
            QVERIFY(flood(flooding, kFlood));
        }
        QTRY_COMPARE(waiting(), 0);
        QCOMPARE(m_backend->backend().server().droppedReadings(), kFlood - 1);
        m_gate->release();

        // The reader is free for the next one, and none of the flood's ran.
        RawConnection other(port);
        other.send(meetingsRequest(port, m_other));
        QCOMPARE(other.readReply().status, 200);
        QCOMPARE(m_gate->started().size(), 2);
    }

    // A reading that waits for a meeting's notes before it runs is dropped when its client has
    // gone meanwhile, as one waiting for a reader is: the notes done, nothing is read for no one.
    void aReadingWhoseClientWentWhileNotesWereMadeIsDropped()
    {
        const quint16 port = m_backend->port();
        const QString meetingId = endedMeeting();
        QVERIFY(!meetingId.isEmpty());
        m_processing->hold();
        RawConnection processing(port);
        processing.send("POST /meeting/process/" + meetingId.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1:"
                        + QByteArray::number(port) + "\r\nAuthorization: " + HttpClient::bearer(m_flooder)
                        + "\r\nContent-Length: 0\r\n\r\n");
        QTRY_COMPARE(m_processing->started().size(), 1);

        // One connection asks for the meeting owner's list (which waits for the notes), then
        // twice for another company's: the first of those holds the reader, the second waits
        // for it, so both came after the list was asked for.
        m_gate->hold();
        {
            RawConnection leaving(port);
            leaving.send(meetingsRequest(port, m_flooder) + meetingsRequest(port, m_other)
                         + meetingsRequest(port, m_other));
            QTRY_VERIFY(m_gate->started().size() == 1 && waiting() == 1);
        }
        // The backend has seen the client go: its reading waiting for the reader went with it.
        QTRY_COMPARE(m_backend->backend().server().droppedReadings(), 1);
        m_gate->release();

        // The notes made, the processing request's own reply is read (a reading too), the list
        // is not.
        m_processing->release();
        QCOMPARE(processing.readReply().status, 200);
        QTRY_COMPARE(m_backend->backend().server().droppedReadings(), 2);
        RawConnection other(port);
        other.send(meetingsRequest(port, m_other));
        QCOMPARE(other.readReply().status, 200);
        QCOMPARE(m_gate->started().size(), 3);
    }

    // A reading's rights are checked when it runs: signed out meanwhile, it reads nothing.
    void aReadingOfASignedOutUserReadsNothing()
    {
        const quint16 port = m_backend->port();
        m_gate->hold();
        RawConnection flooding(port);
        QVERIFY(flood(flooding, 2));
        QCOMPARE(m_backend->http().postRaw(QStringLiteral("/auth/logout"), {}, m_flooder).status, 204);
        m_gate->release();
        QCOMPARE(flooding.readReply().status, 200);
        QCOMPARE(flooding.readReply().status, 401);
        QCOMPARE(m_gate->started().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBackendReaderTurns)
#include "tst_backend_reader_turns.moc"
