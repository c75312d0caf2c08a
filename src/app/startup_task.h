#pragma once

#include <QCoro/QCoroTask>

class AuthenticationManager;
class KeptSpeechRecovery;
class MeetingSessionManager;

// What the app does once its window is up: restore the signed-in session, then, once signed in
// (at once, or when a sign-in could not be restored, once "Try Again" restores it or the user
// signs in), start adding the speech an earlier run kept on disk to its meetings, and settle a
// meeting that an earlier run left live once its own kept speech is in (so that its notes hold that
// speech); the task ends there, while the other meetings' keeps may still be recovering. Never fails.
QCoro::Task<void> runStartupTask(AuthenticationManager *authManager, KeptSpeechRecovery *keptSpeech,
                                 MeetingSessionManager *sessionManager);
