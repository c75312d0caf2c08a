#pragma once

#include <QCoro/QCoroTask>

class AuthenticationManager;
class MeetingSessionManager;

// What the app does once its window is up: restore the signed-in session, then settle a
// meeting that an earlier run left live. Strictly one after the other; never fails.
QCoro::Task<void> runStartupTask(AuthenticationManager *authManager, MeetingSessionManager *sessionManager);
