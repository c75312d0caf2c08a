#include "support/expectations.h"
#include "support/fake_clock.h"
#include "support/knowledge_requests.h"
#include "support/raw_connection.h"
#include "support/speech_audio.h"
#include "support/stream_client.h"
#include "support/test_backend.h"

#include "accounts/user_directory.h"
#include "speech/gave_way_claims.h"
#include "speech/speech_recognizer.h"
#include "speech/speech_to_text_service.h"
#include "speech/stream_options.h"
#include "speech/stream_server.h"
#include "speech/stream_session.h"
#include "speech/stream_slots.h"
#include "speech_models/company_language_models.h"
#include "speech_models/company_texts.h"
#include "speech_models/domain_language_model.h"
#include "storage/database.h"
#include "wire/wire_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <QUuid>
#include <QWebSocketServer>

#include <atomic>
#include <chrono>
#include <future>

namespace {

const QStringList kScript{QStringLiteral("can you hear me"), QStringLiteral("Let me share my screen, please!")};

QString jsonType(const QJsonObject &message)
{
    return message.value(QLatin1String("type")).toString();
}

QStringList transcripts(const QList<QJsonObject> &turns)
{
    QStringList texts;
    for (const QJsonObject &turn : turns)
        texts.append(turn.value(QLatin1String("transcript")).toString());
    return texts;
}

// Sends the audio and waits until the stream has read it; false when it has not (a closed stream).
bool delivered(StreamClient &client, const QByteArray &audio)
{
    client.sendAudio(audio);
    return client.waitUntilReceived();
}

// A 10 ms beep of 1 kHz at full scale, then digital silence, milliseconds in all.
QByteArray beepThenSilence(int milliseconds)
{
    QByteArray audio = SpeechAudio::silence(milliseconds);
    for (qsizetype sample = 0; sample < 160; ++sample) {
        const auto value = qint16(32767 * std::sin(2 * M_PI * 1000.0 * double(sample) / 16000.0));
        audio[2 * sample] = char(value & 0xff);
        audio[2 * sample + 1] = char((value >> 8) & 0xff);
    }
    return audio;
}

// Waits until the stream has sent a turn with words after the first `seen` of its turns.
bool heardWordsAfter(StreamClient &client, qsizetype seen)
{
    return client.waitFor([&] {
        const QList<QJsonObject> turns = client.messages(QStringLiteral("Turn"));
        for (qsizetype index = seen; index < turns.size(); ++index) {
            if (!turns.at(index).value(QLatin1String("words")).toArray().isEmpty())
                return true;
        }
        return false;
    });
}

// Delivers speech to the stream and waits until its recogniser has heard words of it: the
// stream speaks at the clock's present time.
bool spoke(StreamClient &client, const QByteArray &speech)
{
    const qsizetype seen = client.messages(QStringLiteral("Turn")).size();
    return delivered(client, SpeechAudio::silence(300) + speech + SpeechAudio::silence(1000))
        && heardWordsAfter(client, seen);
}

// The company of a user of the backend's data.
QString companyOf(TestBackend &backend, const char *email)
{
    const Database database(backend.databaseFile(), Database::Access::ReadOnly);
    const UserDirectory users(database);
    return users.user(*users.userIdForEmail(QString::fromLatin1(email)))->value("company_id").toString();
}

// Who gives way to whom: open streams, each as "user@company" (no company after "@": a user without
// one, of the address after "#"), how long it has heard no words and held its slot, and the
// contender.
struct OpenStream
{
    QString whose;
    qint64 silentMs;
    qint64 heldMs = 60'000;
};

struct SlotCase
{
    int maxStreams;
    QList<OpenStream> open;
    QString contender;                      // "user@company"
    bool holdsSound;
    std::optional<std::pair<qsizetype, StreamSlots::Reason>> victim;
};

// Recognisers that hear no words and whose end, on their stream's thread, lasts until the test lets
// it go, as pocketsphinx ending a long utterance lasts seconds on a busy machine.
class LingeringRecognizers final : public SpeechRecognizerFactory
{
public:
    // The longest an end waits to be let go: a server that waits for it fails the test rather than
    // hang it.
    static constexpr std::chrono::seconds kLongestEnd{60};

    LingeringRecognizers()
        : m_letGo(m_release.get_future().share())
    {
    }

    std::unique_ptr<SpeechRecognizer> create(const QString &) override { return std::make_unique<Lingering>(*this); }
    // Waits until a recogniser has begun to end; false when none does.
    bool waitForAnEnd() { return m_ending.tryAcquire(1, int(std::chrono::milliseconds(kLongestEnd).count())); }
    // Lets every end go, now and from now on; whether each end so far had waited to be let go.
    bool letGo()
    {
        m_release.set_value();
        return !m_gaveUp;
    }

private:
    class Lingering final : public SpeechRecognizer
    {
    public:
        explicit Lingering(LingeringRecognizers &owner)
            : m_owner(owner)
        {
        }
        ~Lingering() override
        {
            m_owner.m_ending.release();
            if (m_owner.m_letGo.wait_for(kLongestEnd) != std::future_status::ready)
                m_owner.m_gaveUp = true;
        }
        void startUtterance() override { }
        void process(const qint16 *, qsizetype) override { }
        QList<RecognizedWord> partialWords() override { return {}; }
        RecognizedUtterance finishUtterance() override { return {}; }

    private:
        LingeringRecognizers &m_owner;
    };

    QSemaphore m_ending;
    std::promise<void> m_release;
    std::shared_future<void> m_letGo;
    std::atomic<bool> m_gaveUp{false};
};

// Stream sessions on a WebSocket server of their own, one for each connection, recognising with
// the recognisers given; on destruction closes them and waits for their threads, as the backend
// does when it stops.
class SessionHost
{
public:
    explicit SessionHost(SpeechRecognizerFactory &recognizers)
        : m_recognizers(recognizers)
    {
        QObject::connect(&m_server, &QWebSocketServer::newConnection, &m_server, [this] {
            while (m_server.hasPendingConnections())
                admit(m_server.nextPendingConnection());
        });
        [&] { QVERIFY(m_server.listen(QHostAddress::LocalHost)); }();
    }
    ~SessionHost()
    {
        qDeleteAll(m_sessions);
        for (const QPointer<QThread> &thread : std::as_const(m_threads)) {
            if (thread) {
                thread->quit();
                thread->wait();
            }
        }
    }

    // The address the stream clients open.
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    const QList<StreamSession *> &sessions() const { return m_sessions; }

private:
    void admit(QWebSocket *socket)
    {
        const StreamSession::Settings settings{
            QStringLiteral("user"),
            {},
            QStringLiteral("holder"),
            StreamQuery{},
            m_clock.now().addSecs(3600),
            StreamOptions::kDefaultMaxQueuedAudioMs,
            AudioPaceGuard::Limits{StreamOptions::kDefaultAudioBurstMs, StreamOptions::kDefaultAudioPace},
            false};
        auto *thread = new QThread(&m_server);
        m_threads.append(thread);
        m_sessions.append(new StreamSession(socket, settings, m_recognizers, thread, m_clock, &m_server));
    }

    SpeechRecognizerFactory &m_recognizers;
    FakeClock m_clock;
    QWebSocketServer m_server{QStringLiteral("streams"), QWebSocketServer::NonSecureMode};
    QList<StreamSession *> m_sessions;
    QList<QPointer<QThread>> m_threads;
};

} // namespace

Q_DECLARE_METATYPE(SlotCase)

namespace {

// The backend with a script of turn texts and a signed-in user who fetches keys.
class ScriptedBackend
{
public:
    // configure may change the options beyond the script.
    explicit ScriptedBackend(const std::function<void(BackendOptions &)> &configure = {})
    {
        m_script.open();
        m_script.write(kScript.join(QLatin1Char('\n')).toUtf8());
        m_script.flush();
        m_backend = std::make_unique<TestBackend>([this, configure](BackendOptions &options) {
            options.stream.scriptFile = m_script.fileName();
            if (configure)
                configure(options);
        });
        m_accessToken = m_backend->signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
    }

    TestBackend &backend() { return *m_backend; }
    QString accessToken() const { return m_accessToken; }

    QString key() { return StreamClient::fetchKey(m_backend->http(), m_accessToken); }
    // A fresh key of another user of the backend's data, who signs in for it.
    QString keyOf(const char *email)
    {
        return StreamClient::fetchKey(m_backend->http(),
                                      m_backend->signIn().signIn(QString::fromLatin1(email)).accessToken);
    }

    // A stream opened with a fresh key that has begun (a QTest failure is recorded otherwise).
    std::unique_ptr<StreamClient> begin(const StreamClient::Query &query = {}) { return beginWith(key(), query); }
    std::unique_ptr<StreamClient> beginWith(const QString &key, const StreamClient::Query &query = {})
    {
        auto client = std::make_unique<StreamClient>(m_backend->http().base());
        client->open(key, query.text());
        [&] { QVERIFY2(client->waitForBegin(), qPrintable(client->closeReason())); }();
        return client;
    }
    // The close of a stream opened with the key that does not begin.
    std::pair<int, QString> refusal(const QString &key)
    {
        StreamClient client(m_backend->http().base());
        client.open(key);
        [&] { QVERIFY(client.waitForClose()); }();
        return {client.closeCode(), client.closeReason()};
    }

    void checkSessions() { m_backend->backend().speechToText().streams().checkSessions(); }

    // The options of a backend that recognises with its real recogniser instead of the script.
    static std::function<void(BackendOptions &)> recognising(const std::function<void(BackendOptions &)> &configure)
    {
        return [configure](BackendOptions &options) {
            options.stream.scriptFile.clear();
            configure(options);
        };
    }

private:
    QTemporaryFile m_script;
    std::unique_ptr<TestBackend> m_backend;
    QString m_accessToken;
};

} // namespace

// The speech-to-text stream as the app meets it: keys, the opening checks, turns cut from real
// speech with scripted texts, the end of a session and bad input.
class TestBackendSpeechStream : public QObject
{
    Q_OBJECT

private:
    QByteArray m_first;                        // the first line spoken, without leading or trailing silence
    QByteArray m_second;                       // the second line spoken
    std::unique_ptr<ScriptedBackend> m_shared; // for tests that change nothing but their own stream

    QByteArray twoTurns(int gapMs) const
    {
        return SpeechAudio::silence(300) + m_first + SpeechAudio::silence(gapMs) + m_second
            + SpeechAudio::silence(1000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_first = SpeechAudio::trimmed(SpeechAudio::speak(kScript.at(0)));
        m_second = SpeechAudio::trimmed(SpeechAudio::speak(kScript.at(1)));
        QVERIFY(!m_first.isEmpty() && !m_second.isEmpty());
        m_shared = std::make_unique<ScriptedBackend>();
    }

    void cleanupTestCase() { m_shared.reset(); }

    void credentialsNeedTheSignedInUserAndAreFreshEachTime()
    {
        ScriptedBackend service;
        const QString path = QStringLiteral("/in-meeting-assistant/transcription/credentials");
        QCOMPARE(service.backend().http().get(path).status, 401);
        QCOMPARE(service.backend().http().get(path, QStringLiteral("not-a-token")).status, 401);
        const HttpReply reply = service.backend().http().get(path, service.accessToken());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.object().keys(), QStringList{QStringLiteral("api_key")});
        QCOMPARE(reply.header("Cache-Control"), QByteArray("no-store"));
        const QString first = reply.object().value(QLatin1String("api_key")).toString();
        QVERIFY(first.size() >= 32);
        QVERIFY(first != service.key());
    }

    void keysAreCheckedBeforeTheSessionBegins_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no Authorization") << "none"
                                          << "Unknown transcription key";
        QTest::newRow("empty key") << "empty"
                                   << "Unknown transcription key";
        QTest::newRow("unknown key") << "unknown"
                                     << "Unknown transcription key";
        QTest::newRow("key after a scheme word") << "bearer"
                                                 << "Unknown transcription key";
        QTest::newRow("the access token instead") << "access"
                                                  << "Unknown transcription key";
        QTest::newRow("key of a deleted user") << "deleted"
                                               << "Unknown transcription key";
        QTest::newRow("expired key") << "expired"
                                     << "Transcription key expired";
    }

    void keysAreCheckedBeforeTheSessionBegins()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        ScriptedBackend service;
        std::optional<QString> key = service.key();
        if (kind == QLatin1String("none"))
            key.reset();
        else if (kind == QLatin1String("empty"))
            key = QString();
        else if (kind == QLatin1String("unknown"))
            key = key->left(key->size() - 1) + (key->endsWith(QLatin1Char('A')) ? QLatin1Char('B') : QLatin1Char('A'));
        else if (kind == QLatin1String("bearer"))
            key = QStringLiteral("Bearer ") + *key;
        else if (kind == QLatin1String("access"))
            key = service.accessToken();
        else if (kind == QLatin1String("deleted"))
            QCOMPARE(service.backend().http().remove(QStringLiteral("/settings/user"), service.accessToken()).status,
                     204);
        else if (kind == QLatin1String("expired"))
            service.backend().clock().advance(StreamOptions::kDefaultKeyLifetime * 1000);

        StreamClient client(service.backend().http().base());
        client.open(key);
        QVERIFY(client.waitForClose());
        QCOMPARE(client.closeCode(), 4001);
        QCOMPARE(client.closeReason(), reason);
        QVERIFY(client.messages().isEmpty());
    }

    void aKeyServesUntilItsLifetimeEnds()
    {
        ScriptedBackend service;
        const QString key = service.key();
        service.backend().clock().advance(StreamOptions::kDefaultKeyLifetime * 1000 - 1);
        StreamClient client(service.backend().http().base());
        client.open(key);
        QVERIFY(client.waitForBegin());
    }

    void theQueryMustAskForWhatIsServed_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("reason"); // empty: the session begins
        const QString all = StreamClient::Query().text();
        for (const QString &item : all.split(QLatin1Char('&'))) {
            const QString name = item.section(QLatin1Char('='), 0, 0);
            QString without = all;
            without.remove(item).replace(QStringLiteral("&&"), QStringLiteral("&"));
            QTest::addRow("without %s", qPrintable(name)) << without << "Missing query item: " + name;
            QTest::addRow("%s twice", qPrintable(name)) << all + "&" + item << "Repeated query item: " + name;
        }
        const auto with = [](const std::function<void(StreamClient::Query &)> &change) {
            StreamClient::Query query;
            change(query);
            return query.text();
        };
        const QString silence = QStringLiteral("Invalid query item: min_end_of_turn_silence_when_confident");
        const QString rate = QStringLiteral("Invalid query item: sample_rate (only 16000 is served)");
        QTest::newRow("8 kHz") << with([](auto &q) { q.sampleRate = QStringLiteral("8000"); }) << rate;
        QTest::newRow("rate not a number") << with([](auto &q) { q.sampleRate = QStringLiteral("16k"); }) << rate;
        QTest::newRow("rate with a sign") << with([](auto &q) { q.sampleRate = QStringLiteral("+16000"); }) << rate;
        QTest::newRow("flag in capitals")
            << with([](auto &q) { q.formatTurns = QStringLiteral("TRUE"); }) << "Invalid query item: format_turns";
        QTest::newRow("flag as a number") << with([](auto &q) { q.disablePartials = QStringLiteral("0"); })
                                          << "Invalid query item: disable_partial_transcripts";
        QTest::newRow("flag empty") << with([](auto &q) { q.speakerLabels = QString(); })
                                    << "Invalid query item: speaker_labels";
        QTest::newRow("flag without =") << all.section(QLatin1Char('&'), 0, 3)
                + "&enable_extra_session_information"
                  "&disable_partial_transcripts=false"
                                        << "Invalid query item: enable_extra_session_information";
        QTest::newRow("negative silence") << with([](auto &q) { q.minSilence = QStringLiteral("-1"); }) << silence;
        QTest::newRow("fractional silence") << with([](auto &q) { q.minSilence = QStringLiteral("400.5"); }) << silence;
        QTest::newRow("silence too long") << with([](auto &q) { q.minSilence = QStringLiteral("10001"); }) << silence;
        QTest::newRow("longest silence") << with([](auto &q) { q.minSilence = QStringLiteral("10000"); }) << "";
        QTest::newRow("WebRTC silence") << with([](auto &q) { q.minSilence = QStringLiteral("800"); }) << "";
        QTest::newRow("another item") << "token=x&" + all << "Unknown query item: token";
        QTest::newRow("an item after them") << all + "&encoding=pcm_s16le"
                                            << "Unknown query item: encoding";
        QTest::newRow("a long unknown item") << all + "&" + QString(500, QLatin1Char('x'))
                                             << "Unknown query item: " + QString(40, QLatin1Char('x')) + QChar(0x2026);
        QTest::newRow("percent-encoded") << QString(all).replace(QStringLiteral("format_turns=true"),
                                                                 QStringLiteral("format%5Fturns=tru%65"))
                                         << "";
    }

    void theQueryMustAskForWhatIsServed()
    {
        QFETCH(QString, query);
        QFETCH(QString, reason);
        StreamClient client(m_shared->backend().http().base());
        client.open(m_shared->key(), query);
        if (reason.isEmpty()) {
            QVERIFY2(client.waitForBegin(), qPrintable(client.closeReason()));
            return;
        }
        QVERIFY(client.waitForClose());
        QCOMPARE(client.closeCode(), 4000);
        QCOMPARE(client.closeReason(), reason);
        QVERIFY(client.messages().isEmpty());
    }

    void onlyTheStreamPathUpgrades()
    {
        ScriptedBackend service;
        StreamClient client(service.backend().http().base());
        client.open(service.key(), StreamClient::Query().text(), QStringLiteral("/v3/other"));
        QVERIFY(client.waitForClose());
        QVERIFY(client.messages().isEmpty());
        QCOMPARE(service.backend().http().get(QStringLiteral("/v3/ws")).status, 404);
    }

    void beginNamesTheSessionAndItsExpiry()
    {
        ScriptedBackend service;
        const qint64 now = service.backend().clock().now().toMSecsSinceEpoch();
        const auto first = service.begin();
        const auto second = service.begin();
        const QJsonObject begin = first->messages().constFirst();
        QCOMPARE(jsonType(begin), QStringLiteral("Begin"));
        QVERIFY(!QUuid::fromString(begin.value(QLatin1String("session_id")).toString()).isNull());
        QCOMPARE(begin.value(QLatin1String("expires_at")).toInteger(),
                 now + StreamServer::kMaximumSessionSeconds * 1000);
        QVERIFY(begin.value(QLatin1String("session_id"))
                != second->messages().constFirst().value(QLatin1String("session_id")));
    }

    void turnsFollowTheAudioAndEndWithTermination()
    {
        ScriptedBackend service;
        const auto client = service.begin();
        const QByteArray audio = twoTurns(1000);
        client->sendAudio(audio);
        client->terminate();
        QVERIFY(client->waitForClose());
        QCOMPARE(client->closeCode(), 1000);

        const QList<QJsonObject> &messages = client->messages();
        QCOMPARE(jsonType(messages.constFirst()), QStringLiteral("Begin"));
        QCOMPARE(jsonType(messages.constLast()), QStringLiteral("Termination"));
        QCOMPARE(messages.constLast().value(QLatin1String("audio_duration_seconds")).toDouble(),
                 SpeechAudio::seconds(audio));

        QCOMPARE(transcripts(client->finalTurns(false)),
                 QStringList({QStringLiteral("can you hear me"), QStringLiteral("let me share my screen please")}));
        QCOMPARE(transcripts(client->finalTurns(true)),
                 QStringList({QStringLiteral("Can you hear me?"), QStringLiteral("Let me share my screen, please!")}));
        // Each turn: partial turns with a growing start of its words, then its end in plain and
        // then in formatted form; the order of turns counts up from 0, every word within the audio.
        const QList<QJsonObject> turns = client->messages(QStringLiteral("Turn"));
        QCOMPARE(turns.size(), messages.size() - 2);
        qsizetype next = 0;
        for (qint64 order = 0; order < 2; ++order) {
            const QString plain = client->finalTurns(false).at(order).value(QLatin1String("transcript")).toString();
            QString previous;
            int partials = 0;
            for (; !turns.at(next).value(QLatin1String("end_of_turn")).toBool(); ++next, ++partials) {
                const QJsonObject partial = turns.at(next);
                const QString transcript = partial.value(QLatin1String("transcript")).toString();
                QCOMPARE(partial.value(QLatin1String("turn_order")).toInteger(-1), order);
                QCOMPARE(partial.value(QLatin1String("turn_is_formatted")), QJsonValue(false));
                QVERIFY(!partial.contains(QLatin1String("confidence")));
                QVERIFY2(transcript.size() > previous.size() && transcript.startsWith(previous)
                             && plain.startsWith(transcript),
                         qPrintable(transcript));
                previous = transcript;
            }
            QVERIFY(partials >= 1);
            for (const bool formatted : {false, true}) {
                const QJsonObject end = turns.at(next++);
                QCOMPARE(end.value(QLatin1String("turn_order")).toInteger(-1), order);
                QCOMPARE(end.value(QLatin1String("end_of_turn")), QJsonValue(true));
                QCOMPARE(end.value(QLatin1String("turn_is_formatted")), QJsonValue(formatted));
                QCOMPARE(end.value(QLatin1String("confidence")).toDouble(), 1.0);
            }
        }
        for (const QJsonObject &turn : turns) {
            const bool ended = turn.value(QLatin1String("end_of_turn")).toBool();
            qint64 lastEnd = 0;
            QStringList texts;
            for (const QJsonValue &word : turn.value(QLatin1String("words")).toArray()) {
                const qint64 start = word[QLatin1String("start")].toInteger(-1);
                const qint64 end = word[QLatin1String("end")].toInteger(-1);
                QVERIFY(start >= lastEnd && end > start && end <= qint64(SpeechAudio::seconds(audio) * 1000));
                QCOMPARE(word[QLatin1String("word_is_final")].toBool(), ended);
                QCOMPARE(word[QLatin1String("confidence")].toDouble(-1), ended ? 1.0 : -1.0);
                lastEnd = end;
                texts.append(word[QLatin1String("text")].toString());
            }
            if (!turn.value(QLatin1String("turn_is_formatted")).toBool())
                QCOMPARE(texts.join(QLatin1Char(' ')), turn.value(QLatin1String("transcript")).toString());
        }
        // The first turn's words lie in the first line's audio.
        const QJsonArray firstWords = client->finalTurns(false).constFirst().value(QLatin1String("words")).toArray();
        QVERIFY(firstWords.first()[QLatin1String("start")].toInteger() < 300);
        QVERIFY(firstWords.last()[QLatin1String("end")].toInteger()
                <= 300 + SpeechAudio::seconds(m_first) * 1000 + 1000);
    }

    void silenceShorterThanAskedForKeepsTheTurnOpen_data()
    {
        QTest::addColumn<QString>("minSilence");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<int>("turns");
        QTest::newRow("600 ms gap, 400 asked") << "400" << 600 << 2;
        QTest::newRow("600 ms gap, 800 asked") << "800" << 600 << 1;
        QTest::newRow("1000 ms gap, 800 asked") << "800" << 1000 << 2;
    }

    void silenceShorterThanAskedForKeepsTheTurnOpen()
    {
        QFETCH(QString, minSilence);
        QFETCH(int, gapMs);
        QFETCH(int, turns);
        ScriptedBackend service;
        StreamClient::Query query;
        query.minSilence = minSilence;
        const auto client = service.begin(query);
        client->sendAudio(twoTurns(gapMs));
        client->terminate();
        QVERIFY(client->waitForClose());
        QCOMPARE(client->finalTurns().size(), turns);
        QCOMPARE(client->finalTurns().constFirst().value(QLatin1String("transcript")).toString(),
                 QStringLiteral("Can you hear me?"));
    }

    void partialAndFormattedTurnsAsAsked_data()
    {
        QTest::addColumn<bool>("formatTurns");
        QTest::addColumn<bool>("disablePartials");
        QTest::newRow("both") << true << false;
        QTest::newRow("no partial turns") << true << true;
        QTest::newRow("no formatted turns") << false << false;
        QTest::newRow("only plain ends") << false << true;
    }

    void partialAndFormattedTurnsAsAsked()
    {
        QFETCH(bool, formatTurns);
        QFETCH(bool, disablePartials);
        ScriptedBackend service;
        StreamClient::Query query;
        query.formatTurns = formatTurns ? QStringLiteral("true") : QStringLiteral("false");
        query.disablePartials = disablePartials ? QStringLiteral("true") : QStringLiteral("false");
        const auto client = service.begin(query);
        client->sendAudio(twoTurns(1000));
        client->terminate();
        QVERIFY(client->waitForClose());
        int partials = 0;
        for (const QJsonObject &turn : client->messages(QStringLiteral("Turn")))
            partials += turn.value(QLatin1String("end_of_turn")).toBool() ? 0 : 1;
        QCOMPARE(partials > 0, !disablePartials);
        QCOMPARE(client->finalTurns(false).size(), 2);
        QCOMPARE(client->finalTurns(true).size(), formatTurns ? 2 : 0);
        // Turn order counts turns, not messages.
        QCOMPARE(client->finalTurns(false).constLast().value(QLatin1String("turn_order")).toInteger(), 1);
    }

    void terminateFinishesTheTurnBeingSpoken()
    {
        ScriptedBackend service;
        const auto client = service.begin();
        const QByteArray audio = SpeechAudio::silence(300) + m_first; // no silence after the words
        client->sendAudio(audio);
        client->terminate();
        client->sendAudio(SpeechAudio::silence(1000)); // after the end: ignored
        QVERIFY(client->waitForClose());
        QCOMPARE(client->closeCode(), 1000);
        const QList<QJsonObject> &messages = client->messages();
        QCOMPARE(messages.size() >= 4, true);
        QCOMPARE(messages.at(messages.size() - 2).value(QLatin1String("transcript")).toString(),
                 QStringLiteral("Can you hear me?"));
        QCOMPARE(messages.constLast().value(QLatin1String("audio_duration_seconds")).toDouble(),
                 SpeechAudio::seconds(audio));
    }

    void terminateWithoutSpeechAnswersTermination()
    {
        ScriptedBackend service;
        const auto client = service.begin();
        client->sendAudio(SpeechAudio::silence(500));
        client->terminate();
        QVERIFY(client->waitForClose());
        QCOMPARE(client->closeCode(), 1000);
        QCOMPARE(client->messages().size(), 2);
        QCOMPARE(client->messages().constLast().value(QLatin1String("audio_duration_seconds")).toDouble(), 0.5);
    }

    void badInputClosesOnlyItsOwnSession_data()
    {
        QTest::addColumn<bool>("binary");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("code"); // 0: ignored, the session goes on
        QTest::addColumn<QString>("reason");
        QTest::newRow("odd-length audio")
            << true << QByteArray(1601, '\0') << 4002 << "Audio frame is not whole 16-bit samples";
        QTest::newRow("one byte of audio")
            << true << QByteArray(1, '\x7f') << 4002 << "Audio frame is not whole 16-bit samples";
        QTest::newRow("text that is not JSON")
            << false << QByteArray("Terminate") << 4003 << "Text frame is not a JSON object";
        QTest::newRow("JSON array") << false << QByteArray("[{\"type\":\"Terminate\"}]") << 4003
                                    << "Text frame is not a JSON object";
        QTest::newRow("empty text") << false << QByteArray() << 4003 << "Text frame is not a JSON object";
        QTest::newRow("empty audio frame") << true << QByteArray() << 0 << "";
        QTest::newRow("unknown message type") << false << QByteArray("{\"type\":\"ForceEndpoint\"}") << 0 << "";
        QTest::newRow("message without type") << false << QByteArray("{}") << 0 << "";
        QTest::newRow("terminate in lower case") << false << QByteArray("{\"type\":\"terminate\"}") << 0 << "";
    }

    void badInputClosesOnlyItsOwnSession()
    {
        QFETCH(bool, binary);
        QFETCH(QByteArray, frame);
        QFETCH(int, code);
        QFETCH(QString, reason);
        ScriptedBackend service;
        const auto other = service.begin();
        const auto client = service.begin();
        client->sendAudio(SpeechAudio::silence(300) + m_first);
        if (binary)
            client->socket().sendBinaryMessage(frame);
        else
            client->sendText(QString::fromUtf8(frame));
        if (code != 0) {
            QVERIFY(client->waitForClose());
            QCOMPARE(client->closeCode(), code);
            QCOMPARE(client->closeReason(), reason);
            // The turn under way was sent before the close; no Termination.
            QCOMPARE(transcripts(client->finalTurns()), QStringList{QStringLiteral("Can you hear me?")});
            QVERIFY(client->messages(QStringLiteral("Termination")).isEmpty());
        } else {
            client->sendAudio(SpeechAudio::silence(1000));
            client->terminate();
            QVERIFY(client->waitForClose());
            QCOMPARE(client->closeCode(), 1000);
            QCOMPARE(transcripts(client->finalTurns()), QStringList{QStringLiteral("Can you hear me?")});
        }
        other->sendAudio(twoTurns(1000));
        other->terminate();
        QVERIFY(other->waitForClose());
        QCOMPARE(other->closeCode(), 1000);
        QCOMPARE(other->finalTurns().size(), 2);
    }

    void anOversizedFrameIsRefused()
    {
        ScriptedBackend service;
        const auto client = service.begin();
        client->socket().sendBinaryMessage(QByteArray(StreamSession::kMaximumFrameBytes + 2, '\0'));
        QVERIFY(client->waitForClose());
        QCOMPARE(client->closeCode(), int(QWebSocketProtocol::CloseCodeTooMuchData));
        const auto next = service.begin();
        next->terminate();
        QVERIFY(next->waitForClose());
        QCOMPARE(next->closeCode(), 1000);
    }

    void audioBeforeBeginIsDropped()
    {
        ScriptedBackend service;
        StreamClient client(service.backend().http().base());
        const QByteArray early = SpeechAudio::silence(200);
        connect(&client.socket(), &QWebSocket::connected, &client, [&] { client.sendAudio(early); });
        client.open(service.key());
        QVERIFY(client.waitForBegin());
        const QByteArray audio = twoTurns(1000);
        client.sendAudio(audio);
        client.terminate();
        QVERIFY(client.waitForClose());
        QCOMPARE(client.finalTurns().size(), 2);
        // The audio sent before "Begin" was dropped, unless "Begin" left first.
        const double duration = client.messages().constLast().value(QLatin1String("audio_duration_seconds")).toDouble();
        QVERIFY2(qFuzzyCompare(duration, SpeechAudio::seconds(audio))
                     || qFuzzyCompare(duration, SpeechAudio::seconds(early + audio)),
                 qPrintable(QString::number(duration)));
    }

    void aSilentClientIsClosedAfterTheOpenTurnIsSent()
    {
        ScriptedBackend service;
        const auto client = service.begin();
        client->sendAudio(SpeechAudio::silence(300) + m_first);
        QVERIFY(client->waitFor([&] { return !client->messages(QStringLiteral("Turn")).isEmpty(); }));
        service.backend().clock().advance(StreamOptions::kDefaultIdleTimeout * 1000);
        service.checkSessions();
        QVERIFY(client->waitForClose());
        QCOMPARE(client->closeCode(), 4030);
        QCOMPARE(client->closeReason(), QStringLiteral("No audio within the idle time-out"));
        QCOMPARE(transcripts(client->finalTurns()), QStringList{QStringLiteral("Can you hear me?")});
        QVERIFY(client->messages(QStringLiteral("Termination")).isEmpty());
    }

    void everyFrameKeepsTheSessionOpen()
    {
        ScriptedBackend service;
        const auto client = service.begin();
        client->sendAudio(SpeechAudio::silence(300) + m_first);
        QVERIFY(client->waitFor([&] { return !client->messages(QStringLiteral("Turn")).isEmpty(); }));
        const qint64 almostIdleMs = StreamOptions::kDefaultIdleTimeout * 1000 - 1;
        service.backend().clock().advance(almostIdleMs);
        service.checkSessions();
        client->sendAudio(SpeechAudio::silence(1000)); // ends the turn: seen once it has arrived
        QVERIFY(client->waitFor([&] { return client->finalTurns().size() == 1; }));
        service.backend().clock().advance(almostIdleMs);
        service.checkSessions();
        client->terminate();
        QVERIFY(client->waitForClose());
        QCOMPARE(client->closeCode(), 1000);
    }

    // A stream whose recogniser is still loading its speech model is not idle, however long the
    // load takes: the idle time-out runs from "Begin". (The real recogniser: its first decoder
    // loads for a while, and the session's clock is checked before "Begin" can arrive.)
    void theIdleTimeOutRunsFromBegin()
    {
        TestBackend backend;
        const QString accessToken = backend.signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
        StreamServer &streams = backend.backend().speechToText().streams();
        StreamClient client(backend.http().base());
        client.open(StreamClient::fetchKey(backend.http(), accessToken));
        QTRY_COMPARE(streams.sessions().size(), 1);
        QVERIFY(client.messages(QStringLiteral("Begin")).isEmpty());
        backend.clock().advance(StreamOptions::kDefaultIdleTimeout * 1000);
        streams.checkSessions();
        QVERIFY2(client.waitForBegin(), qPrintable(client.closeReason()));

        backend.clock().advance(StreamOptions::kDefaultIdleTimeout * 1000 - 1);
        streams.checkSessions();
        client.terminate();
        QVERIFY(client.waitForClose());
        QCOMPARE(client.closeCode(), 1000);
        QCOMPARE(client.messages(QStringLiteral("Termination")).size(), 1);
    }

    // Only audio keeps a stream open: a client sending messages and no audio holds its slot only
    // until the idle time-out.
    void messagesWithoutAudioDoNotKeepTheSessionOpen()
    {
        ScriptedBackend service;
        const auto client = service.begin();
        client->sendAudio(SpeechAudio::silence(300) + m_first);
        QVERIFY(client->waitFor([&] { return !client->messages(QStringLiteral("Turn")).isEmpty(); }));
        // The last audio's time is taken before the clock moves on.
        QVERIFY(client->waitUntilReceived());
        const qint64 halfIdleMs = StreamOptions::kDefaultIdleTimeout * 1000 / 2;
        // Messages until a millisecond before the idle time-out: the stream stays open (a stream
        // closing at once would answer no ping) ...
        for (const qint64 step : {halfIdleMs, halfIdleMs - 1}) {
            service.backend().clock().advance(step);
            service.checkSessions();
            client->sendText(QStringLiteral("{\"type\": \"KeepAlive\"}"));
            QVERIFY(client->waitUntilReceived());
            QVERIFY(!client->isClosed());
        }
        // ... and closes at the time-out, however recent the messages.
        service.backend().clock().advance(1);
        service.checkSessions();
        QVERIFY(client->waitForClose());
        QCOMPARE(client->closeCode(), 4030);
    }

    // The stream is upgraded from a request to the guarded HTTP listener: the time-outs that close
    // plain connections leave an upgraded one alone (it has its own idle time-out).
    void anOpenStreamOutlivesTheHttpTimeOuts()
    {
        ConnectionLimits limits;
        limits.headerTimeoutMs = 1000;
        limits.requestTimeoutMs = 2000;
        limits.idleTimeoutMs = 1000;
        ScriptedBackend service([limits](BackendOptions &options) { options.limits = limits; });
        RawConnection plain(service.backend().port());
        const auto client = service.begin();
        client->sendAudio(SpeechAudio::silence(300) + m_first);
        QVERIFY(client->waitFor([&] { return !client->messages(QStringLiteral("Turn")).isEmpty(); }));
        service.backend().letTimePass(limits.requestTimeoutMs);
        service.checkSessions();
        QVERIFY(plain.waitForClose());
        client->sendAudio(SpeechAudio::silence(1000));
        client->terminate();
        QVERIFY(client->waitForClose());
        QCOMPARE(client->closeCode(), 1000);
        QCOMPARE(transcripts(client->finalTurns()), QStringList{QStringLiteral("Can you hear me?")});
    }

    // The upgrade request passes the same checks as any other: a foreign Host is refused.
    void anUpgradeNamingAnotherHostIsRefused()
    {
        RawConnection raw(m_shared->backend().port());
        raw.send("GET /v3/ws HTTP/1.1\r\nHost: rebound.example\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
                 "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
        QCOMPARE(raw.readReply().status, 421);
        QVERIFY(raw.waitForClose());
    }

    // An upgrade that is refused gets its error and ends the connection; what the client still
    // sends is dropped without reading the closed socket.
    void aRefusedUpgradeEndsQuietly_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("handshake");
        QTest::addColumn<int>("status");
        const QByteArray key = "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
        QTest::newRow("unknown path") << QByteArray("/v2/ws") << key + "Sec-WebSocket-Version: 13\r\n" << 404;
        QTest::newRow("no key") << QByteArray("/v3/ws") << QByteArray("Sec-WebSocket-Version: 13\r\n") << 400;
        QTest::newRow("another version") << QByteArray("/v3/ws") << key + "Sec-WebSocket-Version: 8\r\n" << 400;
    }

    void aRefusedUpgradeEndsQuietly()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, handshake);
        QFETCH(int, status);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("device not open")));
        RawConnection raw(m_shared->backend().port());
        raw.send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_shared->backend().port())
                 + "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n" + handshake + "\r\n");
        for (int round = 0; round < 3; ++round)
            raw.send("more bytes after the upgrade\r\n");
        QCOMPARE(raw.readReply().status, status);
        QVERIFY(raw.waitForClose());
        raw.send("and some after the close\r\n");
        QCoreApplication::processEvents();
    }

    // A client that breaks the protocol within its upgrade (bytes that are no frame, sent with the
    // upgrade request) is closed before its stream is taken: the server keeps nothing of it, a
    // stream it would have opened or one refused beyond the user's two, and the user's streams
    // open as before.
    void aClientBreakingTheProtocolWithinItsUpgradeLeavesNothingBehind()
    {
        ScriptedBackend service;
        StreamServer &streams = service.backend().backend().speechToText().streams();
        const quint16 port = service.backend().port();
        const QString key = service.key();
        for (int round = 0; round < StreamOptions::kDefaultStreamsPerUser + 1; ++round) {
            RawConnection raw(port);
            raw.send(
                "GET /v3/ws?" + StreamClient::Query().text().toLatin1()
                + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
                + "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                  "Sec-WebSocket-Version: 13\r\nAuthorization: "
                + key.toLatin1() + "\r\n\r\nno frame at all");
            QVERIFY(raw.waitForClose());
        }
        QTRY_VERIFY(streams.sessions().isEmpty()
                    && streams.findChildren<QWebSocket *>(Qt::FindDirectChildrenOnly).isEmpty());
        const auto first = service.begin();
        const auto second = service.begin();
        QVERIFY(delivered(*second, SpeechAudio::silence(100)));
    }

    void aSessionEndsWhenItExpires()
    {
        ScriptedBackend service;
        const auto client = service.begin();
        client->sendAudio(SpeechAudio::silence(100));
        service.backend().clock().advance(StreamServer::kMaximumSessionSeconds * 1000);
        service.checkSessions();
        QVERIFY(client->waitForClose());
        QCOMPARE(client->closeCode(), 4008);
        QCOMPARE(client->closeReason(), QStringLiteral("Session expired"));
    }

    void twoSessionsAtOnceKeepTheirOwnTurns()
    {
        ScriptedBackend service;
        const auto first = service.begin();
        const auto second = service.begin();
        const QByteArray firstAudio = twoTurns(1000);
        const QByteArray secondAudio = SpeechAudio::silence(700) + m_second + SpeechAudio::silence(1000);
        for (qsizetype offset = 0; offset < std::max(firstAudio.size(), secondAudio.size());
             offset += StreamClient::kChunkBytes) {
            first->sendAudio(firstAudio.mid(offset, StreamClient::kChunkBytes));
            second->sendAudio(secondAudio.mid(offset, StreamClient::kChunkBytes));
        }
        second->terminate();
        first->terminate();
        QVERIFY(first->waitForClose());
        QVERIFY(second->waitForClose());
        QCOMPARE(transcripts(first->finalTurns()),
                 QStringList({QStringLiteral("Can you hear me?"), QStringLiteral("Let me share my screen, please!")}));
        QCOMPARE(transcripts(second->finalTurns()), QStringList{QStringLiteral("Can you hear me?")});
        QCOMPARE(first->messages().constLast().value(QLatin1String("audio_duration_seconds")).toDouble(),
                 SpeechAudio::seconds(firstAudio));
        QCOMPARE(second->messages().constLast().value(QLatin1String("audio_duration_seconds")).toDouble(),
                 SpeechAudio::seconds(secondAudio));
    }

    // A user has at most a few streams at once, the service a few more; the next is told why.
    void streamsAreLimitedPerUserAndOverall()
    {
        ScriptedBackend service([](BackendOptions &options) {
            options.stream.maxStreams = 3;
            options.stream.maxStreamsPerUser = 2;
        });
        const auto first = service.begin();
        const auto second = service.begin();
        QCOMPARE(service.refusal(service.key()),
                 std::pair(4029, QStringLiteral("Too many streams open for this user")));

        // Another company's: the next of the first company's is refused (theirs holds its share).
        StreamClient otherCompany(service.backend().http().base());
        otherCompany.open(service.keyOf(TestBackend::kEnterpriseAdmin));
        QVERIFY(otherCompany.waitForBegin());
        QCOMPARE(service.refusal(service.keyOf(TestBackend::kPlainUser)),
                 std::pair(4013, QStringLiteral("Too many streams open on the server; try again later")));

        // An ended stream makes room at once.
        first->terminate();
        QVERIFY(first->waitForClose());
        const auto third = service.begin();
        QVERIFY(!third->isClosed());
    }

    // Streams that send only silence hold their slots only while no one waits: when the service
    // is full, the one silent for the idle time-out gives way to the next stream, which is served
    // while the speaking one goes on; one silent for less does not. Silence is what the voice
    // detector hears as none, a click now and then included.
    void aStreamSendingOnlySilenceGivesWayWhenOthersWait_data()
    {
        QTest::addColumn<QByteArray>("quiet"); // a second of it
        QTest::newRow("digital silence") << SpeechAudio::silence(1000);
        QByteArray clicks = SpeechAudio::silence(1000);
        for (qsizetype at = 0; at + 1 < clicks.size(); at += 2 * 320) // one sample of 17 every 20 ms
            clicks[at] = 17;
        QTest::newRow("a faint click every 20 ms") << clicks;
    }
    void aStreamSendingOnlySilenceGivesWayWhenOthersWait()
    {
        QFETCH(QByteArray, quiet);
        ScriptedBackend service([](BackendOptions &options) {
            options.stream.maxStreams = 2;
            options.stream.maxStreamsPerUser = 2;
        });
        const qint64 halfIdleMs = StreamOptions::kDefaultIdleTimeout * 1000 / 2;
        const auto silent = service.begin();
        const auto speaking = service.begin();
        QVERIFY(delivered(*silent, quiet));
        service.backend().clock().advance(halfIdleMs);
        QVERIFY(delivered(*speaking, SpeechAudio::silence(300) + m_first));

        StreamClient early(service.backend().http().base());
        early.open(service.keyOf(TestBackend::kPlainUser));
        QVERIFY(early.waitForClose());
        QCOMPARE(early.closeCode(), 4013);

        service.backend().clock().advance(halfIdleMs);
        QVERIFY(delivered(*silent, quiet)); // as is the speaking one's silence
        QVERIFY(delivered(*speaking, SpeechAudio::silence(1000)));
        service.checkSessions(); // both send audio: neither is idle
        QVERIFY(!silent->isClosed() && !speaking->isClosed());

        StreamClient waiting(service.backend().http().base());
        waiting.open(service.keyOf(TestBackend::kEnterpriseAdmin));
        QVERIFY2(waiting.waitForBegin(), qPrintable(waiting.closeReason()));
        QVERIFY(silent->waitForClose());
        QCOMPARE(silent->closeCode(), 4030);
        QCOMPARE(silent->closeReason(),
                 QStringLiteral("Only silence within the idle time-out while other streams wait"));
        QVERIFY(!speaking->isClosed());
        QVERIFY(delivered(*speaking, m_second + SpeechAudio::silence(1000)));
        QVERIFY(speaking->waitFor([&] { return speaking->finalTurns().size() == 2; }));
    }

    // A stream is silent while its recogniser hears no words, however loud what it is sent: a
    // stream of digital silence with a full-scale click, or a 10 ms beep, every 20 s gives way to a
    // newcomer once it has held its slot for a turn (10 s) without words while its holder holds
    // more than its share (three holders, two slots), and at any share once it has heard none for
    // the idle time-out;
    // the stream that speaks keeps its slot. (The real recogniser.)
    void aStreamThatHearsNoWordsGivesWayHoweverLoudItsClicks_data()
    {
        QTest::addColumn<QByteArray>("quiet"); // 20 s of it
        QTest::addColumn<qint64>("quietMs");   // how long it is heard alone
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QByteArray click = SpeechAudio::silence(20'000);
        click[0] = char(0xff); // 32767, little-endian
        click[1] = char(0x7f);
        const QByteArray beep = beepThenSilence(20'000);
        const qint64 idleMs = StreamOptions::kDefaultIdleTimeout * 1000;
        const QString share = QStringLiteral("Gave way to a company or user holding fewer streams; try again later");
        const QString silence = QStringLiteral("Only silence within the idle time-out while other streams wait");
        QTest::newRow("a click every 20 s, a turn of the slot") << click << StreamSlots::kTurnMs << 4013 << share;
        QTest::newRow("a beep every 20 s, a turn of the slot") << beep << StreamSlots::kTurnMs << 4013 << share;
        QTest::newRow("a click every 20 s, the idle time-out") << click << idleMs << 4030 << silence;
        QTest::newRow("a beep every 20 s, the idle time-out") << beep << idleMs << 4030 << silence;
    }
    void aStreamThatHearsNoWordsGivesWayHoweverLoudItsClicks()
    {
        QFETCH(QByteArray, quiet);
        QFETCH(qint64, quietMs);
        QFETCH(int, code);
        QFETCH(QString, reason);
        ScriptedBackend service(ScriptedBackend::recognising([](BackendOptions &options) {
            options.stream.maxStreams = 2;
            options.stream.audioBurstMs = 60'000; // the test's 20 s of audio at once, not in real time
        }));
        const auto clicking = service.begin();
        const auto speaking = service.beginWith(service.keyOf(TestBackend::kEnterpriseAdmin));
        for (qint64 heard = 0; heard < quietMs;) {
            QVERIFY(delivered(*clicking, quiet));
            const qint64 step = std::min<qint64>(20'000, quietMs - heard);
            service.backend().clock().advance(step);
            heard += step;
            QVERIFY(spoke(*speaking, m_first));
        }
        QVERIFY(delivered(*clicking, quiet));

        StreamClient newcomer(service.backend().http().base());
        newcomer.open(service.keyOf("newcomer@mailbox.example"));
        QVERIFY2(newcomer.waitForBegin(), qPrintable(QStringLiteral("%1 %2").arg(newcomer.closeCode()).arg(newcomer.closeReason())));
        QVERIFY(clicking->waitForClose());
        QCOMPARE(std::pair(clicking->closeCode(), clicking->closeReason()), std::pair(code, reason));
        QVERIFY(clicking->messages(QStringLiteral("Turn")).isEmpty());
        QVERIFY(spoke(*speaking, m_second));
        QVERIFY(!speaking->isClosed());
    }

    // Slots are shared out between companies, and the addresses of users without one: free
    // sign-ups that hold all slots between them, each at the most a user may hold, are one holder
    // and give way to another company's streams (the silent one of them first, though it was
    // silent for less than the idle time-out) down to their share: that company's second stream
    // is served too, and a further free sign-up is refused.
    void anotherCompanysStreamIsServedWhileAFloodHoldsTheSlots()
    {
        ScriptedBackend service([](BackendOptions &options) {
            options.stream.maxStreams = 6;
            options.stream.maxStreamsPerUser = 2;
        });
        std::vector<std::unique_ptr<StreamClient>> flood;
        for (const char *email : {"flood.one@mailbox.example", "flood.two@mailbox.example",
                                  "flood.three@mailbox.example"}) {
            flood.push_back(service.beginWith(service.keyOf(email)));
            flood.push_back(service.beginWith(service.keyOf(email)));
        }
        QCOMPARE(service.backend().backend().speechToText().streams().sessions().size(), 6);
        service.backend().clock().advance(1000);
        StreamClient &silent = *flood.at(3);
        QVERIFY(delivered(silent, SpeechAudio::silence(1000)));
        // The others have spoken once their recognisers heard words (the server judges a stream by
        // them), not once their audio is read: a stream whose recogniser lags is without words yet.
        for (const auto &stream : flood) {
            if (stream.get() != &silent)
                QVERIFY(spoke(*stream, m_first));
        }

        const auto otherCompany = service.beginWith(service.keyOf(TestBackend::kEnterpriseAdmin));
        QVERIFY(silent.waitForClose());
        QCOMPARE(std::pair(silent.closeCode(), silent.closeReason()),
                 std::pair(4013, QStringLiteral("Gave way to a company or user holding fewer streams; try again later")));
        for (const auto &stream : flood) {
            if (stream.get() != &silent)
                QVERIFY(delivered(*stream, SpeechAudio::silence(100)));
        }
        const auto secondOfCompany = service.beginWith(service.keyOf(TestBackend::kEnterpriseAdmin));
        const auto gaveWay = [&flood] {
            return std::count_if(flood.begin(), flood.end(), [](const auto &stream) {
                return stream->closeCode() == 4013
                    && stream->closeReason()
                    == QStringLiteral("Gave way to a company or user holding fewer streams; try again later");
            });
        };
        QTRY_COMPARE(gaveWay(), 2);
        // Three slots each: neither gives way to the other.
        QCOMPARE(service.refusal(service.keyOf("flood.four@mailbox.example")),
                 std::pair(4013, QStringLiteral("Too many streams open on the server; try again later")));
        QVERIFY(delivered(*secondOfCompany, SpeechAudio::silence(100)));
        otherCompany->sendAudio(SpeechAudio::silence(300) + m_first + SpeechAudio::silence(1000));
        otherCompany->terminate();
        QVERIFY(otherCompany->waitForClose());
        QCOMPARE(transcripts(otherCompany->finalTurns()), QStringList{QStringLiteral("Can you hear me?")});
    }

    // A stream that gave way for its silence gets the next free slot before a newcomer: the user
    // whose stream it was gets it back when the app tries again, and another is refused until then.
    void aStreamThatGaveWayGetsTheNextFreeSlotBeforeANewcomer()
    {
        ScriptedBackend service([](BackendOptions &options) {
            options.stream.maxStreams = 2;
            options.stream.maxStreamsPerUser = 2;
        });
        const auto quiet = service.begin();
        const auto speaking = service.beginWith(service.keyOf(TestBackend::kPlainUser));
        QVERIFY(delivered(*quiet, SpeechAudio::silence(1000)));
        service.backend().clock().advance(StreamOptions::kDefaultIdleTimeout * 1000);
        QVERIFY(delivered(*speaking, SpeechAudio::silence(300) + m_first));
        const auto otherCompany = service.beginWith(service.keyOf(TestBackend::kEnterpriseAdmin));
        QVERIFY(quiet->waitForClose());
        QCOMPARE(quiet->closeCode(), 4030);

        speaking->terminate();
        QVERIFY(speaking->waitForClose());
        QCOMPARE(service.refusal(service.keyOf(TestBackend::kPlainUser)),
                 std::pair(4013, QStringLiteral("Too many streams open on the server; try again later")));
        const auto back = service.begin();
        back->sendAudio(SpeechAudio::silence(300) + m_first + SpeechAudio::silence(1000));
        back->terminate();
        QVERIFY(back->waitForClose());
        QCOMPARE(transcripts(back->finalTurns()), QStringList{QStringLiteral("Can you hear me?")});
    }

    // Streams wait for a slot only within their holder's share of a waiting room as large as the
    // slots: two free sign-ups of one address whose silent streams gave way to two companies come
    // back while those hold both slots; the first waits, the second is refused, and the one
    // waiting keeps its audio and is recognised once a slot comes free.
    void aHoldersWaitingStreamsStayWithinItsShare()
    {
        ScriptedBackend service([](BackendOptions &options) { options.stream.maxStreams = 2; });
        const auto first = service.beginWith(service.keyOf("first.sign-up@mailbox.example"));
        const auto second = service.beginWith(service.keyOf("second.sign-up@mailbox.example"));
        QVERIFY(delivered(*first, SpeechAudio::silence(1000)));
        QVERIFY(delivered(*second, SpeechAudio::silence(1000)));
        service.backend().clock().advance(StreamOptions::kDefaultIdleTimeout * 1000);
        const auto northwind = service.beginWith(service.keyOf(TestBackend::kAdmin));
        const auto globex = service.beginWith(service.keyOf(TestBackend::kEnterpriseAdmin));
        for (StreamClient *gaveWay : {first.get(), second.get()}) {
            QVERIFY(gaveWay->waitForClose());
            QCOMPARE(gaveWay->closeCode(), 4030);
        }

        const auto back = service.beginWith(service.keyOf("first.sign-up@mailbox.example"));
        QCOMPARE(service.refusal(service.keyOf("second.sign-up@mailbox.example")),
                 std::pair(4013, QStringLiteral("Too many streams of this company or address wait for a slot; "
                                                "try again later")));
        back->sendAudio(SpeechAudio::silence(300) + m_first + SpeechAudio::silence(1000));
        QVERIFY(delivered(*northwind, SpeechAudio::silence(100)));
        northwind->terminate();
        QVERIFY(northwind->waitForClose());
        back->terminate();
        QVERIFY(back->waitForClose());
        QCOMPARE(transcripts(back->finalTurns()), QStringList{QStringLiteral("Can you hear me?")});
    }

    // A slot made free for a newcomer is the newcomer's: the stream that gives way to it does not
    // also hand it to a stream waiting for one (which waits on), and no more streams recognise than
    // there are slots.
    void aSlotMadeFreeForANewcomerIsTakenOnce()
    {
        ScriptedBackend service([](BackendOptions &options) { options.stream.maxStreams = 1; });
        const qint64 idleMs = StreamOptions::kDefaultIdleTimeout * 1000;
        StreamServer &streams = service.backend().backend().speechToText().streams();
        const auto recognising = [&streams] {
            const QList<StreamSession *> open = streams.sessions();
            return std::count_if(open.begin(), open.end(), [](const StreamSession *session) {
                return !session->isWaiting();
            });
        };
        // Half an idle time-out at a time, with audio from each stream: no stream is idle, and
        // the silent ones have heard no words for the whole time.
        const auto keepSilent = [&](const QList<StreamClient *> &clients) {
            for (int half = 0; half < 2; ++half) {
                service.backend().clock().advance(idleMs / 2);
                for (StreamClient *client : clients)
                    QVERIFY(delivered(*client, SpeechAudio::silence(1000)));
            }
        };
        const auto quiet = service.begin();
        keepSilent({quiet.get()});
        const auto globex = service.beginWith(service.keyOf(TestBackend::kEnterpriseAdmin));
        QVERIFY(quiet->waitForClose());
        QCOMPARE(quiet->closeCode(), 4030);
        const auto back = service.begin();
        keepSilent({globex.get(), back.get()});

        const auto newcomer = service.beginWith(service.keyOf("newcomer@mailbox.example"));
        QVERIFY(globex->waitForClose());
        QCOMPARE(globex->closeCode(), 4030);
        QVERIFY(delivered(*back, SpeechAudio::silence(1000)));
        QVERIFY(delivered(*newcomer, SpeechAudio::silence(1000)));
        QCOMPARE(recognising(), 1);
        QCOMPARE(streams.sessions().size(), 2); // the newcomer's, and the one waiting on
    }

    // A stream that gave way for its silence and comes back while every slot is taken begins at
    // once and waits for a slot: while its audio is silence it takes none, and as soon as its
    // audio holds sound a stream without words for a few seconds, of a holder over its share,
    // gives way to it before one that speaks; what it sent while it waited is recognised.
    void aStreamThatGaveWayTakesASlotAtOnceWhenItsAudioHoldsSound()
    {
        ScriptedBackend service([](BackendOptions &options) {
            options.stream.maxStreams = 2;
            options.stream.maxStreamsPerUser = 2;
        });
        const auto quiet = service.begin();
        const auto speaking = service.beginWith(service.keyOf(TestBackend::kEnterpriseAdmin));
        QVERIFY(delivered(*quiet, SpeechAudio::silence(1000)));
        service.backend().clock().advance(StreamOptions::kDefaultIdleTimeout * 1000);
        QVERIFY(delivered(*speaking, SpeechAudio::silence(300) + m_first));
        const auto newcomer = service.beginWith(service.keyOf("newcomer@mailbox.example"));
        QVERIFY(quiet->waitForClose());
        QCOMPARE(quiet->closeCode(), 4030);

        const auto back = service.begin();
        QVERIFY(delivered(*back, SpeechAudio::silence(1000)));
        service.backend().clock().advance(StreamSlots::kTurnMs);
        QVERIFY(spoke(*speaking, m_second));
        QVERIFY(delivered(*back, SpeechAudio::silence(1000)));
        QVERIFY(delivered(*newcomer, SpeechAudio::silence(1000)));
        QVERIFY(!newcomer->isClosed()); // a waiting stream without sound takes no slot

        back->sendAudio(SpeechAudio::silence(300) + m_first + SpeechAudio::silence(1000));
        QVERIFY(newcomer->waitForClose());
        QCOMPARE(std::pair(newcomer->closeCode(), newcomer->closeReason()),
                 std::pair(4030, QStringLiteral("Silent while a stream with sound waits")));
        QVERIFY(!speaking->isClosed());
        back->terminate();
        QVERIFY(back->waitForClose());
        QCOMPARE(transcripts(back->finalTurns()), QStringList{QStringLiteral("Can you hear me?")});
    }

    // A newcomer of a holder holding no stream, while every slot is held by streams that talk on
    // and have had their turn (three holders, two slots), begins at once and is judged by its
    // first second of audio: speech takes the slot of a talker over its share and is recognised;
    // silence takes none, and the newcomer is closed once that second is in, the talkers kept.
    void aNewcomerIsJudgedByItsFirstSecondOfAudio_data()
    {
        QTest::addColumn<bool>("speaks");
        QTest::newRow("speech") << true;
        QTest::newRow("silence") << false;
    }

    void aNewcomerIsJudgedByItsFirstSecondOfAudio()
    {
        QFETCH(bool, speaks);
        ScriptedBackend service([](BackendOptions &options) { options.stream.maxStreams = 2; });
        const auto northwind = service.begin();
        const auto globex = service.beginWith(service.keyOf(TestBackend::kEnterpriseAdmin));
        service.backend().clock().advance(StreamSlots::kTurnMs);
        QVERIFY(spoke(*northwind, m_first));
        QVERIFY(spoke(*globex, m_second));

        const auto newcomer = service.beginWith(service.keyOf("newcomer@mailbox.example"));
        if (!speaks) {
            newcomer->sendAudio(SpeechAudio::silence(1000));
            QVERIFY(newcomer->waitForClose());
            QCOMPARE(std::pair(newcomer->closeCode(), newcomer->closeReason()),
                     std::pair(4013, QStringLiteral("Too many streams open on the server; try again later")));
            QVERIFY(spoke(*northwind, m_second));
            QVERIFY(spoke(*globex, m_first));
            return;
        }
        newcomer->sendAudio(SpeechAudio::silence(300) + m_first + SpeechAudio::silence(1000));
        QTRY_COMPARE(int(northwind->isClosed()) + int(globex->isClosed()), 1);
        const StreamClient &gaveWay = northwind->isClosed() ? *northwind : *globex;
        QCOMPARE(
            std::pair(gaveWay.closeCode(), gaveWay.closeReason()),
            std::pair(4013, QStringLiteral("Gave way to a company or user holding fewer streams; try again later")));
        newcomer->terminate();
        QVERIFY(newcomer->waitForClose());
        QCOMPARE(transcripts(newcomer->finalTurns()), QStringList{QStringLiteral("Can you hear me?")});
    }

    // A stream that gave way and waits for a slot keeps its audio only as long as audio may wait
    // for recognition: once it fills that, no slot having come free (the one holding it has not
    // had its turn), the stream gives up with 4013, its speech unrecognised, while the one holding
    // the slot goes on. Its user's claim is renewed: a stream of theirs soon after waits again,
    // its silence kept, though the claim the first one began with has lapsed.
    void aWaitingStreamGivesUpWhenItsAudioFillsWhatMayWait()
    {
        ScriptedBackend service([](BackendOptions &options) {
            options.stream.maxStreams = 1;
            options.stream.maxQueuedAudioMs = StreamOptions::kMinimumMaxQueuedAudioMs;
            options.stream.audioBurstMs = 60'000; // the test's audio at once, not in real time
        });
        const qint64 halfIdleMs = StreamOptions::kDefaultIdleTimeout * 1000 / 2;
        const auto quiet = service.begin();
        QVERIFY(delivered(*quiet, SpeechAudio::silence(1000)));
        service.backend().clock().advance(2 * halfIdleMs);
        const auto globex = service.beginWith(service.keyOf(TestBackend::kEnterpriseAdmin));
        QVERIFY(quiet->waitForClose());
        QCOMPARE(quiet->closeCode(), 4030);

        const auto back = service.begin();
        const QByteArray speech = SpeechAudio::silence(300) + m_first + SpeechAudio::silence(1000);
        QVERIFY(delivered(*back, speech)); // sound, while the slot's holder has not had its turn
        qint64 keptMs = qint64(SpeechAudio::seconds(speech) * 1000);
        // The claim it began with lapses, half an idle time-out at a time with audio from both.
        for (qint64 passed = 0; passed < GaveWayClaims::kLifetimeMs; passed += halfIdleMs) {
            QVERIFY(delivered(*globex, SpeechAudio::silence(1000)));
            QVERIFY(delivered(*back, SpeechAudio::silence(1000)));
            keptMs += 1000;
            service.backend().clock().advance(halfIdleMs);
        }
        QVERIFY(delivered(*globex, SpeechAudio::silence(1000)));
        back->sendAudio(SpeechAudio::silence(int(StreamOptions::kMinimumMaxQueuedAudioMs - keptMs) + 100));
        QVERIFY(back->waitForClose());
        QCOMPARE(std::pair(back->closeCode(), back->closeReason()),
                 std::pair(4013, QStringLiteral("No stream came free in time; try again later")));
        QVERIFY(back->messages(QStringLiteral("Turn")).isEmpty());
        QVERIFY(delivered(*globex, SpeechAudio::silence(1000)));

        const auto again = service.begin();
        QVERIFY(delivered(*again, SpeechAudio::silence(1000)));
        QVERIFY(delivered(*again, SpeechAudio::silence(1000)));
        QVERIFY(!globex->isClosed());
    }

    // A meeting's stream that gave way for its silence and comes back while two other holders
    // talk without a pause (three holders, two slots) waits for a slot as long as it takes: two
    // minutes of silence later its audio still waits, and once the meeting makes a sound, one of
    // the talkers, over its share, gives way to it; the stream that took the slot is not silent
    // for the time it waited, and all it kept is recognised. (The real recogniser.)
    void aWaitingStreamKeepsItsAudioUntilATalkerOverItsShareGivesWay()
    {
        ScriptedBackend service(ScriptedBackend::recognising([](BackendOptions &options) {
            options.stream.maxStreams = 2;
        }));
        const qint64 idleMs = StreamOptions::kDefaultIdleTimeout * 1000;
        const auto meeting = service.begin();
        const auto company = service.beginWith(service.keyOf(TestBackend::kEnterpriseAdmin));
        service.backend().clock().advance(idleMs);
        QVERIFY(delivered(*meeting, SpeechAudio::silence(1000)));
        QVERIFY(spoke(*company, m_first));
        const auto signUp = service.beginWith(service.keyOf("talker@mailbox.example"));
        QVERIFY(meeting->waitForClose());
        QCOMPARE(meeting->closeCode(), 4030);

        const auto back = service.begin();
        QByteArray kept;
        for (qint64 silent = 0; silent < 4 * idleMs; silent += idleMs / 2) {
            service.backend().clock().advance(idleMs / 2);
            kept += SpeechAudio::silence(1000);
            QVERIFY2(delivered(*back, SpeechAudio::silence(1000)), qPrintable(back->closeReason()));
            QVERIFY(spoke(*company, m_second));
            QVERIFY(spoke(*signUp, m_first));
            service.checkSessions();
        }
        QVERIFY(!back->isClosed());

        // A sound from the meeting (no words): a talker gives way to it.
        const QByteArray beep = beepThenSilence(1000);
        kept += beep;
        QVERIFY(delivered(*back, beep));
        const auto gaveWay = [&] {
            return int(company->isClosed()) + int(signUp->isClosed());
        };
        QTRY_COMPARE(gaveWay(), 1);
        StreamClient &closed = company->isClosed() ? *company : *signUp;
        QCOMPARE(std::pair(closed.closeCode(), closed.closeReason()),
                 std::pair(4013, QStringLiteral("Gave way to a company or user holding fewer streams; try again later")));
        // Its recogniser has only begun to hear it: however long it waited, it is not silent yet.
        QCOMPARE(service.refusal(service.keyOf("late@mailbox.example")),
                 std::pair(4013, QStringLiteral("Too many streams open on the server; try again later")));

        const QByteArray speech = SpeechAudio::silence(300) + m_first + SpeechAudio::silence(1000);
        kept += speech;
        back->sendAudio(speech);
        back->terminate();
        QVERIFY(back->waitForClose());
        QCOMPARE(back->closeCode(), 1000);
        const QList<QJsonObject> turns = back->finalTurns(false);
        QCOMPARE(turns.size(), 1);
        QVERIFY2(turns.constFirst().value(QLatin1String("transcript")).toString().contains(QLatin1String("hear")),
                 qPrintable(turns.constFirst().value(QLatin1String("transcript")).toString()));
        QCOMPARE(back->messages(QStringLiteral("Termination"))
                     .constFirst()
                     .value(QLatin1String("audio_duration_seconds"))
                     .toDouble(),
                 SpeechAudio::seconds(kept));
    }

    // The rules of the slots, case by case: holders two over the newcomer's (companies, the
    // addresses of users without one) first and their streams without words first, then those
    // without words for the idle time-out; then, of a holder over its share against a contender
    // holding none, one that has held its slot for a turn and is without words for 2 s, and for a
    // contender whose audio holds sound one that talks on; and nobody where shares are even.
    void theStreamThatGivesWay_data()
    {
        using Reason = StreamSlots::Reason;
        const qint64 idle = StreamOptions::kDefaultIdleTimeout * 1000;
        const qint64 pause = StreamSlots::kPauseMs;
        QTest::addColumn<SlotCase>("slots");
        QTest::newRow("a company two over: its silent stream first")
            << SlotCase{3, {{"u1@a", 0}, {"u1@a", 1000}, {"u2@b", 5000}}, "u3@c", false, std::pair(1, Reason::Share)};
        QTest::newRow("a company two over through two users")
            << SlotCase{3, {{"u1@a", 0}, {"u2@a", 0}, {"u3@b", 0}}, "u4@c", false, std::pair(0, Reason::Share)};
        QTest::newRow("free sign-ups of one address two over")
            << SlotCase{3, {{"f1@", 0}, {"f2@", 0}, {"u1@a", 0}}, "u2@b", false, std::pair(0, Reason::Share)};
        QTest::newRow("free sign-ups of two addresses: even shares, nobody")
            << SlotCase{3, {{"f1@#192.0.2.1", 0}, {"f2@#192.0.2.2", 0}, {"u1@a", 0}}, "u2@b", false, {}};
        QTest::newRow("all of this machine's addresses are one")
            << SlotCase{3, {{"f1@#127.0.0.1", 0}, {"f2@#127.0.0.2", 0}, {"u1@a", 0}}, "u2@b", false,
                        std::pair(0, Reason::Share)};
        QTest::newRow("within the holder, the user holding most")
            << SlotCase{3, {{"u2@a", 0}, {"u1@a", 0}, {"u1@a", 0}}, "u3@c", false, std::pair(1, Reason::Share)};
        QTest::newRow("a holder two over before one silent for the idle time-out")
            << SlotCase{4, {{"u2@b", idle}, {"u1@a", 0}, {"u1@a", 0}, {"u3@a", 0}}, "u4@c", false,
                        std::pair(1, Reason::Share)};
        QTest::newRow("even shares: nobody") << SlotCase{3, {{"u1@a", 0}, {"u2@b", 0}, {"u3@c", 0}}, "u4@d", false, {}};
        QTest::newRow("one over: nobody")
            << SlotCase{3, {{"u1@a", 0}, {"u1@a", 0}, {"u2@c", 0}}, "u3@c", false, {}};
        QTest::newRow("silent for the idle time-out, at any share")
            << SlotCase{2, {{"u1@a", idle}, {"u2@b", 0}}, "u3@b", false, std::pair(0, Reason::Silence)};
        QTest::newRow("silent for less at an even share: nobody")
            << SlotCase{2, {{"u1@a", idle - 1}, {"u2@b", 0}}, "u3@b", false, {}};
        QTest::newRow("a newcomer: a pause of a holder of one over its share")
            << SlotCase{2, {{"u2@b", 0}, {"u1@a", pause}}, "u3@c", false, std::pair(1, Reason::Share)};
        QTest::newRow("a newcomer: a shorter pause, nobody")
            << SlotCase{2, {{"u2@b", 0}, {"u1@a", pause - 1}}, "u3@c", false, {}};
        QTest::newRow("sound: a pause of a holder over its share")
            << SlotCase{2, {{"u2@b", 0}, {"u1@a", pause}}, "u3@c", true, std::pair(1, Reason::Pause)};
        QTest::newRow("sound: a holder over its share that talks on")
            << SlotCase{2, {{"u2@b", 0}, {"u1@a", pause - 1}}, "u3@c", true, std::pair(1, Reason::Share)};
        QTest::newRow("sound: a holder holding no more than the contender's, nobody")
            << SlotCase{2, {{"u2@c", 0}, {"u1@a", idle - 1}}, "u3@c", true, {}};
        QTest::newRow("sound: four holders, three slots, the one paused longest")
            << SlotCase{3, {{"u1@a", 3000}, {"u2@b", idle - 1}, {"u3@c", 0}}, "u4@d", true, std::pair(1, Reason::Pause)};
        QTest::newRow("a newcomer: a pause of a stream that has held its slot for less than a turn, nobody")
            << SlotCase{2, {{"u2@b", 0}, {"u1@a", pause, StreamSlots::kTurnMs - 1}}, "u3@c", false, {}};
        QTest::newRow("sound: one that has held its slot for less than a turn keeps it")
            << SlotCase{2, {{"u2@b", 0, StreamSlots::kTurnMs - 1}, {"u1@a", pause, StreamSlots::kTurnMs - 1}}, "u3@c",
                        true, {}};
        QTest::newRow("sound: one held for less than a turn, the other talks on")
            << SlotCase{2, {{"u2@b", 0}, {"u1@a", pause, StreamSlots::kTurnMs - 1}}, "u3@c", true,
                        std::pair(0, Reason::Share)};
        QTest::newRow("two over, however short it has held its slot")
            << SlotCase{2, {{"u1@a", 0, 0}, {"u1@a", 0, 0}}, "u3@c", false, std::pair(0, Reason::Share)};
        QTest::newRow("sound: a contender holding one, a holder one more: nobody (they would change places)")
            << SlotCase{4, {{"u1@a", 0}, {"u1@a", pause}, {"u2@b", 0}, {"u3@c", 0}}, "u4@b", true, {}};
    }

    void theStreamThatGivesWay()
    {
        QFETCH(SlotCase, slots);
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC);
        // "user@company#address" (the address 127.0.0.1 when none is given)
        const auto split = [](const QString &whose) {
            const QString company = whose.section(QLatin1Char('@'), 1).section(QLatin1Char('#'), 0, 0);
            const QString address = whose.section(QLatin1Char('#'), 1);
            return std::pair(whose.section(QLatin1Char('@'), 0, 0),
                             StreamSlots::holderOf(company, QHostAddress(address.isEmpty() ? QStringLiteral("127.0.0.1")
                                                                                          : address)));
        };
        QList<StreamSlots::Holding> holdings;
        for (const OpenStream &stream : std::as_const(slots.open)) {
            const auto [user, holder] = split(stream.whose);
            holdings.append({user, holder, now.addMSecs(-stream.silentMs), now.addMSecs(-stream.heldMs)});
        }
        const auto [user, holder] = split(slots.contender);
        const auto victim = StreamSlots(slots.maxStreams, StreamOptions::kDefaultIdleTimeout * 1000)
                                .victimFor({user, holder, slots.holdsSound}, holdings, now);
        QCOMPARE(victim.has_value(), slots.victim.has_value());
        if (victim) {
            QCOMPARE(victim->index, slots.victim->first);
            QCOMPARE(victim->reason, slots.victim->second);
        }
    }

    // The stream of a company's user knows the company from its key, and the company's speech
    // model, built from what the company's knowledge says, holds the company's own words.
    void aStreamUsesTheModelOfItsUsersCompany()
    {
        ScriptedBackend service;
        const auto client = service.begin();
        const QList<StreamSession *> sessions = service.backend().backend().speechToText().streams().sessions();
        QCOMPARE(sessions.size(), 1);
        const QString companyId = companyOf(service.backend(), TestBackend::kAdmin);
        QVERIFY(!companyId.isEmpty());
        QCOMPARE(sessions.constFirst()->companyId(), companyId);

        CompanyLanguageModels models(
            CompanyTexts::fromFile(service.backend().databaseFile(), DomainLanguageModel::kMaxCompanyCharacters));
        models.model(companyId);
        models.waitForRebuilds();
        // The seeded pricing sheet of Northwind Pulse.
        QVERIFY(models.model(companyId)->vocabulary().contains(QStringLiteral("northwind")));
        QVERIFY(!models.model({})->vocabulary().contains(QStringLiteral("northwind")));
    }

    // A company's speech model takes in a new knowledge item, or a meeting's new notes, as soon
    // as they are written: no stream has to start for it.
    void aCompanysModelFollowsItsNewTextWithoutAStream_data()
    {
        QTest::addColumn<bool>("inNotes");
        QTest::newRow("knowledge item") << false;
        QTest::newRow("meeting notes") << true;
    }

    void aCompanysModelFollowsItsNewTextWithoutAStream()
    {
        QFETCH(bool, inNotes);
        TestBackend backend([](BackendOptions &options) { options.liveMeetings.processingDelayMs = 0; });
        const QString accessToken = backend.signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
        const QString companyId = companyOf(backend, TestBackend::kAdmin);
        CompanyLanguageModels *models = backend.backend().speechToText().languageModels();
        QVERIFY(models);
        const QString word = QStringLiteral("quorvane");
        QVERIFY(!models->current(companyId)->vocabulary().contains(word));

        const QString text = QStringLiteral("Can Quorvane sync our ledger with the warehouse every night?");
        if (inNotes) {
            QVERIFY(!KnowledgeRequests(backend.http(), accessToken)
                         .processMeetingSaying(text, backend.clock().now())
                         .isEmpty());
        } else {
            const KnowledgeRequests knowledge(backend.http(), accessToken);
            QCOMPARE(
                knowledge.create(KnowledgeRequests::fileItem(QStringLiteral("Quorvane"), "quorvane.txt", text.toUtf8()))
                    .status,
                200);
        }
        QTRY_VERIFY_WITH_TIMEOUT(models->current(companyId)->vocabulary().contains(word), 30000);
        QVERIFY(backend.backend().speechToText().streams().sessions().isEmpty());
        QVERIFY(!models->current(QString())->vocabulary().contains(word));
    }

    // A stream of a user who is deleted ends after its open turn, though its key was valid.
    void aDeletedUsersStreamEnds()
    {
        ScriptedBackend service;
        const auto client = service.begin();
        client->sendAudio(SpeechAudio::silence(300) + m_first);
        QVERIFY(client->waitFor([&] { return !client->messages(QStringLiteral("Turn")).isEmpty(); }));
        QCOMPARE(service.backend().http().remove(QStringLiteral("/settings/user"), service.accessToken()).status, 204);
        service.checkSessions();
        QVERIFY(client->waitForClose());
        QCOMPARE(client->closeCode(), 4001);
        QCOMPARE(client->closeReason(), QStringLiteral("The user was deleted"));
        QCOMPARE(transcripts(client->finalTurns()), QStringList{QStringLiteral("Can you hear me?")});
    }

    // Audio sent far ahead of its recognition closes the stream instead of piling up.
    void audioFarAheadOfRecognitionClosesTheStream()
    {
        ScriptedBackend service([](BackendOptions &options) { options.stream.maxQueuedAudioMs = 500; });
        const auto client = service.begin();
        client->socket().sendBinaryMessage(SpeechAudio::silence(2000));
        QVERIFY(client->waitForClose());
        QCOMPARE(client->closeCode(), 1008);
        QCOMPARE(client->closeReason(), QStringLiteral("Audio arrives faster than it can be recognised"));
        const auto next = service.begin();
        next->terminate();
        QVERIFY(next->waitForClose());
        QCOMPARE(next->closeCode(), 1000);
    }

    // With the service's own limits: audio sent in one go beyond the burst is refused, however
    // quickly the recogniser would get through it.
    void aClientThatFloodsIsClosed()
    {
        ScriptedBackend service;
        const auto client = service.begin();
        const QByteArray flood = SpeechAudio::silence(int(StreamOptions::kDefaultAudioBurstMs) + 5'000);
        for (qsizetype offset = 0; offset < flood.size(); offset += 32'000)
            client->socket().sendBinaryMessage(flood.mid(offset, 32'000));
        QVERIFY(client->waitForClose());
        QCOMPARE(client->closeCode(), 1008);
        QCOMPARE(client->closeReason(), QStringLiteral("Audio arrives faster than it can be recognised"));
    }

    // A stream that gives way while its recogniser is still ending what it heard (seconds, on a
    // busy machine) leaves the server serving: another stream begins before that end is over.
    void aRecognitionEndingOnItsThreadLeavesTheOthersServed()
    {
        LingeringRecognizers recognizers;
        SessionHost host(recognizers);
        StreamClient leaving(host.base());
        leaving.open(QStringLiteral("key"));
        QVERIFY(leaving.waitForBegin());
        host.sessions().first()->giveWay(StreamSession::kServerBusy, QStringLiteral("Gave way"));
        QVERIFY(recognizers.waitForAnEnd());

        StreamClient next(host.base());
        next.open(QStringLiteral("key"));
        const bool served = next.waitForBegin();
        QVERIFY2(recognizers.letGo(), "the server waited for a recogniser's end before it served another stream");
        QVERIFY(served);
        QVERIFY(leaving.waitForClose());
        QCOMPARE(leaving.closeCode(), int(StreamSession::kServerBusy));
    }

    void aClientThatVanishesLeavesTheServerServing()
    {
        ScriptedBackend service;
        {
            const auto gone = service.begin();
            gone->sendAudio(SpeechAudio::silence(300) + m_first);
            gone->socket().abort();
        }
        const auto client = service.begin();
        client->sendAudio(twoTurns(1000));
        client->terminate();
        QVERIFY(client->waitForClose());
        QCOMPARE(client->finalTurns().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestBackendSpeechStream)
#include "tst_backend_speech_stream.moc"
