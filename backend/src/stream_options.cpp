/*
 * Turns the speech-to-text service's command-line options into a StreamOptions.
 * commandLineOptions() declares the options for a QCommandLineParser, and read() runs after that
 * parser has processed the command line. read() overwrites only the fields whose options were
 * given and keeps the defaults otherwise. It stops at the first bad value and returns its message;
 * a number that fails its check has already been stored in its field by then.
 */
#include "stream_options.h"

#include "pocketsphinx_decoder_pool.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

namespace {

const QString kKeyLifetime = QStringLiteral("transcription-key-lifetime");
const QString kIdleTimeout = QStringLiteral("stt-idle-timeout");
const QString kModel = QStringLiteral("stt-model");
const QString kScript = QStringLiteral("stt-script");

} // namespace

// The model's default directory comes from PocketsphinxDecoderPool when the options are made;
// read() replaces it only when --stt-model is given.
StreamOptions::StreamOptions()
    : modelDirectory(PocketsphinxDecoderPool::installedModel())
{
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
            QStringLiteral("Seconds a speech-to-text connection may send nothing before it is closed (default %1).")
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
    };
}

std::optional<QString> StreamOptions::read(const QCommandLineParser &parser)
{
    // An absent option leaves value untouched and counts as success. Otherwise the parse is stored
    // (0 when it is no number), and only whole numbers of at least 1 pass: "45" gives 45 and true,
    // while "0", "-5" or "1.5" give false.
    const auto seconds = [&parser](const QString &name, qint64 &value) -> bool {
        if (!parser.isSet(name))
            return true;
        bool ok = false;
        value = parser.value(name).toLongLong(&ok);
        return ok && value >= 1;
    };
    if (!seconds(kKeyLifetime, keyLifetime))
        return QStringLiteral("Not a positive number of seconds: ") + parser.value(kKeyLifetime);
    if (!seconds(kIdleTimeout, idleTimeout))
        return QStringLiteral("Not a positive number of seconds: ") + parser.value(kIdleTimeout);
    // The directory is taken as given; nothing here checks that it holds the model files.
    if (parser.isSet(kModel))
        modelDirectory = parser.value(kModel);
    if (parser.isSet(kScript)) {
        scriptFile = parser.value(kScript);
        // Only readability is checked, once at start-up; the script's lines are not read here.
        if (!QFileInfo(scriptFile).isReadable())
            return QStringLiteral("Cannot read the turn script ") + scriptFile;
    }
    return std::nullopt;
}
