/*
 * Declares and reads the live-meeting command-line options: the processing delay and two
 * repeatable test knobs, each written as OPERATION=VALUE. read fills the struct's fields in order
 * and stops at the first bad value, returning its error text, so fields set before that point stay
 * set.
 */
#include "meetings/live_meeting_options.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

const QString kProcessingDelay = QStringLiteral("processing-delay");
const QString kFail = QStringLiteral("fail-live-meeting");
const QString kSlow = QStringLiteral("slow-live-meeting");

// "OPERATION=VALUE" split at the first "="; none without one or with an unknown operation.
std::optional<std::pair<LiveMeetingOptions::Operation, QString>> assignment(const QString &text)
{
    // Splitting at the first = keeps any later = in the value, where the value checks refuse it.
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    const auto operation = LiveMeetingOptions::operationNamed(text.left(equals));
    if (!operation)
        return std::nullopt;
    return std::make_pair(*operation, text.mid(equals + 1));
}

} // namespace

QList<QCommandLineOption> LiveMeetingOptions::commandLineOptions()
{
    return {
        QCommandLineOption(kProcessingDelay,
                           QStringLiteral("Seconds between the request to process a live meeting and its notes "
                                          "(default %1).")
                               .arg(kDefaultProcessingDelaySeconds),
                           QStringLiteral("seconds")),
        QCommandLineOption(kFail,
                           QStringLiteral("Testing: answer requests to create, update or process (op) a live meeting "
                                          "with an error status, all of them or the first times (repeatable)."),
                           QStringLiteral("op=status[:times]")),
        QCommandLineOption(kSlow,
                           QStringLiteral("Testing: hold back the replies to create, update or process (op) a live "
                                          "meeting (repeatable)."),
                           QStringLiteral("op=milliseconds")),
    };
}

std::optional<QString> LiveMeetingOptions::read(const QCommandLineParser &parser)
{
    if (parser.isSet(kProcessingDelay)) {
        bool ok = false;
        const qint64 seconds = parser.value(kProcessingDelay).toLongLong(&ok);
        // Bounded to one day; e.g. 5 becomes 5,000 ms.
        if (!ok || seconds < 0 || seconds > 86'400)
            return QStringLiteral("Not a number of seconds from 0 to 86400: ") + parser.value(kProcessingDelay);
        processingDelayMs = seconds * 1000;
    }
    // A three-digit status, then optionally a colon and one to six digits of times.
    static const QRegularExpression kFailure(QStringLiteral("^([0-9]{3})(?::([0-9]{1,6}))?$"));
    for (const QString &text : parser.values(kFail)) {
        const auto parsed = assignment(text);
        // With no valid operation the empty match gives status 0, which returns the error below
        // before parsed is dereferenced.
        const QRegularExpressionMatch match = parsed ? kFailure.match(parsed->second) : QRegularExpressionMatch();
        const int status = match.hasMatch() ? match.captured(1).toInt() : 0;
        const int times = match.hasMatch() && match.hasCaptured(2) ? match.captured(2).toInt() : 0;
        // Examples: create=503 fails every create (times 0), update=404:3 fails three updates,
        // process=500:0 is refused because times is below 1, and an unknown operation is refused.
        if (status < 400 || status > 599 || (match.hasCaptured(2) && times < 1))
            return QStringLiteral("Not OPERATION=STATUS[:TIMES] with a status from 400 to 599: ") + text;
        // A repeated operation overwrites the earlier value, so the last one given wins.
        failures[parsed->first] = {status, times};
    }
    for (const QString &text : parser.values(kSlow)) {
        const auto parsed = assignment(text);
        bool ok = false;
        // With no valid operation ok stays false, so the error is returned before parsed is
        // dereferenced.
        const qint64 milliseconds = parsed ? parsed->second.toLongLong(&ok) : 0;
        // Up to kMaximumReplyDelayMs, ten minutes; e.g. update=1500 holds update replies for 1.5
        // s.
        if (!ok || milliseconds < 0 || milliseconds > kMaximumReplyDelayMs)
            return QStringLiteral("Not OPERATION=MILLISECONDS with at most %1 ms: ").arg(kMaximumReplyDelayMs) + text;
        replyDelaysMs[parsed->first] = milliseconds;
    }
    return std::nullopt;
}

std::optional<LiveMeetingOptions::Operation> LiveMeetingOptions::operationNamed(const QString &name)
{
    // Names match exactly, case included.
    if (name == QLatin1String("create"))
        return Operation::Create;
    if (name == QLatin1String("update"))
        return Operation::Update;
    if (name == QLatin1String("process"))
        return Operation::Process;
    return std::nullopt;
}
