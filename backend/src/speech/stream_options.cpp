/*
 * Declares the speech-to-text command-line options and reads a parsed command line into
 * StreamOptions. Unset options keep the defaults from the struct, among them a stream limit worked
 * out from processor threads and memory. read checks the options in a fixed order and returns the
 * text of the first bad one, or nothing when all are good; fields checked before the bad one may
 * already have been set.
 */
#include "speech/stream_options.h"

#include "speech/pocketsphinx_decoder_pool.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <limits>
#include <type_traits>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Each name is used both to declare its option and to read it, so the two always agree.
const QString kKeyLifetime = QStringLiteral("transcription-key-lifetime");
const QString kIdleTimeout = QStringLiteral("stt-idle-timeout");
const QString kModel = QStringLiteral("stt-model");
const QString kScript = QStringLiteral("stt-script");
const QString kMaxStreams = QStringLiteral("stt-max-streams");
const QString kMaxStreamsPerUser = QStringLiteral("stt-max-streams-per-user");
const QString kMaxQueuedAudio = QStringLiteral("stt-max-queued-audio");

// Memory the rest of the backend may take.
constexpr qint64 kBaseMemoryBytes = 512LL * 1024 * 1024;

qint64 usableMemoryBytes()
{
    // Half the physical memory: 16 GiB of RAM gives 8 GiB.
    const qint64 physical = qint64(sysconf(_SC_PHYS_PAGES)) * qint64(sysconf(_SC_PAGESIZE)) / 2;
    rlimit limit{};
    // An address-space limit lowers this when it is set and smaller, so 8 GiB under a 4 GiB limit
    // gives 4 GiB.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return std::min(physical, qint64(limit.rlim_cur));
    return physical;
}

} // namespace

StreamOptions::StreamOptions()
    : modelDirectory(PocketsphinxDecoderPool::installedModel())
{
}

int StreamOptions::defaultMaxStreams()
{
    // 8 GiB usable less 512 MiB for the rest of the backend is 7.5 GiB, or 60 streams of 128 MiB;
    // with 8 threads the thread bound is 32, so 32 streams. Below 512 MiB usable this goes
    // negative and the clamp makes it 1.
    const qint64 byMemory = (usableMemoryBytes() - kBaseMemoryBytes) / kStreamMemoryBytes;
    return int(std::clamp<qint64>(std::min<qint64>(4LL * QThread::idealThreadCount(), byMemory), 1, 256));
}

QList<QCommandLineOption> StreamOptions::commandLineOptions()
{
    return {
        QCommandLineOption(
            kKeyLifetime,
            QStringLiteral("Lifetime of speech-to-text keys in seconds (default %1).").arg(kDefaultKeyLifetime),
            QStringLiteral("seconds")),
        QCommandLineOption(
            kIdleTimeout,
            QStringLiteral("Seconds a speech-to-text connection may send no audio before it is closed (default %1).")
                .arg(kDefaultIdleTimeout),
            QStringLiteral("seconds")),
        QCommandLineOption(
            kModel,
            QStringLiteral("Directory of the pocketsphinx model: en-us, en-us.lm.bin and cmudict-en-us.dict "
                           "(default %1).")
                .arg(PocketsphinxDecoderPool::installedModel()),
            QStringLiteral("path")),
        QCommandLineOption(
            kScript,
            QStringLiteral("Take turn texts from this file, one line per turn, instead of recognising speech; "
                           "turns still end where the audio falls silent."),
            QStringLiteral("file")),
        QCommandLineOption(kMaxStreams,
                           QStringLiteral("Speech-to-text streams open at once (default %1 on this machine).")
                               .arg(defaultMaxStreams()),
                           QStringLiteral("count")),
        QCommandLineOption(kMaxStreamsPerUser,
                           QStringLiteral("Speech-to-text streams one user may have open at once (default %1).")
                               .arg(kDefaultStreamsPerUser),
                           QStringLiteral("count")),
        QCommandLineOption(kMaxQueuedAudio,
                           QStringLiteral("Seconds of a stream's audio that may wait for its recognition, from %1 "
                                          "(room for the app's catch-up after an outage) to %2 (default %2); a "
                                          "stream that sends more is closed with 1008.")
                               .arg(kMinimumMaxQueuedAudioMs / 1000)
                               .arg(kDefaultMaxQueuedAudioMs / 1000),
                           QStringLiteral("seconds")),
    };
}

std::optional<QString> StreamOptions::read(const QCommandLineParser &parser)
{
    // A whole number of at least one.
    const auto positive = [&parser](const QString &name, auto &value) -> bool {
        if (!parser.isSet(name))
            return true;
        bool ok = false;
        const qint64 number = parser.value(name).toLongLong(&ok);
        if (!ok || number < 1 || number > std::numeric_limits<std::remove_reference_t<decltype(value)>>::max())
            return false;
        value = std::remove_reference_t<decltype(value)>(number);
        return true;
    };
    if (!positive(kKeyLifetime, keyLifetime))
        return QStringLiteral("Not a positive number of seconds: ") + parser.value(kKeyLifetime);
    if (!positive(kIdleTimeout, idleTimeout))
        return QStringLiteral("Not a positive number of seconds: ") + parser.value(kIdleTimeout);
    if (!positive(kMaxStreams, maxStreams))
        return QStringLiteral("Not a positive number of streams: ") + parser.value(kMaxStreams);
    if (!positive(kMaxStreamsPerUser, maxStreamsPerUser))
        return QStringLiteral("Not a positive number of streams: ") + parser.value(kMaxStreamsPerUser);
    // Starting from the current value lets an unset option pass the range check (120 lies within
    // 20 to 120). A set value must lie in that range: 10 is refused, 60 becomes 60000 ms.
    qint64 queuedSeconds = maxQueuedAudioMs / 1000;
    if (!positive(kMaxQueuedAudio, queuedSeconds) || queuedSeconds < kMinimumMaxQueuedAudioMs / 1000
        || queuedSeconds > kDefaultMaxQueuedAudioMs / 1000)
        return QStringLiteral("--stt-max-queued-audio takes %1 to %2 seconds (the app sends 10 s of kept audio at "
                              "once after an outage): ")
                   .arg(kMinimumMaxQueuedAudioMs / 1000)
                   .arg(kDefaultMaxQueuedAudioMs / 1000)
            + parser.value(kMaxQueuedAudio);
    if (parser.isSet(kMaxQueuedAudio))
        maxQueuedAudioMs = queuedSeconds * 1000;
    // The model directory is taken as given; whether it holds a model only shows when a decoder is
    // loaded.
    if (parser.isSet(kModel))
        modelDirectory = parser.value(kModel);
    if (parser.isSet(kScript)) {
        scriptFile = parser.value(kScript);
        // A script that cannot be read is reported here as an option error, before the service
        // tries to open it.
        if (!QFileInfo(scriptFile).isReadable())
            return QStringLiteral("Cannot read the turn script ") + scriptFile;
    }
    return std::nullopt;
}
