#pragma once

#include <QCoro/QCoroTask>

class AuthenticationManager;
class KeptSpeechRecovery;
class MeetingSessionManager;

// What the app does once its window is up: restore the signed-in session, add the speech an
// earlier run kept on disk to its meetings (when signed in), then settle a meeting that an earlier run left live
// (so that its notes hold that speech). Strictly one after the other; never fails.
QCoro::Task<void> runStartupTask(AuthenticationManager *authManager, KeptSpeechRecovery *keptSpeech,
                                 MeetingSessionManager *sessionManager);
