#pragma once

#include "api/meetings_api_service.h"
#include "app/main_layout_view.h"
#include "app/start_meeting_button.h"
#include "session/meeting_session_manager.h"
#include "support/app_fixture.h"
#include "support/demo_sign_in.h"
#include "support/fake_timer_source.h"
#include "support/local_backend.h"
#include "support/speech_audio.h"
#include "support/speech_player.h"
#include "support/task_runner.h"
#include "support/word_error_rate.h"
#include "transcription/meeting_transcription_view_model.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTest>

#include <optional>

// The active 30-second timer of the fixture: the session manager's sync; null when none runs.
inline FakeTimer *sessionSyncTimer(const AppFixture &app)
{
    for (int i = 0; i < app.timers.count(); ++i) {
        FakeTimer *timer = app.timers.timer(i);
        if (timer && timer->isActive() && timer->interval() == MeetingSessionManager::kSyncInterval)
            return timer;
    }
    return nullptr;
}

// The meeting as the backend stores it, read with the signed-in user's token; none when the read fails.
inline std::optional<Meeting> storedMeeting(const QString &baseURL, const QString &meetingId)
{
    QNetworkAccessManager network;
    MeetingsAPIService meetings(network, baseURL);
    auto outcome = TestTasks::run(meetings.fetchMeeting(meetingId));
    return outcome.succeeded() ? outcome.value : std::nullopt;
}

// Clicks "Start Meeting" in the shown layout; true once the live meeting exists and its
// transcription records (capture and stream started).
inline bool startTranscribedMeeting(AppFixture &app, MainLayoutView &layout)
{
    QTest::mouseClick(layout.findChild<StartMeetingButton *>(QStringLiteral("startMeeting")), Qt::LeftButton);
    return QTest::qWaitFor([&] {
               auto *transcription = qobject_cast<MeetingTranscriptionViewModel *>(app.meetingTranscriptions.running());
               return transcription && transcription->isRecording();
           }, 15000)
        && app.meetingSessionManager.currentSession() && app.meetingSessionManager.currentSession()->serverMeetingId;
}

// A sentence said in a meeting: its words, who said it and when; whether it must be stored (once),
// may be lost, or must not be stored (said in another meeting, or after the meeting ended).
struct SaidSentence
{
    enum class Stored { once, onceOrLost, never };

    QString words;
    QString speaker;
    QDateTime at;
    Stored stored = Stored::once;
};

// The sentence, said where the meeting must not hold it.
inline SaidSentence notStored(SaidSentence sentence)
{
    sentence.stored = SaidSentence::Stored::never;
    return sentence;
}

// How the stored transcript holds the sentences said (a line is a sentence's when at most half its
// words differ): empty when each that must be stored is stored once, by its speaker, within 1.5 s
// of when it was said, each that must not be is not, and no stored line is none of them; otherwise
// what differs. Prints a row for
// each sentence: how many times it is stored, with which speaker and how far from when it was said.
inline QString storedOnceEach(const Meeting &stored, const QList<SaidSentence> &said)
{
    QStringList problems;
    qsizetype matched = 0;
    for (const SaidSentence &sentence : said) {
        QStringList found;
        for (const TranscriptItem &line : stored.transcript) {
            if (WordErrorRate::between(sentence.words, line.text).rate() > 0.5)
                continue;
            const qint64 off = sentence.at.msecsTo(line.timestamp);
            found.append(QStringLiteral("%1 \"%2\" %3 ms").arg(line.speaker, line.text).arg(off));
            if (line.speaker != sentence.speaker || std::abs(off) > 1500)
                problems.append(QStringLiteral("\"%1\" stored as %2").arg(sentence.words, found.last()));
        }
        matched += found.size();
        qInfo().noquote() << QStringLiteral("| %1 | %2 | stored %3 times | %4 |")
                                 .arg(sentence.words, sentence.speaker)
                                 .arg(found.size())
                                 .arg(found.join(QStringLiteral("; ")));
        const bool expected = sentence.stored == SaidSentence::Stored::never
            ? found.isEmpty()
            : found.size() == 1 || (sentence.stored == SaidSentence::Stored::onceOrLost && found.isEmpty());
        if (!expected)
            problems.append(QStringLiteral("\"%1\" stored %2 times").arg(sentence.words).arg(found.size()));
    }
    if (matched != stored.transcript.size())
        problems.append(QStringLiteral("%1 stored lines were not said").arg(stored.transcript.size() - matched));
    return problems.join(QStringLiteral("; "));
}

// How often the backend answered that request, by its request log.
inline int requestsLogged(LocalBackend &server, const QString &method, const QString &path)
{
    const QRegularExpression line(QLatin1Char(' ') + method + QLatin1Char(' ') + QRegularExpression::escape(path)
                                  + QStringLiteral(" (\\d+) "));
    int count = 0;
    for (QRegularExpressionMatchIterator matches = line.globalMatch(QString::fromUtf8(server.output()));
         matches.hasNext(); matches.next())
        ++count;
    return count;
}

// The meeting as the backend stores it once its notes are made; none when they are not made
// within 15 seconds.
inline std::optional<Meeting> meetingWithNotes(const QString &baseURL, const QString &meetingId)
{
    std::optional<Meeting> stored;
    const bool made = QTest::qWaitFor(
        [&] {
            stored = storedMeeting(baseURL, meetingId);
            return stored && !stored->meetingNotes.isEmpty();
        },
        15000);
    return made ? stored : std::nullopt;
}

// The backend's option that processes a live meeting as soon as it ends. The backend then answers
// the request to process it only once its notes are made: a quit, which waits for that answer
// within its bound, is tried against the backend's own delay instead (the answer comes at once, the
// notes a few seconds later), so that the bound is not spent on the backend's making of notes.
inline const QStringList kProcessAtOnce{QStringLiteral("--processing-delay"), QStringLiteral("0")};
inline const QStringList kProcessAfterTheBackendsDelay;

// Recognised by the backend (pocketsphinx), each with words that tell it apart.
inline const QStringList kCustomerSentences{QStringLiteral("what is the price of your product"),
                                            QStringLiteral("please call me tomorrow morning"),
                                            QStringLiteral("do you have any questions")};

// A meeting started with "Start Meeting" in the app signed in to the local backend, whose own
// recognition hears the customer: its live session and its transcription.
struct RecognisedMeeting
{
    explicit RecognisedMeeting(const QStringList &backendOptions = kProcessAtOnce)
        : fixture(backendOptions)
    {
        layout.show();
    }
    // True once the meeting records and its live session exists on the backend.
    bool start()
    {
        if (!fixture.signedIn || !startTranscribedMeeting(fixture.app, layout))
            return false;
        session = fixture.app.meetingSessionManager.currentSession();
        transcription = qobject_cast<MeetingTranscriptionViewModel *>(fixture.app.meetingTranscriptions.running());
        return session && session->serverMeetingId && transcription;
    }
    // The meeting as the backend stores it; none when the read fails.
    std::optional<Meeting> stored() const { return storedMeeting(fixture.server.url(), *session->serverMeetingId); }
    // Plays the sentence as the customer says it (0.3 s after the call, then 1.5 s of silence);
    // true once it has played.
    bool say(const QString &sentence)
    {
        SpeechPlayer player(*fixture.app.soundServer,
                            {{AudioStreamKind::systemAudio,
                              SpeechAudio::silence(300) + SpeechAudio::trimmed(SpeechAudio::speak(sentence))
                                  + SpeechAudio::silence(1500)}});
        return QTest::qWaitFor([&] { return player.isDone(); }, 30000);
    }

    SignedInApp fixture;
    MainLayoutView layout{fixture.app.context()};
    std::shared_ptr<MeetingSession> session;
    MeetingTranscriptionViewModel *transcription = nullptr;
};

// Plays the sentence on that stream (the customer's: the system audio; the user's: the microphone)
// after `silenceMs`; when it was said.
inline QDateTime saysAfter(AppFixture &app, AudioStreamKind stream, const QString &sentence, int silenceMs)
{
    const QByteArray speech = SpeechAudio::trimmed(SpeechAudio::speak(sentence));
    SpeechPlayer player(*app.soundServer,
                        {{stream, SpeechAudio::silence(silenceMs)}, {stream, speech + SpeechAudio::silence(1500)}});
    if (!QTest::qWaitFor([&] { return player.isDone(); }, 60000))
        return {};
    return QDateTime::currentDateTimeUtc().addMSecs(-(speech.size() / 32 + 1500));
}

// Plays the sentence as the customer says it after `silenceMs`; when it was said.
inline QDateTime customerSaysAfter(AppFixture &app, const QString &sentence, int silenceMs)
{
    return saysAfter(app, AudioStreamKind::systemAudio, sentence, silenceMs);
}
