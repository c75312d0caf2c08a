#pragma once

#include "core/app_context.h"

#include <QWidget>

// The first screen of a fresh installation: "Start with your work account" (a Google or
// Microsoft sign-in on the work-account road), "Continue to test mode", which takes the test-mode
// road and asks for its sign-in (testModeSignInRequested), and "Already have an account?" with
// "Sign in", which asks for the sign-in screen (signInRequested); whoever shows this screen pushes
// either onto the navigation it shows this screen in. The reason of the last failed sign-in shows
// under the provider buttons.
class RegisterStartView : public QWidget
{
    Q_OBJECT

public:
    explicit RegisterStartView(const AppContext &context, QWidget *parent = nullptr);

Q_SIGNALS:
    void signInRequested();
    void testModeSignInRequested();

private:
    QWidget *buildContent();
    QWidget *workAccountCard();
    QWidget *testModeCard();
    void continueToTestMode();

    AppContext m_context;
};
