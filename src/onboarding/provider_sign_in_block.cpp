/*
 * Builds one OAuthButton per provider, Google then Microsoft, each in its own row, then the terms
 * line and an error label. A tap sends a feature-usage ping as a launched task; an activation
 * launches startSignIn, which sets the onboarding flow, puts every button into loading, awaits the
 * authentication manager, then clears loading and shows any failure. followLastFailure also ties
 * the error label to the manager's lastErrorChanged signal.
 */
#include "onboarding/provider_sign_in_block.h"

#include "auth/authentication_manager.h"
#include "auth/oauth_button.h"
#include "core/app_links.h"
#include "core/tasks.h"
#include "onboarding/feature_usage_pings.h"
#include "onboarding/onboarding_parts.h"
#include "ui/terms_agreement_text.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

ProviderSignInBlock::ProviderSignInBlock(const AppContext &context, OnboardingFlow flow, Look look, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_flow(flow)
    , m_error(OnboardingParts::errorLabel(QStringLiteral("signInError")))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(look.buttonSpacing);
    for (const OAuthProvider provider : {OAuthProvider::google, OAuthProvider::microsoft}) {
        auto *button = new OAuthButton(provider);
        button->setMaximumWidth(look.maximumButtonWidth);
        m_buttons.append(button);
        OnboardingAPIService *api = m_context.onboardingService;
        // The ping goes out on tap and the sign-in on activation, each as its own launched task,
        // so the ping does not wait for the sign-in or hold it up.
        connect(button, &OAuthButton::tapped, this, [api, provider] {
            Tasks::launch(QStringLiteral("Feature-usage ping"), FeatureUsagePings::sendLoginOption(*api, provider));
        });
        connect(button, &OAuthButton::activated, this, [this](OAuthProvider chosen) {
            Tasks::launch(QStringLiteral("Sign-in"), startSignIn(chosen));
        });
        auto *row = new QHBoxLayout;
        row->setContentsMargins(look.sideMargin, 0, look.sideMargin, 0);
        // Buttons narrower than the block stay centred.
        row->addStretch(1);
        // Stretch 1000 against 1 on each side lets the button take nearly the whole row up to its
        // maximum width, with the side stretches taking what is left.
        row->addWidget(button, 1000);
        row->addStretch(1);
        column->addLayout(row);
    }
    auto *terms = new TermsAgreementText(AppLinks::website());
    terms->setContentsMargins(look.sideMargin, 8, look.sideMargin, 0);
    column->addWidget(terms);
    m_error->setContentsMargins(look.sideMargin, 0, look.sideMargin, 0);
    column->addWidget(m_error);
}

QCoro::Task<void> ProviderSignInBlock::startSignIn(OAuthProvider provider)
{
    // A second activation while a sign-in is awaited returns at once, so only one sign-in runs per
    // block.
    if (m_isLoading)
        co_return;
    // The flow is set before the sign-in is awaited, so it is already in place when that sign-in
    // completes.
    m_context.onboardingState->setCurrentFlow(m_flow);
    setState(true, std::nullopt);
    QPointer<ProviderSignInBlock> self(this);
    co_await m_context.authManager->signIn(provider);
    // The screen leaves the display as soon as the sign-in starts; only a screen still here
    // shows the outcome.
    if (!self)
        co_return;
    setState(false, lastFailure());
}

void ProviderSignInBlock::followLastFailure()
{
    const auto showLastFailure = [this] { OnboardingParts::showError(m_error, lastFailure().value_or(QString())); };
    showLastFailure();
    // The error is shown once now and again on every change of the manager's last error, for as
    // long as this block exists.
    connect(m_context.authManager, &AuthenticationManager::lastErrorChanged, this, showLastFailure);
}

std::optional<QString> ProviderSignInBlock::lastFailure() const
{
    const AuthenticationManager *authManager = m_context.authManager;
    // Once authenticated, no failure is reported even if an old error remains; for example, a
    // failed attempt followed by a successful one gives nullopt.
    if (authManager->authenticationState() == AuthenticationState::authenticated || !authManager->lastError())
        return std::nullopt;
    return authManager->lastError()->description();
}

void ProviderSignInBlock::setState(bool loading, std::optional<QString> errorMessage)
{
    m_isLoading = loading;
    for (OAuthButton *button : std::as_const(m_buttons))
        button->setLoading(loading);
    OnboardingParts::showError(m_error, errorMessage.value_or(QString()));
}

#include "moc_provider_sign_in_block.cpp"
