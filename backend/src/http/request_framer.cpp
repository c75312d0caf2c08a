/*
 * Tracks one connection's bytes through a small state machine. Between requests, blank bytes are
 * skipped. The head is then collected until an empty line, and endOfHead checks it and picks the
 * next phase. A body is only counted down, through m_bodyLeft, which feed and feedBody share. Any
 * error sets m_refused, after which feed ignores all further input, and only the head fields that
 * later checks and the getters need are kept.
 */
#include "http/request_framer.h"

#include <QList>

#include <algorithm>

namespace {

using StatusCode = HttpError::StatusCode;

// Counts CR, LF, tab and vertical tab as blanks, as well as space. It is used both to skip bytes
// between requests and to refuse a header line that starts with one.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v';
}

// Needs at least one digit and nothing else, so a sign or any other character fails even where
// toLongLong would parse the value.
bool isDigits(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

HttpError badRequest(const QString &message)
{
    return HttpError::badRequest(message, QStringLiteral("bad_request"));
}

// The parts of the request line as they were split; valid says whether together they form a
// request line.
struct RequestLine
{
    QByteArray method;
    QByteArray target;
    QByteArray version;
    bool valid = false;
};

// "METHOD SP target SP HTTP/x.y", blanks repeated or not, as Qt reads it.
RequestLine requestLine(QByteArrayView line)
{
    // Only the CR is left to drop, since endOfHead's split on LF has already removed the LF.
    if (line.endsWith('\r'))
        line.chop(1);
    QList<QByteArray> parts;
    // Empty parts from repeated spaces are dropped, so "GET  /a HTTP/1.1" still gives three parts.
    // A tab does not separate parts.
    for (const QByteArray &part : QByteArray(line.data(), line.size()).split(' ')) {
        if (!part.isEmpty())
            parts.append(part);
    }
    RequestLine result;
    if (!parts.isEmpty())
        result.method = parts.at(0);
    if (parts.size() > 1)
        result.target = parts.at(1);
    if (parts.size() > 2)
        result.version = parts.at(2);
    // Needs exactly three parts, no leading space, and a version of eight bytes beginning "HTTP/",
    // such as "HTTP/1.1". The digits themselves are not checked.
    result.valid = parts.size() == 3 && !line.startsWith(' ') && parts.at(2).size() == 8 &&
                   parts.at(2).startsWith("HTTP/");
    return result;
}

} // namespace

RequestFramer::RequestFramer(const ConnectionLimits &limits, const HostPolicy &hosts)
    : m_limits(limits)
    , m_hosts(hosts)
{
}

std::optional<HttpError> RequestFramer::feed(QByteArrayView bytes)
{
    qsizetype at = 0;
    // A break leaves only the switch, so one feed call goes on through the rest of its bytes and
    // may cover several pipelined requests.
    while (!m_refused && at < bytes.size()) {
        switch (m_phase) {
        case Phase::BetweenRequests:
            if (isBlank(bytes.at(at))) {
                ++at;
                break;
            }
            // The first non-blank byte starts a head. It is not consumed here but appended on the
            // next pass, after the previous request's fields are cleared.
            m_phase = Phase::Head;
            m_head.clear();
            m_method.clear();
            m_target.clear();
            m_authorization.clear();
            break;
        case Phase::Head: {
            // Takes everything up to and including the next LF, or all that is left when no LF has
            // come yet, so a head split across several reads is joined in m_head.
            const qsizetype lineEnd = bytes.indexOf('\n', at);
            const qsizetype end = lineEnd < 0 ? bytes.size() : lineEnd + 1;
            m_head.append(bytes.sliced(at, end - at));
            at = end;
            // Checked after every append, so a head is refused as soon as it grows past the limit,
            // even before its end has arrived.
            if (m_head.size() > m_limits.maxHeadBytes) {
                m_refused = true;
                return HttpError(StatusCode::RequestHeaderFieldsTooLarge,
                                 QStringLiteral("The request line and headers may take %1 bytes at most")
                                     .arg(m_limits.maxHeadBytes),
                                 QStringLiteral("headers_too_large"));
            }
            // The head ends at an empty line ended by either LF or CR LF. This can only be the
            // case when this piece ended on an LF.
            if (lineEnd >= 0 && (m_head.endsWith("\n\n") || m_head.endsWith("\n\r\n"))) {
                if (auto error = endOfHead()) {
                    m_refused = true;
                    return error;
                }
            }
            break;
        }
        case Phase::Body: {
            // Counts off as much of the body as this buffer holds; the rest waits for later feeds.
            const qint64 taken = std::min<qint64>(m_bodyLeft, bytes.size() - at);
            m_bodyLeft -= taken;
            at += taken;
            if (m_bodyLeft == 0)
                endOfRequest();
            break;
        }
        case Phase::Upgraded:
            // After an upgrade the bytes belong to the WebSocket and are not looked at.
            at = bytes.size();
            break;
        }
    }
    return std::nullopt;
}

void RequestFramer::feedBody(qint64 bytes)
{
    // Clamped to bodyLeft(), which is 0 outside the body phase or after a refusal, so bytes beyond
    // the body change nothing.
    m_bodyLeft -= std::min(bytes, bodyLeft());
    if (m_phase == Phase::Body && m_bodyLeft == 0)
        endOfRequest();
}

std::optional<HttpError> RequestFramer::endOfHead()
{
    const QList<QByteArray> lines = m_head.split('\n');
    // Method and target are kept even when the line is invalid, so a refused request can still be
    // logged with them.
    const RequestLine line = requestLine(lines.first());
    m_method = line.method;
    m_target = line.target;
    if (!line.valid)
        return badRequest(QStringLiteral("Malformed request line"));

    QList<QByteArray> hosts;
    QList<QByteArray> origins;
    QList<QByteArray> lengths;
    bool otherFraming = false;
    bool json = false;
    QByteArray connection;
    QByteArray upgrade;
    QByteArray webSocketKey;
    QByteArray webSocketVersion;
    for (qsizetype index = 1; index < lines.size(); ++index) {
        // Each field's trailing CR is dropped, and the empty line that ended the head is skipped.
        const QByteArray field = lines.at(index).endsWith('\r') ? lines.at(index).chopped(1) : lines.at(index);
        if (field.isEmpty())
            continue;
        const qsizetype colon = field.indexOf(':');
        // A field needs a name before its colon. A line that starts with a blank (an obsolete
        // folded continuation) is refused.
        if (colon <= 0 || isBlank(field.at(0)))
            return badRequest(QStringLiteral("Malformed header line"));
        const QByteArray name = field.first(colon).trimmed().toLower();
        const QByteArray value = field.sliced(colon + 1).trimmed();
        // Host, Origin and Content-Length values are gathered in lists so that repeats can be
        // checked. Connection values from all such headers are joined with commas, while only the
        // last Upgrade and WebSocket header is kept. Any Transfer-Encoding at all counts as other
        // framing, and the body is JSON if any Content-Type names application/json.
        if (name == "host")
            hosts.append(value);
        else if (name == "origin")
            origins.append(value);
        else if (name == "content-length")
            lengths.append(value);
        else if (name == "transfer-encoding")
            otherFraming = true;
        else if (name == "content-type")
            json = json || value.split(';').constFirst().trimmed().toLower() == "application/json";
        else if (name == "connection")
            connection += value.toLower() + ',';
        else if (name == "upgrade")
            upgrade = value.toLower();
        else if (name == "sec-websocket-key")
            webSocketKey = value;
        else if (name == "sec-websocket-version")
            webSocketVersion = value;
        else if (name == "authorization")
            m_authorization = value;
    }

    // Zero or several Host headers are refused, so the checks below compare against a single
    // value.
    if (hosts.size() != 1)
        return badRequest(QStringLiteral("A request needs exactly one Host header"));
    if (!m_hosts.accepts(hosts.first())) {
        return HttpError(StatusCode::MisdirectedRequest,
                         QStringLiteral("This server answers only requests addressed to this machine"),
                         QStringLiteral("host_not_allowed"));
    }
    // A browser names the page that sends a request: only this backend's own pages may.
    for (const QByteArray &origin : origins) {
        if (origin.compare("http://" + hosts.first(), Qt::CaseInsensitive) != 0) {
            return HttpError(StatusCode::Forbidden, QStringLiteral("Requests from other sites are refused"),
                             QStringLiteral("origin_not_allowed"));
        }
    }
    if (otherFraming) {
        return HttpError(StatusCode::LengthRequired, QStringLiteral("Send the body with a Content-Length"),
                         QStringLiteral("length_required"));
    }
    std::optional<qint64> declared;
    // Every Content-Length must be digits only and all of them must agree: two headers of 10 pass,
    // while 10 and 12 are refused. ok also fails for a value too large for qint64.
    for (const QByteArray &value : lengths) {
        bool ok = false;
        const qint64 parsed = value.toLongLong(&ok);
        if (!isDigits(value) || !ok || (declared && parsed != *declared))
            return badRequest(QStringLiteral("Malformed Content-Length"));
        declared = parsed;
    }
    // No Content-Length means there is no body.
    const qint64 length = declared.value_or(0);
    if (length > m_limits.maxBodyBytes) {
        return HttpError(StatusCode::PayloadTooLarge,
                         QStringLiteral("A request body may take %1 bytes at most").arg(m_limits.maxBodyBytes),
                         QStringLiteral("payload_too_large"));
    }
    // A JSON body must also stay within its own limit, checked after the general one.
    if (json && length > m_limits.maxJsonBodyBytes) {
        return HttpError(StatusCode::PayloadTooLarge,
                         QStringLiteral("A JSON body may take %1 bytes at most").arg(m_limits.maxJsonBodyBytes),
                         QStringLiteral("payload_too_large"));
    }

    m_json = json;
    // The joined Connection value is matched by substring, so "Keep-Alive, Close" asks to close.
    // HTTP/1.0 closes unless keep-alive is named.
    m_closeRequested = connection.contains("close") ||
                       (line.version == "HTTP/1.0" && !connection.contains("keep-alive"));
    // Only a WebSocket upgrade leaves HTTP: Qt's server hands that one to its WebSocket server
    // and answers any other as a plain request, so the limits go on for what follows it.
    if (connection.contains("upgrade") && upgrade == "websocket") {
        // Qt's WebSocket server answers a handshake it cannot take and then still reads the
        // closed socket: such a handshake is refused here.
        if (webSocketKey.isEmpty() || webSocketVersion != "13")
            return badRequest(
                QStringLiteral("A WebSocket upgrade needs a Sec-WebSocket-Key and Sec-WebSocket-Version 13"));
        // From here on, feed skips every byte the connection sends.
        m_phase = Phase::Upgraded;
    } else if (length > 0) {
        m_phase = Phase::Body;
        m_bodyBytes = length;
        m_bodyLeft = length;
    } else {
        // A request without a body is complete as soon as its head is.
        endOfRequest();
    }
    return std::nullopt;
}

void RequestFramer::endOfRequest()
{
    // Counts the request and goes back to skipping blanks until the next one starts.
    m_phase = Phase::BetweenRequests;
    ++m_completed;
}
