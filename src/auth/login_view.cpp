#include "auth/login_view.h"

#include "auth/authentication_manager.h"
#include "auth/login_background.h"
#include "auth/login_view_model.h"
#include "auth/oauth_button.h"
#include "core/app_context.h"
#include "core/app_links.h"
#include "core/tasks.h"
#include "ui/bordered_button.h"
#include "ui/color.h"
#include "ui/link_button.h"
#include "ui/navigation_stack.h"
#include "ui/rounded_panel.h"
#include "ui/styled_label.h"
#include "ui/svg_image.h"
#include "ui/system_colors.h"
#include "ui/terms_agreement_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

LoginView::LoginView(const AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new LoginViewModel(context.authManager, this))
    , m_stack(new NavigationStack(buildContent(context), this))
{
    setObjectName(QStringLiteral("LoginView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
}

// The last sign-in error in 14-point medium text of the system orange at 0.9, on a card of its
// own so it reads on the glowing background in either colour scheme, with "Try Again" where
// trying again can help. On the light card the orange is the desktop's increased-contrast
// shade, which small text needs to read at 4.5:1.
namespace {
constexpr int kErrorPanelWidth = 420;
constexpr int kErrorPanelPadding = 20;

const DynamicColor &errorOrange()
{
    static const DynamicColor orange =
        DynamicColor(QColor(0xC9, 0x34, 0x00), Color::warning().resolve(ColorScheme::dark)).withOpacity(0.9);
    return orange;
}
} // namespace

QWidget *LoginView::buildErrorPanel(AuthenticationManager *manager, QWidget *parent)
{
    auto *panel = new RoundedPanel(Color::cardBackground(), 12, parent);
    panel->setObjectName(QStringLiteral("signInErrorPanel"));
    panel->setFixedWidth(kErrorPanelWidth);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(kErrorPanelPadding, 14, kErrorPanelPadding, 14);
    column->setSpacing(10);
    auto *errorLabel = new StyledLabel(QString(), 14, QFont::Medium);
    errorLabel->color(errorOrange())->centred()->wrapped();
    errorLabel->setObjectName(QStringLiteral("signInError"));
    column->addWidget(errorLabel);
    auto *retry = new BorderedButton(QStringLiteral("Try Again"));
    retry->setObjectName(QStringLiteral("retrySignIn"));
    connect(retry, &QPushButton::clicked, m_viewModel, [this] {
        Tasks::launch(QStringLiteral("Sign-in retry"), m_viewModel->retry());
    });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    const auto showError = [this, panel, errorLabel, retry, manager] {
        const auto error = manager->lastError();
        errorLabel->setText(error ? error->description() : QString());
        // The panel is centred at its size hint: its height must hold the wrapped text.
        errorLabel->setMinimumHeight(errorLabel->heightForWidth(kErrorPanelWidth - kErrorPanelPadding * 2));
        retry->setVisible(m_viewModel->canRetry());
        panel->setVisible(error.has_value());
    };
    showError();
    connect(manager, &AuthenticationManager::lastErrorChanged, panel, showError);
    return panel;
}

QWidget *LoginView::buildContent(const AppContext &context)
{
    auto *content = new LoginBackground;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(50, 50, 50, 50);
    column->setSpacing(60);
    column->addStretch(1);

    auto *header = new QVBoxLayout;
    header->setSpacing(32);
    header->addWidget(new SvgImage(QStringLiteral(":/images/verbalo-logo.svg"), QSize(100, 100)), 0, Qt::AlignHCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(16);
    titles->addWidget((new StyledLabel(QStringLiteral("Welcome to Verbalo"), 42, QFont::Bold))
                           ->color(SystemColors::primaryText())->centred());
    auto *tagline = new StyledLabel(QStringLiteral("Real-time meeting AI assistant for sales professionals."), 18, QFont::Normal);
    tagline->color(SystemColors::secondaryText())->centred();
    tagline->setContentsMargins(40, 0, 40, 0);
    titles->addWidget(tagline);
    header->addLayout(titles);
    column->addLayout(header);

    auto *signIn = new QVBoxLayout;
    signIn->setSpacing(40);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(16);
    for (const OAuthButtonProvider provider : {OAuthButtonProvider::google, OAuthButtonProvider::microsoft}) {
        auto *button = new OAuthButton(provider);
        button->setMaximumWidth(360);
        connect(m_viewModel, &LoginViewModel::isLoadingChanged, button, &OAuthButton::setLoading);
        connect(button, &OAuthButton::activated, m_viewModel, [this](OAuthButtonProvider chosen) {
            Tasks::launch(QStringLiteral("Sign-in"), m_viewModel->signIn(chosen));
        });
        buttons->addWidget(button, 0, Qt::AlignHCenter);
    }
    signIn->addLayout(buttons);
    auto *terms = new TermsAgreementText(AppLinks::website());
    terms->setContentsMargins(20, 0, 20, 0);
    signIn->addWidget(terms);

    auto *registerRow = new QHBoxLayout;
    registerRow->setSpacing(4);
    registerRow->addStretch();
    registerRow->addWidget((new StyledLabel(QStringLiteral("New to Verbalo?"), 14, QFont::Normal))->color(SystemColors::secondaryText()));
    auto *registerLink = new LinkButton(QStringLiteral("Register here"), SystemColors::blue(), 14);
    registerLink->setObjectName(QStringLiteral("registerLink"));
    connect(registerLink, &QPushButton::clicked, this, &LoginView::registerRequested);
    registerRow->addWidget(registerLink);
    registerRow->addStretch();
    signIn->addLayout(registerRow);
    column->addLayout(signIn);

    column->addWidget(buildErrorPanel(context.authManager, content), 0, Qt::AlignHCenter);
    column->addStretch(2);
    return content;
}

#include "moc_login_view.cpp"
