/*
 * Loads one meeting and the earlier meetings of its first customer domain, and holds them with the
 * loading and error state the page reads. loadMeeting sets loading and clears the error, then
 * awaits the meeting and publishes it. It awaits the related list when there is a domain, and only
 * then clears loading. The loading and error setters emit only on a real change;
 * setRelatedMeetings always emits.
 */
#include "meetings/meeting_detail_view_model.h"

#include "api/meetings_client.h"
#include "app/diagnostics.h"
#include "app/error.h"

#include <QPointer>
#include <QUuid>

MeetingDetailViewModel::MeetingDetailViewModel(QString meetingId, MeetingsClient &client, QObject *parent)
    : QObject(parent)
    , m_meetingId(std::move(meetingId))
    , m_client(client)
{
}

QCoro::Task<void> MeetingDetailViewModel::loadMeeting()
{
    setIsLoading(true);
    setErrorMessage(std::nullopt);

    // After each await, the QPointer shows whether the model still exists. If it was destroyed
    // meanwhile, the coroutine returns without touching members.
    QPointer<MeetingDetailViewModel> self(this);
    std::optional<Meeting> meeting;
    try {
        meeting = co_await m_client.fetchMeeting(m_meetingId);
    } catch (const Error &error) {
        if (!self)
            co_return;
        setErrorMessage(QStringLiteral("Failed to load meeting: ") + error.description());
        setIsLoading(false);
        co_return;
    }
    if (!self)
        co_return;
    m_meeting = std::move(meeting);
    Q_EMIT meetingChanged();
    if (!m_meeting->meetingCustomerDomains.isEmpty()) {
        co_await loadRelatedMeetings(m_meeting->meetingCustomerDomains.constFirst());
        if (!self)
            co_return;
    }
    setIsLoading(false);
}

QCoro::Task<void> MeetingDetailViewModel::loadRelatedMeetings(QString companyDomain)
{
    QPointer<MeetingDetailViewModel> self(this);
    // The shown meeting is dropped by comparing UUID values, so a route id in another case or with
    // braces still matches. A failed fetch is only logged and leaves the list empty.
    const QUuid shown = QUuid::fromString(m_meetingId);
    QList<PreviousMeetingNote> related;
    try {
        const QList<PreviousMeetingNote> notes = co_await m_client.fetchPreviousMeetings(std::move(companyDomain));
        for (const PreviousMeetingNote &note : notes) {
            if (note.meetingId != shown)
                related.append(note);
        }
    } catch (const Error &error) {
        Diagnostics::print(QStringLiteral("Failed to load related meetings: ") + error.description());
    }
    if (self)
        setRelatedMeetings(std::move(related));
}

void MeetingDetailViewModel::setIsLoading(bool isLoading)
{
    if (m_isLoading == isLoading)
        return;
    m_isLoading = isLoading;
    Q_EMIT isLoadingChanged();
}

void MeetingDetailViewModel::setErrorMessage(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void MeetingDetailViewModel::setRelatedMeetings(QList<PreviousMeetingNote> meetings)
{
    m_relatedMeetings = std::move(meetings);
    Q_EMIT relatedMeetingsChanged();
}
