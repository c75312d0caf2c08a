#pragma once

#include "api/meeting.h"
#include "api/previous_meeting_note.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class MeetingsClient;

// The data of one meeting's page: the stored meeting and the earlier meetings with its first
// customer domain (without the meeting itself). The page starts in the loading state; a load
// ends in the content state (the meeting arrived) or the error state.
//
// Meeting identifiers are compared as UUID values, so the case or braces of the route's text do
// not matter. A load that outlives the view model (its page went away meanwhile, also one
// started by "Try Again") ends quietly without touching it.
class MeetingDetailViewModel : public QObject
{
    Q_OBJECT

public:
    MeetingDetailViewModel(QString meetingId, MeetingsClient &client, QObject *parent = nullptr);

    const QString &meetingId() const { return m_meetingId; }
    const std::optional<Meeting> &meeting() const { return m_meeting; }
    // A load is running or has not started yet.
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const QList<PreviousMeetingNote> &relatedMeetings() const { return m_relatedMeetings; }

    // Fetches the meeting, then the related meetings of its first customer domain, if any.
    // Never fails to its caller.
    QCoro::Task<void> loadMeeting();

Q_SIGNALS:
    void meetingChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void relatedMeetingsChanged();

private:
    QCoro::Task<void> loadRelatedMeetings(QString companyDomain);
    void setIsLoading(bool isLoading);
    void setErrorMessage(std::optional<QString> message);
    void setRelatedMeetings(QList<PreviousMeetingNote> meetings);

    QString m_meetingId;
    MeetingsClient &m_client;
    std::optional<Meeting> m_meeting;
    bool m_isLoading = true;
    std::optional<QString> m_errorMessage;
    QList<PreviousMeetingNote> m_relatedMeetings;
};
