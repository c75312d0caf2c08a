#pragma once

#include "api/meetings_api_service.h"
#include "app/main_layout_view.h"
#include "app/start_meeting_button.h"
#include "session/meeting_session_manager.h"
#include "support/app_fixture.h"
#include "support/fake_timer_source.h"
#include "support/task_runner.h"
#include "support/word_error_rate.h"
#include "transcription/meeting_transcription_view_model.h"

#include <QNetworkAccessManager>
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

// A sentence said in a meeting: its words, who said it and when; whether it must be stored.
struct SaidSentence
{
    QString words;
    QString speaker;
    QDateTime at;
    bool mustBeStored = true;
};

// How the stored transcript holds the sentences said: empty when each that must be stored is
// stored once, by its speaker, within `withinMs` of when it was said, and no stored line is none of
// them; otherwise what differs. A line is the sentence whose words it holds (at most half differ),
// of sentences of the same words the one said nearest its time. Prints a row for each sentence: the
// meeting, how many times it is stored, with which speaker and text and how far from when it was said.
inline QString storedOnceEach(const Meeting &stored, const QList<SaidSentence> &said, qint64 withinMs = 1500)
{
    QStringList problems;
    QList<QStringList> found(said.size());
    qsizetype matched = 0;
    for (const TranscriptItem &line : stored.transcript) {
        qsizetype sentence = -1;
        for (qsizetype i = 0; i < said.size(); ++i) {
            if (WordErrorRate::between(said.at(i).words, line.text).rate() > 0.5)
                continue;
            if (sentence < 0
                || std::abs(said.at(i).at.msecsTo(line.timestamp))
                    < std::abs(said.at(sentence).at.msecsTo(line.timestamp)))
                sentence = i;
        }
        if (sentence < 0)
            continue;
        ++matched;
        const qint64 off = said.at(sentence).at.msecsTo(line.timestamp);
        found[sentence].append(QStringLiteral("%1 \"%2\" %3 ms").arg(line.speaker, line.text).arg(off));
        if (line.speaker != said.at(sentence).speaker || std::abs(off) > withinMs)
            problems.append(QStringLiteral("\"%1\" stored as %2").arg(said.at(sentence).words, found[sentence].last()));
    }
    for (qsizetype i = 0; i < said.size(); ++i) {
        const SaidSentence &sentence = said.at(i);
        qInfo().noquote() << QStringLiteral("| %1 | %2 | %3 | stored %4 times | %5 |")
                                 .arg(stored.id.toString(QUuid::WithoutBraces), sentence.words, sentence.speaker)
                                 .arg(found.at(i).size())
                                 .arg(found.at(i).join(QStringLiteral("; ")));
        if (sentence.mustBeStored && found.at(i).size() != 1)
            problems.append(QStringLiteral("\"%1\" stored %2 times").arg(sentence.words).arg(found.at(i).size()));
    }
    if (matched != stored.transcript.size())
        problems.append(QStringLiteral("%1 stored lines were not said").arg(stored.transcript.size() - matched));
    return problems.join(QStringLiteral("; "));
}
