// A company's own speech model at the sizes its text reaches: how long the model takes to build,
// its vocabulary and files, how long a stream's decoder of it takes to load (what a stream
// waits for before "Begin") and the memory each further stream of it takes. Each size is
// measured in a process of its own, so that its peak memory is its own:
//     2.1 M characters of real English (vim's documentation where it is installed, else this
//       project's README repeated),
//     one item of 200,000 distinct words (1.7 MB),
//     2.1 M characters of base64,
//     five items at the per-item cap of 2 M characters, 1 M distinct words in all.
//
// Also how long shutting down takes while the model builds.
//
//     bench_company_speech_model [--size english|distinct|base64|largest]

#include "bench_report.h"
#include "process_stats.h"
#include "support/made_up_text.h"
#include "support/test_paths.h"

#include "speech/pocketsphinx_decoder_pool.h"
#include "speech/speech_recognizer.h"
#include "speech_models/company_language_models.h"
#include "speech_models/domain_language_model.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <atomic>
#include <optional>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

constexpr qsizetype kPassageCharacters = 1000; // about the size of a knowledge passage
// Passed only for the largest size, as the third argument of MadeUpText::sentences; the other
// sizes pass 0 there.
constexpr qsizetype kItemCap = 2'000'000;      // the characters kept of one knowledge item

// Pairs the name given to --size with the label that begins every report row for that size.
struct Size
{
    const char *name;
    const char *label;
};

// main runs the sizes in this order, one child process each; companyText's final else takes
// whatever name is not matched earlier, so only measure's lookup here rejects unknown names.
const Size kSizes[] = {
    {"english", "2.1 M characters of real English"},
    {"distinct", "one item of 200,000 distinct words"},
    {"base64", "2.1 M characters of base64"},
    {"largest", "five items at the per-item cap, 1 M distinct words"},
};

// Text cut into passages at blanks near kPassageCharacters.
void appendPassages(QStringList &passages, const QString &text)
{
    // Each passage ends just after the last blank at or before start + kPassageCharacters: with a
    // blank at 980, the first passage is characters 0 to 980 and the next starts at 981. Where no
    // blank lies after start, the cut is made at 1000 characters. Nothing is skipped, so the
    // passages join back into the whole text, and empty text gives no passages.
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = std::min(text.size(), start + kPassageCharacters);
        if (end < text.size()) {
            const qsizetype blank = text.lastIndexOf(QLatin1Char(' '), end);
            if (blank > start)
                end = blank + 1;
        }
        passages.append(text.mid(start, end - start));
        start = end;
    }
}

QString englishText(qsizetype characters)
{
    QStringList files;
    for (const QString &directory :
         QDir(QStringLiteral("/usr/share/vim")).entryList({QStringLiteral("vim*")}, QDir::Dirs)) {
        const QDir docs(QStringLiteral("/usr/share/vim/%1/doc").arg(directory));
        for (const QString &file : docs.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
            files.append(docs.filePath(file));
    }
    if (files.isEmpty())
        files.append(TestPaths::sourceDir() + QStringLiteral("/README.md"));
    std::fprintf(stderr, "English text from %s and %lld more files\n", qPrintable(files.first()),
                 qint64(files.size() - 1));
    QString text;
    // Reads the whole list over again until enough text is gathered, so a lone README is repeated;
    // the result is then cut to exactly the requested count.
    while (text.size() < characters) {
        for (const QString &path : std::as_const(files)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
            if (text.size() >= characters)
                break;
        }
    }
    text.truncate(characters);
    return text;
}

QStringList companyText(const QString &size)
{
    // A fixed seed gives every run, and every child process, the same made-up text.
    QRandomGenerator random(44);
    QStringList passages;
    if (size == QLatin1String("english")) {
        appendPassages(passages, englishText(2'100'000));
    } else if (size == QLatin1String("distinct")) {
        appendPassages(passages, MadeUpText::sentences(0, 200'000, 0, random));
    } else if (size == QLatin1String("base64")) {
        // 2,100,000 / 4 * 3 is 1,575,000 bytes, which fillRange fills as 393,750 random 32-bit
        // words and which base64 encodes to 2,100,000 characters. Cut at 76, that gives 27,632
        // passages, the last one 44 characters long.
        QByteArray bytes(2'100'000 / 4 * 3, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        const QByteArray encoded = bytes.toBase64();
        for (qsizetype line = 0; line < encoded.size(); line += 76)
            passages.append(QString::fromLatin1(encoded.mid(line, 76)));
    } else {
        // The first argument steps by 200,000 per item, so the five calls start at 0, 200,000,
        // 400,000, 600,000 and 800,000.
        for (quint64 item = 0; item < 5; ++item)
            appendPassages(passages, MadeUpText::sentences(item * 200'000, 200'000, kItemCap, random));
    }
    return passages;
}

double residentMegabytes()
{
    // Freed heap is handed back to the system first, so Rss reflects memory still in use; an
    // unreadable value counts as 0.
    malloc_trim(0);
    return memoryTotalMegabytes(getpid(), "Rss").value_or(0.0);
}

// Returns 2 for an unknown size and 0 once every row is reported; main stops at any nonzero exit.
int measure(const QString &sizeName)
{
    const auto size = std::find_if(std::begin(kSizes), std::end(kSizes),
                                   [&](const Size &each) { return sizeName == QLatin1String(each.name); });
    if (size == std::end(kSizes)) {
        std::fprintf(stderr, "Unknown size %s\n", qPrintable(sizeName));
        return 2;
    }
    const QString what = QStringLiteral("Company speech model, %1: ").arg(QLatin1String(size->label));
    const QStringList texts = companyText(sizeName);
    qsizetype characters = 0;
    for (const QString &text : texts)
        characters += text.size();
    std::fprintf(stderr, "%s: %lld characters in %lld passages\n", size->name, qint64(characters),
                 qint64(texts.size()));

    const QString modelDirectory = PocketsphinxDecoderPool::installedModel();
    const QString company = QStringLiteral("company");
    // The loader ignores the company name and returns the same passages for any company.
    CompanyLanguageModels models([texts](const QString &) { return texts; }, modelDirectory);
    PocketsphinxDecoderPool pool(modelDirectory, models);
    // Asked for before the timer starts, so its work stays outside the timed build.
    models.current({}); // the sales-only model, built before the company's
    const double startCpu = processorSeconds(getpid()).value_or(0.0);
    QElapsedTimer timer;
    timer.start();
    // The timed span covers both the refresh and the wait for every rebuild to finish.
    models.refresh(company);
    models.waitForRebuilds();
    BenchReport::row(what + QStringLiteral("build"), double(timer.elapsed()) / 1000.0, QStringLiteral("s"), 2);
    BenchReport::row(what + QStringLiteral("build, processor time"),
                     processorSeconds(getpid()).value_or(0.0) - startCpu, QStringLiteral("s"), 2);
    const auto model = models.current(company);
    BenchReport::row(what + QStringLiteral("vocabulary"), double(model->vocabulary().size()), QStringLiteral("words"),
                     0);
    // Every file in the directory that holds the ARPA file counts toward the total.
    QDir modelFiles = QFileInfo(model->arpaPath()).dir();
    qint64 bytes = 0;
    for (const QFileInfo &file : modelFiles.entryInfoList(QDir::Files))
        bytes += file.size();
    BenchReport::row(what + QStringLiteral("model files"), double(bytes) / 1e6, QStringLiteral("MB"), 1);

    // Only printed, as the baseline before any stream exists.
    const double before = residentMegabytes();
    const double loadCpu = processorSeconds(getpid()).value_or(0.0);
    timer.restart();
    const auto first = pool.create(company);
    BenchReport::row(what + QStringLiteral("stream start (decoder load before Begin)"),
                     double(timer.elapsed()) / 1000.0, QStringLiteral("s"), 2);
    BenchReport::row(what + QStringLiteral("stream start, processor time"),
                     processorSeconds(getpid()).value_or(0.0) - loadCpu, QStringLiteral("s"), 2);
    const double withOne = residentMegabytes();
    // The first stream's figure includes loading shared by every stream, so only the step from one
    // to two streams is reported: 900 MB with one and 960 MB with two would give 60 MB.
    const auto second = pool.create(company);
    const double withTwo = residentMegabytes();
    std::fprintf(stderr, "%s: resident %.0f MB, %.0f MB with one stream, %.0f MB with two\n", size->name, before,
                 withOne, withTwo);
    BenchReport::row(what + QStringLiteral("memory of each further stream"), withTwo - withOne, QStringLiteral("MB"),
                     0);
    // A child process per size is what keeps this peak from including an earlier size.
    BenchReport::row(what + QStringLiteral("peak memory of the process"), peakResidentMegabytes(getpid()).value_or(0.0),
                     QStringLiteral("MB"), 0);

    // Shutting down while the model builds, half a second after its text was read.
    std::atomic<bool> read{false};
    // Held in an optional so that reset can destroy it at a chosen moment; the loader raises the
    // flag when the build reads the company's text.
    std::optional<CompanyLanguageModels> building(
        std::in_place,
        [&](const QString &) {
            read = true;
            return texts;
        },
        modelDirectory);
    building->refresh(company);
    // Waits until the text has been read, then lets the build run for 500 ms more before the
    // destruction is timed.
    while (!read)
        QThread::msleep(10);
    QThread::msleep(500);
    timer.restart();
    // The time measured here is the destructor's alone, taken while the build is still under way.
    building.reset();
    BenchReport::row(what + QStringLiteral("shutdown during its build"), double(timer.elapsed()) / 1000.0,
                     QStringLiteral("s"), 2);
    return 0;
}

} // namespace

// With --size, one size is measured in this process; without it, the program starts itself again
// once per size.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Measure one size only."),
                                        QStringLiteral("name"));
    parser.addOption(sizeOption);
    parser.process(app);
    if (parser.isSet(sizeOption))
        return measure(parser.value(sizeOption));

    for (const Size &size : kSizes) {
        QProcess child;
        // The child's stderr passes straight through, while its stdout, the report rows, is
        // collected and printed only after the child ends, so rows appear in size order.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--size"), QLatin1String(size.name)});
        // No timeout applies; a crash or nonzero exit in any child stops the remaining sizes and
        // makes the program exit with 1.
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "The size %s was not measured\n", size.name);
            return 1;
        }
        std::printf("%s", child.readAllStandardOutput().constData());
        std::fflush(stdout);
    }
    return 0;
}
