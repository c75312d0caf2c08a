#pragma once

#include "http/connection_limits.h"
#include "http/host_policy.h"
#include "wire/http_error.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Follows the requests of one HTTP/1.1 connection through the bytes that arrive, as far as
// needed to refuse a request before Qt's parser buffers it: where each request's head ends,
// whether the head is acceptable (size, request line, Host, an Origin of this backend's own,
// framing of the body, a body within its limit: a tighter one for JSON, which is parsed whole)
// and how long its body is. Frames requests exactly as Qt HttpServer 6.4 does: line ends CR LF or LF, blank
// lines before a request skipped, the head ended by an empty line, the body given by
// Content-Length. A body of another framing (Transfer-Encoding) is refused, since its size is
// not known in advance. A request that asks to upgrade the connection to a WebSocket ends the
// following: what comes after it is no longer HTTP.
class RequestFramer
{
public:
    enum class Phase { BetweenRequests, Head, Body, Upgraded };

    RequestFramer(const ConnectionLimits &limits, const HostPolicy &hosts);

    // Follows the bytes; the error to answer with when the request they belong to is refused.
    // After a refusal the framer takes nothing more.
    std::optional<HttpError> feed(QByteArrayView bytes);
    // Follows that many bytes of the body under way, no more than bodyLeft(): they are only
    // counted, so they need not be copied to be fed.
    void feedBody(qint64 bytes);

    Phase phase() const { return m_phase; }
    // How many requests were complete, head and body.
    qint64 completedRequests() const { return m_completed; }
    // The length of the body being received (0 outside the body phase).
    qint64 bodyBytes() const { return m_phase == Phase::Body ? m_bodyBytes : 0; }
    // How much of that body is still to come.
    qint64 bodyLeft() const { return m_phase == Phase::Body && !m_refused ? m_bodyLeft : 0; }
    // How much of that body has arrived.
    qint64 bodyReceived() const { return m_phase == Phase::Body ? m_bodyBytes - m_bodyLeft : 0; }
    // Whether the body being received is JSON.
    bool bodyIsJson() const { return m_phase == Phase::Body && m_json; }
    // Whether the last request asked for the connection to end after its reply ("Connection:
    // close", or HTTP/1.0 without keep-alive), which Qt's server does not do by itself.
    bool closeRequested() const { return m_closeRequested; }
    // The method and target of the request under way (or the last one), for the log.
    QByteArray method() const { return m_method; }
    QByteArray target() const { return m_target; }
    // The Authorization header of the request under way (or the last one).
    QByteArray authorization() const { return m_authorization; }

private:
    std::optional<HttpError> endOfHead();
    void endOfRequest();

    ConnectionLimits m_limits;
    HostPolicy m_hosts;
    Phase m_phase = Phase::BetweenRequests;
    QByteArray m_head;
    qint64 m_bodyBytes = 0;
    qint64 m_bodyLeft = 0;
    qint64 m_completed = 0;
    bool m_json = false;
    bool m_refused = false;
    bool m_closeRequested = false;
    QByteArray m_method;
    QByteArray m_target;
    QByteArray m_authorization;
};
