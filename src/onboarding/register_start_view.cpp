/*
 * Assembles the registration start screen inside an OnboardingLayout: a gradient title and
 * subtitle, the work-account card with a provider sign-in block, an OR divider, the test-mode card
 * and a footer with a sign-in link. The view does no navigation itself. The link re-emits
 * signInRequested, and the test-mode button sends a ping, chooses the demo-sandbox flow and emits
 * testModeSignInRequested. The work-account sign-in runs entirely within its ProviderSignInBlock,
 * which is given the work-account flow.
 */
#include "onboarding/register_start_view.h"

#include "core/app_context.h"
#include "core/tasks.h"
#include "onboarding/accent_gradient_title.h"
#include "onboarding/corner_glow.h"
#include "onboarding/feature_usage_pings.h"
#include "onboarding/onboarding_layout.h"
#include "onboarding/onboarding_parts.h"
#include "onboarding/onboarding_state.h"
#include "onboarding/or_divider.h"
#include "onboarding/provider_sign_in_block.h"
#include "onboarding/test_mode_button.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/link_button.h"
#include "ui/styled_label.h"
#include "ui/surface.h"
#include "ui/theme_binding.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

RegisterStartView::RegisterStartView(const AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("RegisterStartView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view's own layout has no margins, so the onboarding layout fills it.
    layout->addWidget(new OnboardingLayout(buildContent()));
}

QWidget *RegisterStartView::buildContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // 32 points separate the header, the two cards, the divider and the footer.
    column->setSpacing(32);

    auto *header = new QVBoxLayout;
    header->setSpacing(14);
    header->addWidget(new AccentGradientTitle(QStringLiteral("Welcome to Verbalo"), 42));
    header->addWidget((new StyledLabel(QStringLiteral("Start by connecting your work account or test with demo data in a "
                                                      "sandbox environment."),
                                       18, QFont::Normal))
                          ->color(Color::textSecondary())
                          ->centred());
    column->addLayout(header);
    column->addWidget(workAccountCard());
    auto *divider = new OrDivider;
    // At a fixed 200 wide, the divider's two rules share whatever is left of 200 beside the pill.
    divider->setFixedWidth(200);
    column->addWidget(divider, 0, Qt::AlignHCenter);
    column->addWidget(testModeCard());

    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    // The top margin of 20 adds to the column's spacing of 32, leaving 52 above the footer.
    row->setContentsMargins(0, 20, 0, 0);
    row->setSpacing(4);
    // Stretches on both sides centre the question and the link as one group, 4 apart.
    row->addStretch();
    row->addWidget((new StyledLabel(QStringLiteral("Already have an account?"), 14, QFont::Normal))->color(Color::textTertiary()));
    auto *signIn = new LinkButton(QStringLiteral("Sign in"), Color::accentPrimary(), 14);
    signIn->setObjectName(QStringLiteral("signInLink"));
    row->addWidget(signIn);
    row->addStretch();
    column->addWidget(footer);
    // Signal-to-signal connection: a click is forwarded as signInRequested with nothing done in
    // between.
    connect(signIn, &QPushButton::clicked, this, &RegisterStartView::signInRequested);
    return content;
}

QWidget *RegisterStartView::workAccountCard()
{
    // The card's shadow is cut off with the rest of what lies outside it: none shows.
    auto *card = (new Surface(Color::secondaryBackground(), 16))->withOutline(Color::accentPrimary(), 2);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(22);
    // The glow is only constructed with the card and is never added to the card's column.
    new CornerGlow(card, 16);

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
    // A side margin of 32 inside the card's own padding of 32 sets the buttons, the terms line and
    // the error 64 in from the card's edge; the button width has no cap.
    auto *signIn = new ProviderSignInBlock(m_context, OnboardingFlow::workAccount, {12, QWIDGETSIZE_MAX, 32});
    // A failed sign-in brings a new registration start, which tells why in its own error line.
    signIn->followLastFailure();
    column->addWidget(signIn);
    return card;
}

QWidget *RegisterStartView::testModeCard()
{
    auto *card = (new Surface(Color::secondaryBackground().withOpacity(0.5), 12))->withOutline(Color::borderSecondary(), 1);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(OnboardingParts::iconTile(QStringLiteral("sparkles"), 20, 40, 8, Color::accentSecondary()), 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget((new StyledLabel(QStringLiteral("Just want to try it first?"), 18, QFont::DemiBold))->color(Color::textPrimary()));
    titles->addWidget((new StyledLabel(QStringLiteral("Use demo data with a personal account to see how it works. You can "
                                                      "connect your work account later."),
                                       14, QFont::Normal))
                          ->color(Color::textSecondary())
                          ->wrapped());
    // Stretch 1 gives the titles all the width beside the icon tile, so the wrapped description
    // uses it.
    header->addLayout(titles, 1);
    column->addLayout(header);
    auto *testMode = new TestModeButton(QStringLiteral("Continue to test mode"));
    testMode->setObjectName(QStringLiteral("continueToTestMode"));
    connect(testMode, &QAbstractButton::clicked, this, &RegisterStartView::continueToTestMode);
    column->addWidget(testMode);
    return card;
}

void RegisterStartView::continueToTestMode()
{
    Tasks::launch(QStringLiteral("Feature-usage ping"),
                  FeatureUsagePings::sendSandboxRegistration(*m_context.onboardingService));
    // The flow is set before the signal is emitted, so whoever handles testModeSignInRequested
    // finds the demo-sandbox road already chosen; the ping is launched without being awaited.
    m_context.onboardingState->setCurrentFlow(OnboardingFlow::demoSandbox);
    Q_EMIT testModeSignInRequested();
}

#include "moc_register_start_view.cpp"
