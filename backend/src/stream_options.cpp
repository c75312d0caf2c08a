#include "stream_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

namespace {

const QString kKeyLifetime = QStringLiteral("transcription-key-lifetime");
const QString kIdleTimeout = QStringLiteral("stt-idle-timeout");
const QString kScript = QStringLiteral("stt-script");

} // namespace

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
    options.scriptFile = m_parser.value(kScript);
    if (m_parser.isSet(kScript) && !QFileInfo(options.scriptFile).isReadable())
        return QStringLiteral("Cannot read the turn script ") + options.scriptFile;
    return options;
}
