#pragma once

#include "core/app_context.h"

#include <QWidget>

class NavigationStack;

// The first screen of a fresh installation: "Start with your work account" (a Google or
// Microsoft sign-in on the work-account road), "Continue to test mode" (the test-mode sign-in,
// pushed), and "Already have an account?" with "Sign in", which asks for the sign-in screen
// (signInRequested); whoever shows this screen pushes it onto navigationStack(). The reason of
// the last failed sign-in shows under the provider buttons.
class RegisterStartView : public QWidget
{
    Q_OBJECT

public:
    explicit RegisterStartView(const AppContext &context, QWidget *parent = nullptr);

    NavigationStack *navigationStack() const { return m_stack; }

Q_SIGNALS:
    void signInRequested();

private:
    QWidget *buildContent();
    QWidget *workAccountCard();
    QWidget *testModeCard();
    void continueToTestMode();

    AppContext m_context;
    NavigationStack *m_stack = nullptr;
};
