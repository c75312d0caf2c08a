#include "onboarding/register_start_view.h"

#include "app/app_links.h"
#include "app/navigation_stack.h"
#include "auth/authentication_manager.h"
#include "auth/login_view.h"
#include "auth/oauth_button.h"
#include "onboarding/feature_usage_pings.h"
#include "onboarding/onboarding_layout.h"
#include "onboarding/onboarding_parts.h"
#include "onboarding/onboarding_state.h"
#include "onboarding/terms_agreement_text.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/link_button.h"
#include "ui/styled_label.h"
#include "ui/surface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

RegisterStartView::RegisterStartView(const AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("RegisterStartView"));
    m_stack = new NavigationStack(new OnboardingLayout(buildContent()), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
}

QWidget *RegisterStartView::buildContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(32);

    auto *header = new QVBoxLayout;
    header->setSpacing(14);
    header->addWidget((new StyledLabel(QStringLiteral("Welcome to Verbalo"), 42, QFont::Bold))->color(Color::accentPrimary())->centred());
    header->addWidget((new StyledLabel(QStringLiteral("Start by connecting your work account or test with demo data in a "
                                                      "sandbox environment."),
                                       18, QFont::Normal))
                          ->color(Color::textSecondary())
                          ->centred());
    column->addLayout(header);
    column->addWidget(workAccountCard());

    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 20, 0, 0);
    row->setSpacing(4);
    row->addStretch();
    row->addWidget((new StyledLabel(QStringLiteral("Already have an account?"), 14, QFont::Normal))->color(Color::textTertiary()));
    auto *signIn = new LinkButton(QStringLiteral("Sign in"), Color::accentPrimary(), 14);
    signIn->setObjectName(QStringLiteral("signInLink"));
    row->addWidget(signIn);
    row->addStretch();
    column->addWidget(footer);
    connect(signIn, &QPushButton::clicked, this, [this] { m_stack->push(new LoginView(m_context)); });
    return content;
}

QWidget *RegisterStartView::workAccountCard()
{
    auto *card = (new Surface(Color::secondaryBackground(), 16))->withOutline(Color::accentPrimary(), 2);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(22);

    auto *top = new QVBoxLayout;
    top->setSpacing(16);
    top->addWidget(OnboardingParts::iconTile(QStringLiteral("calendar"), 24, 48, 12, Color::accentPrimary()), 0, Qt::AlignHCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(8);
    titles->addWidget((new StyledLabel(QStringLiteral("Start with your work account"), 24, QFont::Bold))
                          ->color(Color::textPrimary())
                          ->centred());
    titles->addWidget((new StyledLabel(QStringLiteral("Best if you want real pre-meeting insights, live assistance, and "
                                                      "automatic notes on your work meetings."),
                                       Font::bodyMedium()))
                          ->color(Color::textSecondary())
                          ->centred());
    top->addLayout(titles);
    column->addLayout(top);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(12);
    buttons->setContentsMargins(32, 0, 32, 0);
    for (const OAuthProvider provider : {OAuthProvider::google, OAuthProvider::microsoft}) {
        auto *button = new OAuthButton(provider);
        m_providerButtons.append(button);
        OnboardingAPIService *api = m_context.onboardingService;
        connect(button, &OAuthButton::tapped, this, [api, provider] { FeatureUsagePings::sendLoginOption(*api, provider); });
        connect(button, &OAuthButton::activated, this, [this](OAuthProvider chosen) { startWorkAccountSignIn(chosen); });
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    auto *terms = new TermsAgreementText(AppLinks::website());
    terms->setContentsMargins(32, 8, 32, 0);
    column->addWidget(terms);
    m_error = OnboardingParts::errorLabel(QStringLiteral("signInError"));
    m_error->setContentsMargins(32, 0, 32, 0);
    column->addWidget(m_error);
    return card;
}

QCoro::Task<void> RegisterStartView::startWorkAccountSignIn(OAuthProvider provider)
{
    if (m_isLoading)
        co_return;
    m_context.onboardingState->setCurrentFlow(OnboardingFlow::workAccount);
    setState(true, std::nullopt);
    QPointer<RegisterStartView> self(this);
    AuthenticationManager *authManager = m_context.authManager;
    co_await authManager->signIn(provider);
    // The screen leaves the display as soon as the sign-in starts; only a screen still here
    // shows the outcome.
    if (!self)
        co_return;
    std::optional<QString> error;
    if (authManager->authenticationState() != AuthenticationState::authenticated && authManager->lastError())
        error = authManager->lastError()->description();
    setState(false, error);
}

void RegisterStartView::setState(bool loading, std::optional<QString> errorMessage)
{
    m_isLoading = loading;
    for (OAuthButton *button : std::as_const(m_providerButtons))
        button->setLoading(loading);
    OnboardingParts::showError(m_error, errorMessage.value_or(QString()));
}
