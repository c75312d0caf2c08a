// The local backend's memory over a working day of knowledge changes: rounds of a tiny upload to
// a company's knowledge, its speech model rebuilt from it, and one stream of the company (which
// loads a decoder of the new model, the pool freeing older ones). Prints the resident memory
// after the first round and after the last, and the growth a round once the pool keeps as many
// idle decoders as it may (from the third round on). Then companies that come and go, as sign-ups
// do: each a demo workspace that uploads a knowledge item, which has its speech model built, and is
// deleted; prints the resident memory and the speech models' folders the backend keeps once they
// have all gone. The
// backend runs as its own process, so an older build can be measured too.
//
//     bench_decoder_memory [--rounds 25] [--companies 600] [--backend PATH]

#include "backend_process.h"
#include "bench_report.h"
#include "process_stats.h"
#include "support/http_client.h"
#include "support/knowledge_requests.h"
#include "support/speech_audio.h"
#include "support/stream_client.h"
#include "support/test_paths.h"

#include "accounts/session_store.h"
#include "accounts/user_directory.h"
#include "clock.h"
#include "storage/database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <utility>

namespace {

// A rebuild of a tiny company's model takes well under this.
constexpr int kRebuildWaitMs = 3000;

// Whether the item of that name has its text indexed, waiting up to ten seconds.
bool awaitIndexed(const KnowledgeRequests &requests, const QString &name)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10'000) {
        const QString status = requests.itemNamed(name).value(QLatin1String("indexing_status")).toString();
        if (status == QLatin1String("indexed"))
            return true;
        QThread::msleep(50);
    }
    return false;
}

struct Prepared
{
    QString token;             // of the user of the company that streams
    QStringList passingTokens; // of the users who sign up, make a demo workspace and leave
};

// A new database in directory with a company and its user, and users without a company; their
// access tokens.
Prepared prepare(const QString &directory, int passing)
{
    SystemClock clock;
    const Database database(directory + QStringLiteral("/verbalo-backend.sqlite"));
    const UserDirectory users(database);
    const SessionStore sessions(database, clock, 3600);
    const QString company = users.addCompany(
        {QStringLiteral("Memory Bench"), QStringLiteral("organization"), QStringLiteral("business"), {}});
    Prepared prepared;
    prepared.token = sessions
                         .issue(users.addUser({QStringLiteral("memory.bench@bench.example"),
                                               QStringLiteral("company_user"),
                                               company,
                                               QStringLiteral("Memory"),
                                               QStringLiteral("Bench"),
                                               {}}))
                         .accessToken;
    for (int index = 0; index < passing; ++index) {
        const QString user = users.addUser(
            {QStringLiteral("passing.%1@bench.example").arg(index), QStringLiteral("company_user"), {}, {}, {}, {}});
        prepared.passingTokens.append(sessions.issue(user).accessToken);
    }
    return prepared;
}

// The folders of speech models the process keeps in the temporary directory.
int modelFolders(qint64 processId)
{
    return int(
        QDir(QDir::tempPath())
            .entryList({QStringLiteral("verbalo-speech-model-%1-*").arg(processId)}, QDir::Dirs | QDir::NoDotAndDotDot)
            .size());
}

// Each passing user makes a demo workspace (its knowledge items and meetings' notes are its
// company's text), uploads a knowledge item, waits for its text to be indexed (which has the
// company's speech model built) and deletes the workspace; then, once the folders of models stop
// changing (the builds have ended), the backend's resident memory and its folders of models.
std::optional<std::pair<double, int>> comeAndGo(HttpClient &http, qint64 processId, const QStringList &tokens)
{
    for (const QString &token : tokens) {
        const KnowledgeRequests requests(http, token);
        const QString name = QStringLiteral("Product sheet");
        const QByteArray text = "The Quorvane " + token.left(6).toUtf8() + " ships in May with the Zephyrlux ledger.";
        if (http.post(QStringLiteral("/onboarding/create-demo-sandbox"), {}, token).status != 200
            || requests.create(KnowledgeRequests::fileItem(name, "sheet.txt", text)).status != 200
            || !awaitIndexed(requests, name) || http.remove(QStringLiteral("/settings/company"), token).status != 204) {
            std::fprintf(stderr, "bench_decoder_memory: a passing user's workspace, upload or deletion failed\n");
            return std::nullopt;
        }
    }
    int folders = modelFolders(processId);
    for (int unchanged = 0; unchanged < 10; ++unchanged) {
        QThread::msleep(300);
        const int now = modelFolders(processId);
        if (now != folders)
            unchanged = 0;
        folders = now;
    }
    return std::make_pair(memoryTotalMegabytes(processId, "Rss").value_or(0), folders);
}

// One stream: "Begin", a second of silence, "Terminate" and its close; whether it began.
bool streamOnce(HttpClient &http, const QString &token)
{
    StreamClient client(http.base());
    client.open(StreamClient::fetchKey(http, token));
    if (!client.waitForBegin())
        return false;
    client.sendAudio(SpeechAudio::silence(1000));
    client.terminate();
    return client.waitForClose();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Rounds of upload and stream."),
                                          QStringLiteral("count"), QStringLiteral("25"));
    const QCommandLineOption backendOption(QStringLiteral("backend"), QStringLiteral("The backend's program."),
                                           QStringLiteral("path"), TestPaths::backendExecutable());
    const QCommandLineOption companiesOption(QStringLiteral("companies"), QStringLiteral("Companies that come and go."),
                                             QStringLiteral("count"), QStringLiteral("600"));
    parser.addOption(roundsOption);
    parser.addOption(companiesOption);
    parser.addOption(backendOption);
    parser.addHelpOption();
    parser.process(app);
    constexpr int kSettledRound = 3;
    const int rounds = std::max(kSettledRound + 1, parser.value(roundsOption).toInt());

    const int companies = std::max(1, parser.value(companiesOption).toInt());

    QTemporaryDir data;
    const Prepared prepared = prepare(data.path(), companies);
    const QString &token = prepared.token;
    QProcess backend;
    const auto port = BackendProcess::start(backend, parser.value(backendOption),
                                            {QStringLiteral("--data-dir"), data.path()}, "bench_decoder_memory");
    if (!port)
        return 1;
    HttpClient http(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(*port)));
    const KnowledgeRequests requests(http, token);

    double first = 0.0;
    double settled = 0.0;
    double last = 0.0;
    for (int round = 1; round <= rounds; ++round) {
        const QString name = QStringLiteral("Release note %1").arg(round);
        const QByteArray text = "Release " + QByteArray::number(round) + " of the Zephyrlux ledger syncs every night.";
        if (requests.create(KnowledgeRequests::fileItem(name, "note.txt", text)).status != 200
            || !awaitIndexed(requests, name)) {
            std::fprintf(stderr, "bench_decoder_memory: round %d: the upload was not indexed\n", round);
            return 1;
        }
        QThread::msleep(kRebuildWaitMs);
        if (!streamOnce(http, token)) {
            std::fprintf(stderr, "bench_decoder_memory: round %d: the stream did not begin\n", round);
            return 1;
        }
        // The stream's decoder goes back to the pool once its thread has ended.
        QThread::msleep(500);
        const double resident = memoryTotalMegabytes(backend.processId(), "Rss").value_or(0);
        std::fprintf(stderr, "bench_decoder_memory: round %d: %.0f MB\n", round, resident);
        if (round == 1)
            first = resident;
        if (round == kSettledRound)
            settled = resident;
        last = resident;
    }
    BenchReport::row(QStringLiteral("Backend, resident memory after 1 round of upload, model and stream"), first,
                     QStringLiteral("MB"), 0);
    BenchReport::row(QStringLiteral("Backend, resident memory after %1 rounds").arg(rounds), last, QStringLiteral("MB"),
                     0);
    BenchReport::row(QStringLiteral("Backend, memory growth a round after the third"),
                     (last - settled) / double(rounds - kSettledRound), QStringLiteral("MB"), 1);

    const auto afterCompanies = comeAndGo(http, backend.processId(), prepared.passingTokens);
    if (!afterCompanies)
        return 1;
    BenchReport::row(
        QStringLiteral("Backend, resident memory once %1 demo workspaces came and went (an upload each, its model)")
            .arg(companies),
        afterCompanies->first, QStringLiteral("MB"), 0);
    BenchReport::row(QStringLiteral("Backend, speech models' folders kept once they went"), afterCompanies->second,
                     QStringLiteral("folders"), 0);
    backend.kill();
    backend.waitForFinished(5000);
    return 0;
}
