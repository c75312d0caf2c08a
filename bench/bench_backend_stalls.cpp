// How long another client waits while the local backend does heavy work for someone: one client
// sends plain GETs one after another (GET /calendar/status, answered on the request thread)
// while another sends a transcript at its cap, has that meeting processed into notes, has a
// meeting with 200 customer domains researched, uploads a 24 MB text file and sends JSON bodies of 8
// and 32 MB; then other companies' work: an instant answer after another company's 40 meetings
// were made into notes, the deletion of a company with large knowledge items, and eight
// connections sending 8 MB JSON bodies at once. Prints the longest GET of each and how long the
// work took.
//
//     bench_backend_stalls [--backend PATH]

#include "backend_process.h"
#include "bench_report.h"
#include "clock.h"
#include "database.h"
#include "session_store.h"
#include "support/multipart_body.h"
#include "support/test_paths.h"
#include "user_directory.h"
#include "wire_format.h"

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
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kTranscriptLines = 20'000;
constexpr int kTranscriptCharacters = 500'000;
constexpr int kAttendeeDomains = 200;
constexpr qsizetype kUploadBytes = 24 * 1024 * 1024;
constexpr qsizetype kJsonBodyBytes = 8 * 1024 * 1024 - 1024;
constexpr qsizetype kBodyBytes = 32 * 1024 * 1024 - 1024;

// A new database with one company and its user; an access token of that user.
QString prepareData(const QString &directory)
{
    SystemClock clock;
    const Database database(directory + QStringLiteral("/verbalo-backend.sqlite"));
    const UserDirectory users(database);
    const QString company = users.addCompany({QStringLiteral("Bench Company"), QStringLiteral("organization"),
                                              QStringLiteral("business"), {}});
    const QString user = users.addUser({QStringLiteral("stall.test@bench.example"), QStringLiteral("company_user"),
                                        company, QStringLiteral("Stall"), QStringLiteral("Test"), {}});
    return SessionStore(database, clock, 3600).issue(user).accessToken;
}

// A transcript of kTranscriptLines lines with kTranscriptCharacters characters of sales talk.
QJsonArray transcriptAtCap(qint64 startMs)
{
    const QString sentence = QStringLiteral("Can your pilot report delivery performance per region and warehouse? ");
    QJsonArray lines;
    const int perLine = kTranscriptCharacters / kTranscriptLines;
    for (int index = 0; index < kTranscriptLines; ++index) {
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
        QNetworkReply *reply = start(method, path, body, contentType);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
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
        probe();
        QEventLoop loop;
        QElapsedTimer working;
        working.start();
        work([&] {
            workMs = double(working.nsecsElapsed()) / 1e6;
            finished = true;
            // The GET under way counts too.
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
        });
        loop.exec();
        return double(longestNs) / 1e6;
    }

    // Starts the request; done is called with the reply's body.
    void then(const QByteArray &method, const QString &path, const QByteArray &body, const QByteArray &contentType,
              std::function<void(const QByteArray &)> done)
    {
        QNetworkReply *reply = start(method, path, body, contentType);
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done] {
            reply->deleteLater();
            done(reply->readAll());
        });
    }

    // Sends GET path every 20 ms until ready accepts the reply's body, then calls done.
    void pollUntil(const QString &path, std::function<bool(const QByteArray &)> ready, std::function<void()> done)
    {
        then("GET", path, {}, {}, [this, path, ready, done](const QByteArray &body) {
            if (ready(body)) {
                done();
                return;
            }
            QTimer::singleShot(20, &m_work, [this, path, ready, done] { pollUntil(path, ready, done); });
        });
    }

private:
    QNetworkRequest request(const QString &path) const
    {
        QNetworkRequest request(QUrl(m_base + path));
        request.setRawHeader("Authorization", "Bearer " + m_token.toLatin1());
        request.setTransferTimeout(120'000);
        return request;
    }

    QNetworkReply *start(const QByteArray &method, const QString &path, const QByteArray &body,
                         const QByteArray &contentType)
    {
        QNetworkRequest request = this->request(path);
        if (!contentType.isEmpty())
            request.setRawHeader("Content-Type", contentType);
        return m_work.sendCustomRequest(request, method, body);
    }

    QString m_base;
    QString m_token;
    QNetworkAccessManager m_probes;
    QNetworkAccessManager m_work;
};

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void report(const QString &what, double stallMs, double workMs)
{
    std::fprintf(stderr, "bench_backend_stalls: %s took %.0f ms\n", qPrintable(what), workMs);
    BenchReport::row(QStringLiteral("Backend, longest plain GET during ") + what, stallMs, QStringLiteral("ms"), 0);
}

// --- Other companies' work ---

constexpr int kOtherMeetings = 40;
constexpr int kOtherMeetingLines = 2'000;
constexpr int kLargeItems = 7;
constexpr qsizetype kLargeItemCharacters = 2'000'000;
constexpr int kJsonSenders = 8;
constexpr int kJsonSendingMs = 10'000;

// A company of its own with an administrator (who may delete it); the administrator's token.
QString prepareCompany(const QString &directory, const QString &name)
{
    SystemClock clock;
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
        busy.pollUntil(QStringLiteral("/meeting/") + id, hasNotes, [&loop] { loop.quit(); });
        loop.exec();
    }
    double workMs = 0;
    const double stall = asking.stall(
        [&](std::function<void()> done) {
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
    for (int item = 0; item < kLargeItems; ++item) {
        QByteArray text;
        for (int paragraph = 0; text.size() < kLargeItemCharacters; ++paragraph) {
            text += "Clause " + QByteArray::number(item * 100'000 + paragraph)
                + "\n\nThe supplier reports delivery performance per region and warehouse every week, and the "
                  "buyer may audit the figures once a quarter.\n\n";
        }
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
    QByteArray huge =
        "{\"transcript\": [{\"speaker\": \"You\", \"timestamp\": \"2026-12-14T09:30:00.000Z\", \"text\": \"";
    huge += QByteArray(kJsonBodyBytes - huge.size() - 4, 'a');
    huge += "\"}]}";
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
                senders.push_back(std::make_unique<QNetworkAccessManager>());
                senders.back()->setProxy(QNetworkProxy::NoProxy);
                auto send = std::make_shared<std::function<void()>>();
                *send = [&, manager = senders.back().get(), send, running, sending, done] {
                    QNetworkReply *reply = manager->put(request, huge);
                    QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, send, running, sending, done] {
                        reply->deleteLater();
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
    const QCommandLineOption backendOption(QStringLiteral("backend"), QStringLiteral("The verbalo-backend program."),
                                           QStringLiteral("path"), TestPaths::backendExecutable());
    parser.addOption(backendOption);
    parser.addHelpOption();
    parser.process(app);

    QTemporaryDir data;
    const QString token = prepareData(data.path());
    const QString busyToken = prepareCompany(data.path(), QStringLiteral("Busy Company"));
    const QString askingToken = prepareCompany(data.path(), QStringLiteral("Asking Company"));
    const QString leavingToken = prepareCompany(data.path(), QStringLiteral("Leaving Company"));
    QProcess backend;
    const auto port = BackendProcess::start(
        backend, parser.value(backendOption),
        {QStringLiteral("--data-dir"), data.path(), QStringLiteral("--processing-delay"), QStringLiteral("0"),
         QStringLiteral("--meeting-prep-delay"), QStringLiteral("0")},
        "bench_backend_stalls");
    if (!port)
        return 1;
    Bench bench(*port, token);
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
    double stall = bench.stall(
        [&](std::function<void()> done) {
            bench.then("PUT", QStringLiteral("/meeting/live/") + meetingId, transcript, "application/json",
                       [&status, done](const QByteArray &body) {
                           status = QJsonDocument::fromJson(body).object().contains(QLatin1String("status")) ? 200 : 0;
                           done();
                       });
        },
        workMs);
    if (status != 200) {
        std::fprintf(stderr, "bench_backend_stalls: the transcript was refused\n");
        return 1;
    }
    report(QStringLiteral("a transcript PUT at its cap (%1 KB)").arg(transcript.size() / 1024), stall, workMs);

    // That meeting processed into notes.
    const auto hasNotes = [](const QByteArray &body) {
        return !QJsonDocument::fromJson(body).object().value(QLatin1String("meeting_notes")).toString().isEmpty();
    };
    stall = bench.stall(
        [&](std::function<void()> done) {
            bench.then("POST", QStringLiteral("/meeting/process/") + meetingId, "{}", "application/json",
                       [&, done](const QByteArray &) {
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
    const QByteArray event = bench.send(
        "POST", QStringLiteral("/calendar/add-event"),
        json({{QStringLiteral("event_title"), QStringLiteral("Regional pilot review")},
              {QStringLiteral("start_timestamp_utc"), WireFormat::timestamp(startMs + 30 * 3600 * 1000)},
              {QStringLiteral("end_timestamp_utc"), WireFormat::timestamp(startMs + 31 * 3600 * 1000)},
              {QStringLiteral("meeting_attendees"), attendees}}));
    const QString eventId = QJsonDocument::fromJson(event).object().value(QLatin1String("event_id")).toString();
    stall = bench.stall(
        [&](std::function<void()> done) {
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
    QByteArray text;
    for (int paragraph = 0; text.size() < kUploadBytes; ++paragraph) {
        text += "Section " + QByteArray::number(paragraph) +
                "\n\nThe pilot reports delivery performance per region, warehouse and carrier, signed off by the "
                "operations lead each week, priced per region.\n\n";
    }
    text.truncate(kUploadBytes);
    MultipartBody upload;
    upload.text(QStringLiteral("name"), QStringLiteral("Large text"))
        .text(QStringLiteral("type"), QStringLiteral("file"))
        .text(QStringLiteral("discover_sub_urls"), QStringLiteral("false"))
        .file("large.txt", text);
    stall = bench.stall(
        [&](std::function<void()> done) {
            bench.then("POST", QStringLiteral("/knowledge-base"), upload.finish(), upload.contentType(),
                       [done](const QByteArray &) { done(); });
        },
        workMs);
    report(QStringLiteral("a 24 MB text upload (its request)"), stall, workMs);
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
        huge += QByteArray(size - huge.size() - 4, 'a');
        huge += "\"}]}";
        stall = bench.stall(
            [&](std::function<void()> done) {
                bench.then("PUT", QStringLiteral("/meeting/live/") + meetingId, huge, "application/json",
                           [done](const QByteArray &body) {
                               std::fprintf(stderr, "bench_backend_stalls: %s\n", body.left(160).constData());
                               done();
                           });
            },
            workMs);
        report(QStringLiteral("a JSON body of %1 MB").arg(double(size) / (1024 * 1024), 0, 'f', 1), stall, workMs);
    }

    Bench busy(*port, busyToken);
    Bench asking(*port, askingToken);
    stallDuringAnswerAfterOtherMeetings(busy, asking, startMs);
    Bench leaving(*port, leavingToken);
    stallDuringCompanyDeletion(leaving);
    stallDuringParallelJsonBodies(bench, *port, token, meetingId);

    backend.terminate();
    backend.waitForFinished(5000);
    return 0;
}
