#pragma once

#include "core/app_context.h"

#include <QObject>

// Carries the sign-in session into the rest of the app: a started session becomes the app
// state's user and company; at sign-out the app state is cleared and meeting detection and the
// preparation reminder stop. The router is left as it is: signed in again, the tab and any page
// that was open show again.
class SessionBinding : public QObject
{
    Q_OBJECT

public:
    explicit SessionBinding(const AppContext &context, QObject *parent = nullptr);

private:
    void handleSignOut();

    AppContext m_context;
};
