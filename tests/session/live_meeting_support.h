#pragma once

#include "api/meetings_api_service.h"
#include "app/main_layout_view.h"
#include "app/start_meeting_button.h"
#include "session/meeting_session_manager.h"
#include "shell_screens/app_fixture.h"
#include "support/task_runner.h"
#include "transcription/meeting_transcription_view_model.h"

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
    MeetingsAPIService meetings(baseURL);
    auto outcome = TestTasks::run(meetings.fetchMeeting(meetingId));
    return outcome.succeeded() ? outcome.value : std::nullopt;
}

// Clicks "Start Meeting" in the shown layout; true once the live meeting exists and its
// transcription records (capture and stream started).
inline bool startTranscribedMeeting(AppFixture &app, MainLayoutView &layout)
{
    QTest::mouseClick(layout.findChild<StartMeetingButton *>(QStringLiteral("startMeeting")), Qt::LeftButton);
    return QTest::qWaitFor([&] {
               auto *transcription = qobject_cast<MeetingTranscriptionViewModel *>(app.overlay.transcriptionViewModel());
               return transcription && transcription->isRecording();
           }, 15000)
        && app.sessionManager.currentSession() && app.sessionManager.currentSession()->serverMeetingId;
}
