#pragma once

#include "support/http_client.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QWebSocket>

#include <functional>

// The six query items with which the app opens the stream, as it sends them.
struct StreamQueryItems
{
    QString sampleRate = QStringLiteral("16000");
    QString formatTurns = QStringLiteral("true");
    QString speakerLabels = QStringLiteral("true");
    QString minSilence = QStringLiteral("400");
    QString extraInformation = QStringLiteral("true");
    QString disablePartials = QStringLiteral("false");

    // The six items in the app's order.
    QString text() const;
};

// Plays the app on the speech-to-text stream: opens it with a key and a query, sends audio in
// chunks and messages, and keeps every message and the close it receives.
class StreamClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int kChunkBytes = 1600; // 50 ms
    static constexpr int kWaitMs = 20000;

    using Query = StreamQueryItems;

    // A new temporary key for the signed-in user; empty when the backend refuses one (a QTest
    // failure is recorded).
    static QString fetchKey(HttpClient &http, const QString &accessToken);

    // httpBase is the backend's address; the stream is at ws://…/v3/ws.
    explicit StreamClient(const QUrl &httpBase, QObject *parent = nullptr);

    // Opens the stream with the key as the raw "Authorization" value (none: no header).
    void open(const std::optional<QString> &key, const QString &query = Query().text(),
              const QString &path = QStringLiteral("/v3/ws"));
    // Waits until the stream has sent "Begin"; false when it does not (a closed stream).
    bool waitForBegin();
    // Waits until the connection is closed.
    bool waitForClose();
    // Waits until the messages received satisfy done.
    bool waitFor(const std::function<bool()> &done, int timeoutMs = kWaitMs);
    // Waits until the stream has read everything sent so far: it answers a ping sent after it.
    // False when no answer comes (a stream that closes never answers).
    bool waitUntilReceived();

    void sendAudio(const QByteArray &audio);
    void sendText(const QString &text);
    void terminate();

    QWebSocket &socket() { return m_socket; }
    const QList<QJsonObject> &messages() const { return m_messages; }
    // The received messages of a type ("Turn", …).
    QList<QJsonObject> messages(const QString &type) const;
    // The ended turns in their formatted (or plain) form.
    QList<QJsonObject> finalTurns(bool formatted = true) const;
    bool isClosed() const { return m_closed; }
    int closeCode() const { return m_closeCode; }
    QString closeReason() const { return m_closeReason; }

private:
    QWebSocket m_socket;
    QUrl m_streamBase;
    QList<QJsonObject> m_messages;
    bool m_closed = false;
    int m_closeCode = -1;
    QString m_closeReason;
};
