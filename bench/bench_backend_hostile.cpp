// What another client gets from the local backend while a hostile local process holds on to it:
// 260 connections that each declare a 400 KB body and send a byte a second; 260 that send an
// unfinished head a byte a second; four that declare 32 MiB bodies and one that declares an 8 MB
// JSON body, without signing in, and trickle them; a company with a large index asking instant
// answers back to back; and a process that sends feature-usage pings as fast as it can, without a
// token and with another user's. The attackers open a new connection whenever one is closed. The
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
// upload a 24 MB PDF each, again once answered.
//
//     bench_backend_hostile [--backend PATH] [--passages N]

#include "accounts/session_store.h"
#include "accounts/user_directory.h"
#include "backend_process.h"
#include "bench_report.h"
#include "clock.h"
#include "knowledge/knowledge_store.h"
#include "process_stats.h"
#include "storage/database.h"
#include "support/multipart_body.h"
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
#include <QTimer>
#include <QUuid>

#include <algorithm>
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

struct Prepared
{
    QString otherToken;     // a user of a small company
    QString askingToken;    // a user of the company with the large index
    QString uploadingToken; // a user of a company of its own, whose uploads take its quota
    QString freeToken;      // a user signed up on their own, without a company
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
    prepared.freeToken = SessionStore(database, clock, 3600)
                             .issue(users.addUser({QStringLiteral("free@bench.example"),
                                                   QStringLiteral("company_user"), {}, {}, {}, {}}))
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

// Connections that each send a head and then a byte a second, opened again a moment after the
// backend closes one.
class Trickle
{
public:
    Trickle(quint16 port, int connections, QByteArray head)
        : m_port(port)
        , m_head(std::move(head))
    {
        for (int index = 0; index < connections; ++index)
            open();
        m_drip.setInterval(1000);
        QObject::connect(&m_drip, &QTimer::timeout, [this] {
            for (const auto &socket : m_sockets) {
                if (socket->state() == QAbstractSocket::ConnectedState)
                    socket->write("x");
            }
        });
        m_drip.start();
    }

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
        QObject::connect(raw, &QTcpSocket::connected, raw, [this, raw] { raw->write(m_head); });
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
    bool m_stopping = false;
};

struct Request
{
    QByteArray method;
    QString path;
    QByteArray body;
    QByteArray contentType;
    QString token;
};

// Sends the request again 50 ms after each reply for kRowMs; the longest wait, and how many of
// the replies had the status wanted.
struct Probed
{
    double longestMs = 0;
    int sent = 0;
    int served = 0;
    QList<double> waitsMs;
};

Probed probe(quint16 port, const Request &request, int wanted, int gapMs = kProbeGapMs)
{
    QNetworkAccessManager client;
    client.setProxy(QNetworkProxy::NoProxy);
    Probed probed;
    QEventLoop loop;
    QElapsedTimer row;
    row.start();
    std::function<void()> next = [&] {
        if (row.elapsed() >= kRowMs) {
            loop.quit();
            return;
        }
        QNetworkRequest sent(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(request.path)));
        sent.setRawHeader("Authorization", "Bearer " + request.token.toLatin1());
        if (!request.contentType.isEmpty())
            sent.setRawHeader("Content-Type", request.contentType);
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

// The report, and the median of the waits.
void reportWithMedian(const QString &what, const Probed &probed)
{
    report(what, probed);
    QList<double> waits = probed.waitsMs;
    std::sort(waits.begin(), waits.end());
    BenchReport::row(QStringLiteral("Backend under attack, other client's median wait: ") + what,
                     waits.isEmpty() ? 0 : waits.at(waits.size() / 2), QStringLiteral("ms"), 0);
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

    ~Uploading()
    {
        for (const auto &socket : m_sockets) {
            socket->disconnect();
            socket->abort();
        }
    }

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
    parser.addOption(backendOption);
    parser.addOption(passagesOption);
    parser.addHelpOption();
    parser.process(app);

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

    BenchReport::row(
        QStringLiteral("Backend, resident memory with 40 uploads of a 8 MB PDF whose check takes "
                       "long, each client gone once it is sent, above its start"),
        residentAfterClientsLeave(*port, backend.processId(), prepared.uploadingToken,
                                  claimedEntriesPdf(16'000'000) + "%" + QByteArray(8 * UploadSizes::kMegabyte, 'x')),
        QStringLiteral("MB"), 0);
    BenchReport::row(
        QStringLiteral("Backend, resident memory with %1 concurrent 24 MB PDF uploads waiting for their "
                       "check, above its start")
            .arg(kPdfUploads),
        residentWhileUploading(*port, backend.processId(), prepared.uploadingToken, pdfOf(24 * UploadSizes::kMegabyte)),
        QStringLiteral("MB"), 0);
    BenchReport::row(
        QStringLiteral("Backend, resident memory with 40 uploads of a 25 MB PDF whose cross-reference table claims "
                       "16 M entries, each on a fresh connection closed at once, above its start"),
        residentAfterClientsLeave(*port, backend.processId(), prepared.uploadingToken,
                                  claimedEntriesPdf(16'000'000) + "%" + QByteArray(25 * UploadSizes::kMegabyte, 'x')),
        QStringLiteral("MB"), 0);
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
            + "Authorization: Bearer " + prepared.freeToken.toLatin1()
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
    backend.kill();
    backend.waitForFinished(5000);
    return 0;
}
