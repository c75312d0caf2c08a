// What another client gets from the local backend while a hostile local process holds on to it:
// 260 connections that each declare a 400 KB body and send a byte a second; 260 that send an
// unfinished head a byte a second; four that declare 32 MiB bodies and one that declares an 8 MB
// JSON body, without signing in, and trickle them; the same bodies of a free sign-up (a user
// without a company) sent at 1.2 KB a second each, just above the floor rate of all requests, and
// its 32 MiB bodies at 3.5 MB a second, fast enough to be in whole within the time they have; a
// company with a large index asking instant answers back to back; a process that sends
// feature-usage pings as fast as it can, without a token and with another user's; and, last, on a
// backend that holds back its replies to new live meetings for a minute, a company that keeps 256
// connections waiting for them. The attackers open a new connection whenever one is closed; their
// rows give what they sent a second and the backend's resident memory meanwhile. The
// other client (a signed-in user of another company) sends its request every 50 ms (its ping
// every 600 ms, within a client's allowance); each row gives the longest wait of its requests and
// the share of them answered as they should be. First, the backend's resident memory while 40
// clients upload an 8 MB PDF whose check takes long and leave at once; then the backend's resident memory while 16
// clients upload a 24 MB PDF each at once, the uploads waiting for their check; then while 40
// clients upload a 25 MB PDF whose cross-reference table claims 16 M entries, each on a fresh
// connection closed at once. Then one connection that pipelines 20,000 requests for a picture
// every 10 s and never reads its replies (with the backend's resident memory meanwhile), and a
// user signed up without a company who pipelines 20,000 instant answers, as many in flight as a
// connection may have (with the median wait of the other client too); and 64 connections that
// upload a 24 MB PDF each, again once answered. Last, on a
// backend of its own with 31 speech-to-text slots (turn texts from a script, no decoders): 16
// free sign-ups open two streams each and send a tone in real time, opening a stream again
// whenever one is closed, while a user of a company tries a stream of its own every second; the
// rows give its refusals, the share of the time it was served, the attacker's streams and the
// backend's memory and processor time. And with 3 slots: how soon a quiet meeting that gave way to
// a fourth gets its first turn back once its speech resumes. Before those (alone with
// --holders-only), each on a backend of its own, what one holder may take: a user's list of ten long meetings read
// at full speed; a 25 MB upload at 1 MB/s with a 4 s pause every 5 MB; 16 companies' sign-ups each
// with 63 reads of their meetings behind a reply held back; 100 connections without a sign-in
// asking 15.5 MB of pictures each and reading them slowly; free sign-ups' large bodies (two JSON
// bodies at 76 KB/s, four 32 MiB bodies at 1.2 MB/s); and readings of a hundred capped meetings.
// After those (alone with --check-and-reading-floods-only), each on a backend of its own: four
// companies keeping four PDF checks each running to their limit while another company uploads a
// 1-page PDF, and three companies reading their 40 capped meetings on three connections each
// while another reads its own short list: the other company's median and longest wait (and 99th
// percentile of the readings), its share served and the backend's resident memory.
//
//     bench_backend_hostile [--backend PATH] [--passages N] [--speech-streams-only] [--holders-only]
//                           [--check-and-reading-floods-only]

#include "accounts/session_store.h"
#include "accounts/user_directory.h"
#include "backend_process.h"
#include "bench_report.h"
#include "clock.h"
#include "knowledge/knowledge_store.h"
#include "meetings/meeting_store.h"
#include "process_stats.h"
#include "storage/database.h"
#include "support/multipart_body.h"
#include "support/stream_client.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"
#include "upload_sizes.h"
#include "wire/wire_format.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QUuid>
#include <QWebSocket>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kProbeGapMs = 50;
constexpr int kRowMs = 12'000;
constexpr int kDefaultPassages = 400'000;
constexpr int kPingGapMs = 600;
constexpr int kPdfUploads = 16;
constexpr int kSignedUpBytesPerSecond = 1229;         // just above the floor rate of all requests, 1 KB a second
constexpr int kKeepingPaceBytesPerSecond = 3'500'000; // a 32 MiB body in 9.6 s
constexpr int kWaitingConnections = 256;

struct Prepared
{
    QString otherToken;     // a user of a small company
    QString askingToken;    // a user of the company with the large index
    QString uploadingToken; // a user of a company of its own, whose uploads take its quota
    QString signedUpToken;  // a user without a company, as anyone who signs up on the sign-in page is
};

// A new database with two companies and a user of each; the second has an item of passages
// passages (written as rows, the index kept by the file's own triggers).
Prepared prepare(const QString &directory, int passages)
{
    SystemClock clock;
    const Database database(directory + QStringLiteral("/verbalo-backend.sqlite"));
    const UserDirectory users(database);
    const auto addUser = [&](const QString &company, const QString &email) {
        const QString companyId =
            users.addCompany({company, QStringLiteral("organization"), QStringLiteral("business"), {}});
        const QString userId = users.addUser(
            {email, QStringLiteral("company_user"), companyId, QStringLiteral("Hostile"), QStringLiteral("Test"), {}});
        return std::make_pair(companyId, SessionStore(database, clock, 3600).issue(userId).accessToken);
    };
    Prepared prepared;
    prepared.otherToken = addUser(QStringLiteral("Other Company"), QStringLiteral("other@bench.example")).second;
    const auto [askingCompany, askingToken] =
        addUser(QStringLiteral("Large Company"), QStringLiteral("large@bench.example"));
    prepared.askingToken = askingToken;
    prepared.uploadingToken =
        addUser(QStringLiteral("Uploading Company"), QStringLiteral("uploading@bench.example")).second;
    prepared.signedUpToken =
        SessionStore(database, clock, 3600)
            .issue(users.addUser(
                {QStringLiteral("signed-up@bench.example"), QStringLiteral("company_user"), {}, {}, {}, {}}))
            .accessToken;

    KnowledgeStore::NewItem item;
    item.companyId = askingCompany;
    item.name = QStringLiteral("Tiny sections");
    item.type = QStringLiteral("file");
    item.knowledgeSource = QStringLiteral("user_uploaded");
    item.createdBy = QStringLiteral("platform");
    const QString itemId = KnowledgeStore(database).add(item, clock.now().toMSecsSinceEpoch());
    Database::Transaction transaction(database);
    for (int index = 0; index < passages; ++index) {
        database.run(QStringLiteral("INSERT INTO search_passages (company_id, knowledge_item_id, position, source, "
                                    "section, body) VALUES (?, ?, ?, ?, ?, ?)"),
                     {askingCompany, itemId, index, item.name, QStringLiteral("Section %1").arg(index),
                      QStringLiteral("Pricing %1: the price per seat for the pilot is reported per region and "
                                     "warehouse.")
                          .arg(index)});
    }
    transaction.commit();
    return prepared;
}

// Connections that each send a head and then bytesPerSecond bytes a second (none: they wait for
// their replies), opened again a moment after the backend closes one.
class Trickle
{
public:
    Trickle(quint16 port, int connections, QByteArray head, int bytesPerSecond = 1)
        : m_port(port)
        , m_head(std::move(head))
    {
        for (int index = 0; index < connections; ++index)
            open();
        m_drip.setInterval(1000);
        QObject::connect(&m_drip, &QTimer::timeout, [this, bytesPerSecond] {
            for (const auto &socket : m_sockets) {
                if (socket->state() == QAbstractSocket::ConnectedState)
                    m_sent += socket->write(QByteArray(bytesPerSecond, 'x'));
            }
        });
        if (bytesPerSecond > 0)
            m_drip.start();
        m_running.start();
    }

    // What it costs: the connections it opened, and the bytes it sent a second.
    int opened() const { return m_opened; }
    double bytesPerSecond() const { return 1000.0 * double(m_sent) / double(std::max<qint64>(1, m_running.elapsed())); }

    ~Trickle()
    {
        m_stopping = true;
        for (const auto &socket : m_sockets)
            socket->abort();
    }

private:
    void open()
    {
        auto socket = std::make_unique<QTcpSocket>();
        QTcpSocket *raw = socket.get();
        QObject::connect(raw, &QTcpSocket::connected, raw, [this, raw] {
            ++m_opened;
            m_sent += raw->write(m_head);
        });
        QObject::connect(raw, &QTcpSocket::readyRead, raw, [raw] { raw->readAll(); });
        QObject::connect(raw, &QTcpSocket::disconnected, raw, [this, raw] {
            if (m_stopping)
                return;
            QTimer::singleShot(200, raw, [this, raw] {
                if (!m_stopping)
                    raw->connectToHost(QStringLiteral("127.0.0.1"), m_port);
            });
        });
        raw->connectToHost(QStringLiteral("127.0.0.1"), m_port);
        m_sockets.push_back(std::move(socket));
    }

    quint16 m_port;
    QByteArray m_head;
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
    QTimer m_drip;
    QElapsedTimer m_running;
    int m_opened = 0;
    qint64 m_sent = 0;
    bool m_stopping = false;
};

// The most resident memory of a process while it lives, sampled every 100 ms, in megabytes.
class PeakResident
{
public:
    explicit PeakResident(qint64 pid)
    {
        QObject::connect(&m_sample, &QTimer::timeout, &m_sample,
                         [this, pid] { m_most = std::max(m_most, memoryTotalMegabytes(pid, "Rss").value_or(0)); });
        m_sample.start(100);
    }

    double most() const { return m_most; }

private:
    QTimer m_sample;
    double m_most = 0;
};

struct Request
{
    QByteArray method;
    QString path;
    QByteArray body;
    QByteArray contentType;
    QString token;
    bool newConnection = false; // each on a connection of its own, as a client arriving
};

// Sends the request again 50 ms after each reply for rowMs; the longest wait, and how many of the
// replies had the status wanted.
struct Probed
{
    double longestMs = 0;
    int sent = 0;
    int served = 0;
    QList<double> waitsMs;
};

Probed probe(quint16 port, const Request &request, int wanted, int gapMs = kProbeGapMs, int rowMs = kRowMs)
{
    QNetworkAccessManager client;
    client.setProxy(QNetworkProxy::NoProxy);
    Probed probed;
    QEventLoop loop;
    QElapsedTimer row;
    row.start();
    std::function<void()> next = [&] {
        if (row.elapsed() >= rowMs) {
            loop.quit();
            return;
        }
        QNetworkRequest sent(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(request.path)));
        sent.setRawHeader("Authorization", "Bearer " + request.token.toLatin1());
        if (!request.contentType.isEmpty())
            sent.setRawHeader("Content-Type", request.contentType);
        if (request.newConnection)
            sent.setRawHeader("Connection", "close");
        sent.setTransferTimeout(30'000);
        QElapsedTimer waited;
        waited.start();
        QNetworkReply *reply = client.sendCustomRequest(sent, request.method, request.body);
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, waited] {
            probed.waitsMs.append(double(waited.nsecsElapsed()) / 1e6);
            probed.longestMs = std::max(probed.longestMs, probed.waitsMs.constLast());
            ++probed.sent;
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == wanted)
                ++probed.served;
            reply->deleteLater();
            QTimer::singleShot(gapMs, &loop, next);
        });
    };
    next();
    loop.exec();
    return probed;
}

void report(const QString &what, const Probed &probed)
{
    std::fprintf(stderr, "bench_backend_hostile: %s: %d of %d served\n", qPrintable(what), probed.served, probed.sent);
    BenchReport::row(QStringLiteral("Backend under attack, other client's longest wait: ") + what, probed.longestMs,
                     QStringLiteral("ms"), 0);
    BenchReport::row(QStringLiteral("Backend under attack, other client's requests served: ") + what,
                     probed.sent ? 100.0 * probed.served / probed.sent : 0, QStringLiteral("%"), 0);
}

// The rows of an attack the other client's requests were probed under: besides theirs, what the
// attacker spent and the backend's resident memory meanwhile.
void report(const QString &what, const Probed &probed, const Trickle &attacker, const PeakResident &resident)
{
    report(what, probed);
    std::fprintf(stderr, "bench_backend_hostile: %s: the attacker opened %d connections\n", qPrintable(what),
                 attacker.opened());
    BenchReport::row(QStringLiteral("Backend under attack, attacker's bytes a second: ") + what,
                     attacker.bytesPerSecond(), QStringLiteral("B/s"), 0);
    BenchReport::row(QStringLiteral("Backend under attack, resident memory: ") + what, resident.most(),
                     QStringLiteral("MB"), 0);
}

// The wait below which `share` of the waits (0 to 1) fall.
double percentile(QList<double> waits, double share)
{
    if (waits.isEmpty())
        return 0;
    std::sort(waits.begin(), waits.end());
    return waits.at(std::min(waits.size() - 1, qsizetype(share * double(waits.size()))));
}

// The report, and the median of the waits.
void reportWithMedian(const QString &what, const Probed &probed)
{
    report(what, probed);
    BenchReport::row(QStringLiteral("Backend under attack, other client's median wait: ") + what,
                     percentile(probed.waitsMs, 0.5), QStringLiteral("ms"), 0);
}

// One connection of a client that pipelines a request: it sends `batch` of them at once every
// `everyMs` and never reads a reply, or, when it reads, keeps `batch` in flight (one more sent
// for each reply) until it has sent `total`. Opened again when the backend closes it.
class Pipelining
{
public:
    enum class Replies { Unread, Read };

    Pipelining(quint16 port, QByteArray request, Replies replies, int batch, int everyMs, int total = 0)
        : m_port(port)
        , m_request(std::move(request))
        , m_replies(replies)
        , m_batch(batch)
        , m_total(total)
    {
        QObject::connect(&m_socket, &QTcpSocket::connected, &m_socket, [this] { send(m_batch); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, &m_socket, [this] {
            ++m_closed;
            QTimer::singleShot(200, &m_socket, [this] { open(); });
        });
        if (m_replies == Replies::Unread) {
            m_socket.setReadBufferSize(1);
            m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
            m_again.setInterval(everyMs);
            QObject::connect(&m_again, &QTimer::timeout, &m_socket, [this] { send(m_batch); });
            m_again.start();
        } else {
            QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] {
                m_received += m_socket.readAll();
                const int arrived = int(m_received.count("HTTP/1.1 "));
                m_received = m_received.right(8);
                m_answered += arrived;
                send(arrived);
            });
        }
        open();
    }

    ~Pipelining()
    {
        m_socket.disconnect();
        m_socket.abort();
    }

    int sent() const { return m_sent; }
    int answered() const { return m_answered; }
    int closed() const { return m_closed; }

private:
    void open()
    {
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            m_socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
    }

    void send(int requests)
    {
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            return;
        if (m_total > 0)
            requests = std::min(requests, m_total - m_sent);
        if (requests > 0) {
            m_socket.write(m_request.repeated(requests));
            m_sent += requests;
        }
    }

    quint16 m_port;
    QByteArray m_request;
    Replies m_replies;
    int m_batch;
    int m_total;
    QTcpSocket m_socket;
    QTimer m_again;
    QByteArray m_received;
    int m_sent = 0;
    int m_answered = 0;
    int m_closed = 0;
};

// Closes the connections without reopening them.
void closeAll(const std::vector<std::unique_ptr<QTcpSocket>> &sockets)
{
    for (const auto &socket : sockets) {
        socket->disconnect();
        socket->abort();
    }
}

// Connections that each upload a form at once, and again once it is answered or closed.
class Uploading
{
public:
    Uploading(quint16 port, int connections, QByteArray upload)
        : m_port(port)
        , m_upload(std::move(upload))
    {
        for (int index = 0; index < connections; ++index) {
            auto socket = std::make_unique<QTcpSocket>();
            QTcpSocket *raw = socket.get();
            QObject::connect(raw, &QTcpSocket::connected, raw, [this, raw] { raw->write(m_upload); });
            QObject::connect(raw, &QTcpSocket::readyRead, raw, [this, raw] {
                if (raw->readAll().contains("\r\n\r\n")) {
                    ++m_answered;
                    raw->abort();
                    again(raw);
                }
            });
            QObject::connect(raw, &QTcpSocket::disconnected, raw, [this, raw] { again(raw); });
            raw->connectToHost(QStringLiteral("127.0.0.1"), m_port);
            m_sockets.push_back(std::move(socket));
        }
    }

    ~Uploading() { closeAll(m_sockets); }

    int answered() const { return m_answered; }

private:
    void again(QTcpSocket *socket)
    {
        QTimer::singleShot(100, socket, [this, socket] {
            if (socket->state() == QAbstractSocket::UnconnectedState)
                socket->connectToHost(QStringLiteral("127.0.0.1"), m_port);
        });
    }

    quint16 m_port;
    QByteArray m_upload;
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
    int m_answered = 0;
};

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A transcript of about bytes of JSON, within the caps of a live meeting's transcript (short
// lines, so that it holds fewer characters of text than the cap).
QByteArray transcript(qsizetype bytes)
{
    QJsonArray lines;
    const QString text = QStringLiteral("Can you report per region?");
    const QString at = WireFormat::timestamp(QDateTime::currentMSecsSinceEpoch() - 3600'000);
    const qsizetype perLine = json({{QStringLiteral("speaker"), QStringLiteral("You")},
                                    {QStringLiteral("text"), text},
                                    {QStringLiteral("timestamp"), at}})
                                  .size()
        + 1;
    while (lines.size() * perLine < bytes) {
        lines.append(QJsonObject{{QStringLiteral("speaker"), QStringLiteral("You")},
                                 {QStringLiteral("text"), text},
                                 {QStringLiteral("timestamp"), at}});
    }
    return json({{QStringLiteral("transcript"), lines}, {QStringLiteral("instant_answer_logs"), QJsonArray()}});
}

// Feature-usage pings sent back to back, a few at a time for each authorization (an empty one
// sends none), until it is destroyed.
class PingFlood
{
public:
    static constexpr int kInFlight = 4;

    PingFlood(quint16 port, const QStringList &tokens)
        : m_port(port)
    {
        m_client.setProxy(QNetworkProxy::NoProxy);
        for (const QString &token : tokens) {
            for (int index = 0; index < kInFlight; ++index)
                send(token);
        }
    }

    ~PingFlood()
    {
        m_stopping = true;
        const QList<QNetworkReply *> replies = m_client.findChildren<QNetworkReply *>();
        for (QNetworkReply *reply : replies)
            reply->abort();
    }

    int refused() const { return m_refused; }

private:
    void send(const QString &token)
    {
        if (m_stopping)
            return;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/onboarding/feature-usage-ping").arg(m_port)));
        request.setRawHeader("Content-Type", "application/json");
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        QNetworkReply *reply = m_client.post(request, QByteArray(R"({"feature":"login"})"));
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, token] {
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 429)
                ++m_refused;
            reply->deleteLater();
            send(token);
        });
    }

    quint16 m_port;
    QNetworkAccessManager m_client;
    int m_refused = 0;
    bool m_stopping = false;
};

// A PDF of about bytes whose pages draw empty texts: the accepted ones cost the backend little
// once read.
QByteArray pdfOf(qsizetype bytes)
{
    constexpr qsizetype kLines = 20'000;
    constexpr qsizetype kLineBytes = 9; // "() Tj T*" and its line end
    return testPdf(QList<QStringList>(bytes / (kLines * kLineBytes), QStringList(kLines, QString(""))));
}

// kPdfUploads clients each upload the PDF at once (again after a refusal), each on a connection of
// its own; the most resident memory the backend held meanwhile above what it held before, in
// megabytes, sampled every 10 ms.
double residentWhileUploading(quint16 port, qint64 pid, const QString &token, const QByteArray &pdf)
{
    MultipartBody form;
    form.text(QStringLiteral("name"), QStringLiteral("Freight"))
        .text(QStringLiteral("type"), QStringLiteral("file"))
        .file("freight.pdf", pdf);
    const QByteArray body = form.finish();
    const double before = memoryTotalMegabytes(pid, "Rss").value_or(0);
    double most = before;
    int open = kPdfUploads;
    QList<int> statuses;
    QEventLoop loop;
    std::vector<std::unique_ptr<QNetworkAccessManager>> clients;
    std::function<void(QNetworkAccessManager *)> upload = [&](QNetworkAccessManager *client) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/knowledge-base").arg(port)));
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        request.setRawHeader("Content-Type", form.contentType());
        request.setTransferTimeout(120'000);
        QNetworkReply *reply = client->post(request, body);
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, client, reply] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            reply->deleteLater();
            // 503, or no reply at all: a refusal that came while the client was still sending.
            if (status == 503 || status == 0) {
                QTimer::singleShot(100, client, [&, client] { upload(client); });
                return;
            }
            statuses.append(status);
            if (--open == 0)
                loop.quit();
        });
    };
    for (int index = 0; index < kPdfUploads; ++index) {
        clients.push_back(std::make_unique<QNetworkAccessManager>());
        clients.back()->setProxy(QNetworkProxy::NoProxy);
        upload(clients.back().get());
    }
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &sample,
                     [&] { most = std::max(most, memoryTotalMegabytes(pid, "Rss").value_or(0)); });
    sample.start(10);
    loop.exec();
    QString answered;
    for (int status : std::as_const(statuses))
        answered += QString::number(status) + QLatin1Char(' ');
    std::fprintf(stderr, "bench_backend_hostile: %d PDF uploads answered %s\n", kPdfUploads, qPrintable(answered));
    return most - before;
}

// Uploads the PDF kGoneUploads times, each on a connection of its own closed once the upload is
// sent (the client gone before its check); the most resident memory the backend held meanwhile
// and for 10 s after, above what it held before, in megabytes, sampled every 10 ms.
double residentAfterClientsLeave(quint16 port, qint64 pid, const QString &token, const QByteArray &pdf)
{
    constexpr int kGoneUploads = 40;
    MultipartBody form;
    form.text(QStringLiteral("name"), QStringLiteral("Claims"))
        .text(QStringLiteral("type"), QStringLiteral("file"))
        .file("claims.pdf", pdf);
    const QByteArray body = form.finish();
    const QByteArray upload = "POST /knowledge-base HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
        + "\r\nAuthorization: Bearer " + token.toLatin1() + "\r\nContent-Type: " + form.contentType()
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    const double before = memoryTotalMegabytes(pid, "Rss").value_or(0);
    double most = before;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &sample,
                     [&] { most = std::max(most, memoryTotalMegabytes(pid, "Rss").value_or(0)); });
    sample.start(10);
    for (int index = 0; index < kGoneUploads; ++index) {
        QTcpSocket client;
        client.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!client.waitForConnected(5000))
            continue;
        client.write(upload);
        while (client.bytesToWrite() > 0 && client.waitForBytesWritten(5000)) { }
        // Once the backend has read it all: the client goes before its reply.
        QEventLoop settle;
        QTimer::singleShot(100, &settle, &QEventLoop::quit);
        settle.exec();
        client.abort();
    }
    QEventLoop after;
    QTimer::singleShot(10'000, &after, &QEventLoop::quit);
    after.exec();
    return most - before;
}

QByteArray send(quint16 port, const Request &request)
{
    QNetworkAccessManager client;
    client.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest sent(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(request.path)));
    sent.setRawHeader("Authorization", "Bearer " + request.token.toLatin1());
    sent.setRawHeader("Content-Type", request.contentType);
    QNetworkReply *reply = client.sendCustomRequest(sent, request.method, request.body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return reply->readAll();
}

// A speech-to-text stream that opens again `retryMs` after any close, and once it has begun sends
// 100 ms of audio every 100 ms: a tone (at -20 dBFS: sound to the voice detector) for the
// pattern's soundMs, then silence for its silenceMs, over and over; with clicks, digital silence
// with one full-scale sample every clickEveryMs instead. Counts its refusals (closes before
// "Begin"), how long it has been begun, the longest it went without a stream and the turns it got
// back.
struct TonePattern
{
    int soundMs;
    int silenceMs;
    int clickEveryMs = 0;
};

class ToneStream
{
public:
    using Pattern = TonePattern;

    ToneStream(quint16 port, QString key, int retryMs, Pattern pattern = {100, 0})
        : m_port(port)
        , m_key(std::move(key))
        , m_retryMs(retryMs)
        , m_pattern(pattern)
        , m_tone(3200, Qt::Uninitialized)
    {
        for (qsizetype index = 0; index < m_tone.size() / 2; ++index) {
            const auto sample = qint16(3277 * std::sin(2 * M_PI * 440.0 * double(index) / 16000.0));
            m_tone[2 * index] = char(sample & 0xff);
            m_tone[2 * index + 1] = char((sample >> 8) & 0xff);
        }
        m_socket.setProxy(QNetworkProxy::NoProxy);
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, &m_socket, [this](const QString &text) {
            if (!m_begun.isValid() && text.contains(QLatin1String("\"Begin\""))) {
                m_longestWaitMs = std::max(m_longestWaitMs, m_waiting.elapsed());
                m_begun.start();
                m_sentMs = 0;
                m_send.start();
            }
            // Each ended turn once, not again in its formatted form.
            if (text.contains(QLatin1String("\"end_of_turn\":true"))
                && text.contains(QLatin1String("\"turn_is_formatted\":false")))
                ++m_turns;
        });
        QObject::connect(&m_socket, &QWebSocket::disconnected, &m_socket, [this] {
            m_send.stop();
            if (m_begun.isValid()) {
                m_servedMs += m_begun.elapsed();
                m_waiting.start();
            } else {
                ++m_refused;
            }
            m_begun.invalidate();
            if (!m_stopping)
                QTimer::singleShot(m_retryMs, &m_socket, [this] { open(); });
        });
        m_send.setInterval(100);
        QObject::connect(&m_send, &QTimer::timeout, &m_socket, [this] {
            m_socket.sendBinaryMessage(nextAudio());
            m_sentMs += 100;
        });
        m_waiting.start();
        open();
    }

    ~ToneStream()
    {
        m_stopping = true;
        m_socket.abort();
    }

    void setPattern(Pattern pattern) { m_pattern = pattern; }
    bool isBegun() const { return m_begun.isValid(); }
    int refused() const { return m_refused; }
    int turns() const { return m_turns; }
    qint64 servedMs() const { return m_servedMs + (m_begun.isValid() ? m_begun.elapsed() : 0); }
    qint64 longestWaitMs() const { return m_begun.isValid() ? m_longestWaitMs : std::max(m_longestWaitMs, m_waiting.elapsed()); }

private:
    QByteArray nextAudio() const
    {
        QByteArray silence(m_tone.size(), '\0');
        if (m_pattern.clickEveryMs > 0) {
            if (m_sentMs % m_pattern.clickEveryMs == 0) {
                silence[0] = char(0xff); // 32767, little-endian
                silence[1] = char(0x7f);
            }
            return silence;
        }
        const int cycle = m_pattern.soundMs + m_pattern.silenceMs;
        return m_sentMs % cycle < m_pattern.soundMs ? m_tone : silence;
    }

    void open()
    {
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/v3/ws?%2").arg(m_port).arg(StreamQueryItems().text())));
        request.setRawHeader("Authorization", m_key.toUtf8());
        m_socket.open(request);
    }

    quint16 m_port;
    QString m_key;
    int m_retryMs;
    Pattern m_pattern;
    QByteArray m_tone;
    QWebSocket m_socket;
    QTimer m_send;
    QElapsedTimer m_begun;
    QElapsedTimer m_waiting; // since it was opened first or last closed
    qint64 m_longestWaitMs = 0;
    qint64 m_sentMs = 0; // since "Begin"
    int m_refused = 0;
    int m_turns = 0;
    qint64 m_servedMs = 0;
    bool m_stopping = false;
};

// Runs the event loop for ms.
void waitFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A backend of its own for the speech-stream rows, with turn texts from a script (no decoders),
// the further options given and users signed in: each of a company of its own, or of none.
class SpeechBackend
{
public:
    SpeechBackend(const QString &program, const QList<bool> &ofCompany, QStringList options)
    {
        {
            SystemClock clock;
            const Database database(m_data.path() + QStringLiteral("/verbalo-backend.sqlite"));
            const UserDirectory users(database);
            SessionStore sessions(database, clock, 3600);
            for (qsizetype index = 0; index < ofCompany.size(); ++index) {
                const QString companyId = ofCompany.at(index)
                    ? users.addCompany({QStringLiteral("Company %1").arg(index), QStringLiteral("organization"),
                                        QStringLiteral("business"), {}})
                    : QString();
                const QString userId = users.addUser({QStringLiteral("user%1@mailbox.example").arg(index),
                                                      QStringLiteral("company_user"), companyId, {}, {}, {}});
                m_tokens.append(sessions.issue(userId).accessToken);
            }
        }
        if (!m_script.open() || m_script.write("can you hear me\n") < 0 || !m_script.flush())
            return;
        options << QStringLiteral("--data-dir") << m_data.path() << QStringLiteral("--stt-script")
                << m_script.fileName();
        port = BackendProcess::start(m_process, program, options, "bench_backend_hostile");
    }

    ~SpeechBackend()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    qint64 pid() const { return m_process.processId(); }
    // A new transcription key of the user.
    QString keyOf(qsizetype user) const
    {
        return QJsonDocument::fromJson(send(*port, {"GET", QStringLiteral("/in-meeting-assistant/transcription/credentials"),
                                                    {}, {}, m_tokens.at(user)}))
            .object()
            .value(QLatin1String("api_key"))
            .toString();
    }

    std::optional<quint16> port;

private:
    QTemporaryDir m_data;
    QTemporaryFile m_script;
    QStringList m_tokens;
    QProcess m_process;
};

// 16 free sign-ups flood 31 slots while a company's user tries a stream every second.
int reportSpeechStreamFlood(const QString &program)
{
    constexpr int kSlots = 31;
    constexpr int kSignUps = 16;
    constexpr int kSettleMs = 5000;
    constexpr int kSpeechRowMs = 20'000;
    QList<bool> ofCompany(kSignUps, false);
    ofCompany.append(true); // the other company's user, last
    const SpeechBackend backend(program, ofCompany, {QStringLiteral("--stt-max-streams"), QString::number(kSlots)});
    if (!backend.port)
        return 1;
    std::vector<std::unique_ptr<ToneStream>> flood;
    for (int index = 0; index < kSignUps; ++index) {
        const QString key = backend.keyOf(index);
        flood.push_back(std::make_unique<ToneStream>(*backend.port, key, 200));
        flood.push_back(std::make_unique<ToneStream>(*backend.port, key, 200));
    }
    waitFor(kSettleMs);
    const auto attackersBegun = [&flood] {
        return int(std::count_if(flood.begin(), flood.end(), [](const auto &stream) { return stream->isBegun(); }));
    };
    const int heldBefore = attackersBegun();
    const double cpuBefore = processorSeconds(backend.pid()).value_or(0);
    QElapsedTimer row;
    row.start();
    const ToneStream other(*backend.port, backend.keyOf(kSignUps), 1000);
    waitFor(kSpeechRowMs);
    const double cpuPercent =
        100.0 * (processorSeconds(backend.pid()).value_or(0) - cpuBefore) / (double(row.elapsed()) / 1000.0);
    const QString what = QStringLiteral("Speech streams (%1 slots) flooded by %2 free sign-ups, two streams each, ")
                             .arg(kSlots)
                             .arg(kSignUps);
    std::fprintf(stderr, "bench_backend_hostile: the flood held %d streams before the other company tried\n",
                 heldBefore);
    BenchReport::row(what + QStringLiteral("attacker's streams begun"), attackersBegun(), QStringLiteral("streams"), 0);
    BenchReport::row(what + QStringLiteral("other company's refusals in %1 s, one try a second").arg(kSpeechRowMs / 1000),
                     other.refused(), QStringLiteral("refusals"), 0);
    BenchReport::row(what + QStringLiteral("share of the time the other company's stream was served"),
                     100.0 * double(other.servedMs()) / double(row.elapsed()), QStringLiteral("%"), 0);
    BenchReport::row(what + QStringLiteral("backend resident memory"),
                     memoryTotalMegabytes(backend.pid(), "Rss").value_or(0), QStringLiteral("MB"), 0);
    BenchReport::row(what + QStringLiteral("backend processor time"), cpuPercent, QStringLiteral("% of a core"), 0);
    return 0;
}

// `slots` slots, as many meetings of companies of their own, and a quiet one that gives way to one
// more after the idle time-out (5 s) and tries again every second; the others speak in `talking`'s
// pattern. After `quietMs` more its speech resumes (3 s, then a 3 s pause, over and over): how long
// until its first turn comes back (the row's length when none does), the turns it gets in the
// row, and the backend's resident memory.
int reportQuietMeetingBack(const QString &program, int slots, ToneStream::Pattern talking, int quietMs,
                           const QString &what)
{
    constexpr int kLongestMs = 60'000;
    const SpeechBackend backend(program, QList<bool>(slots + 1, true),
                                {QStringLiteral("--stt-max-streams"), QString::number(slots),
                                 QStringLiteral("--stt-idle-timeout"), QStringLiteral("5")});
    if (!backend.port)
        return 1;
    ToneStream quiet(*backend.port, backend.keyOf(0), 1000, {0, 100});
    std::vector<std::unique_ptr<ToneStream>> others;
    for (int index = 1; index < slots; ++index)
        others.push_back(std::make_unique<ToneStream>(*backend.port, backend.keyOf(index), 1000, talking));
    waitFor(7000);
    others.push_back(std::make_unique<ToneStream>(*backend.port, backend.keyOf(slots), 1000, talking));
    waitFor(quietMs);
    const int turnsBefore = quiet.turns();
    quiet.setPattern({3000, 3000});
    QElapsedTimer resumed;
    resumed.start();
    while (quiet.turns() == turnsBefore && !resumed.hasExpired(kLongestMs))
        waitFor(100);
    const qint64 firstTurnMs = std::min<qint64>(resumed.elapsed(), kLongestMs);
    waitFor(int(kLongestMs - firstTurnMs));
    std::fprintf(stderr, "bench_backend_hostile: the quiet meeting was refused %d times\n", quiet.refused());
    const QString row = QStringLiteral("Speech streams (%1 slots, %2 meetings), a quiet meeting that gave way, %3: ")
                            .arg(slots)
                            .arg(slots + 1)
                            .arg(what);
    BenchReport::row(row + QStringLiteral("its first turn after its speech resumed (at most %1 s)").arg(kLongestMs / 1000),
                     double(firstTurnMs) / 1000.0, QStringLiteral("s"), 1);
    BenchReport::row(row + QStringLiteral("its turns in the %1 s after its speech resumed").arg(kLongestMs / 1000),
                     quiet.turns() - turnsBefore, QStringLiteral("turns"), 0);
    BenchReport::row(row + QStringLiteral("backend resident memory"),
                     memoryTotalMegabytes(backend.pid(), "Rss").value_or(0), QStringLiteral("MB"), 0);
    return 0;
}

int reportQuietMeetingsBack(const QString &program)
{
    return reportQuietMeetingBack(program, 3, {3000, 3000}, 5000, QStringLiteral("the others speak 3 s, pause 3 s"))
        + reportQuietMeetingBack(program, 4, {1000, 500}, 20'000,
                                 QStringLiteral("the others talk on (1 s, a 0.5 s gap), it is quiet 20 s more"));
}

// Four slots held by four meetings of companies of their own that talk on (1 s, a 0.5 s gap) and
// have held them for more than a turn, while a fifth company's meeting, which speaks 3 s and
// pauses 3 s, tries a stream every second for 20 s: its refusals, how long until it was first
// served, the share of the time it was served and the turns it got, and the backend's resident
// memory.
int reportNewcomerAmongTalkers(const QString &program)
{
    constexpr int kSlots = 4;
    constexpr int kNewcomerRowMs = 20'000;
    const SpeechBackend backend(program, QList<bool>(kSlots + 1, true),
                                {QStringLiteral("--stt-max-streams"), QString::number(kSlots)});
    if (!backend.port)
        return 1;
    std::vector<std::unique_ptr<ToneStream>> talkers;
    for (int index = 0; index < kSlots; ++index)
        talkers.push_back(
            std::make_unique<ToneStream>(*backend.port, backend.keyOf(index), 1000, ToneStream::Pattern{1000, 500}));
    waitFor(12'000);
    QElapsedTimer row;
    row.start();
    const ToneStream newcomer(*backend.port, backend.keyOf(kSlots), 1000, {3000, 3000});
    waitFor(kNewcomerRowMs);
    const QString what = QStringLiteral("Speech streams (%1 slots) held by %1 meetings that talk on, a fifth company's "
                                        "meeting trying every second, ")
                             .arg(kSlots);
    BenchReport::row(what + QStringLiteral("its refusals in %1 s").arg(kNewcomerRowMs / 1000), newcomer.refused(),
                     QStringLiteral("refusals"), 0);
    BenchReport::row(
        what + QStringLiteral("the longest it went without a stream (at most %1 s)").arg(kNewcomerRowMs / 1000),
        double(newcomer.longestWaitMs()) / 1000.0, QStringLiteral("s"), 1);
    BenchReport::row(what + QStringLiteral("share of the time it was served"),
                     100.0 * double(newcomer.servedMs()) / double(row.elapsed()), QStringLiteral("%"), 0);
    BenchReport::row(what + QStringLiteral("its turns"), newcomer.turns(), QStringLiteral("turns"), 0);
    BenchReport::row(what + QStringLiteral("backend resident memory"),
                     memoryTotalMegabytes(backend.pid(), "Rss").value_or(0), QStringLiteral("MB"), 0);
    return 0;
}

// Clients that break the protocol within their stream's upgrade (bytes that are no frame, sent with
// the upgrade request), one after another for 30 s, half of them beyond the user's two streams:
// how many came and went, and how much the backend's resident memory rose.
int reportBrokenUpgrades(const QString &program)
{
    constexpr int kBrokenRowMs = 30'000;
    const SpeechBackend backend(program, {true}, {});
    if (!backend.port)
        return 1;
    const QString key = backend.keyOf(0);
    const QByteArray upgrade = "GET /v3/ws?" + StreamQueryItems().text().toLatin1()
        + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(*backend.port)
        + "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
          "Sec-WebSocket-Version: 13\r\nAuthorization: "
        + key.toLatin1() + "\r\n\r\nno frame at all";
    const double before = memoryTotalMegabytes(backend.pid(), "Rss").value_or(0);
    int clients = 0;
    QElapsedTimer row;
    row.start();
    while (row.elapsed() < kBrokenRowMs) {
        QTcpSocket client;
        client.connectToHost(QStringLiteral("127.0.0.1"), *backend.port);
        if (client.waitForConnected(5000)) {
            client.write(upgrade);
            client.waitForDisconnected(1000);
        }
        client.abort();
        ++clients;
    }
    waitFor(1000);
    std::fprintf(stderr, "bench_backend_hostile: %d clients broke the protocol within their upgrade\n", clients);
    BenchReport::row(QStringLiteral("Backend, resident memory rise after clients broke the protocol within their "
                                    "speech stream's upgrade for %1 s")
                         .arg(kBrokenRowMs / 1000),
                     memoryTotalMegabytes(backend.pid(), "Rss").value_or(0) - before, QStringLiteral("MB"), 0);
    return 0;
}

// Free sign-ups, one stream each, hold every slot with digital silence and one full-scale sample
// every 20 s (a click: no words) while two meetings of companies of their own, speaking 3 s and
// pausing 3 s, try a stream every second: the share of the time they were served, the longest one
// went without a stream, and the backend's resident memory.
int reportClickingSignUps(const QString &program)
{
    constexpr int kSlots = 32;
    constexpr int kSettleMs = 5000;
    constexpr int kClickRowMs = 30'000;
    QList<bool> ofCompany(kSlots, false);
    ofCompany << true << true; // the two meetings' users, last
    const SpeechBackend backend(program, ofCompany, {QStringLiteral("--stt-max-streams"), QString::number(kSlots)});
    if (!backend.port)
        return 1;
    std::vector<std::unique_ptr<ToneStream>> signUps;
    for (int index = 0; index < kSlots; ++index)
        signUps.push_back(std::make_unique<ToneStream>(*backend.port, backend.keyOf(index), 200,
                                                       ToneStream::Pattern{0, 0, 20'000}));
    waitFor(kSettleMs);
    QElapsedTimer row;
    row.start();
    const ToneStream first(*backend.port, backend.keyOf(kSlots), 1000, {3000, 3000});
    const ToneStream second(*backend.port, backend.keyOf(kSlots + 1), 1000, {3000, 3000});
    waitFor(kClickRowMs);
    const QString what =
        QStringLiteral("Speech streams (%1 slots) held by %1 free sign-ups sending silence with a click every 20 s, ")
            .arg(kSlots);
    BenchReport::row(what + QStringLiteral("share of the time two other companies' meetings were served"),
                     100.0 * double(first.servedMs() + second.servedMs()) / double(2 * row.elapsed()),
                     QStringLiteral("%"), 0);
    BenchReport::row(what + QStringLiteral("the longest a meeting went without a stream (at most %1 s)").arg(kClickRowMs / 1000),
                     double(std::max(first.longestWaitMs(), second.longestWaitMs())) / 1000.0, QStringLiteral("s"), 1);
    BenchReport::row(what + QStringLiteral("backend resident memory"),
                     memoryTotalMegabytes(backend.pid(), "Rss").value_or(0), QStringLiteral("MB"), 0);
    return 0;
}

// Free sign-ups of one address, one stream each, sending digital silence with a click every 20 s
// (no words), more of them than slots, with an idle time-out of 2 s: a stream without words for
// that long gives way to a newcomer, and its user, who holds a claim then, comes back at once and
// waits for a slot, keeping the audio it is sent. The most streams open at once (with a slot or
// waiting) and the backend's resident memory.
int reportWaitingSignUps(const QString &program)
{
    constexpr int kSlots = 8;
    constexpr int kSignUps = 40;
    constexpr int kWaitingRowMs = 40'000;
    const SpeechBackend backend(program, QList<bool>(kSignUps, false),
                                {QStringLiteral("--stt-max-streams"), QString::number(kSlots),
                                 QStringLiteral("--stt-idle-timeout"), QStringLiteral("2")});
    if (!backend.port)
        return 1;
    std::vector<std::unique_ptr<ToneStream>> signUps;
    for (int index = 0; index < kSignUps; ++index)
        signUps.push_back(
            std::make_unique<ToneStream>(*backend.port, backend.keyOf(index), 200, ToneStream::Pattern{0, 0, 20'000}));
    qsizetype mostOpen = 0;
    double mostResident = 0;
    QElapsedTimer row;
    row.start();
    while (row.elapsed() < kWaitingRowMs) {
        waitFor(500);
        mostOpen = std::max(mostOpen, qsizetype(std::count_if(signUps.begin(), signUps.end(), [](const auto &stream) {
                                return stream->isBegun();
                            })));
        mostResident = std::max(mostResident, memoryTotalMegabytes(backend.pid(), "Rss").value_or(0));
    }
    const QString what = QStringLiteral("Speech streams (%1 slots) of %2 free sign-ups of one address whose silent "
                                        "streams give way and come back to wait, ")
                             .arg(kSlots)
                             .arg(kSignUps);
    BenchReport::row(what + QStringLiteral("the most open at once, with a slot or waiting"), double(mostOpen),
                     QStringLiteral("streams"), 0);
    BenchReport::row(what + QStringLiteral("backend resident memory at most"), mostResident, QStringLiteral("MB"), 0);
    return 0;
}

// A backend that holds back its replies to new live meetings for a minute, a company that keeps
// all its connections waiting for them, and another company's reads meanwhile; false when the
// backend did not start.
bool waitingRepliesRow(const QString &program)
{
    QTemporaryDir data;
    const Prepared prepared = prepare(data.path(), 0);
    QProcess backend;
    const auto port = BackendProcess::start(backend, program,
                                            {QStringLiteral("--data-dir"), data.path(),
                                             QStringLiteral("--slow-live-meeting"), QStringLiteral("create=60000")},
                                            "bench_backend_hostile");
    if (!port)
        return false;
    const QByteArray body = json({{QStringLiteral("started_datetime_utc"),
                                   WireFormat::timestamp(QDateTime::currentMSecsSinceEpoch() - 3600'000)},
                                  {QStringLiteral("meeting_application"), QStringLiteral("zoom")}});
    {
        const PeakResident resident(backend.processId());
        const Trickle waiting(*port, kWaitingConnections,
                              "POST /meeting/live HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(*port)
                                  + "\r\nAuthorization: Bearer " + prepared.uploadingToken.toLatin1()
                                  + "\r\nContent-Type: application/json\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body,
                              0);
        report(QStringLiteral("%1 connections of one company waiting for their replies, GET /meeting/user")
                   .arg(kWaitingConnections),
               probe(*port, {"GET", QStringLiteral("/meeting/user"), {}, {}, prepared.otherToken}, 200), waiting,
               resident);
    }
    backend.kill();
    backend.waitForFinished(5000);
    return true;
}

// A backend of its own for the rows of what one holder may take, with users made by `populate`
// (which gives their tokens by role) and the further options given.
class HoldersBackend
{
public:
    using Tokens = QHash<QString, QStringList>;
    using Populate = std::function<void(const Database &database, Tokens &tokens)>;

    HoldersBackend(const QString &program, const Populate &populate, QStringList options = {})
    {
        {
            const Database database(m_data.path() + QStringLiteral("/verbalo-backend.sqlite"));
            populate(database, m_tokens);
        }
        options << QStringLiteral("--data-dir") << m_data.path();
        port = BackendProcess::start(m_process, program, options, "bench_backend_hostile");
    }

    ~HoldersBackend()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    QString token(const QString &role, int index = 0) const { return m_tokens.value(role).value(index); }
    QStringList tokens(const QString &role) const { return m_tokens.value(role); }
    qint64 pid() const { return m_process.processId(); }

    std::optional<quint16> port;

    // A user of a company of its own (none: a user without one, as anyone who signs up is), with
    // `meetings` meetings of `lines` transcript lines each; its token.
    static QString addUser(const Database &database, const QString &company, int meetings = 0, int lines = 0)
    {
        SystemClock clock;
        const UserDirectory users(database);
        static int made = 0;
        const QString companyId = company.isEmpty()
            ? QString()
            : users.addCompany({company, QStringLiteral("organization"), QStringLiteral("business"), {}});
        const QString userId = users.addUser({QStringLiteral("holder%1@bench.example").arg(++made),
                                              QStringLiteral("company_user"), companyId, {}, {}, {}});
        QJsonArray transcript;
        const qint64 start = QDateTime::currentMSecsSinceEpoch() - 3600'000;
        for (int line = 0; line < lines; ++line) {
            transcript.append(QJsonObject{{QStringLiteral("speaker"), QStringLiteral("Customer")},
                                          {QStringLiteral("text"), QStringLiteral("Can you report per region?")},
                                          {QStringLiteral("timestamp"), WireFormat::timestamp(start + line * 500)}});
        }
        const MeetingStore store(database);
        Database::Transaction transaction(database);
        for (int meeting = 0; meeting < meetings; ++meeting) {
            store.add({companyId, userId, QStringLiteral("Review %1").arg(meeting), QStringLiteral("zoom"), start,
                       start + 3 * 3600'000, {}, transcript, {}, QStringLiteral("discovery"), {}, {}, std::nullopt});
        }
        transaction.commit();
        return SessionStore(database, clock, 3600).issue(userId).accessToken;
    }

private:
    QTemporaryDir m_data;
    Tokens m_tokens;
    QProcess m_process;
};

// The lines of a transcript at the cap of a live meeting's lines: about 2.1 MB of JSON.
constexpr int kCappedLines = 20'000;

// A request on a connection of its own, its body sent at bytesPerSecond (in tenths of a second)
// with a pause of pauseMs after every pauseEvery bytes; the status of its reply (0: none) and
// how long it took.
struct Paced
{
    int status = 0;
    double seconds = 0;
};

Paced sendPaced(quint16 port, const QByteArray &head, const QByteArray &body, qint64 bytesPerSecond,
                qint64 pauseEvery, int pauseMs)
{
    QTcpSocket socket;
    QEventLoop loop;
    QElapsedTimer took;
    QByteArray received;
    qint64 sent = 0;
    qint64 sincePause = 0;
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &socket, [&] {
        const qint64 piece = std::min(bytesPerSecond / 10, body.size() - sent);
        if (piece <= 0)
            return;
        socket.write(body.mid(sent, piece));
        sent += piece;
        sincePause += piece;
        if (sincePause >= pauseEvery && sent < body.size()) {
            sincePause = 0;
            tick.stop();
            QTimer::singleShot(pauseMs, &tick, [&tick] { tick.start(); });
        }
    });
    QObject::connect(&socket, &QTcpSocket::connected, &socket, [&] {
        took.start();
        socket.write(head);
        tick.start();
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] {
        received += socket.readAll();
        if (received.contains("\r\n\r\n"))
            loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
    loop.exec();
    Paced paced;
    paced.seconds = double(took.elapsed()) / 1000;
    if (received.startsWith("HTTP/1.1 "))
        paced.status = received.mid(9, 3).toInt();
    return paced;
}

// Connections that each send `first`, then `request` `count` times, `batch` of them a second
// (0: all at once), and read their replies slowly, at bytesPerSecond (in tenths of a second);
// opened again a moment after the backend closes one.
class SlowReaders
{
public:
    struct Requests
    {
        QByteArray first;
        QByteArray request;
        int count = 0;
        int batch = 0;
    };

    SlowReaders(quint16 port, int connections, Requests requests, qint64 bytesPerSecond)
        : m_port(port)
        , m_requests(std::move(requests))
    {
        for (int index = 0; index < connections; ++index) {
            auto socket = std::make_unique<QTcpSocket>();
            QTcpSocket *raw = socket.get();
            raw->setReadBufferSize(bytesPerSecond);
            QObject::connect(raw, &QTcpSocket::connected, raw, [this, raw] { send(raw); });
            QObject::connect(raw, &QTcpSocket::disconnected, raw, [this, raw] {
                ++m_closed;
                QTimer::singleShot(200, raw, [this, raw] {
                    if (raw->state() == QAbstractSocket::UnconnectedState)
                        raw->connectToHost(QStringLiteral("127.0.0.1"), m_port);
                });
            });
            raw->connectToHost(QStringLiteral("127.0.0.1"), m_port);
            m_sockets.push_back(std::move(socket));
        }
        m_read.setInterval(100);
        QObject::connect(&m_read, &QTimer::timeout, [this, bytesPerSecond] {
            for (const auto &socket : m_sockets)
                socket->read(bytesPerSecond / 10);
        });
        m_read.start();
    }

    ~SlowReaders() { closeAll(m_sockets); }

    int closed() const { return m_closed; }

private:
    // Sends the requests on the connection just opened; batches go on until the connection ends.
    void send(QTcpSocket *socket)
    {
        socket->write(m_requests.first);
        const int batch = m_requests.batch > 0 ? m_requests.batch : m_requests.count;
        auto left = std::make_shared<int>(m_requests.count);
        auto *sending = new QTimer(socket);
        const auto sendBatch = [this, socket, left, batch, sending] {
            const int now = std::min(*left, batch);
            socket->write(m_requests.request.repeated(now));
            *left -= now;
            if (*left == 0)
                sending->deleteLater();
        };
        QObject::connect(sending, &QTimer::timeout, socket, sendBatch);
        QObject::connect(socket, &QTcpSocket::disconnected, sending, &QObject::deleteLater);
        sending->start(1000);
        sendBatch();
    }

    quint16 m_port;
    Requests m_requests;
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
    QTimer m_read;
    int m_closed = 0;
};

QByteArray signedInHead(QByteArray requestLine, quint16 port, const QString &token)
{
    return requestLine + "\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\nAuthorization: Bearer "
        + token.toLatin1() + "\r\n";
}

// The report of the other company's waits while an attack held the backend, with their median
// and (when asked) their 99th percentile, and the backend's resident memory at most.
void reportWaits(const QString &what, const Probed &probed, const PeakResident &resident, bool withP99)
{
    reportWithMedian(what, probed);
    if (withP99)
        BenchReport::row(QStringLiteral("Backend under attack, other client's 99th percentile wait: ") + what,
                         percentile(probed.waitsMs, 0.99), QStringLiteral("ms"), 0);
    BenchReport::row(QStringLiteral("Backend under attack, resident memory: ") + what, resident.most(),
                     QStringLiteral("MB"), 0);
}

// Four companies each keep four uploads of a 40 KB PDF whose check runs to its limit (its opening
// expands 3 GB, some 20 s of processor time), each sent again once answered, while another
// company uploads a 1-page PDF 50 ms after each reply for a minute. False when the backend did not
// start.
bool reportCheckFlood(const QString &program)
{
    constexpr int kAttackers = 4;
    constexpr int kChecksEach = 4;
    constexpr int kSettleMs = 15'000;
    constexpr int kFloodRowMs = 60'000;
    const QString attacker = QStringLiteral("attacker");
    const QString other = QStringLiteral("other");
    const HoldersBackend backend(program, [&](const Database &database, HoldersBackend::Tokens &tokens) {
        tokens[other] << HoldersBackend::addUser(database, QStringLiteral("Other"));
        for (int index = 0; index < kAttackers; ++index)
            tokens[attacker] << HoldersBackend::addUser(database, QStringLiteral("Checks %1").arg(index));
    });
    if (!backend.port)
        return false;
    MultipartBody longForm;
    longForm.text(QStringLiteral("name"), QStringLiteral("Claims"))
        .text(QStringLiteral("type"), QStringLiteral("file"))
        .file("claims.pdf", longOpeningPdf(3LL * 1024 * 1024 * 1024));
    const QByteArray longBody = longForm.finish();
    std::vector<std::unique_ptr<Uploading>> attackers;
    for (const QString &token : backend.tokens(attacker)) {
        attackers.push_back(
            std::make_unique<Uploading>(*backend.port, kChecksEach,
                                        signedInHead("POST /knowledge-base HTTP/1.1", *backend.port, token)
                                            + "Content-Type: " + longForm.contentType() + "\r\nContent-Length: "
                                            + QByteArray::number(longBody.size()) + "\r\n\r\n" + longBody));
    }
    waitFor(kSettleMs);
    MultipartBody smallForm;
    smallForm.text(QStringLiteral("name"), QStringLiteral("Rates"))
        .text(QStringLiteral("type"), QStringLiteral("file"))
        .file("rates.pdf", testPdf({{QStringLiteral("Freight rates")}}));
    const PeakResident resident(backend.pid());
    const Probed probed = probe(
        *backend.port,
        {"POST", QStringLiteral("/knowledge-base"), smallForm.finish(), smallForm.contentType(), backend.token(other)},
        200, kProbeGapMs, kFloodRowMs);
    int answered = 0;
    for (const auto &uploads : attackers)
        answered += uploads->answered();
    std::fprintf(stderr, "bench_backend_hostile: %d of the attackers' uploads answered\n", answered);
    reportWaits(QStringLiteral("%1 companies keeping %2 PDF checks each running to the limit, another company's "
                               "1-page PDF upload")
                    .arg(kAttackers)
                    .arg(kChecksEach),
                probed, resident, false);
    return true;
}

// Three companies, each with 40 meetings at the transcript's cap, ask for them all
// (GET /meeting/user?limit=40, about 86 MB) on three connections each, again as soon as a reply
// is read whole, while another company reads its own short list. False when the backend did not
// start.
bool reportReadingFlood(const QString &program)
{
    constexpr int kReaders = 3;
    constexpr int kConnectionsEach = 3;
    constexpr int kMeetings = 40;
    constexpr int kFloodRowMs = 30'000;
    const QString reader = QStringLiteral("reader");
    const QString other = QStringLiteral("other");
    const HoldersBackend backend(program, [&](const Database &database, HoldersBackend::Tokens &tokens) {
        tokens[other] << HoldersBackend::addUser(database, QStringLiteral("Other"), 3, 20);
        for (int index = 0; index < kReaders; ++index) {
            tokens[reader] << HoldersBackend::addUser(database, QStringLiteral("Readings %1").arg(index), kMeetings,
                                                      kCappedLines);
        }
    });
    if (!backend.port)
        return false;
    std::vector<std::unique_ptr<Pipelining>> readers;
    for (const QString &token : backend.tokens(reader)) {
        const QByteArray request =
            signedInHead("GET /meeting/user?limit=" + QByteArray::number(kMeetings) + " HTTP/1.1", *backend.port, token)
            + "\r\n";
        for (int index = 0; index < kConnectionsEach; ++index)
            readers.push_back(std::make_unique<Pipelining>(*backend.port, request, Pipelining::Replies::Read, 1, 0));
    }
    waitFor(3000);
    const PeakResident resident(backend.pid());
    const Probed probed = probe(*backend.port, {"GET", QStringLiteral("/meeting/user"), {}, {}, backend.token(other)},
                                200, kProbeGapMs, kFloodRowMs);
    int answered = 0;
    for (const auto &each : readers)
        answered += each->answered();
    std::fprintf(stderr, "bench_backend_hostile: %d of the flood's lists read\n", answered);
    reportWaits(QStringLiteral("%1 companies reading their %2 capped meetings (86 MB) on %3 connections each, "
                               "another company's GET /meeting/user")
                    .arg(kReaders)
                    .arg(kMeetings)
                    .arg(kConnectionsEach),
                probed, resident, true);
    return true;
}

// The rows of a holder's ledger, each on a backend of its own: what honest users were cut by, and
// the variants of the attacks on what one holder may hold. The other company's requests are
// probed meanwhile; the backend's resident memory is the most it held. False when a backend did
// not start.
bool reportHolderRows(const QString &program)
{
    const QString other = QStringLiteral("other");
    // The sign-in's first step, before anyone is signed in: the login address.
    const Request signInFirstStep{"POST",
                                  QStringLiteral("/auth/login-url/google"),
                                  json({{QStringLiteral("redirect_uri"), QStringLiteral("verbalo://oauth/callback")},
                                        {QStringLiteral("code_verifier"), QString(43, QLatin1Char('v'))}}),
                                  "application/json",
                                  {}};
    const auto probed = [&](const HoldersBackend &backend, const QString &what, const Request &request, int wanted) {
        const PeakResident resident(backend.pid());
        report(what, probe(*backend.port, request, wanted));
        BenchReport::row(QStringLiteral("Backend under attack, resident memory: ") + what, resident.most(),
                         QStringLiteral("MB"), 0);
    };
    {
        // A user whose ten newest meetings are three hours long or more: a reply of about 21 MB.
        const HoldersBackend backend(program, [&](const Database &database, HoldersBackend::Tokens &tokens) {
            tokens[other] << HoldersBackend::addUser(database, QStringLiteral("Long Meetings"), 10, kCappedLines);
        });
        if (!backend.port)
            return false;
        probed(backend, QStringLiteral("no attack, a user's ten long meetings (21 MB), GET /meeting/user?limit=10"),
               {"GET", QStringLiteral("/meeting/user?limit=10"), {}, {}, backend.token(other)}, 200);
    }
    {
        // A 25 MB upload at 1 MB/s with a 4 s pause every 5 MB.
        const HoldersBackend backend(program, [&](const Database &database, HoldersBackend::Tokens &tokens) {
            tokens[other] << HoldersBackend::addUser(database, QStringLiteral("Uploading"));
        });
        if (!backend.port)
            return false;
        MultipartBody form;
        form.text(QStringLiteral("name"), QStringLiteral("Freight"))
            .text(QStringLiteral("type"), QStringLiteral("file"))
            .file("freight.txt", QByteArray("Freight is booked a week ahead. ")
                                     .repeated(UploadSizes::kMaximumKnowledgeFileBytes / 32));
        const QByteArray body = form.finish();
        const Paced paced = sendPaced(*backend.port,
                                      signedInHead("POST /knowledge-base HTTP/1.1", *backend.port,
                                                   backend.token(other))
                                          + "Content-Type: " + form.contentType() + "\r\nContent-Length: "
                                          + QByteArray::number(body.size()) + "\r\n\r\n",
                                      body, UploadSizes::kMegabyte, 5 * UploadSizes::kMegabyte, 4000);
        std::fprintf(stderr, "bench_backend_hostile: the paced upload was answered %d after %.1f s\n", paced.status,
                     paced.seconds);
        BenchReport::row(QStringLiteral("Backend, a 25 MB upload at 1 MB/s with a 4 s pause every 5 MB taken"),
                         paced.status == 200 ? 100 : 0, QStringLiteral("%"), 0);
    }
    // 16 companies' sign-ups each put a reply held back a minute first (a new live meeting without
    // its body), then reads of their meetings (about 1 MB each) behind it: `reads` of them, or (0)
    // as many as leave 248 MiB unread in all; while another company's user, with `otherMeetings`
    // meetings of `otherLines` lines, reads at full speed.
    const auto reportReadsBehindASlowReply = [&](int reads, int otherMeetings, int otherLines, const QString &what,
                                                 const QString &otherPath) {
        const HoldersBackend backend(
            program,
            [&](const Database &database, HoldersBackend::Tokens &tokens) {
                tokens[other] << HoldersBackend::addUser(database, QStringLiteral("Other"), otherMeetings, otherLines);
                for (int index = 0; index < 16; ++index) {
                    tokens[QStringLiteral("signed-up")]
                        << HoldersBackend::addUser(database, QStringLiteral("Sign-up %1").arg(index), 10, 1000);
                }
            },
            {QStringLiteral("--slow-live-meeting"), QStringLiteral("create=60000")});
        if (!backend.port)
            return false;
        const QString theirs = QStringLiteral("/meeting/user?limit=10");
        if (reads == 0) {
            const qint64 listBytes =
                send(*backend.port, {"GET", theirs, {}, {}, backend.token(QStringLiteral("signed-up"))}).size();
            reads = int(std::min<qint64>(63, 248LL * 1024 * 1024 / 16 / std::max<qint64>(1, listBytes)));
            std::fprintf(stderr, "bench_backend_hostile: %d reads of %lld bytes behind each slow reply\n", reads,
                         qint64(listBytes));
        }
        std::vector<std::unique_ptr<SlowReaders>> holding;
        for (const QString &token : backend.tokens(QStringLiteral("signed-up"))) {
            holding.push_back(std::make_unique<SlowReaders>(
                *backend.port, 1,
                SlowReaders::Requests{
                    signedInHead("POST /meeting/live HTTP/1.1", *backend.port, token) + "Content-Length: 0\r\n\r\n",
                    signedInHead("GET " + theirs.toLatin1() + " HTTP/1.1", *backend.port, token) + "\r\n", reads, 0},
                1024 * 1024));
        }
        waitFor(5000);
        probed(backend, what, {"GET", otherPath, {}, {}, backend.token(other)}, 200);
        return true;
    };
    if (!reportReadsBehindASlowReply(
            63, 0, 0,
            QStringLiteral("16 sign-ups each with 63 reads of large meetings behind a slow reply, GET /meeting/user"),
            QStringLiteral("/meeting/user")))
        return false;
    {
        // 100 connections without a sign-in each ask 15.5 MB of pictures and read 1 MB every 10 s.
        const HoldersBackend backend(program, [&](const Database &database, HoldersBackend::Tokens &tokens) {
            tokens[other] << HoldersBackend::addUser(database, QStringLiteral("Other"));
        });
        if (!backend.port)
            return false;
        const QByteArray picture = "GET /tutorial/light/answer_and_notes.png HTTP/1.1\r\nHost: 127.0.0.1:"
            + QByteArray::number(*backend.port) + "\r\n\r\n";
        // Within the requests a connection may have in flight.
        auto readers = std::make_unique<SlowReaders>(*backend.port, 100,
                                                     SlowReaders::Requests{{}, picture, 330, 32}, 100 * 1024);
        probed(backend,
               QStringLiteral("100 connections without a sign-in each owed 15.5 MB, read at 100 KB/s, GET /meeting/user"),
               {"GET", QStringLiteral("/meeting/user"), {}, {}, backend.token(other)}, 200);
        std::fprintf(stderr, "bench_backend_hostile: the slow readers were closed %d times\n", readers->closed());
        readers.reset();
        waitFor(3000);
        BenchReport::row(QStringLiteral("Backend, resident memory 3 s after 100 connections without a sign-in each "
                                        "owed 15.5 MB closed"),
                         memoryTotalMegabytes(backend.pid(), "Rss").value_or(0), QStringLiteral("MB"), 0);
    }
    // Four holders' users send bodies while another company's requests are probed: two of them
    // 1.05 MB JSON bodies at jsonBytesPerSecond, then four of them 32 MiB bodies at 1.2 MB/s. The
    // users are free sign-ups without a company, from this one address (one holder), or each of a
    // company of its own (four holders).
    const auto reportBodyHolders = [&](const QString &whose, bool ofCompanies, int jsonBytesPerSecond) {
        const HoldersBackend backend(program, [&](const Database &database, HoldersBackend::Tokens &tokens) {
            tokens[other] << HoldersBackend::addUser(database, QStringLiteral("Other"));
            for (int index = 0; index < 4; ++index) {
                tokens[QStringLiteral("sending")] << HoldersBackend::addUser(
                    database, ofCompanies ? QStringLiteral("Sending %1").arg(index) : QString());
            }
        });
        if (!backend.port)
            return false;
        const QString meetingId =
            QJsonDocument::fromJson(send(*backend.port,
                                         {"POST", QStringLiteral("/meeting/live"),
                                          json({{QStringLiteral("started_datetime_utc"),
                                                 WireFormat::timestamp(QDateTime::currentMSecsSinceEpoch() - 3600'000)},
                                                {QStringLiteral("meeting_application"), QStringLiteral("zoom")}}),
                                          "application/json", backend.token(other)}))
                .object()
                .value(QLatin1String("id"))
                .toString();
        const Request transcriptPut{"PUT", QStringLiteral("/meeting/live/") + meetingId, transcript(1500 * 1024),
                                    "application/json", backend.token(other)};
        {
            std::vector<std::unique_ptr<Trickle>> bodies;
            for (int index = 0; index < 2; ++index) {
                bodies.push_back(std::make_unique<Trickle>(
                    *backend.port, 1,
                    signedInHead("PUT /meeting/live/" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces)
                                     + " HTTP/1.1",
                                 *backend.port, backend.token(QStringLiteral("sending"), index))
                        + "Content-Type: application/json\r\nContent-Length: 1100000\r\n\r\n",
                    jsonBytesPerSecond));
            }
            probed(backend,
                   QStringLiteral("two %1' 1.05 MB JSON bodies at %2 KB/s, 1.5 MB transcript PUT")
                       .arg(whose)
                       .arg(jsonBytesPerSecond / 1024),
                   transcriptPut, 200);
        }
        std::vector<std::unique_ptr<Trickle>> bodies;
        for (int index = 0; index < 4; ++index) {
            bodies.push_back(std::make_unique<Trickle>(
                *backend.port, 1,
                signedInHead("POST /knowledge-base HTTP/1.1", *backend.port,
                             backend.token(QStringLiteral("sending"), index))
                    + "Content-Type: multipart/form-data; boundary=x\r\nContent-Length: 33554432\r\n\r\n",
                1200 * 1024));
        }
        const QString four = QStringLiteral("four %1' 32 MiB bodies at 1.2 MB/s, ").arg(whose);
        probed(backend, four + QStringLiteral("1.5 MB transcript PUT"), transcriptPut, 200);
        probed(backend, four + QStringLiteral("the sign-in's first step"), signInFirstStep, 200);
        if (!ofCompanies)
            return true;
        MultipartBody form;
        form.text(QStringLiteral("name"), QStringLiteral("Notes"))
            .text(QStringLiteral("type"), QStringLiteral("file"))
            .file("notes.txt", QByteArray(500 * 1024, 'a'));
        probed(backend, four + QStringLiteral("500 KB upload"),
               {"POST", QStringLiteral("/knowledge-base"), form.finish(), form.contentType(), backend.token(other)},
               200);
        probed(backend, four + QStringLiteral("a new live meeting"),
               {"POST", QStringLiteral("/meeting/live"),
                json({{QStringLiteral("started_datetime_utc"),
                       WireFormat::timestamp(QDateTime::currentMSecsSinceEpoch() - 60'000)},
                      {QStringLiteral("meeting_application"), QStringLiteral("zoom")}}),
                "application/json", backend.token(other)},
               200);
        return true;
    };
    if (!reportBodyHolders(QStringLiteral("free sign-ups"), false, 76 * 1024)
        || !reportBodyHolders(QStringLiteral("companies"), true, 38 * 1024))
        return false;
    {
        // Three sign-ups of a company of capped meetings read a hundred of them at a time.
        const HoldersBackend backend(program, [&](const Database &database, HoldersBackend::Tokens &tokens) {
            tokens[other] << HoldersBackend::addUser(database, QStringLiteral("Other"), 1, 100);
            tokens[QStringLiteral("reading")] << HoldersBackend::addUser(database, QStringLiteral("Reading"), 100,
                                                                         kCappedLines / 2);
        });
        if (!backend.port)
            return false;
        const Pipelining readings(*backend.port,
                                  signedInHead("GET /meeting/user?limit=100 HTTP/1.1", *backend.port,
                                               backend.token(QStringLiteral("reading")))
                                      + "\r\n",
                                  Pipelining::Replies::Read, 3, 0);
        probed(backend, QStringLiteral("readings of a hundred capped meetings, three at a time, GET /meeting/user"),
               {"GET", QStringLiteral("/meeting/user"), {}, {}, backend.token(other)}, 200);
    }
    {
        // 16 companies hold 16 connections each, all there are, each waiting for a reply held back
        // a minute (a new live meeting without its body; a connection closed is opened again).
        // Another company's client, and the sign-in's first step, each come on a new connection.
        const HoldersBackend backend(program,
                                     [&](const Database &database, HoldersBackend::Tokens &tokens) {
                                         tokens[other] << HoldersBackend::addUser(database, QStringLiteral("Other"));
                                         for (int index = 0; index < 16; ++index) {
                                             tokens[QStringLiteral("holding")] << HoldersBackend::addUser(
                                                 database, QStringLiteral("Holding %1").arg(index));
                                         }
                                     },
                                     {QStringLiteral("--slow-live-meeting"), QStringLiteral("create=60000")});
        if (!backend.port)
            return false;
        std::vector<std::unique_ptr<Trickle>> holding;
        for (const QString &token : backend.tokens(QStringLiteral("holding"))) {
            holding.push_back(std::make_unique<Trickle>(
                *backend.port, 16,
                signedInHead("POST /meeting/live HTTP/1.1", *backend.port, token) + "Content-Length: 0\r\n\r\n", 0));
        }
        waitFor(5000);
        const QString what = QStringLiteral("16 companies holding 16 connections each, their replies being made, ");
        probed(backend, what + QStringLiteral("GET /meeting/user on a new connection each"),
               {"GET", QStringLiteral("/meeting/user"), {}, {}, backend.token(other), true}, 200);
        Request signingIn = signInFirstStep;
        signingIn.newConnection = true;
        probed(backend, what + QStringLiteral("the sign-in's first step on a new connection each"), signingIn, 200);
        int opened = 0;
        for (const auto &connections : holding)
            opened += connections->opened();
        std::fprintf(stderr, "bench_backend_hostile: the 16 companies opened %d connections\n", opened);
    }
    // 16 companies each leave about 16 MB of replies unread, 248 MiB in all, while another's 21 MB
    // reply is read at full speed.
    return reportReadsBehindASlowReply(
        0, 10, kCappedLines,
        QStringLiteral("16 companies each leaving 16 MB of replies unread, another's ten "
                       "long meetings (21 MB) read at full speed, "
                       "GET /meeting/user?limit=10"),
        QStringLiteral("/meeting/user?limit=10"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption backendOption(QStringLiteral("backend"), QStringLiteral("The verbalo-backend program."),
                                           QStringLiteral("path"), TestPaths::backendExecutable());
    const QCommandLineOption passagesOption(QStringLiteral("passages"),
                                            QStringLiteral("Passages of the company with the large index."),
                                            QStringLiteral("count"), QString::number(kDefaultPassages));
    const QCommandLineOption speechOnlyOption(QStringLiteral("speech-streams-only"),
                                              QStringLiteral("Only the rows of the speech-stream flood."));
    parser.addOption(backendOption);
    parser.addOption(passagesOption);
    const QCommandLineOption holdersOnlyOption(QStringLiteral("holders-only"),
                                               QStringLiteral("Only the rows of what one holder may take."));
    const QCommandLineOption floodsOnlyOption(
        QStringLiteral("check-and-reading-floods-only"),
        QStringLiteral("Only the rows of the PDF check flood and the meeting reading flood."));
    parser.addOption(speechOnlyOption);
    parser.addOption(holdersOnlyOption);
    parser.addOption(floodsOnlyOption);
    parser.addHelpOption();
    parser.process(app);
    if (parser.isSet(holdersOnlyOption))
        return reportHolderRows(parser.value(backendOption)) ? 0 : 1;
    if (parser.isSet(floodsOnlyOption))
        return reportCheckFlood(parser.value(backendOption)) && reportReadingFlood(parser.value(backendOption)) ? 0 : 1;
    if (parser.isSet(speechOnlyOption))
        return reportSpeechStreamFlood(parser.value(backendOption)) + reportClickingSignUps(parser.value(backendOption))
            + reportWaitingSignUps(parser.value(backendOption)) + reportQuietMeetingsBack(parser.value(backendOption))
            + reportNewcomerAmongTalkers(parser.value(backendOption))
            + reportBrokenUpgrades(parser.value(backendOption));

    QTemporaryDir data;
    const int passages = parser.value(passagesOption).toInt();
    const Prepared prepared = prepare(data.path(), passages);
    QProcess backend;
    const auto port = BackendProcess::start(backend, parser.value(backendOption),
                                            {QStringLiteral("--data-dir"), data.path()}, "bench_backend_hostile");
    if (!port)
        return 1;
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(*port) + "\r\n";
    const Request meetings{"GET", QStringLiteral("/meeting/user"), {}, {}, prepared.otherToken};

    const QString meetingId =
        QJsonDocument::fromJson(send(*port,
                                     {"POST", QStringLiteral("/meeting/live"),
                                      json({{QStringLiteral("started_datetime_utc"),
                                             WireFormat::timestamp(QDateTime::currentMSecsSinceEpoch() - 3600'000)},
                                            {QStringLiteral("meeting_application"), QStringLiteral("zoom")}}),
                                      "application/json", prepared.otherToken}))
            .object()
            .value(QLatin1String("id"))
            .toString();
    const Request largeTranscript{"PUT", QStringLiteral("/meeting/live/") + meetingId, transcript(1400 * 1024),
                                  "application/json", prepared.otherToken};
    MultipartBody form;
    form.text(QStringLiteral("name"), QStringLiteral("Notes"))
        .text(QStringLiteral("type"), QStringLiteral("file"))
        .file("notes.txt", QByteArray(500 * 1024, 'a'));
    const Request upload{"POST", QStringLiteral("/knowledge-base"), form.finish(), form.contentType(),
                         prepared.otherToken};

    // The row of the backend's resident memory with 40 uploads of a PDF whose cross-reference
    // table claims 16 M entries, of `megabytes` in all, each client gone once it is sent.
    const auto reportClaimedEntriesUploads = [&](const QString &what, qint64 megabytes) {
        BenchReport::row(what,
                         residentAfterClientsLeave(*port, backend.processId(), prepared.uploadingToken,
                                                   claimedEntriesPdf(16'000'000) + "%"
                                                       + QByteArray(megabytes * UploadSizes::kMegabyte, 'x')),
                         QStringLiteral("MB"), 0);
    };
    reportClaimedEntriesUploads(QStringLiteral("Backend, resident memory with 40 uploads of a 8 MB PDF whose check "
                                               "takes long, each client gone once it is sent, above its start"),
                                8);
    BenchReport::row(
        QStringLiteral("Backend, resident memory with %1 concurrent 24 MB PDF uploads waiting for their "
                       "check, above its start")
            .arg(kPdfUploads),
        residentWhileUploading(*port, backend.processId(), prepared.uploadingToken, pdfOf(24 * UploadSizes::kMegabyte)),
        QStringLiteral("MB"), 0);
    reportClaimedEntriesUploads(
        QStringLiteral("Backend, resident memory with 40 uploads of a 25 MB PDF whose cross-reference table claims "
                       "16 M entries, each on a fresh connection closed at once, above its start"),
        25);
    {
        // 20,000 pipelined requests for a picture every 10 s on one connection that never reads.
        const double before = memoryTotalMegabytes(backend.processId(), "Rss").value_or(0);
        double most = before;
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout, &sample, [&] {
            most = std::max(most, memoryTotalMegabytes(backend.processId(), "Rss").value_or(0));
        });
        sample.start(10);
        const Pipelining pictures(*port, "GET /tutorial/light/answer_and_notes.png HTTP/1.1\r\n" + host + "\r\n",
                                  Pipelining::Replies::Unread, 20'000, 10'000);
        report(QStringLiteral("20,000 pipelined picture requests every 10 s on a connection that never reads, "
                              "GET /meeting/user"),
               probe(*port, meetings, 200));
        std::fprintf(stderr, "bench_backend_hostile: the pipelining connection sent %d requests, was closed %d times\n",
                     pictures.sent(), pictures.closed());
        BenchReport::row(QStringLiteral("Backend, resident memory with 20,000 pipelined picture requests every 10 s "
                                        "on a connection that never reads, above its start"),
                         most - before, QStringLiteral("MB"), 0);
    }
    {
        // A user signed up without a company asks 20,000 answers, as many in flight as one
        // connection may have, reading the replies.
        const QByteArray question =
            json({{QStringLiteral("question"), QStringLiteral("What is the price per seat for the pilot?")}});
        const QByteArray ask = "POST /in-meeting-assistant/answer/for-fine-tuned-question HTTP/1.1\r\n" + host
            + "Authorization: Bearer " + prepared.signedUpToken.toLatin1()
            + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(question.size())
            + "\r\n\r\n" + question;
        const Pipelining answers(*port, ask, Pipelining::Replies::Read, 64, 0, 20'000);
        const Request otherAnswer{"POST", QStringLiteral("/in-meeting-assistant/answer/for-fine-tuned-question"),
                                  question, "application/json", prepared.otherToken};
        reportWithMedian(QStringLiteral("a free sign-up pipelining 20,000 answers, GET /meeting/user"),
                         probe(*port, meetings, 200));
        reportWithMedian(QStringLiteral("a free sign-up pipelining 20,000 answers, the other company's answer"),
                         probe(*port, otherAnswer, 200));
        std::fprintf(stderr, "bench_backend_hostile: the free sign-up sent %d answers, %d answered, closed %d times\n",
                     answers.sent(), answers.answered(), answers.closed());
    }
    {
        MultipartBody pdfForm;
        pdfForm.text(QStringLiteral("name"), QStringLiteral("Freight"))
            .text(QStringLiteral("type"), QStringLiteral("file"))
            .file("freight.pdf", pdfOf(24 * UploadSizes::kMegabyte));
        const QByteArray body = pdfForm.finish();
        const Uploading uploads(*port, 64,
                                "POST /knowledge-base HTTP/1.1\r\n" + host + "Authorization: Bearer "
                                    + prepared.uploadingToken.toLatin1() + "\r\nContent-Type: "
                                    + pdfForm.contentType() + "\r\nContent-Length: "
                                    + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        report(QStringLiteral("64 connections uploading 24 MB PDFs, GET /meeting/user"), probe(*port, meetings, 200));
        std::fprintf(stderr, "bench_backend_hostile: %d of the 24 MB uploads answered\n", uploads.answered());
    }
    {
        const PingFlood flood(*port, {QString(), prepared.askingToken});
        const Request ping{"POST", QStringLiteral("/onboarding/feature-usage-ping"), R"({"feature":"login"})",
                           "application/json", prepared.otherToken};
        report(QStringLiteral("a process flooding feature-usage pings without a token and with another user's, the "
                              "user's own ping every %1 ms")
                   .arg(kPingGapMs),
               probe(*port, ping, 204, kPingGapMs));
        std::fprintf(stderr, "bench_backend_hostile: %d of the flood's pings refused\n", flood.refused());
    }

    {
        const Trickle bodies(*port, 260,
                             "POST /meeting/live/" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces)
                                 + " HTTP/1.1\r\n" + host
                                 + "Content-Type: application/json\r\nContent-Length: 409600\r\n\r\n");
        report(QStringLiteral("260 connections trickling 400 KB bodies, GET /meeting/user"),
               probe(*port, meetings, 200));
    }
    {
        const Trickle heads(*port, 260, "GET /auth/verify HTTP/1.1\r\n" + host + "X-Trickle: ");
        report(QStringLiteral("260 connections trickling heads, GET /meeting/user"), probe(*port, meetings, 200));
    }
    {
        const Trickle budget(*port, 4,
                             "POST /knowledge-base HTTP/1.1\r\n" + host
                                 + "Content-Type: multipart/form-data; boundary=x\r\nContent-Length: 33554432\r\n\r\n");
        report(QStringLiteral("four 32 MiB bodies trickling, 1.4 MB transcript PUT"),
               probe(*port, largeTranscript, 200));
        report(QStringLiteral("four 32 MiB bodies trickling, 500 KB upload"), probe(*port, upload, 200));
    }
    {
        const Trickle largeJson(*port, 1,
                                "PUT /meeting/live/" + meetingId.toLatin1() + " HTTP/1.1\r\n" + host
                                    + "Content-Type: application/json\r\nContent-Length: 8388000\r\n\r\n");
        report(QStringLiteral("an 8 MB JSON body trickling, 1.4 MB transcript PUT"),
               probe(*port, largeTranscript, 200));
    }
    // A free sign-up's bodies on `connections` connections, each sending `bytesPerSecond` after
    // its head (its request line, then `headers`), while the 1.4 MB transcript PUT is probed.
    const auto reportSignedUpBodies = [&](const QString &what, int connections, const QByteArray &requestLine,
                                          const QByteArray &headers, int bytesPerSecond) {
        const QByteArray signedUp = "Authorization: Bearer " + prepared.signedUpToken.toLatin1() + "\r\n";
        const PeakResident resident(backend.processId());
        const Trickle bodies(*port, connections, requestLine + host + signedUp + headers, bytesPerSecond);
        report(what, probe(*port, largeTranscript, 200), bodies, resident);
    };
    const QByteArray largeForm = "Content-Type: multipart/form-data; boundary=x\r\nContent-Length: 33554432\r\n\r\n";
    // Each just above the floor rate of all requests.
    reportSignedUpBodies(QStringLiteral("a free sign-up's four 32 MiB bodies at 1.2 KB/s each, 1.4 MB transcript PUT"),
                         4, "POST /knowledge-base HTTP/1.1\r\n", largeForm, kSignedUpBytesPerSecond);
    // The same bodies, each fast enough to be in whole within the time a large body has.
    reportSignedUpBodies(QStringLiteral("a free sign-up's four 32 MiB bodies at 3.5 MB/s each, 1.4 MB transcript PUT"),
                         4, "POST /knowledge-base HTTP/1.1\r\n", largeForm, kKeepingPaceBytesPerSecond);
    reportSignedUpBodies(QStringLiteral("a free sign-up's 8 MB JSON body at 1.2 KB/s, 1.4 MB transcript PUT"), 1,
                         "PUT /meeting/live/" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + " HTTP/1.1\r\n",
                         "Content-Type: application/json\r\nContent-Length: 8388000\r\n\r\n", kSignedUpBytesPerSecond);
    {
        // The large company asks one answer after another meanwhile.
        const QByteArray question =
            json({{QStringLiteral("question"), QStringLiteral("What is the price per seat for the pilot?")}});
        bool asking = true;
        int answers = 0;
        double longestAnswerMs = 0;
        QNetworkAccessManager askingClient;
        askingClient.setProxy(QNetworkProxy::NoProxy);
        std::function<void()> ask = [&] {
            if (!asking)
                return;
            QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/in-meeting-assistant/answer/"
                                                        "for-fine-tuned-question")
                                             .arg(*port)));
            request.setRawHeader("Authorization", "Bearer " + prepared.askingToken.toLatin1());
            request.setRawHeader("Content-Type", "application/json");
            QElapsedTimer took;
            took.start();
            QNetworkReply *reply = askingClient.post(request, question);
            QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, took] {
                ++answers;
                longestAnswerMs = std::max(longestAnswerMs, double(took.nsecsElapsed()) / 1e6);
                reply->deleteLater();
                ask();
            });
        };
        ask();
        report(QStringLiteral("%1 passages of another company asked back to back, GET /meeting/user").arg(passages),
               probe(*port, meetings, 200));
        asking = false;
        std::fprintf(stderr, "bench_backend_hostile: %d answers of the large company, the longest %.0f ms\n", answers,
                     longestAnswerMs);
        BenchReport::row(
            QStringLiteral("Backend under attack, longest answer of the company with %1 passages").arg(passages),
            longestAnswerMs, QStringLiteral("ms"), 0);
        QEventLoop settle;
        QTimer::singleShot(3000, &settle, &QEventLoop::quit);
        settle.exec();
    }
    if (!reportHolderRows(parser.value(backendOption)) || !reportCheckFlood(parser.value(backendOption))
        || !reportReadingFlood(parser.value(backendOption)))
        return 1;
    backend.kill();
    backend.waitForFinished(5000);
    if (!waitingRepliesRow(parser.value(backendOption)))
        return 1;
    return reportSpeechStreamFlood(parser.value(backendOption)) + reportClickingSignUps(parser.value(backendOption))
        + reportWaitingSignUps(parser.value(backendOption)) + reportQuietMeetingsBack(parser.value(backendOption))
        + reportNewcomerAmongTalkers(parser.value(backendOption)) + reportBrokenUpgrades(parser.value(backendOption));
}
