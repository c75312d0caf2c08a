/*
 * Acts as the app on the backend's speech-to-text WebSocket for tests. fetchKey gets a temporary
 * key over HTTP, open builds the ws address from the backend's HTTP address with that key as the
 * Authorization header, and the send methods push audio and text frames. Every text frame that
 * arrives is parsed and appended to m_messages, and the disconnected signal records the close code
 * and reason. The wait methods and the filters messages(type) and finalTurns only read that
 * recorded state. The waits run the Qt event loop through QTest, which is what lets the socket's
 * signals arrive during a test.
 */
#include "support/stream_client.h"

#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

QString StreamQueryItems::text() const
{
    // Each arg fills the next placeholder, so the fields always go out in the order %1 to %6; the
    // defaults give sample_rate=16000&format_turns=true&…&disable_partial_transcripts=false.
    return QStringLiteral("sample_rate=%1&format_turns=%2&speaker_labels=%3&min_end_of_turn_silence_when_confident=%4"
                          "&enable_extra_session_information=%5&disable_partial_transcripts=%6")
        .arg(sampleRate, formatTurns, speakerLabels, minSilence, extraInformation, disablePartials);
}

QString StreamClient::fetchKey(HttpClient &http, const QString &accessToken)
{
    const HttpReply reply = http.get(QStringLiteral("/in-meeting-assistant/transcription/credentials"), accessToken);
    // QCOMPARE returns from its function on failure, so it sits in a void lambda inside this
    // value-returning method; after a failure the key read below is simply empty.
    [&] { QCOMPARE(reply.status, 200); }();
    return reply.object().value(QLatin1String("api_key")).toString();
}

StreamClient::StreamClient(const QUrl &httpBase, QObject *parent)
    : QObject(parent)
    , m_streamBase(httpBase)
{
    // Only the scheme changes: host and port stay the backend's, and open sets the path.
    m_streamBase.setScheme(QStringLiteral("ws"));
    // Test connections go straight to loopback, never through a system proxy.
    m_socket.setProxy(QNetworkProxy::NoProxy);
    connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
        // Text that is not a JSON object is stored as an empty object, which no type filter
        // matches.
        m_messages.append(QJsonDocument::fromJson(text.toUtf8()).object());
    });
    connect(&m_socket, &QWebSocket::disconnected, this, [this] {
        m_closed = true;
        // Read inside the handler so that this close's code and reason are kept for later checks.
        m_closeCode = m_socket.closeCode();
        m_closeReason = m_socket.closeReason();
    });
}

void StreamClient::open(const std::optional<QString> &key, const QString &query, const QString &path)
{
    QUrl url = m_streamBase;
    url.setPath(path);
    url.setQuery(query, QUrl::StrictMode);
    QNetworkRequest request(url);
    if (key)
        request.setRawHeader("Authorization", key->toUtf8());
    m_socket.open(request);
}

bool StreamClient::waitForBegin()
{
    // Stopping on a close as well means a refused stream returns at once instead of after kWaitMs;
    // the second test then tells the two outcomes apart.
    return waitFor([this] { return !messages(QStringLiteral("Begin")).isEmpty() || m_closed; })
           && !messages(QStringLiteral("Begin")).isEmpty();
}

bool StreamClient::waitForClose()
{
    return waitFor([this] { return m_closed; });
}

bool StreamClient::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    // Processes events until done returns true or the time runs out, and returns done's last
    // result.
    return QTest::qWaitFor(done, timeoutMs);
}

bool StreamClient::waitUntilReceived()
{
    QSignalSpy pong(&m_socket, &QWebSocket::pong);
    m_socket.ping();
    return pong.wait(kWaitMs);
}

void StreamClient::sendAudio(const QByteArray &audio)
{
    // Chunks of kChunkBytes, the last one shorter: 4000 bytes go as 1600, 1600 and 800; empty
    // audio sends nothing.
    for (qsizetype offset = 0; offset < audio.size(); offset += kChunkBytes)
        m_socket.sendBinaryMessage(audio.mid(offset, kChunkBytes));
}

void StreamClient::sendText(const QString &text)
{
    m_socket.sendTextMessage(text);
}

void StreamClient::terminate()
{
    sendText(QStringLiteral("{\"type\":\"Terminate\"}"));
}

QList<QJsonObject> StreamClient::messages(const QString &type) const
{
    QList<QJsonObject> result;
    for (const QJsonObject &message : m_messages) {
        if (message.value(QLatin1String("type")).toString() == type)
            result.append(message);
    }
    return result;
}

QList<QJsonObject> StreamClient::finalTurns(bool formatted) const
{
    QList<QJsonObject> result;
    for (const QJsonObject &turn : messages(QStringLiteral("Turn"))) {
        // A turn whose formatted flag is missing reads as false, so it counts among the plain
        // ones.
        if (turn.value(QLatin1String("end_of_turn")).toBool()
            && turn.value(QLatin1String("turn_is_formatted")).toBool() == formatted)
            result.append(turn);
    }
    return result;
}
