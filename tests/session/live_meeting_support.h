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

// How the stored transcript holds the sentences said (a line is a sentence's when at most half its
// words differ): empty when each that must be stored is stored once, by its speaker, within 1.5 s
// of when it was said, and no stored line is none of them; otherwise what differs. Prints a row for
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
        if (sentence.mustBeStored && found.size() != 1)
            problems.append(QStringLiteral("\"%1\" stored %2 times").arg(sentence.words).arg(found.size()));
    }
    if (matched != stored.transcript.size())
        problems.append(QStringLiteral("%1 stored lines were not said").arg(stored.transcript.size() - matched));
    return problems.join(QStringLiteral("; "));
}
