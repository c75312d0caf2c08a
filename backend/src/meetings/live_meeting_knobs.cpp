/*
 * Applies the test knobs read from the command line. failIfAsked counts, per operation, the
 * requests it has failed and throws the configured HttpError until that count reaches the
 * configured times. replyDelay maps a request's method and path onto one of the three live-meeting
 * operations and looks up its delay.
 */
#include "meetings/live_meeting_knobs.h"

#include "wire/http_error.h"

#include <QHttpServerRequest>
#include <QRegularExpression>

LiveMeetingKnobs::LiveMeetingKnobs(LiveMeetingOptions options)
    : m_options(std::move(options))
{
}

void LiveMeetingKnobs::failIfAsked(LiveMeetingOptions::Operation operation)
{
    const auto failure = m_options.failures.find(operation);
    if (failure == m_options.failures.end())
        return;
    // The count grows only when a failure is thrown. Example: update=503:2 fails the first two
    // updates and lets the third and later ones through; times 0 fails every update.
    int &failed = m_failed[operation];
    if (failure->second.times > 0 && failed >= failure->second.times)
        return;
    ++failed;
    throw HttpError(HttpError::StatusCode(failure->second.status), QStringLiteral("Failure injected for testing"),
                    QStringLiteral("injected_failure"));
}

std::chrono::milliseconds LiveMeetingKnobs::replyDelay(const QHttpServerRequest &request) const
{
    using Operation = LiveMeetingOptions::Operation;
    using Method = QHttpServerRequest::Method;
    // These patterns follow the routes added by LiveMeetingEndpoints; [^/]+ takes exactly one
    // segment, so /meeting/live/a/b gets no delay.
    static const QRegularExpression kCreate(QStringLiteral("^/meeting/live$"));
    static const QRegularExpression kUpdate(QStringLiteral("^/meeting/live/[^/]+$"));
    static const QRegularExpression kProcess(QStringLiteral("^/meeting/process/[^/]+$"));
    const QString path = request.url().path();
    std::optional<Operation> operation;
    if (request.method() == Method::Post && kCreate.match(path).hasMatch())
        operation = Operation::Create;
    else if (request.method() == Method::Put && kUpdate.match(path).hasMatch())
        operation = Operation::Update;
    else if (request.method() == Method::Post && kProcess.match(path).hasMatch())
        operation = Operation::Process;
    if (!operation)
        return std::chrono::milliseconds::zero();
    const auto delay = m_options.replyDelaysMs.find(*operation);
    return std::chrono::milliseconds(delay == m_options.replyDelaysMs.end() ? 0 : delay->second);
}
