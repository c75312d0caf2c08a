#include "app/startup_task.h"

#include "auth/authentication_manager.h"
#include "core/tasks.h"
#include "session/kept_speech_recovery.h"
#include "session/meeting_session_manager.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

QCoro::Task<void> runStartupTask(AuthenticationManager *authManager, KeptSpeechRecovery *keptSpeech,
                                 MeetingSessionManager *sessionManager)
{
    // Each step may outlast the services (a quit while it waits): none is touched once gone.
    const QPointer<AuthenticationManager> auth(authManager);
    const QPointer<KeptSpeechRecovery> kept(keptSpeech);
    const QPointer<MeetingSessionManager> sessions(sessionManager);
    co_await authManager->checkAuthenticationStatus();
    // Without a sign-in neither the stream nor the meetings can be reached: the keeps and the
    // meeting left live wait for it (the backend unreachable at the start, then "Try Again"
    // restoring the sign-in kept, or a sign-in).
    while (auth && auth->authenticationState() != AuthenticationState::authenticated)
        co_await qCoro(auth.data(), &AuthenticationManager::authenticationStateChanged);
    if (!auth || !kept || !sessions)
        co_return;
    Tasks::launch(QStringLiteral("Recovery of speech kept on disk"), kept->recoverAll());
    // The unfinished meeting's notes are made once its own kept speech is in; other keeps,
    // however long, go on beside its processing.
    co_await kept->waitFor(sessions->unfinishedMeetingId());
    if (!sessions)
        co_return;
    co_await sessions->recoverUnfinishedMeeting();
}
