#pragma once

#include "http/reply.h"

#include <QHttpServerResponse>

class Authenticator;
class LiveMeetings;
class Router;

// Stored meetings of the signed-in user's company: the user's own meetings page by page, one
// meeting by its identifier, and the notes of earlier meetings with a customer domain. Every
// read first starts the processing of ended live meetings that is due, and waits for the
// processing of the meetings it reads (on the background thread; others are served meanwhile).
// The reads are answered on reader threads.
class MeetingEndpoints
{
public:
    static constexpr qint64 kDefaultLimit = 20;
    static constexpr qint64 kMaximumLimit = 100;

    MeetingEndpoints(LiveMeetings &liveMeetings, const Authenticator &authenticator);

    void addRoutes(Router &router) const;

private:
    Reply userMeetings(const QHttpServerRequest &request) const;
    Reply previousMeetings(const QHttpServerRequest &request) const;
    Reply meeting(const QHttpServerRequest &request, const QString &meetingId) const;

    LiveMeetings &m_liveMeetings;
    const Authenticator &m_authenticator;
};
