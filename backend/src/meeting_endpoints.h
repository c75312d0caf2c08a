#pragma once

#include <QHttpServerResponse>

class Authenticator;
class MeetingStore;
class Router;

// Stored meetings of the signed-in user's company: the user's own meetings page by page, one
// meeting by its identifier, and the notes of earlier meetings with a customer domain.
class MeetingEndpoints
{
public:
    static constexpr qint64 kDefaultLimit = 20;
    static constexpr qint64 kMaximumLimit = 100;

    MeetingEndpoints(const MeetingStore &meetings, const Authenticator &authenticator);

    void addRoutes(Router &router) const;

private:
    QHttpServerResponse userMeetings(const QHttpServerRequest &request) const;
    QHttpServerResponse previousMeetings(const QHttpServerRequest &request) const;
    QHttpServerResponse meeting(const QHttpServerRequest &request, const QString &meetingId) const;

    const MeetingStore &m_meetings;
    const Authenticator &m_authenticator;
};
