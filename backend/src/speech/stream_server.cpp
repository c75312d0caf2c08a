/*
 * Admits and governs the speech-to-text WebSocket streams that the backend's HTTP server hands
 * over. Each connection is checked in admit(): key, query, the user's open streams and slot
 * availability. It is either refused by a queued close or becomes a StreamSession child of this
 * server, each with a QThread of its own. Slot counts come from the live children, with no
 * separate counter: sessions() drops closing ones and slotHolders() drops waiting ones, and
 * freeSlotsFor() also subtracts claims kept for other users whose streams gave way. A one-second
 * timer expires claims and ends stale sessions or those of deleted users. An ended session returns
 * its holder's ledger entry and, queued, lets fillFreeSlots() hand free slots to waiting sessions.
 */
#include "speech/stream_server.h"

#include "accounts/user_directory.h"
#include "clock.h"
#include "http/backend_server.h"
#include "speech/stream_options.h"
#include "speech/stream_query.h"
#include "speech/stream_session.h"
#include "speech/transcription_key_store.h"

#include <QThread>
#include <QWebSocket>

#include <cstdio>

// idleTimeout arrives in seconds and is kept in ms (30 gives 30000). The holder ledger is sized at
// twice maxStreams, so 8 slots give room for 16 streams with a slot or waiting.
StreamServer::StreamServer(BackendServer &http, const TranscriptionKeyStore &keys, const UserDirectory &users,
                           SpeechRecognizerFactory &recognizers, const Clock &clock, const StreamOptions &options,
                           QObject *parent)
    : QObject(parent)
    , m_http(http)
    , m_keys(keys)
    , m_users(users)
    , m_recognizers(recognizers)
    , m_clock(clock)
    , m_idleTimeoutMs(options.idleTimeout * 1000)
    , m_maxStreams(options.maxStreams)
    , m_maxStreamsPerUser(options.maxStreamsPerUser)
    , m_maxQueuedAudioMs(options.maxQueuedAudioMs)
    , m_audioPace{options.audioBurstMs, options.audioPace}
    , m_slots(options.maxStreams, options.idleTimeout * 1000)
    , m_streams(2 * qint64(options.maxStreams))
{
    // TurnUpdate travels from worker threads to sessions through queued connections, which need
    // the type registered.
    qRegisterMetaType<TurnUpdate>();
    m_http.acceptWebSocketsAt(QString::fromLatin1(kPath));
    connect(&m_http, &BackendServer::newWebSocketConnection, this, &StreamServer::acceptConnections);
    connect(&m_checkTimer, &QTimer::timeout, this, &StreamServer::checkSessions);
    m_checkTimer.start(kCheckIntervalMs);
}

StreamServer::~StreamServer()
{
    // Deleting the sessions first lets each stop its worker; the threads, children of this server,
    // are then quit and joined so none runs on after it.
    qDeleteAll(findChildren<StreamSession *>(Qt::FindDirectChildrenOnly));
    const QList<QThread *> threads = findChildren<QThread *>(Qt::FindDirectChildrenOnly);
    for (QThread *thread : threads) {
        thread->quit();
        thread->wait();
    }
}

QList<StreamSession *> StreamServer::sessions() const
{
    QList<StreamSession *> open = findChildren<StreamSession *>(Qt::FindDirectChildrenOnly);
    // A closing session stays a child until its deleteLater runs, so it must be filtered out here
    // or it would still count against the slots.
    open.removeIf([](const StreamSession *session) { return session->isOver(); });
    return open;
}

QList<StreamSession *> StreamServer::slotHolders() const
{
    QList<StreamSession *> holders = sessions();
    // Waiting sessions have no recogniser and hold no slot.
    holders.removeIf([](const StreamSession *session) { return session->isWaiting(); });
    return holders;
}

void StreamServer::checkSessions()
{
    const QDateTime now = m_clock.now();
    // Claims expire before the sessions are checked.
    m_claims.expire(now);
    for (StreamSession *session : sessions()) {
        // A session whose user no longer exists is ended; every other open session is checked for
        // expiry and idleness.
        if (!m_users.user(session->userId()))
            session->end(kNotAuthorized, QStringLiteral("The user was deleted"));
        else
            session->checkTime(now, m_idleTimeoutMs);
    }
}

std::optional<StreamSlots::Victim> StreamServer::victimFor(const StreamSlots::Contender &contender,
                                                           const QList<StreamSession *> &holders) const
{
    // Holdings are built in the order of holders, so the index of the returned victim points back
    // into that same list.
    QList<StreamSlots::Holding> holdings;
    for (const StreamSession *session : holders)
        holdings.append({session->userId(), session->holder(), session->silentSince(), session->heldSince()});
    return m_slots.victimFor(contender, holdings, m_clock.now());
}

bool StreamServer::makeRoomFor(const StreamSlots::Contender &contender)
{
    const QList<StreamSession *> holders = slotHolders();
    const std::optional<StreamSlots::Victim> victim = victimFor(contender, holders);
    if (!victim)
        return false;
    // Valid only because holders is the very list passed to victimFor().
    StreamSession *session = holders.at(victim->index);
    switch (victim->reason) {
    case StreamSlots::Reason::Silence:
        session->giveWay(StreamSession::kSessionIdle,
                         QStringLiteral("Only silence within the idle time-out while other streams wait"));
        break;
    case StreamSlots::Reason::Share:
        session->giveWay(kServerBusy, QStringLiteral("Gave way to a company or user holding fewer streams; "
                                                     "try again later"));
        break;
    case StreamSlots::Reason::Pause:
        session->giveWay(StreamSession::kSessionIdle, QStringLiteral("Silent while a stream with sound waits"));
        break;
    }
    // The user whose stream gave way gets a claim, so its return is served before a newcomer's.
    m_claims.grant(session->userId(), m_clock.now());
    return true;
}

void StreamServer::takeSlot(StreamSession *waiting)
{
    std::fprintf(stderr, "A speech-to-text stream that waited for a slot took one\n");
    // The user has a slot again, so its claim is dropped.
    m_claims.withdraw(waiting->userId());
    waiting->takeSlot();
}

void StreamServer::onSoundHeard(StreamSession *waiting)
{
    // Sound may still arrive after the session took a slot or began closing.
    if (!waiting->isWaiting() || waiting->isOver())
        return;
    // Passes true as the contender's third field, as admit() does when asking whether sound would
    // win a slot.
    if (freeSlotsFor(waiting->userId()) > 0 || makeRoomFor({waiting->userId(), waiting->holder(), true}))
        takeSlot(waiting);
}

// Example: 4 slots, 3 holders and 1 claim kept for another user gives 0 free slots for this one.
qsizetype StreamServer::freeSlotsFor(const QString &userId) const
{
    // The free slots are for the users whose streams gave way first.
    return m_maxStreams - slotHolders().size() - m_claims.heldByOthers(userId, m_clock.now());
}

void StreamServer::fillFreeSlots()
{
    // Claims are not subtracted here. Children come in creation order, so the earliest-created
    // waiting sessions are served first.
    qsizetype free = m_maxStreams - slotHolders().size();
    for (StreamSession *session : sessions()) {
        if (free <= 0)
            return;
        if (session->isWaiting()) {
            takeSlot(session);
            --free;
        }
    }
}

void StreamServer::acceptConnections()
{
    // release() hands the socket over; admit() reparents it at once.
    while (m_http.hasPendingWebSocketConnections())
        admit(m_http.nextPendingWebSocketConnection().release());
}

void StreamServer::admit(QWebSocket *socket)
{
    // Parented at once so an unadmitted socket is still owned and deleted.
    socket->setParent(this);
    // A client that broke the protocol within its upgrade is closed before it is taken here: it
    // will report no close, and has nothing to serve.
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    // The header value is taken raw, with no scheme stripped.
    const QString key = QString::fromUtf8(socket->request().rawHeader("Authorization"));
    const TranscriptionKeyStore::Check check = m_keys.check(key);
    if (check.status == TranscriptionKeyStore::Status::Unknown) {
        refuse(socket, kNotAuthorized, QStringLiteral("Unknown transcription key"));
        return;
    }
    if (check.status == TranscriptionKeyStore::Status::Expired) {
        refuse(socket, kNotAuthorized, QStringLiteral("Transcription key expired"));
        return;
    }
    const auto query = StreamQuery::parse(socket->requestUrl().query(QUrl::FullyEncoded));
    if (const auto *reason = std::get_if<QString>(&query)) {
        refuse(socket, kInvalidQuery, *reason);
        return;
    }
    const QList<StreamSession *> open = sessions();
    // Waiting sessions count too.
    if (std::count_if(open.begin(), open.end(),
                      [&check](const StreamSession *session) { return session->userId() == check.userId; })
        >= m_maxStreamsPerUser) {
        refuse(socket, kTooManyUserStreams, QStringLiteral("Too many streams open for this user"));
        return;
    }
    const QDateTime now = m_clock.now();
    const QString holder = StreamSlots::holderOf(check.companyId, socket->peerAddress());
    // A user coming back for the slot their stream gave up waits for one rather than taking it
    // from another at once: it takes one as soon as its audio holds sound. A newcomer that a
    // stream would give way to only for sound waits likewise, through its first audio.
    const bool claimed = m_claims.holds(check.userId, now);
    // With a free slot, it never waits. With none and a claim, it waits without displacing anyone.
    // With none and no claim, it takes a slot only if makeRoomFor() closes a stream now; otherwise
    // it waits.
    const bool waitForSlot =
        freeSlotsFor(check.userId) <= 0 && (claimed || !makeRoomFor({check.userId, holder, false}));
    // An unclaimed newcomer that no stream would yield to even for sound is refused rather than
    // left waiting.
    if (waitForSlot && !claimed && !victimFor({check.userId, holder, true}, slotHolders())) {
        refuse(socket, kServerBusy, StreamSession::serverFullReason());
        return;
    }
    // The ledger caps each holder's share of open streams, with a slot or waiting.
    if (waitForSlot && !m_streams.fits(holder, 1)) {
        refuse(socket, kServerBusy,
               QStringLiteral("Too many streams of this company or address wait for a slot; try again later"));
        return;
    }
    // A claimed user that waits renews its claim; one taking a slot now drops it.
    if (waitForSlot && claimed)
        m_claims.grant(check.userId, now);
    else if (!waitForSlot)
        m_claims.withdraw(check.userId);
    StreamSession::Settings settings{check.userId,
                                     check.companyId,
                                     holder,
                                     std::get<StreamQuery>(query),
                                     now.addSecs(kMaximumSessionSeconds),
                                     m_maxQueuedAudioMs,
                                     m_audioPace,
                                     waitForSlot,
                                     waitForSlot && !claimed ? kNewcomerJudgedMs : 0};
    // The thread is parented to this server; the session only starts it once it has a slot.
    auto *session = new StreamSession(socket, settings, m_recognizers, new QThread(this), m_clock, this);
    m_streams.take(holder, 1);
    // holder is captured by value, since the session is deleted right after ended().
    connect(session, &StreamSession::ended, this, [this, holder] { m_streams.give(holder, 1); });
    connect(session, &StreamSession::ended, session, &QObject::deleteLater);
    // Filled once the end is over: a stream that gives way ends at once, and the slot it leaves is
    // for the stream it gave way to, not for one waiting besides.
    connect(session, &StreamSession::ended, this, &StreamServer::fillFreeSlots, Qt::QueuedConnection);
    // Sound goes through onSoundHeard(), which rechecks the waiting state and the slots.
    connect(session, &StreamSession::soundHeard, this, [this, session] { onSoundHeard(session); });
    // A session that gave up waiting leaves its user a claim, so a retry is served before
    // newcomers.
    connect(session, &StreamSession::waitedInVain, this,
            [this, session] { m_claims.grant(session->userId(), m_clock.now()); });
}

void StreamServer::refuse(QWebSocket *socket, QWebSocketProtocol::CloseCode code, const QString &reason)
{
    // The refused socket deletes itself once the close has completed.
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    // Closed once the upgrade has finished with the connection: a close within the hand-over
    // leaves Qt HttpServer reading a closed socket.
    QMetaObject::invokeMethod(socket, [socket, code, reason] { socket->close(code, reason); }, Qt::QueuedConnection);
}
