#include "app/startup_task.h"

#include "auth/authentication_manager.h"
#include "session/kept_speech_recovery.h"
#include "session/meeting_session_manager.h"

QCoro::Task<void> runStartupTask(AuthenticationManager *authManager, KeptSpeechRecovery *keptSpeech,
                                 MeetingSessionManager *sessionManager)
{
    co_await authManager->checkAuthenticationStatus();
    // Without a sign-in the stream cannot be opened: the keeps wait for a start that has one.
    if (authManager->authenticationState() == AuthenticationState::authenticated)
        co_await keptSpeech->recoverAll();
    co_await sessionManager->recoverUnfinishedMeeting();
}
