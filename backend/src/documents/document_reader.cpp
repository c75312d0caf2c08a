/*
 * Reads documents and checks PDFs in child processes of this backend, each under memory, processor
 * and wall-clock limits. read and check only choose the task arguments and interpret the output,
 * while start spawns the child, sets its limits before exec, feeds it input and collects its
 * standard output. runChild is the child's side: it dispatches on the first argument and writes
 * the answer to standard output.
 */
#include "documents/document_reader.h"

#include "documents/pdf_reader.h"

#include <QFile>
#include <QProcess>

#include <csignal>
#include <memory>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The JSON of the most text a document may keep, with room for escapes.
constexpr qint64 kMaximumOutputBytes = ExtractedDocument::kMaximumCharacters * 8 + 1024 * 1024;

// Integer division gives whole units: 30000 ms and 1073741824 bytes read as 30 seconds and 1024
// MB.
QString refusal(const DocumentReader::Budget &budget)
{
    return QStringLiteral("The file could not be read within %1 seconds and %2 MB; its text was not added")
        .arg(budget.timeLimitMs / 1000)
        .arg(budget.memoryBytes / (1024 * 1024));
}

} // namespace

DocumentReader::DocumentReader(Budget budget, QObject *parent)
    : QObject(parent)
    , m_budget(std::move(budget))
{
}

// Disconnecting first keeps a killed child's finished signal from reaching any callback.
DocumentReader::~DocumentReader()
{
    const QList<QProcess *> children = findChildren<QProcess *>();
    for (QProcess *child : children) {
        child->disconnect();
        child->kill();
        child->waitForFinished(1000);
    }
}

// A child that failed or hit a limit, and output that is not valid document JSON, both end as the
// same refusal.
PausableChild *DocumentReader::read(const Source &source, QObject *context, Done done)
{
    return start({QString::number(int(source.kind)), QString::fromLatin1(source.contentType),
                  source.address.toString(QUrl::FullyEncoded)},
                 source, m_budget.timeLimitMs, context,
                 [budget = m_budget, done = std::move(done)](const std::optional<QByteArray> &output) {
                     Result result;
                     const auto document = output ? ExtractedDocument::fromJson(*output) : std::nullopt;
                     if (document)
                         result.document = *document;
                     else
                         result.refusal = refusal(budget);
                     done(result);
                 });
}

// fromRawData does not copy, but start writes the bytes to the child before returning, so pdf only
// has to outlive this call.
PausableChild *DocumentReader::check(QByteArrayView pdf, QObject *context, Checked done)
{
    Source input;
    input.bytes = QByteArray::fromRawData(pdf.data(), pdf.size());
    // Two empty arguments pad the list to the three that runChild requires.
    return start({QString::fromLatin1(kCheckTask), {}, {}}, input, m_budget.checkTimeLimitMs, context,
                 [budget = m_budget, done = std::move(done)](const std::optional<QByteArray> &output) {
                     // No output means a limit or a failure. Empty output means no problem was
                     // found, and anything else is the problem's text.
                     if (!output)
                         done(QStringLiteral("The PDF file could not be opened within %1 seconds and %2 MB")
                                  .arg(budget.checkTimeLimitMs / 1000.0)
                                  .arg(budget.memoryBytes / (1024 * 1024)));
                     else if (output->isEmpty())
                         done(std::nullopt);
                     else
                         done(QString::fromUtf8(*output));
                 });
}

PausableChild *DocumentReader::start(const QStringList &arguments, const Source &input, int timeLimitMs,
                                     QObject *context,
                                     std::function<void(const std::optional<QByteArray> &output)> finished)
{
    auto *child = new QProcess(this);
    const Budget budget = m_budget;
    // Taken before the fork, so the child can tell whether its parent is still this backend.
    const pid_t backend = getpid();
    // Runs in the child between fork and exec, so the limits bind only the reader.
    child->setChildProcessModifier([budget, timeLimitMs, backend] {
        const rlimit memory{rlim_t(budget.memoryBytes), rlim_t(budget.memoryBytes)};
        // The processor soft limit rounds up: 30000 ms gives 31 seconds, and the hard limit is one
        // second more.
        const rlim_t seconds = rlim_t(timeLimitMs / 1000 + 1);
        const rlimit processor{seconds, seconds + 1};
        setrlimit(RLIMIT_AS, &memory);
        setrlimit(RLIMIT_CPU, &processor);
        // Killed once the backend is gone, however it ends: a paused child would otherwise
        // wait stopped for ever.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the backend died before prctl took effect, the child has already been reparented, and
        // no death signal would ever come.
        if (getppid() != backend)
            _exit(1);
    });
    child->setProcessChannelMode(QProcess::SeparateChannels);
    child->setStandardErrorFile(QProcess::nullDevice());
    if (!input.file.isEmpty())
        child->setStandardInputFile(input.file);

    // Shared by the read handler and finish, and it outlives both.
    auto output = std::make_shared<QByteArray>();
    connect(child, &QProcess::readyReadStandardOutput, child, [child, output] {
        output->append(child->readAllStandardOutput());
        // Killing makes the exit a crash, so oversized output is dropped, not truncated.
        if (output->size() > kMaximumOutputBytes)
            child->kill();
    });
    auto *running = new PausableChild(*child, {timeLimitMs, timeLimitMs * kWallClockFactor});
    const auto finish = [child, output, finished = std::move(finished)] {
        output->append(child->readAllStandardOutput());
        // Any kill by a limit or the size cap fails here.
        const bool ok = child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0;
        child->deleteLater();
        finished(ok ? std::optional<QByteArray>(*output) : std::nullopt);
    };
    // With context as the receiver, destroying context drops the callback.
    connect(child, &QProcess::finished, context, finish);
    connect(child, &QProcess::errorOccurred, context, [child, finish](QProcess::ProcessError error) {
        // A start failure emits no finished signal, so finish runs here. Other errors are left to
        // finished.
        if (error == QProcess::FailedToStart)
            finish();
    });
    // Kills the child of a vanished context, and nothing is called back.
    connect(context, &QObject::destroyed, child, [child] {
        child->disconnect();
        child->kill();
        child->waitForFinished(1000);
        child->deleteLater();
    });

    child->start(budget.program, QStringList{QString::fromLatin1(kChildArgument)} + arguments);
    if (input.file.isEmpty()) {
        // Copied into the child's buffer now, however the bytes are held.
        child->write(input.bytes.constData(), input.bytes.size());
        // Closing signals end of input, which readAll in the child waits for.
        child->closeWriteChannel();
    }
    return running;
}

// Exit code 2 means bad arguments, 1 means failed standard input or output, and 0 means the answer
// was written.
int DocumentReader::runChild(const QStringList &arguments)
{
    if (arguments.size() != 3)
        return 2;
    QFile input;
    QFile output;
    if (!input.open(stdin, QIODevice::ReadOnly) || !output.open(stdout, QIODevice::WriteOnly))
        return 1;
    QByteArray answer;
    if (arguments.at(0) == QLatin1String(kCheckTask)) {
        answer = PdfReader::problem(input.readAll()).value_or(QString()).toUtf8();
    } else {
        bool ok = false;
        const int kind = arguments.at(0).toInt(&ok);
        // A kind number outside PlainText to Pdf is refused before any reading.
        if (!ok || kind < int(KnowledgeContent::Kind::PlainText) || kind > int(KnowledgeContent::Kind::Pdf))
            return 2;
        answer = KnowledgeContent::read(KnowledgeContent::Kind(kind), input.readAll(), arguments.at(1).toLatin1(),
                                        QUrl(arguments.at(2), QUrl::StrictMode))
                     .toJson();
    }
    return output.write(answer) >= 0 && output.flush() ? 0 : 1;
}
