#pragma once

#include "reply.h"

#include <QHttpServerResponse>

class Authenticator;
class LiveMeetings;
class MeetingStore;
class Router;

// Stored meetings of the signed-in user's company: the user's own meetings page by page, one
// meeting by its identifier, and the notes of earlier meetings with a customer domain. Every
// read first brings the processing of ended live meetings up to date.
class MeetingEndpoints
{
public:
    static constexpr qint64 kDefaultLimit = 20;
    static constexpr qint64 kMaximumLimit = 100;

    MeetingEndpoints(const MeetingStore &meetings, LiveMeetings &liveMeetings, const Authenticator &authenticator);

    void addRoutes(Router &router) const;

private:
    Reply userMeetings(const QHttpServerRequest &request) const;
    QHttpServerResponse previousMeetings(const QHttpServerRequest &request) const;
    Reply meeting(const QHttpServerRequest &request, const QString &meetingId) const;

    const MeetingStore &m_meetings;
    LiveMeetings &m_liveMeetings;
    const Authenticator &m_authenticator;
};
