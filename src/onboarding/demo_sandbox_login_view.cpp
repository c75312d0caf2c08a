/*
 * Builds the test-mode sign-in page as one column inside an OnboardingLayout: a heading, a caption
 * over a ProviderSignInBlock set up for the demo-sandbox flow, and an abort button. The view does
 * no sign-in work itself; that is left to the block. The abort click is passed on as
 * dismissRequested.
 */
#include "onboarding/demo_sandbox_login_view.h"

#include "onboarding/onboarding_layout.h"
#include "onboarding/onboarding_parts.h"
#include "onboarding/onboarding_state.h"
#include "onboarding/provider_sign_in_block.h"
#include "ui/color.h"
#include "ui/styled_label.h"

#include <QPushButton>
#include <QVBoxLayout>

DemoSandboxLoginView::DemoSandboxLoginView(const AppContext &context, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DemoSandboxLoginView"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 32, 0, 32);
    column->setSpacing(32);

    QVBoxLayout *header = OnboardingParts::heading(QStringLiteral("Login with any email to test out in a sandbox environment"),
                                                   QStringLiteral("You can connect your work account and calendar at any time later"));
    header->setSpacing(16);
    // The extra 16 below the heading adds to the column's 32 spacing before the sign-in block.
    header->setContentsMargins(0, 0, 0, 16);
    column->addLayout(header);

    auto *signIn = new QVBoxLayout;
    signIn->setSpacing(24);
    signIn->addWidget((new StyledLabel(QStringLiteral("Sign in to continue"), 14, QFont::Medium))->color(Color::textSecondary()),
                      0, Qt::AlignHCenter);
    signIn->addWidget(new ProviderSignInBlock(context, OnboardingFlow::demoSandbox, {16, 360, 0}));
    column->addLayout(signIn);

    // Signal-to-signal connection: every abort click emits dismissRequested from this view.
    connect(OnboardingParts::addAbortButton(column), &QPushButton::clicked, this, &DemoSandboxLoginView::dismissRequested);
    // The stretch takes any spare height, so the items stay packed at the top.
    column->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OnboardingLayout(content));
}

#include "moc_demo_sandbox_login_view.cpp"
