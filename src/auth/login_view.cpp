#include "auth/login_view.h"

#include "auth/authentication_manager.h"
#include "auth/login_background.h"
#include "auth/login_view_model.h"
#include "auth/oauth_button.h"
#include "core/app_context.h"
#include "core/app_links.h"
#include "core/tasks.h"
#include "ui/dynamic_color.h"
#include "ui/filled_button.h"
#include "ui/font.h"
#include "ui/link_button.h"
#include "ui/scroll_area.h"
#include "ui/styled_label.h"
#include "ui/svg_image.h"
#include "ui/system_colors.h"
#include "ui/terms_agreement_text.h"
#include "ui/text_plate.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The widest line of the error text, and the share of the row that its plate takes first.
constexpr int kErrorWidth = 440;
constexpr int kPlateStretch = 1000;
} // namespace

LoginView::LoginView(const AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new LoginViewModel(context.authManager, this))
{
    setObjectName(QStringLiteral("LoginView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildContent(context));
}

QWidget *LoginView::buildErrorBlock(AuthenticationManager *manager, QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("signInErrorBlock"));
    auto *column = new QVBoxLayout(block);
    // The error's plate stays 40 clear of the column's sides.
    column->setContentsMargins(40, 0, 40, 0);
    column->setSpacing(12);
    auto *errorLabel = new StyledLabel(QString(), 14, QFont::Medium);
    errorLabel->color(SystemColors::orange().withOpacity(0.9))->centred();
    errorLabel->setObjectName(QStringLiteral("signInError"));
    // The orange on a plate of dark glass: on the light gradient alone it would not show.
    auto *plate = new TextPlate(errorLabel);
    plate->setObjectName(QStringLiteral("signInErrorPlate"));
    plate->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Centred between stretches (not by alignment, so that a wrapped text gets its height), as
    // wide as the text on one line up to its widest.
    auto *plateRow = new QHBoxLayout;
    plateRow->addStretch(1);
    plateRow->addWidget(plate, kPlateStretch);
    plateRow->addStretch(1);
    column->addLayout(plateRow);
    // "Try Again" where trying again can help: signing in again with the tokens kept. A pill as
    // the sign-in buttons above it.
    auto *retry =
        new FilledButton(QStringLiteral("Try Again"), Font::system(14, QFont::Medium),
                         DynamicColor::fixed(OAuthButton::pillText()), DynamicColor::fixed(OAuthButton::pillFill()));
    retry->setPadding(QMargins(20, 9, 20, 9));
    retry->setCornerRadius(retry->sizeHint().height() / 2.0);
    retry->setObjectName(QStringLiteral("retrySignIn"));
    retry->setAccessibleName(QStringLiteral("Try Again"));
    connect(retry, &QPushButton::clicked, m_viewModel, [this] {
        Tasks::launch(QStringLiteral("Sign-in retry"), m_viewModel->retry());
    });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    const auto showError = [this, block, errorLabel, plate, retry, manager] {
        const auto error = manager->lastError();
        errorLabel->setText(error ? error->description() : QString());
        const int oneLine = errorLabel->fontMetrics().horizontalAdvance(errorLabel->text()) + 1;
        plate->setMaximumWidth(std::min(oneLine, kErrorWidth) + 2 * TextPlate::kPadding);
        retry->setVisible(m_viewModel->canRetry());
        block->setVisible(error.has_value());
    };
    showError();
    connect(manager, &AuthenticationManager::lastErrorChanged, block, showError);
    return block;
}

QWidget *LoginView::buildContent(const AppContext &context)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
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

    column->addWidget(buildErrorBlock(context.authManager, page));
    column->addStretch(2);

    // Where the window is too low for all of it (an error and "Try Again" under the buttons on a
    // small screen), the column scrolls over the gradient instead of being squeezed together.
    auto *scroll = new ScrollArea;
    scroll->setContent(page);
    auto *content = new LoginBackground;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return content;
}

#include "moc_login_view.cpp"
