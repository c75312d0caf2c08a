#pragma once

#include "holders/holder_ledger.h"
#include "speech/audio_pace_guard.h"
#include "speech/gave_way_claims.h"
#include "speech/stream_session.h"
#include "speech/stream_slots.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <QWebSocketProtocol>

#include <optional>

class BackendServer;
class Clock;
class QWebSocket;
class SpeechRecognizerFactory;
class TranscriptionKeyStore;
class UserDirectory;
struct StreamOptions;

// The speech-to-text stream at kPath on the backend's own port. A connection is admitted when
// its raw "Authorization" value is a valid temporary key, its query asks for what the service
// serves, its user has fewer streams open than allowed and a slot is free for it; it is refused by
// a close with kNotAuthorized, kInvalidQuery, kTooManyUserStreams or kServerBusy and a reason.
// When all slots are taken, an open stream may give its slot to a newcomer (StreamSlots says
// which). A user whose stream gave way holds a claim (GaveWayClaims): the next free slot is theirs
// before a newcomer's, and their stream, when none is free, begins waiting for one (see
// StreamSession): it takes the next that comes free, or one at once when its audio holds sound and
// a stream gives way to it. A newcomer that a stream would give way to only for sound (one that
// talks on, of a holder over its share) is judged by its first second of audio: it begins
// waiting, and is closed with kServerBusy when that second has brought it no slot; one that no
// stream would give way to is refused at once. A stream waits only while its holder's open streams, with a slot or
// waiting, stay within the holder's share of twice the slots (a waiting room as large as the slots,
// shared out like them): beyond it the stream is refused with kServerBusy, so that one holder's
// many users never keep waiting streams, and the audio each keeps meanwhile, beyond its share of
// the room. Each stream with a slot has a recognition thread of its own; a session
// whose user has been deleted is ended with kNotAuthorized.
class StreamServer : public QObject
{
    Q_OBJECT

public:
    static constexpr auto kPath = "/v3/ws";
    static constexpr auto kInvalidQuery = QWebSocketProtocol::CloseCode(4000);
    static constexpr auto kNotAuthorized = QWebSocketProtocol::CloseCode(4001);
    static constexpr auto kTooManyUserStreams = QWebSocketProtocol::CloseCode(4029);
    static constexpr auto kServerBusy = StreamSession::kServerBusy;
    static constexpr qint64 kMaximumSessionSeconds = 3 * 60 * 60;
    static constexpr int kCheckIntervalMs = 1000;
    // A newcomer that a stream would give way to only for sound waits for a slot through this much
    // of its audio, and is closed with kServerBusy when it has not taken one by then.
    static constexpr qint64 kNewcomerJudgedMs = 1000;

    StreamServer(BackendServer &http, const TranscriptionKeyStore &keys, const UserDirectory &users,
                 SpeechRecognizerFactory &recognizers, const Clock &clock, const StreamOptions &options,
                 QObject *parent = nullptr);
    // Closes the sessions and waits for their recognition threads.
    ~StreamServer() override;

    // Ends the sessions that have expired or been idle too long, and those of deleted users;
    // runs every kCheckIntervalMs.
    void checkSessions();
    // The sessions open now.
    QList<StreamSession *> sessions() const;

private:
    void acceptConnections();
    void admit(QWebSocket *socket);
    void refuse(QWebSocket *socket, QWebSocketProtocol::CloseCode code, const QString &reason);
    // The open sessions that hold a slot: all but those waiting for one.
    QList<StreamSession *> slotHolders() const;
    // The stream of these slot holders that would give its slot to the contender, if one would.
    std::optional<StreamSlots::Victim> victimFor(const StreamSlots::Contender &contender,
                                                 const QList<StreamSession *> &holders) const;
    // Closes the stream that gives its slot to the contender, if one does, and gives its user a
    // claim; whether one gave way.
    bool makeRoomFor(const StreamSlots::Contender &contender);
    // The slots free for the user: those not kept for other users whose streams gave way.
    qsizetype freeSlotsFor(const QString &userId) const;
    void takeSlot(StreamSession *waiting);
    // A waiting session whose audio holds sound takes a slot if one is free or a stream gives way.
    void onSoundHeard(StreamSession *waiting);
    // Free slots go to the sessions that wait, the one waiting longest first.
    void fillFreeSlots();

    BackendServer &m_http;
    const TranscriptionKeyStore &m_keys;
    const UserDirectory &m_users;
    SpeechRecognizerFactory &m_recognizers;
    const Clock &m_clock;
    qint64 m_idleTimeoutMs;
    int m_maxStreams;
    int m_maxStreamsPerUser;
    qint64 m_maxQueuedAudioMs;
    AudioPaceGuard::Limits m_audioPace;
    StreamSlots m_slots;
    GaveWayClaims m_claims;
    HolderLedger m_streams; // the open streams of each holder, with a slot or waiting
    QTimer m_checkTimer;
};
