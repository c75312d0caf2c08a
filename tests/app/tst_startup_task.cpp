// The start: once signed in, the speech an earlier run kept on disk is added to its meetings, and
// the meeting that run left live is processed once its own kept speech is in, never behind another
// meeting's keep, however long that one takes.
#include "app/startup_task.h"
#include "auth/auth_tokens.h"
#include "auth/login_view_model.h"
#include "session/kept_speech_recovery.h"
#include "support/auth_fixture.h"
#include "support/auth_replies.h"
#include "support/fake_meetings_client.h"
#include "support/kept_speech_doubles.h"
#include "support/session_stack.h"
#include "support/task_runner.h"
#include "transcription/audio_keep.h"

#include <QTest>
#include <QTimeZone>

using Kind = FakeMeetingTrackingAPI::Kind;

namespace {

const QDateTime kSaid = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 20), QTimeZone::utc());

} // namespace

class StartupTaskTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theUnfinishedMeetingWaitsOnlyForItsOwnKeep_data()
    {
        QTest::addColumn<QString>("unfinished"); // the meeting the last run left live
        QTest::addColumn<bool>("waits");         // its processing waits for the keep's recovery
        QTest::newRow("another meeting's keep") << QStringLiteral("live-7") << false;
        QTest::newRow("its own keep") << QStringLiteral("earlier-3") << true;
    }
    void theUnfinishedMeetingWaitsOnlyForItsOwnKeep()
    {
        QFETCH(QString, unfinished);
        QFETCH(bool, waits);
        AuthFixture auth;
        AuthTokens tokens{QStringLiteral("token-1"), QStringLiteral("refresh-1"), QStringLiteral("Bearer"),
                          std::nullopt, auth.clock.now()};
        tokens.expiresAt = auth.clock.now().addSecs(3600);
        auth.item.setStored(tokens.toJson());
        auth.backend.setReply("GET", QStringLiteral("/auth/verify"), FakeReply::json(200, AuthReplies::verification()));
        SessionStack stack;
        stack.settings.setValue(QLatin1String(MeetingSessionManager::kLiveMeetingIdKey), unfinished);
        AudioKeep keep(stack.keepRoot, QStringLiteral("earlier-3"));
        QVERIFY(keep.append({{QByteArray(1600, 3), AudioSource::systemAudio, kSaid.addMSecs(50)}}));
        FakeMeetingsClient meetings;
        KeptSpeechRecovery recovery(stack.keepRoot, meetings, stack.api, hearingOneSentence(kSaid));

        auto startup = runStartupTask(&auth.manager, &recovery, &stack.sessions);
        auth.delay.elapse();
        // The keep's recovery is under way: it waits for the stored transcript of its meeting.
        QTRY_COMPARE(meetings.meetingCalls.size(), 1);
        QCOMPARE(meetings.meetingCalls.first().meetingId, QStringLiteral("earlier-3"));
        if (waits) {
            QCoreApplication::processEvents();
            QVERIFY(stack.api.callsOf(Kind::process).isEmpty());
        } else {
            QTRY_COMPARE(stack.api.callsOf(Kind::process).size(), 1);
            QVERIFY(TestTasks::run(std::move(startup)).finished);
        }

        meetings.meetingCalls.first().reply.answer(Meeting());
        if (waits)
            QVERIFY(TestTasks::run(std::move(startup)).finished);
        QStringList calls; // in the order sent
        for (const FakeMeetingTrackingAPI::Call &call : stack.api.calls)
            calls.append(QStringLiteral("%1 %2").arg(call.kind == Kind::update ? "update" : "process", call.meetingId));
        QCOMPARE(calls,
                 waits ? QStringList({QStringLiteral("update earlier-3"), QStringLiteral("process earlier-3")})
                       : QStringList({QStringLiteral("process live-7"), QStringLiteral("update earlier-3")}));
        QVERIFY(!keep.exists());
        QVERIFY(!stack.settings.contains(QLatin1String(MeetingSessionManager::kLiveMeetingIdKey)));
    }

    // The backend cannot be reached at the start: the sign-in kept cannot be checked, the sign-in
    // screen offers "Try Again", and nothing is recovered yet. Once "Try Again" restores the
    // sign-in, the speech kept on disk is added to its meeting and the meeting left live processed.
    void aSignInRestoredByTryAgainRecoversWhatWasKept()
    {
        AuthFixture auth;
        AuthTokens tokens{QStringLiteral("token-1"), QStringLiteral("refresh-1"), QStringLiteral("Bearer"),
                          std::nullopt, auth.clock.now()};
        tokens.expiresAt = auth.clock.now().addSecs(3600);
        auth.item.setStored(tokens.toJson());
        auth.backend.setReply("GET", QStringLiteral("/auth/verify"), FakeReply::drop());
        SessionStack stack;
        stack.settings.setValue(QLatin1String(MeetingSessionManager::kLiveMeetingIdKey), QStringLiteral("earlier-3"));
        AudioKeep keep(stack.keepRoot, QStringLiteral("earlier-3"));
        QVERIFY(keep.append({{QByteArray(1600, 3), AudioSource::systemAudio, kSaid.addMSecs(50)}}));
        FakeMeetingsClient meetings;
        KeptSpeechRecovery recovery(stack.keepRoot, meetings, stack.api, hearingOneSentence(kSaid));
        LoginViewModel login(&auth.manager);

        auto startup = runStartupTask(&auth.manager, &recovery, &stack.sessions);
        auth.delay.elapse();
        QTRY_VERIFY(auth.manager.lastError() && login.canRetry());
        QCOMPARE(auth.manager.authenticationState(), AuthenticationState::unauthenticated);
        QCoreApplication::processEvents();
        QVERIFY(meetings.meetingCalls.isEmpty());
        QVERIFY(stack.api.calls.isEmpty());

        // The backend is back; "Try Again".
        auth.backend.setReply("GET", QStringLiteral("/auth/verify"), FakeReply::json(200, AuthReplies::verification()));
        auto retry = login.retry();
        auth.delay.elapse();
        QVERIFY(TestTasks::run(std::move(retry)).finished);
        QCOMPARE(auth.manager.authenticationState(), AuthenticationState::authenticated);
        QTRY_COMPARE(meetings.meetingCalls.size(), 1);
        QCOMPARE(meetings.meetingCalls.first().meetingId, QStringLiteral("earlier-3"));
        meetings.meetingCalls.first().reply.answer(Meeting());
        QVERIFY(TestTasks::run(std::move(startup)).finished);
        QStringList calls;
        for (const FakeMeetingTrackingAPI::Call &call : stack.api.calls)
            calls.append(QStringLiteral("%1 %2").arg(call.kind == Kind::update ? "update" : "process", call.meetingId));
        QCOMPARE(calls, QStringList({QStringLiteral("update earlier-3"), QStringLiteral("process earlier-3")}));
        QVERIFY(!keep.exists());
        QVERIFY(!stack.settings.contains(QLatin1String(MeetingSessionManager::kLiveMeetingIdKey)));
    }
};

QTEST_GUILESS_MAIN(StartupTaskTest)
#include "tst_startup_task.moc"
