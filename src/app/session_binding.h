#pragma once

#include "core/app_context.h"

#include <QObject>

// Carries the sign-in session into the rest of the app: a started session becomes the app
// state's user and company; at sign-out the app state is cleared, meeting detection and the
// preparation reminder stop, and the main window returns to the home tab with an empty trail,
// so the next user never lands on the previous user's page.
class SessionBinding : public QObject
{
    Q_OBJECT

public:
    explicit SessionBinding(const AppContext &context, QObject *parent = nullptr);

private:
    void handleSignOut();

    AppContext m_context;
};
