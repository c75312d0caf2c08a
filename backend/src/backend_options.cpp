/*
 * Turns the command-line arguments into BackendOptions, or into a Message with its text and exit
 * code: 0 for help and 2 for any error. The parser first checks that the arguments parse, handles
 * help, and refuses positional arguments. It then reads and checks each option in turn, and the
 * first bad value returns its error. The live-meeting and stream options are defined and read by
 * their own types. Options left unset keep the defaults of BackendOptions.
 */
#include "backend_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

int BackendOptions::defaultReaderThreads()
{
    // Half the ideal thread count, kept within 1 to 4: e.g. 1 gives 1, 8 gives 4 and 16 gives 4.
    return std::clamp(QThread::idealThreadCount() / 2, 1, 4);
}

std::variant<BackendOptions, BackendOptions::Message> BackendOptions::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Verbalo's local backend: its REST interface on this machine."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption host(QStringLiteral("host"),
                                  QStringLiteral("Address to listen on (default 127.0.0.1). Other than loopback only "
                                                 "with --allow-remote."),
                                  QStringLiteral("address"));
    const QCommandLineOption allowRemote(
        QStringLiteral("allow-remote"),
        QStringLiteral("Let --host be an address other machines reach. Anyone who reaches the sign-in page can "
                       "sign in as any account."));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on; 0 picks a free one (default %1).").arg(kDefaultPort),
                                  QStringLiteral("port"));
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Directory of the database (default $XDG_DATA_HOME/verbalo-backend)."), QStringLiteral("path"));
    const QCommandLineOption fresh(QStringLiteral("fresh"), QStringLiteral("Wipe the stored data and seed it again."));
    const QCommandLineOption lifetime(
        QStringLiteral("access-token-lifetime"),
        QStringLiteral("Lifetime of access tokens in seconds (default %1).").arg(kDefaultAccessTokenLifetime),
        QStringLiteral("seconds"));
    const QCommandLineOption prepDelay(
        QStringLiteral("meeting-prep-delay"),
        QStringLiteral("Milliseconds a new meeting preparation takes to complete (default %1).").arg(kDefaultMeetingPrepDelay),
        QStringLiteral("milliseconds"));
    const QCommandLineOption demoLead(
        QStringLiteral("demo-meeting-lead"),
        QStringLiteral("Seconds after the start until the demo calendars' next meeting begins (default %1).")
            .arg(kDefaultDemoMeetingLead),
        QStringLiteral("seconds"));
    const QCommandLineOption allowPrivateFetch(
        QStringLiteral("allow-private-fetch"),
        QStringLiteral("Let web items fetch pages from this machine and private networks (for testing only)."));
    const QCommandLineOption uploadQuota(
        QStringLiteral("upload-quota-mb"),
        QStringLiteral("Megabytes (of 1,000,000 bytes) of uploaded files one company may keep (default %1).")
            .arg(UploadQuota::kDefaultCompanyBytes / UploadSizes::kMegabyte),
        QStringLiteral("megabytes"));
    parser.addOptions({help, host, allowRemote, port, dataDir, fresh, lifetime, prepDelay, demoLead, allowPrivateFetch,
                       uploadQuota});
    parser.addOptions(LiveMeetingOptions::commandLineOptions());
    parser.addOptions(StreamOptions::commandLineOptions());
    const auto error = [](const QString &text) { return Message{text, 2}; };
    if (!parser.parse(arguments))
        return error(parser.errorText());
    // Help is looked at only after a successful parse, so an unknown option given together with -h
    // still ends in an error.
    if (parser.isSet(help))
        return Message{parser.helpText(), 0};
    if (!parser.positionalArguments().isEmpty())
        return error(QStringLiteral("Unexpected argument: ") + parser.positionalArguments().constFirst());

    BackendOptions options;
    options.documentReading.program = QCoreApplication::applicationFilePath();
    if (parser.isSet(host)) {
        const QString text = parser.value(host);
        options.host = text == QLatin1String("localhost") ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(text);
        if (options.host.isNull())
            return error(QStringLiteral("Not an IP address: ") + text);
    }
    options.allowRemote = parser.isSet(allowRemote);
    // The check runs whether or not --host was given, against the host that is finally chosen.
    if (!options.isLoopbackOnly() && !options.allowRemote) {
        return error(QStringLiteral("%1 is not a loopback address: anyone who reaches it could sign in as any "
                                    "account. Add --allow-remote to listen there anyway.")
                         .arg(options.host.toString()));
    }
    if (parser.isSet(port)) {
        bool ok = false;
        // toUShort fails on non-digits and on values above 65535; 0 is accepted.
        options.port = parser.value(port).toUShort(&ok);
        if (!ok)
            return error(QStringLiteral("Not a port number: ") + parser.value(port));
    }
    options.dataDirectory =
        parser.isSet(dataDir)
            ? parser.value(dataDir)
            : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/verbalo-backend");
    options.fresh = parser.isSet(fresh);
    options.allowPrivateFetchTargets = parser.isSet(allowPrivateFetch);
    if (parser.isSet(uploadQuota)) {
        bool ok = false;
        const qint64 megabytes = parser.value(uploadQuota).toLongLong(&ok);
        // The limit of 1048576 megabytes is checked before multiplying, e.g. 50 becomes 50 *
        // UploadSizes::kMegabyte bytes.
        if (!ok || megabytes < 1 || megabytes > 1024 * 1024)
            return error(QStringLiteral("Not a number of megabytes from 1 to 1048576: ") + parser.value(uploadQuota));
        options.uploadQuotaBytes = megabytes * UploadSizes::kMegabyte;
    }
    if (parser.isSet(lifetime)) {
        bool ok = false;
        options.accessTokenLifetime = parser.value(lifetime).toLongLong(&ok);
        if (!ok || options.accessTokenLifetime < 1)
            return error(QStringLiteral("Not a positive number of seconds: ") + parser.value(lifetime));
    }
    if (parser.isSet(prepDelay)) {
        bool ok = false;
        // toInt fails beyond the int range; 0 is accepted.
        options.meetingPrepDelay = parser.value(prepDelay).toInt(&ok);
        if (!ok || options.meetingPrepDelay < 0)
            return error(QStringLiteral("Not a number of milliseconds: ") + parser.value(prepDelay));
    }
    if (parser.isSet(demoLead)) {
        bool ok = false;
        options.demoMeetingLead = parser.value(demoLead).toLongLong(&ok);
        // At most 24 * 3600 = 86400 seconds.
        if (!ok || options.demoMeetingLead < 0 || options.demoMeetingLead > 24 * 3600)
            return error(QStringLiteral("Not a number of seconds up to a day: ") + parser.value(demoLead));
    }
    // Each read returns an error text only for a bad value, and that text is passed back with exit
    // code 2.
    if (const auto problem = options.liveMeetings.read(parser))
        return error(*problem);
    if (const auto problem = options.stream.read(parser))
        return error(*problem);
    return options;
}
