// How long another client waits while the local backend does heavy work for someone: one client
// sends plain GETs one after another (GET /calendar/status, answered on the request thread)
// while another sends a transcript at its cap, has that meeting processed into notes, has a
// meeting with 200 customer domains researched, uploads a 24 MB text file and sends JSON bodies of 8
// and 32 MB; then other companies' work: an instant answer after another company's 40 meetings
// were made into notes, the deletion of a company with large knowledge items, and eight
// connections sending 8 MB JSON bodies at once. Prints the longest GET of each and how long the
// work took. The uploads' rows run against a backend of their own with three companies: a form of
// 200 parts, a tiny PDF that claims 33.5 million objects, two companies' slow PDFs, PDFs whose
// check takes long and slow pages before a third company's text, PDF and page, and uploads queued
// beyond what is read at once (with the memory they take and the next start).
//
//     bench_backend_stalls [--backend PATH] [--uploads-only]

#include "accounts/session_store.h"
#include "accounts/user_directory.h"
#include "backend_process.h"
#include "bench_report.h"
#include "clock.h"
#include "process_stats.h"
#include "storage/database.h"
#include "support/multipart_body.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"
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
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <signal.h>

namespace {

constexpr int kTranscriptLines = 20'000;
constexpr int kTranscriptCharacters = 500'000;
constexpr int kAttendeeDomains = 200;
// 24 MiB of text, used both by the main run's upload and by the upload rows.
constexpr qsizetype kUploadBytes = 24 * 1024 * 1024;
// Both body sizes sit 1024 bytes under 8 and 32 MiB: 8 388 608 − 1024 = 8 387 584 bytes, and 33
// 554 432 − 1024 = 33 553 408 bytes.
constexpr qsizetype kJsonBodyBytes = 8 * 1024 * 1024 - 1024;
constexpr qsizetype kBodyBytes = 32 * 1024 * 1024 - 1024;

// A new database in directory with count companies and a user of each; an access token of
// each user.
QStringList prepareCompanies(const QString &directory, int count)
{
    // All companies and users go into the same database file in directory. The returned tokens
    // keep the companies' order, so tokens[i] belongs to company i's user, which
    // UploadBackend::client relies on.
    SystemClock clock;
    const Database database(directory + QStringLiteral("/verbalo-backend.sqlite"));
    const UserDirectory users(database);
    QStringList tokens;
    for (int index = 0; index < count; ++index) {
        // The index keeps company names and user addresses distinct from one another.
        const QString company = users.addCompany({QStringLiteral("Bench Company %1").arg(index),
                                                  QStringLiteral("organization"),
                                                  QStringLiteral("business"),
                                                  {}});
        const QString user = users.addUser({QStringLiteral("stall.test%1@bench.example").arg(index),
                                            QStringLiteral("company_user"),
                                            company,
                                            QStringLiteral("Stall"),
                                            QStringLiteral("Test"),
                                            {}});
        tokens.append(SessionStore(database, clock, 3600).issue(user).accessToken);
    }
    return tokens;
}

// A new database with one company and its user; an access token of that user.
QString prepareData(const QString &directory)
{
    // The token of company 0. main adds three more companies to the same directory afterwards.
    return prepareCompanies(directory, 1).constFirst();
}

// Text of sales talk in paragraphs, bytes long.
QByteArray salesText(qsizetype bytes)
{
    QByteArray text;
    // Paragraphs are appended until the text holds at least the requested number of bytes, then it
    // is cut to exactly that length. With 0 bytes the loop never runs and the text is empty.
    // Paragraph numbers make the sections differ.
    for (int paragraph = 0; text.size() < bytes; ++paragraph) {
        text += "Section " + QByteArray::number(paragraph)
            + "\n\nThe pilot reports delivery performance per region, warehouse and carrier, signed off by the "
              "operations lead each week, priced per region.\n\n";
    }
    text.truncate(bytes);
    return text;
}

// A transcript of kTranscriptLines lines with kTranscriptCharacters characters of sales talk.
QJsonArray transcriptAtCap(qint64 startMs)
{
    const QString sentence = QStringLiteral("Can your pilot report delivery performance per region and warehouse? ");
    QJsonArray lines;
    const int perLine = kTranscriptCharacters / kTranscriptLines;
    for (int index = 0; index < kTranscriptLines; ++index) {
        // The sentence is repeated just enough to cover perLine characters and then cut to that
        // length. With 25 characters per line, one copy already suffices.
        QString text = sentence.repeated(perLine / int(sentence.size()) + 1).left(perLine);
        text.replace(0, 6, QString::number(100'000 + index));
        lines.append(QJsonObject{{QStringLiteral("speaker"), index % 2 ? QStringLiteral("You") : QStringLiteral("Riley Chen")},
                                 {QStringLiteral("text"), text},
                                 {QStringLiteral("timestamp"), WireFormat::timestamp(startMs + index * 1000)}});
    }
    return lines;
}

class Bench
{
public:
    // The probes' GETs go through one manager and everything else through the other, so probes
    // never share a manager with the work they measure. No proxy is used, so requests go straight
    // to the local port.
    Bench(quint16 port, QString token)
        : m_base(QStringLiteral("http://127.0.0.1:%1").arg(port))
        , m_token(std::move(token))
    {
        m_probes.setProxy(QNetworkProxy::NoProxy);
        m_work.setProxy(QNetworkProxy::NoProxy);
    }

    // Sends the request and waits for its reply (the event loop runs meanwhile).
    QByteArray send(const QByteArray &method, const QString &path, const QByteArray &body = {},
                    const QByteArray &contentType = "application/json", int *status = nullptr)
    {
        // Blocks only this caller. The nested loop keeps handling other replies and timers,
        // including the probes of a running stall.
        QNetworkReply *reply = start(method, path, body, contentType);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // deleteLater acts only once control returns to an event loop, so the body can still be
        // read afterwards.
        reply->deleteLater();
        return reply->readAll();
    }

    // The longest wait of the plain GETs sent while work runs (from its start until done is
    // called), in milliseconds; the work's own time goes to workMs.
    double stall(const std::function<void(std::function<void()> done)> &work, double &workMs)
    {
        bool finished = false;
        qint64 longestNs = 0;
        QElapsedTimer clock;
        clock.start();
        // Each probe times one GET of /calendar/status. Unless the work has ended, it schedules
        // the next probe 2 ms after its reply, so at most one probe is in flight, and longestNs
        // keeps the slowest.
        std::function<void()> probe = [&] {
            QElapsedTimer sent;
            sent.start();
            QNetworkReply *reply = m_probes.get(request(QStringLiteral("/calendar/status")));
            QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, sent] {
                longestNs = std::max(longestNs, sent.nsecsElapsed());
                reply->deleteLater();
                if (!finished)
                    QTimer::singleShot(2, reply->manager(), probe);
            });
        };
        // The first probe goes out before the work starts, so the work always runs alongside a
        // probe.
        probe();
        QEventLoop loop;
        QElapsedTimer working;
        working.start();
        // workMs runs from just before the work is started until the work calls done.
        work([&] {
            workMs = double(working.nsecsElapsed()) / 1e6;
            finished = true;
            // The GET under way counts too.
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
        });
        // A done called before this loop runs still ends it, because its quit arrives through the
        // timer.
        loop.exec();
        // The longest probe in milliseconds: 1 234 567 ns gives 1.23.
        return double(longestNs) / 1e6;
    }

    // Starts the request; done is called with the reply's body.
    void then(const QByteArray &method, const QString &path, const QByteArray &body, const QByteArray &contentType,
              std::function<void(const QByteArray &)> done)
    {
        QNetworkReply *reply = start(method, path, body, contentType);
        // The handler runs once per reply. The reply is deleted only after done has been given its
        // body.
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done] {
            reply->deleteLater();
            done(reply->readAll());
        });
    }

    // Sends GET path every 20 ms until ready accepts the reply's body, then calls done.
    void pollUntil(const QString &path, std::function<bool(const QByteArray &)> ready, std::function<void()> done)
    {
        // Each poll goes out only after the previous reply has been judged, so 20 ms is the gap
        // between a reply and the next request, not a fixed period. The retry is posted through a
        // timer, so repeated polls do not deepen the stack.
        then("GET", path, {}, {}, [this, path, ready, done](const QByteArray &body) {
            if (ready(body)) {
                done();
                return;
            }
            // The timer is tied to the work manager, so pending retries go away with this Bench.
            QTimer::singleShot(20, &m_work, [this, path, ready, done] { pollUntil(path, ready, done); });
        });
    }

private:
    QNetworkRequest request(const QString &path) const
    {
        QNetworkRequest request(QUrl(m_base + path));
        request.setRawHeader("Authorization", "Bearer " + m_token.toLatin1());
        // A transfer that moves no data for 120 s is aborted, which bounds how long any send, poll
        // or stall can hang on one request.
        request.setTransferTimeout(120'000);
        return request;
    }

    QNetworkReply *start(const QByteArray &method, const QString &path, const QByteArray &body,
                         const QByteArray &contentType)
    {
        QNetworkRequest request = this->request(path);
        // GETs from pollUntil pass an empty type and so get no Content-Type header.
        if (!contentType.isEmpty())
            request.setRawHeader("Content-Type", contentType);
        // Every work request, GETs included, goes through sendCustomRequest with the method given
        // as text.
        return m_work.sendCustomRequest(request, method, body);
    }

    QString m_base;
    QString m_token;
    QNetworkAccessManager m_probes;
    QNetworkAccessManager m_work;
};

QByteArray json(const QJsonObject &object)
{
    // Compact, so no indentation adds to the request bodies.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void report(const QString &what, double stallMs, double workMs)
{
    // The work's own time goes only to standard error, while the row records the longest probe.
    std::fprintf(stderr, "bench_backend_stalls: %s took %.0f ms\n", qPrintable(what), workMs);
    BenchReport::row(QStringLiteral("Backend, longest plain GET during ") + what, stallMs, QStringLiteral("ms"), 0);
}

// ---- The uploads' rows: each runs against a backend of its own with three companies; the third
// company's user sends the plain GETs.

constexpr int kUploadCompanies = 3;
// Name, type, 197 fields and the file make 2 + 197 + 1 = 200 parts, the count manyPartsRow builds
// from this constant.
constexpr int kFormParts = 200;
constexpr int kClaimedObjects = 33'554'432;
constexpr int kSlowPdfsPerCompany = 3;
constexpr int kSlowCheckEntries = 16'777'216;
constexpr int kCheckRounds = 5;
// With kSlowPageMs, each of these 40 pages is answered by SlowPages only after 8 s.
constexpr int kSlowPages = 40;
constexpr int kSlowPageMs = 8000;
constexpr int kQueuedUploads = 16;

// The backend's program on data of its own: kUploadCompanies companies with a user each.
class UploadBackend
{
public:
    // m_data is declared before m_tokens, so the temporary directory exists by the time
    // prepareCompanies fills it. Reordering these members would break that.
    explicit UploadBackend(QString program)
        : m_program(std::move(program))
        , m_tokens(prepareCompanies(m_data.path(), kUploadCompanies))
    {
    }

    // Ends the process while the data directory still exists, since m_data is destroyed only after
    // this body runs.
    ~UploadBackend() { stop(); }

    // Starts it (again, on the same data); false when it did not start.
    bool start()
    {
        // A restart ends the running process and starts a new QProcess on the same directory and
        // tokens. m_port changes only when the start succeeds, and on false each row returns
        // without its reports.
        stop();
        m_process = std::make_unique<QProcess>();
        const auto port = BackendProcess::start(
            *m_process, m_program,
            {QStringLiteral("--data-dir"), m_data.path(), QStringLiteral("--allow-private-fetch")},
            "bench_backend_stalls");
        if (port)
            m_port = *port;
        return port.has_value();
    }

    // Ends it as a crash would, its children left to end by their own limits.
    void kill()
    {
        ::kill(pid_t(m_process->processId()), SIGKILL);
        m_process->waitForFinished(5000);
    }

    // The id of the current process, used for the memory figures.
    qint64 pid() const { return m_process->processId(); }
    // A client of the company's user.
    std::unique_ptr<Bench> client(int company) const { return std::make_unique<Bench>(m_port, m_tokens.at(company)); }

private:
    void stop()
    {
        // There is nothing to end before the first start.
        if (!m_process)
            return;
        m_process->kill();
        m_process->waitForFinished(5000);
    }

    QString m_program;
    QTemporaryDir m_data;
    QStringList m_tokens;
    std::unique_ptr<QProcess> m_process; // a new one for each start
    quint16 m_port = 0;
};

// Uploads the form and calls done with the reply's status.
void upload(Bench &client, const MultipartBody &form, std::function<void(int status)> done)
{
    // The status passed on is 200 only when the reply parses as a JSON object with an id, and 0
    // otherwise. It is not the HTTP status.
    client.then("POST", QStringLiteral("/knowledge-base"), form.finish(), form.contentType(),
                [done](const QByteArray &body) {
                    // The reply of an item has its id; a refusal has a detail.
                    const QJsonObject object = QJsonDocument::fromJson(body).object();
                    // done runs before any refusal is printed.
                    done(object.contains(QLatin1String("id")) ? 200 : 0);
                    if (!object.contains(QLatin1String("id")))
                        std::fprintf(stderr, "bench_backend_stalls: upload refused: %s\n", body.left(200).constData());
                });
}

MultipartBody fileForm(const QString &name, const QByteArray &fileName, const QByteArray &bytes)
{
    MultipartBody form;
    // Three parts: the name, the type "file" and the file itself.
    form.text(QStringLiteral("name"), name).text(QStringLiteral("type"), QStringLiteral("file")).file(fileName, bytes);
    return form;
}

MultipartBody pageForm(const QString &name, const QUrl &address)
{
    MultipartBody form;
    // A web item pointing at a single address, with discover_sub_urls set to false.
    form.text(QStringLiteral("name"), name)
        .text(QStringLiteral("type"), QStringLiteral("url"))
        .text(QStringLiteral("base_url"), address.toString())
        .text(QStringLiteral("discover_sub_urls"), QStringLiteral("false"));
    return form;
}

// Whether the company's item of that name has its text read (or refused).
bool isRead(const QByteArray &list, const QString &name)
{
    // Checks the first item with that name. A body that is not a JSON array, or a list without the
    // name, counts as not read.
    for (const QJsonValue &item : QJsonDocument::fromJson(list).array()) {
        if (item.toObject().value(QLatin1String("name")).toString() == name)
            return item.toObject().value(QLatin1String("indexing_status")).toString() != QLatin1String("pending");
    }
    return false;
}

// Waits (the event loop running) until every upload has been answered.
void awaitUploads(Bench &client, const QList<MultipartBody> &forms)
{
    QEventLoop loop;
    // The counter is shared by all callbacks, and the loop ends when the last answer arrives. All
    // uploads are sent at once, not one after another.
    auto left = std::make_shared<qsizetype>(forms.size());
    for (const MultipartBody &form : forms) {
        upload(client, form, [left, &loop](int) {
            if (--*left == 0)
                loop.quit();
        });
    }
    loop.exec();
}

// A file form of 200 parts, the file last: 197 small fields the form does not ask for first.
void manyPartsRow(const QString &program)
{
    // Each row builds its own backend and data, and both end when the row returns.
    UploadBackend backend(program);
    if (!backend.start())
        return;
    // Company 2 probes and company 0 uploads.
    const auto probe = backend.client(2);
    const auto uploader = backend.client(0);
    MultipartBody form;
    form.text(QStringLiteral("name"), QStringLiteral("Many parts"))
        .text(QStringLiteral("type"), QStringLiteral("file"));
    // 200 − 3 = 197 note fields, which with name, type and the file make the 200 parts.
    for (int part = 0; part < kFormParts - 3; ++part)
        form.text(QStringLiteral("note"), QStringLiteral("x"));
    // The 24 MB file comes last, after every field.
    form.file("many-parts.txt", salesText(kUploadBytes));
    double workMs = 0;
    // The timed work is the upload request alone, until its reply arrives.
    const double stall =
        probe->stall([&](std::function<void()> done) { upload(*uploader, form, [done](int) { done(); }); }, workMs);
    report(QStringLiteral("a 24 MB upload of %1 parts (its request)").arg(kFormParts), stall, workMs);
}

// A PDF of a few hundred bytes whose cross-reference table claims 33.5 million objects.
void claimedObjectsRow(const QString &program)
{
    UploadBackend backend(program);
    if (!backend.start())
        return;
    const auto probe = backend.client(2);
    const auto uploader = backend.client(0);
    const QByteArray pdf = claimedEntriesPdf(kClaimedObjects);
    double workMs = 0;
    const double stall = probe->stall(
        [&](std::function<void()> done) {
            upload(*uploader, fileForm(QStringLiteral("Claims"), "claims.pdf", pdf), [done](int) { done(); });
        },
        workMs);
    report(QStringLiteral("a %1-byte PDF claiming %2 objects (its request)").arg(pdf.size()).arg(kClaimedObjects),
           stall, workMs);
    // Peak resident memory of this backend since it started, so it covers the handling of that
    // PDF.
    BenchReport::row(QStringLiteral("Backend, peak resident memory after that PDF"),
                     peakResidentMegabytes(backend.pid()).value_or(0), QStringLiteral("MB"), 0);
}

// Two companies' PDFs that take longer than a reading may, then a third company's short text.
void slowDocumentsRow(const QString &program)
{
    UploadBackend backend(program);
    if (!backend.start())
        return;
    const auto third = backend.client(2);
    // The same slow PDF is sent three times by each of companies 0 and 1.
    const QByteArray slowPdf = nestedFormPdf(8, 10);
    for (int company = 0; company < 2; ++company) {
        const auto client = backend.client(company);
        QList<MultipartBody> forms;
        for (int index = 0; index < kSlowPdfsPerCompany; ++index)
            forms.append(fileForm(QStringLiteral("Slow %1").arg(index), "slow.pdf", slowPdf));
        // Waits for the upload replies, not for their reading, so the PDFs are still in progress
        // when timing starts.
        awaitUploads(*client, forms);
    }
    const MultipartBody note = fileForm(QStringLiteral("Note"), "note.txt", "The night shift starts at ten pm.\n");
    double workMs = 0;
    const double stall = third->stall(
        [&](std::function<void()> done) {
            // Timed from the note's upload until the polled list shows it no longer pending. The
            // upload and the polls go through the third company's work manager, while its probes
            // run on the other manager.
            upload(*third, note, [&, done](int) {
                third->pollUntil(
                    QStringLiteral("/knowledge-base"),
                    [](const QByteArray &body) { return isRead(body, QStringLiteral("Note")); }, done);
            });
        },
        workMs);
    report(QStringLiteral("a third company's 35-byte text behind two companies' %1 slow PDFs")
               .arg(2 * kSlowPdfsPerCompany),
           stall, workMs);
    // The same time again, as a row of its own.
    BenchReport::row(QStringLiteral("Backend, until that text is read"), workMs, QStringLiteral("ms"), 0);
}

// Two companies' PDFs whose check takes long (a cross-reference table of 16 M entries, within the
// memory budget: about a second each), two of each holding both checkers, then a third company's
// one-page PDF: how long its upload waits for its reply, the median and the longest of a few
// rounds.
void slowChecksRow(const QString &program)
{
    UploadBackend backend(program);
    if (!backend.start())
        return;
    // Clients of companies 0 and 1, built once and reused in every round.
    const std::vector<std::unique_ptr<Bench>> loaders = [&] {
        std::vector<std::unique_ptr<Bench>> clients;
        clients.push_back(backend.client(0));
        clients.push_back(backend.client(1));
        return clients;
    }();
    const auto third = backend.client(2);
    const QByteArray slowPdf = claimedEntriesPdf(kSlowCheckEntries);
    const QByteArray smallPdf = testPdf({{QStringLiteral("Freight rates")}});
    QList<double> waits;
    for (int round = 0; round < kCheckRounds; ++round) {
        // Each round sends four slow uploads, two from each loader, and counts them down as they
        // are answered.
        int slowLeft = 0;
        QEventLoop slowDone;
        for (const auto &loader : loaders) {
            for (int index = 0; index < 2; ++index) {
                ++slowLeft;
                upload(*loader, fileForm(QStringLiteral("Claims %1.%2").arg(round).arg(index), "claims.pdf", slowPdf),
                       [&](int) {
                           if (--slowLeft == 0)
                               slowDone.quit();
                       });
            }
        }
        // Until their checks have started.
        QEventLoop started;
        QTimer::singleShot(300, &started, &QEventLoop::quit);
        started.exec();
        // Timing starts 300 ms after the slow uploads were sent and ends with the third company's
        // reply.
        QElapsedTimer waited;
        waited.start();
        QEventLoop answered;
        upload(*third, fileForm(QStringLiteral("Rates %1").arg(round), "rates.pdf", smallPdf),
               [&](int) { answered.quit(); });
        answered.exec();
        waits.append(double(waited.nsecsElapsed()) / 1e6);
        // If all four slow replies already arrived, slowDone's quit came before it ran, so running
        // it now would leave nothing to end it. Waiting while some remain also keeps slowLeft and
        // slowDone alive for every callback until the next round.
        if (slowLeft > 0)
            slowDone.exec();
    }
    // Sorted, so index size / 2 is the median. With 5 rounds that is index 2, the third fastest,
    // and the last entry is the longest.
    std::sort(waits.begin(), waits.end());
    const QString what = QStringLiteral("Backend, a third company's 1-page PDF upload answered behind two companies' 4 "
                                        "PDFs whose check takes about a second, ");
    BenchReport::row(what + QStringLiteral("median of %1").arg(kCheckRounds), waits.at(waits.size() / 2),
                     QStringLiteral("ms"), 0);
    BenchReport::row(what + QStringLiteral("longest of %1").arg(kCheckRounds), waits.constLast(), QStringLiteral("ms"),
                     0);
}

// Pages on this machine: "/fast" answered at once, any other path after kSlowPageMs.
class SlowPages : public QTcpServer
{
public:
    // Listens on the loopback interface on a port the system picks, which address reads back.
    SlowPages() { listen(QHostAddress::LocalHost); }

    QUrl address(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // Sockets are children of the server and delete themselves on disconnect.
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            // Waits for the whole request line. The headers after it are never read.
            if (!socket->canReadLine())
                return;
            // The second word of the request line: "GET /slow/3 HTTP/1.1" gives /slow/3, and a
            // line without a second word gives an empty path.
            const QByteArray path = socket->readLine().split(' ').value(1);
            // Stops reading, so later bytes of the same request cannot trigger a second answer.
            socket->disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
            const QByteArray body = "The page at " + path + " talks about delivery performance per region.\n";
            const auto answer = [socket, body] {
                // Content-Length and Connection: close mark where the body ends, and then the
                // server closes its side.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: "
                              + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                socket->disconnectFromHost();
            };
            // The delayed answer is tied to the socket, so it is dropped if the client disconnects
            // before the 8 s pass.
            if (path == "/fast")
                answer();
            else
                QTimer::singleShot(kSlowPageMs, socket, answer);
        });
    }
};

// One company's web items of slow pages, then another company's item of a fast page.
void slowPagesRow(const QString &program)
{
    UploadBackend backend(program);
    if (!backend.start())
        return;
    // The page server runs in this process on the same event loop as the clients, so its delayed
    // answers fire while the row waits.
    SlowPages pages;
    const auto first = backend.client(0);
    const auto third = backend.client(2);
    QList<MultipartBody> forms;
    for (int index = 0; index < kSlowPages; ++index)
        forms.append(
            pageForm(QStringLiteral("Slow %1").arg(index), pages.address(QStringLiteral("/slow/%1").arg(index))));
    // Waits only for the 40 items to be accepted. Their pages are still held back, 8 s each, when
    // timing starts.
    awaitUploads(*first, forms);
    double workMs = 0;
    const double stall = third->stall(
        [&](std::function<void()> done) {
            // Timed from the fast page's upload until the list shows it no longer pending.
            upload(*third, pageForm(QStringLiteral("Fast"), pages.address(QStringLiteral("/fast"))), [&, done](int) {
                third->pollUntil(
                    QStringLiteral("/knowledge-base"),
                    [](const QByteArray &body) { return isRead(body, QStringLiteral("Fast")); }, done);
            });
        },
        workMs);
    report(QStringLiteral("a company's fast page behind another's %1 slow pages").arg(kSlowPages), stall, workMs);
    BenchReport::row(QStringLiteral("Backend, until that page is read"), workMs, QStringLiteral("ms"), 0);
}

// One company's uploads of 24 MB one after another, more than are read at once; then the
// backend killed and started again on that data.
void queuedUploadsRow(const QString &program)
{
    UploadBackend backend(program);
    if (!backend.start())
        return;
    const auto probe = backend.client(2);
    // Company 1 uploads and company 2 probes.
    const auto uploader = backend.client(1);
    const QByteArray text = salesText(kUploadBytes);
    int accepted = 0;
    double workMs = 0;
    const double stall = probe->stall(
        [&](std::function<void()> done) {
            // next holds itself through its own capture, so the chain survives between uploads.
            // Each answer starts the next upload, 16 in a row, one at a time.
            auto next = std::make_shared<std::function<void(int)>>();
            *next = [&, next, done](int index) {
                // After the 16th answer the work is done.
                if (index == kQueuedUploads) {
                    done();
                    return;
                }
                upload(*uploader, fileForm(QStringLiteral("Queued %1").arg(index), "queued.txt", text),
                       [&, next, index](int status) {
                           // Counts only the uploads whose reply carried an id.
                           accepted += status == 200 ? 1 : 0;
                           (*next)(index + 1);
                       });
            };
            (*next)(0);
        },
        workMs);
    std::fprintf(stderr, "bench_backend_stalls: %d of %d uploads of 24 MB taken\n", accepted, kQueuedUploads);
    report(QStringLiteral("%1 uploads of 24 MB queued").arg(kQueuedUploads), stall, workMs);
    // Read right after the last upload was answered.
    BenchReport::row(QStringLiteral("Backend, resident memory with those uploads queued"),
                     memoryTotalMegabytes(backend.pid(), "Rss").value_or(0), QStringLiteral("MB"), 0);
    // Killed as a crash would end it, then started again on the same data. The restart time runs
    // until start returns, which includes waiting for the port.
    backend.kill();
    QElapsedTimer starting;
    starting.start();
    if (!backend.start())
        return;
    BenchReport::row(QStringLiteral("Backend, start until listening with those uploads queued"),
                     double(starting.nsecsElapsed()) / 1e6, QStringLiteral("ms"), 0);
    BenchReport::row(QStringLiteral("Backend, resident memory once listening again"),
                     memoryTotalMegabytes(backend.pid(), "Rss").value_or(0), QStringLiteral("MB"), 0);
}

// The rows of the uploads, in order.
void uploadRows(const QString &program)
{
    // Each row finishes, and its backend ends, before the next one begins.
    manyPartsRow(program);
    claimedObjectsRow(program);
    slowDocumentsRow(program);
    slowChecksRow(program);
    slowPagesRow(program);
    queuedUploadsRow(program);
}

// --- Other companies' work ---

constexpr int kOtherMeetings = 40;
// Lines in each of the busy company's meetings.
constexpr int kOtherMeetingLines = 2'000;
constexpr int kLargeItems = 7;
// 2 000 000 characters per item, so 7 items hold 14 000 000 in all.
constexpr qsizetype kLargeItemCharacters = 2'000'000;
constexpr int kJsonSenders = 8;
// Each sender keeps sending until 10 s have passed since the first send.
constexpr int kJsonSendingMs = 10'000;

// A company of its own with an administrator (who may delete it); the administrator's token.
QString prepareCompany(const QString &directory, const QString &name)
{
    SystemClock clock;
    // Opens the database file in the same directory that prepareData wrote, and adds one more
    // company to it.
    const Database database(directory + QStringLiteral("/verbalo-backend.sqlite"));
    const UserDirectory users(database);
    const QString company = users.addCompany({name, QStringLiteral("organization"), QStringLiteral("business"), {}});
    const QString user = users.addUser({name.toLower().remove(u' ') + QStringLiteral("@bench.example"),
                                        QStringLiteral("company_admin"),
                                        company,
                                        QStringLiteral("Bench"),
                                        QStringLiteral("Admin"),
                                        {}});
    return SessionStore(database, clock, 3600).issue(user).accessToken;
}

// A meeting's transcript of kOtherMeetingLines lines of varied sales talk.
QJsonArray longMeetingTranscript(int meeting, qint64 startMs)
{
    static const QStringList kSentences{
        QStringLiteral("We need delivery reports per region and warehouse for meeting %1 by Friday."),
        QStringLiteral("Can your pilot price the carrier integration for plant %1 separately?"),
        QStringLiteral("Our security team asks how customer data of site %1 is encrypted at rest."),
        QStringLiteral("I will send the signed order form for depot %1 next week."),
        QStringLiteral("The operations lead of region %1 signs off the forecast every Monday.")};
    QJsonArray lines;
    for (int index = 0; index < kOtherMeetingLines; ++index) {
        lines.append(QJsonObject{
            {QStringLiteral("speaker"), index % 2 ? QStringLiteral("You") : QStringLiteral("Riley Chen")},
            {QStringLiteral("text"), kSentences.at(index % kSentences.size()).arg(meeting * 10'000 + index)},
            {QStringLiteral("timestamp"), WireFormat::timestamp(startMs + index * 1000)}});
    }
    return lines;
}

// Another company's instant answer, after one company has had kOtherMeetings long meetings made
// into notes.
void stallDuringAnswerAfterOtherMeetings(Bench &busy, Bench &asking, qint64 startMs)
{
    const auto hasNotes = [](const QByteArray &body) {
        return !QJsonDocument::fromJson(body).object().value(QLatin1String("meeting_notes")).toString().isEmpty();
    };
    // The 40 meetings are created, filled, processed and waited for one at a time before the timed
    // part. None of this is measured.
    for (int meeting = 0; meeting < kOtherMeetings; ++meeting) {
        const QString id = QJsonDocument::fromJson(
                               busy.send("POST", QStringLiteral("/meeting/live"),
                                         json({{QStringLiteral("started_datetime_utc"), WireFormat::timestamp(startMs)},
                                               {QStringLiteral("meeting_application"), QStringLiteral("zoom")}})))
                               .object()
                               .value(QLatin1String("id"))
                               .toString();
        busy.send("PUT", QStringLiteral("/meeting/live/") + id,
                  json({{QStringLiteral("transcript"), longMeetingTranscript(meeting, startMs)},
                        {QStringLiteral("instant_answer_logs"), QJsonArray()}}));
        busy.send("POST", QStringLiteral("/meeting/process/") + id, "{}");
        QEventLoop loop;
        // Polls the meeting until its notes are not empty.
        busy.pollUntil(QStringLiteral("/meeting/") + id, hasNotes, [&loop] { loop.quit(); });
        loop.exec();
    }
    double workMs = 0;
    const double stall = asking.stall(
        [&](std::function<void()> done) {
            // Timed from the question until its reply arrives, whatever the reply says.
            asking.then("POST", QStringLiteral("/in-meeting-assistant/answer/for-fine-tuned-question"),
                        json({{QStringLiteral("question"), QStringLiteral("How is customer data encrypted at rest?")}}),
                        "application/json", [done](const QByteArray &) { done(); });
        },
        workMs);
    report(QStringLiteral("an instant answer after another company's %1 meetings were made into notes")
               .arg(kOtherMeetings),
           stall, workMs);
}

// The deletion of a company whose kLargeItems knowledge items hold kLargeItemCharacters each.
void stallDuringCompanyDeletion(Bench &deleting)
{
    // Seven uploads, sent one after another, each waiting for its reply.
    for (int item = 0; item < kLargeItems; ++item) {
        QByteArray text;
        for (int paragraph = 0; text.size() < kLargeItemCharacters; ++paragraph) {
            text += "Clause " + QByteArray::number(item * 100'000 + paragraph)
                + "\n\nThe supplier reports delivery performance per region and warehouse every week, and the "
                  "buyer may audit the figures once a quarter.\n\n";
        }
        // Cut to exactly 2 000 000 characters, all of them single-byte.
        text.truncate(kLargeItemCharacters);
        MultipartBody upload;
        upload.text(QStringLiteral("name"), QStringLiteral("Contract %1").arg(item))
            .text(QStringLiteral("type"), QStringLiteral("file"))
            .text(QStringLiteral("discover_sub_urls"), QStringLiteral("false"))
            .file("contract.txt", text);
        deleting.send("POST", QStringLiteral("/knowledge-base"), upload.finish(), upload.contentType());
    }
    QEventLoop loop;
    deleting.pollUntil(
        QStringLiteral("/knowledge-base"),
        [](const QByteArray &body) {
            const QJsonArray items = QJsonDocument::fromJson(body).array();
            // Done only when exactly seven items are listed and none is pending. Fewer items keep
            // it polling.
            return items.size() == kLargeItems && std::all_of(items.begin(), items.end(), [](const QJsonValue &item) {
                       return item.toObject().value(QLatin1String("indexing_status")).toString()
                           != QLatin1String("pending");
                   });
        },
        [&loop] { loop.quit(); });
    loop.exec();
    double workMs = 0;
    const double stall = deleting.stall(
        [&](std::function<void()> done) {
            // The company's administrator deletes the company, timed until the reply arrives.
            deleting.then("DELETE", QStringLiteral("/settings/company"), {}, {},
                          [done](const QByteArray &) { done(); });
        },
        workMs);
    report(QStringLiteral("the deletion of a company with %1 items of %2 characters")
               .arg(kLargeItems)
               .arg(kLargeItemCharacters),
           stall, workMs);
}

// kJsonSenders connections sending JSON bodies just under their limit, one after another, for
// kJsonSendingMs.
void stallDuringParallelJsonBodies(Bench &bench, quint16 port, const QString &token, const QString &meetingId)
{
    // The filler length is the total minus the prefix and the four closing bytes, so the body is
    // exactly kJsonBodyBytes long.
    QByteArray huge =
        "{\"transcript\": [{\"speaker\": \"You\", \"timestamp\": \"2026-12-14T09:30:00.000Z\", \"text\": \"";
    huge += QByteArray(kJsonBodyBytes - huge.size() - 4, 'a');
    huge += "\"}]}";
    // One request reused by all senders, built like Bench's own with the token, the content type
    // and a 120 s transfer timeout.
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/meeting/live/%2").arg(port).arg(meetingId)));
    request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    request.setRawHeader("Content-Type", "application/json");
    request.setTransferTimeout(120'000);
    std::vector<std::unique_ptr<QNetworkAccessManager>> senders;
    int answers = 0;
    double workMs = 0;
    const double stall = bench.stall(
        [&](std::function<void()> done) {
            QElapsedTimer sending;
            sending.start();
            auto running = std::make_shared<int>(kJsonSenders);
            for (int index = 0; index < kJsonSenders; ++index) {
                // One manager per sender, so each of the eight sends on its own.
                senders.push_back(std::make_unique<QNetworkAccessManager>());
                senders.back()->setProxy(QNetworkProxy::NoProxy);
                auto send = std::make_shared<std::function<void()>>();
                *send = [&, manager = senders.back().get(), send, running, sending, done] {
                    QNetworkReply *reply = manager->put(request, huge);
                    QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, send, running, sending, done] {
                        reply->deleteLater();
                        // Counts every reply, whether accepted or refused.
                        ++answers;
                        if (sending.elapsed() < kJsonSendingMs)
                            (*send)();
                        else if (--*running == 0)
                            done();
                    });
                };
                (*send)();
            }
        },
        workMs);
    std::fprintf(stderr, "bench_backend_stalls: %d answers to the large JSON bodies\n", answers);
    report(QStringLiteral("%1 connections sending %2 MB JSON bodies for %3 s")
               .arg(kJsonSenders)
               .arg(double(kJsonBodyBytes) / (1024 * 1024), 0, 'f', 1)
               .arg(kJsonSendingMs / 1000),
           stall, workMs);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    // Defaults to TestPaths::backendExecutable() when --backend is absent.
    const QCommandLineOption backendOption(QStringLiteral("backend"), QStringLiteral("The verbalo-backend program."),
                                           QStringLiteral("path"), TestPaths::backendExecutable());
    const QCommandLineOption uploadsOption(QStringLiteral("uploads-only"), QStringLiteral("Only the uploads' rows."));
    parser.addOption(backendOption);
    parser.addOption(uploadsOption);
    parser.addHelpOption();
    parser.process(app);
    // With --uploads-only, only the upload rows run, each on a backend of its own, and the main
    // backend is never started.
    if (parser.isSet(uploadsOption)) {
        uploadRows(parser.value(backendOption));
        return 0;
    }

    // One directory holds four companies: the probing user's from prepareData and three more, each
    // with an administrator.
    QTemporaryDir data;
    const QString token = prepareData(data.path());
    const QString busyToken = prepareCompany(data.path(), QStringLiteral("Busy Company"));
    const QString askingToken = prepareCompany(data.path(), QStringLiteral("Asking Company"));
    const QString leavingToken = prepareCompany(data.path(), QStringLiteral("Leaving Company"));
    QProcess backend;
    // Started with both delay options set to 0.
    const auto port = BackendProcess::start(
        backend, parser.value(backendOption),
        {QStringLiteral("--data-dir"), data.path(), QStringLiteral("--processing-delay"), QStringLiteral("0"),
         QStringLiteral("--meeting-prep-delay"), QStringLiteral("0")},
        "bench_backend_stalls");
    if (!port)
        return 1;
    Bench bench(*port, token);
    // Six hours ago, so the live meeting created below starts in the past.
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch() - 6 * 3600 * 1000;
    double workMs = 0;

    // A transcript at its cap, sent to a live meeting.
    const QString meetingId =
        QJsonDocument::fromJson(bench.send("POST", QStringLiteral("/meeting/live"),
                                           json({{QStringLiteral("started_datetime_utc"), WireFormat::timestamp(startMs)},
                                                 {QStringLiteral("meeting_application"), QStringLiteral("zoom")}})))
            .object()
            .value(QLatin1String("id"))
            .toString();
    const QByteArray transcript =
        json({{QStringLiteral("transcript"), transcriptAtCap(startMs)}, {QStringLiteral("instant_answer_logs"), QJsonArray()}});
    int status = 0;
    // Timed until the transcript PUT is answered. A reply with a status field counts as accepted.
    double stall = bench.stall(
        [&](std::function<void()> done) {
            bench.then("PUT", QStringLiteral("/meeting/live/") + meetingId, transcript, "application/json",
                       [&status, done](const QByteArray &body) {
                           status = QJsonDocument::fromJson(body).object().contains(QLatin1String("status")) ? 200 : 0;
                           done();
                       });
        },
        workMs);
    // A refused transcript ends the run with code 1 before any other row.
    if (status != 200) {
        std::fprintf(stderr, "bench_backend_stalls: the transcript was refused\n");
        return 1;
    }
    // The size in KB is the body length divided by 1024, rounded down.
    report(QStringLiteral("a transcript PUT at its cap (%1 KB)").arg(transcript.size() / 1024), stall, workMs);

    // That meeting processed into notes.
    const auto hasNotes = [](const QByteArray &body) {
        return !QJsonDocument::fromJson(body).object().value(QLatin1String("meeting_notes")).toString().isEmpty();
    };
    stall = bench.stall(
        [&](std::function<void()> done) {
            bench.then("POST", QStringLiteral("/meeting/process/") + meetingId, "{}", "application/json",
                       [&, done](const QByteArray &) {
                           // Processing counts until the meeting's notes show up in a poll, not
                           // just until the POST is answered.
                           bench.pollUntil(QStringLiteral("/meeting/") + meetingId, hasNotes, done);
                       });
        },
        workMs);
    report(QStringLiteral("processing that meeting into notes"), stall, workMs);

    // The preparation of a meeting with attendees of 200 customer domains.
    QJsonArray attendees;
    for (int index = 0; index < kAttendeeDomains; ++index) {
        attendees.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Buyer %1").arg(index)},
                                     {QStringLiteral("email"), QStringLiteral("buyer@customer-%1.example").arg(index)}});
    }
    // The event starts 30 hours after startMs, which is 24 hours from now, and lasts one hour.
    const QByteArray event = bench.send(
        "POST", QStringLiteral("/calendar/add-event"),
        json({{QStringLiteral("event_title"), QStringLiteral("Regional pilot review")},
              {QStringLiteral("start_timestamp_utc"), WireFormat::timestamp(startMs + 30 * 3600 * 1000)},
              {QStringLiteral("end_timestamp_utc"), WireFormat::timestamp(startMs + 31 * 3600 * 1000)},
              {QStringLiteral("meeting_attendees"), attendees}}));
    const QString eventId = QJsonDocument::fromJson(event).object().value(QLatin1String("event_id")).toString();
    stall = bench.stall(
        [&](std::function<void()> done) {
            // Done only when is_being_created is exactly false. A missing field is undefined
            // rather than false, so polling continues.
            bench.pollUntil(
                QStringLiteral("/meeting-prep/") + eventId,
                [](const QByteArray &body) {
                    return QJsonDocument::fromJson(body).object().value(QLatin1String("is_being_created")) ==
                           QJsonValue(false);
                },
                done);
        },
        workMs);
    report(QStringLiteral("the research on %1 customer domains").arg(kAttendeeDomains), stall, workMs);

    // A text file of 24 MB, read and indexed into passages.
    const QByteArray text = salesText(kUploadBytes);
    MultipartBody upload;
    upload.text(QStringLiteral("name"), QStringLiteral("Large text"))
        .text(QStringLiteral("type"), QStringLiteral("file"))
        .text(QStringLiteral("discover_sub_urls"), QStringLiteral("false"))
        .file("large.txt", text);
    // Times only the upload request. The next stall times its indexing.
    stall = bench.stall(
        [&](std::function<void()> done) {
            bench.then("POST", QStringLiteral("/knowledge-base"), upload.finish(), upload.contentType(),
                       [done](const QByteArray &) { done(); });
        },
        workMs);
    report(QStringLiteral("a 24 MB text upload (its request)"), stall, workMs);
    // Polls until the item named Large text is no longer pending.
    stall = bench.stall(
        [&](std::function<void()> done) {
            bench.pollUntil(
                QStringLiteral("/knowledge-base"),
                [](const QByteArray &body) {
                    for (const QJsonValue &item : QJsonDocument::fromJson(body).array()) {
                        if (item.toObject().value(QLatin1String("name")).toString() == QLatin1String("Large text"))
                            return item.toObject().value(QLatin1String("indexing_status")).toString() !=
                                   QLatin1String("pending");
                    }
                    return false;
                },
                done);
        },
        workMs);
    report(QStringLiteral("the indexing of that upload (read, split into passages, written)"), stall, workMs);

    // JSON bodies just under the limit of JSON bodies and under that of every body: a transcript
    // line of one long text (refused as too long once parsed, when it is parsed).
    for (const qsizetype size : {kJsonBodyBytes, kBodyBytes}) {
        QByteArray huge = "{\"transcript\": [{\"speaker\": \"You\", \"timestamp\": \"2026-12-14T09:30:00.000Z\", \"text\": \"";
        // The filler length is the size minus the prefix and the four closing bytes, so the body
        // is exactly size bytes.
        huge += QByteArray(size - huge.size() - 4, 'a');
        huge += "\"}]}";
        stall = bench.stall(
            [&](std::function<void()> done) {
                bench.then("PUT", QStringLiteral("/meeting/live/") + meetingId, huge, "application/json",
                           [done](const QByteArray &body) {
                               // Prints the first 160 bytes of each reply.
                               std::fprintf(stderr, "bench_backend_stalls: %s\n", body.left(160).constData());
                               done();
                           });
            },
            workMs);
        report(QStringLiteral("a JSON body of %1 MB").arg(double(size) / (1024 * 1024), 0, 'f', 1), stall, workMs);
    }

    // The other companies' rows share this backend, each through a client of its own company.
    Bench busy(*port, busyToken);
    Bench asking(*port, askingToken);
    stallDuringAnswerAfterOtherMeetings(busy, asking, startMs);
    Bench leaving(*port, leavingToken);
    stallDuringCompanyDeletion(leaving);
    // The eight senders target the same live meeting, using the first company's token.
    stallDuringParallelJsonBodies(bench, *port, token, meetingId);

    // The main backend ends before the upload rows start their own.
    backend.terminate();
    backend.waitForFinished(5000);
    uploadRows(parser.value(backendOption));
    // Returns 0 even when an upload row's backend did not start.
    return 0;
}
