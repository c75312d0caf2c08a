#pragma once

#include "http/reply.h"

#include <QHttpServerResponse>

class Authenticator;
class Clock;
class LiveMeetingKnobs;
class LiveMeetings;
class Router;

// The app's live meetings: POST /meeting/live starts one, PUT /meeting/live/{id} gives it the
// whole transcript so far, POST /meeting/process/{id} asks for its notes. Only the user who
// started a meeting can write to it; any other meeting, of another user or company, is
// answered 404 like an unknown one.
class LiveMeetingEndpoints
{
public:
    LiveMeetingEndpoints(LiveMeetings &meetings, LiveMeetingKnobs &knobs, const Authenticator &authenticator,
                         const Clock &clock);

    void addRoutes(Router &router);

private:
    QHttpServerResponse create(const QHttpServerRequest &request);
    QHttpServerResponse update(const QHttpServerRequest &request, const QString &meetingId);
    Reply process(const QHttpServerRequest &request, const QString &meetingId);

    LiveMeetings &m_meetings;
    LiveMeetingKnobs &m_knobs;
    const Authenticator &m_authenticator;
    const Clock &m_clock;
};
