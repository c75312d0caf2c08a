#pragma once

#include "auth/oauth_provider.h"
#include "core/app_context.h"
#include "onboarding/onboarding_state.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class OAuthButton;
class QLabel;

// The sign-in part of the registration start and of the test-mode sign-in: "Continue with
// Google" and "Continue with Microsoft", the terms line and, after a failed sign-in, its reason.
// A press reports the chosen login option to the backend, puts the onboarding on the block's
// road and signs in; while that runs the buttons show their loading state and ignore presses.
class ProviderSignInBlock : public QWidget
{
    Q_OBJECT

public:
    struct Look
    {
        int buttonSpacing = 12;
        int maximumButtonWidth = QWIDGETSIZE_MAX;
        int sideMargin = 0; // beside the buttons, the terms line and the error
    };

    ProviderSignInBlock(const AppContext &context, OnboardingFlow flow, Look look, QWidget *parent = nullptr);

    bool isLoading() const { return m_isLoading; }
    // Shows the reason of the manager's last failed sign-in under the buttons from now on, also
    // of one started on a screen that has gone since.
    void followLastFailure();

private:
    QCoro::Task<void> startSignIn(OAuthProvider provider);
    // The words of the manager's error while it is signed out after a failure.
    std::optional<QString> lastFailure() const;
    void setState(bool loading, std::optional<QString> errorMessage);

    AppContext m_context;
    OnboardingFlow m_flow;
    QList<OAuthButton *> m_buttons;
    QLabel *m_error;
    bool m_isLoading = false;
};
