/*
 * Passes the authentication manager's signals on to the shared app state and services. A started
 * session goes straight to the app state, and a sign-out runs handleSignOut.
 */
#include "app/session_binding.h"

#include "core/app_state.h"
#include "auth/authentication_manager.h"
#include "detection/detection_orchestrator.h"
#include "overlay/meeting_prep_notification_service.h"

SessionBinding::SessionBinding(const AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
    // A direct connection between the two objects, so no code of this class runs when a session
    // starts.
    connect(context.authManager, &AuthenticationManager::sessionStarted, context.appState, &AppState::setSession);
    connect(context.authManager, &AuthenticationManager::signedOut, this, &SessionBinding::handleSignOut);
}

void SessionBinding::handleSignOut()
{
    m_context.appState->clearSession();
    m_context.detectionOrchestrator->stop();
    m_context.meetingPrepNotificationService->stopMonitoring();
}

#include "moc_session_binding.cpp"
