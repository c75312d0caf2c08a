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

StreamOptions::StreamOptions()
    : modelDirectory(PocketsphinxDecoderPool::installedModel())
{
}

StreamOptions::Parser::Parser(QCommandLineParser &parser)
    : m_parser(parser)
{
    m_parser.addOption(QCommandLineOption(
        kKeyLifetime,
        QStringLiteral("Lifetime of speech-to-text keys in seconds (default %1).").arg(kDefaultKeyLifetime),
        QStringLiteral("seconds")));
    m_parser.addOption(QCommandLineOption(
        kIdleTimeout,
        QStringLiteral("Seconds a speech-to-text connection may send nothing before it is closed (default %1).")
            .arg(kDefaultIdleTimeout),
        QStringLiteral("seconds")));
    m_parser.addOption(QCommandLineOption(
        kModel,
        QStringLiteral("Directory of the pocketsphinx model: en-us, en-us.lm.bin and cmudict-en-us.dict "
                       "(default %1).")
            .arg(PocketsphinxDecoderPool::installedModel()),
        QStringLiteral("path")));
    m_parser.addOption(QCommandLineOption(
        kScript,
        QStringLiteral("Take turn texts from this file, one line per turn, instead of recognising speech; "
                       "turns still end where the audio falls silent."),
        QStringLiteral("file")));
}

std::variant<StreamOptions, QString> StreamOptions::Parser::read() const
{
    StreamOptions options;
    const auto seconds = [this](const QString &name, qint64 &value) -> bool {
        if (!m_parser.isSet(name))
            return true;
        bool ok = false;
        value = m_parser.value(name).toLongLong(&ok);
        return ok && value >= 1;
    };
    if (!seconds(kKeyLifetime, options.keyLifetime))
        return QStringLiteral("Not a positive number of seconds: ") + m_parser.value(kKeyLifetime);
    if (!seconds(kIdleTimeout, options.idleTimeout))
        return QStringLiteral("Not a positive number of seconds: ") + m_parser.value(kIdleTimeout);
    if (m_parser.isSet(kModel))
        options.modelDirectory = m_parser.value(kModel);
    options.scriptFile = m_parser.value(kScript);
    if (m_parser.isSet(kScript) && !QFileInfo(options.scriptFile).isReadable())
        return QStringLiteral("Cannot read the turn script ") + options.scriptFile;
    return options;
}
