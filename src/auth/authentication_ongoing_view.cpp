/*
 * Builds the waiting screen of a browser sign-in as one vertical column: a stretch, a centred
 * block with the tinted logo, title, explanation, spinner and caption, a second stretch, then a
 * "Back to Login" button at the foot. The two stretches split the spare height, so the block stays
 * centred as the window resizes. The button is the only way out of this screen: it cancels the
 * sign-in under way in the OAuth service and hands the manager back to the signed-out state with
 * no error to show.
 */
#include "auth/authentication_ongoing_view.h"

#include "auth/authentication_manager.h"
#include "auth/oauth_service.h"
#include "core/app_context.h"
#include "ui/back_button.h"
#include "ui/busy_indicator.h"
#include "ui/font.h"
#include "ui/styled_label.h"
#include "ui/svg_image.h"
#include "ui/system_colors.h"
#include "ui/system_text_style.h"
#include "ui/theme_binding.h"

#include <QVBoxLayout>

AuthenticationOngoingView::AuthenticationOngoingView(const AppContext &context, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AuthenticationOngoingView"));
    setAutoFillBackground(true);
    ThemeBinding::bindPalette(this, QPalette::Window, SystemColors::windowBackground());
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    // The 40-pixel bottom margin keeps the back button clear of the window's lower edge; the other
    // sides have none.
    column->setContentsMargins(0, 0, 0, 40);
    column->addStretch();

    auto *middle = new QVBoxLayout;
    middle->setSpacing(32);
    auto *logo = new SvgImage(QStringLiteral(":/images/verbalo-logo.svg"), QSize(80, 80));
    logo->setTint(SystemColors::accent());
    middle->addWidget(logo, 0, Qt::AlignHCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(16);
    auto *title =
        (new StyledLabel(QStringLiteral("Signing With Your Work Email"), SystemTextStyle::title2(QFont::DemiBold)))
            ->centred();
    title->setObjectName(QStringLiteral("ongoingTitle"));
    texts->addWidget(title);
    auto *explanation = new StyledLabel(QStringLiteral("Verbalo needs access to your upcoming work meetings."), 13, QFont::Normal);
    explanation->color(SystemColors::secondaryText())->centred();
    explanation->setFixedWidth(300);
    // The width is fixed at 300, so the label must be tall enough for its text wrapped at that
    // width; otherwise the layout could clip it to one line.
    explanation->setMinimumHeight(explanation->heightForWidth(300));
    texts->addWidget(explanation, 0, Qt::AlignHCenter);
    middle->addLayout(texts);
    auto *progress = new QVBoxLayout;
    progress->setSpacing(12);
    auto *spinner = new BusyIndicator(26);
    spinner->setColor(SystemColors::secondaryText());
    progress->addWidget(spinner, 0, Qt::AlignHCenter);
    auto *progressText =
        (new StyledLabel(QStringLiteral("Complete authentication to continue"), SystemTextStyle::caption()))
            ->color(SystemColors::secondaryText());
    progressText->setObjectName(QStringLiteral("ongoingProgressText"));
    progress->addWidget(progressText, 0, Qt::AlignHCenter);
    middle->addLayout(progress);
    column->addLayout(middle);
    column->addStretch();

    auto *back = new BackButton(QStringLiteral("Back to Login"), QStringLiteral("arrow.left"), Font::rounded(13));
    back->setObjectName(QStringLiteral("backToLogin"));
    back->setCursor(Qt::PointingHandCursor);
    back->takeBackKeys();
    // The pointers are copied out because the lambda outlives this constructor, while `context` is
    // only a reference held for its duration.
    AuthenticationManager *manager = context.authManager;
    OAuthService *oauth = context.oauthService;
    connect(back, &BackButton::clicked, this, [manager, oauth] {
        // The sign-in is cancelled first, before the state is changed, so no browser callback can
        // still complete it after the user has left.
        oauth->cancel();
        // AuthenticationView reacts to this state by switching back to the onboarding sign-in
        // screens.
        manager->setAuthenticationState(AuthenticationState::unauthenticated);
        // The error is cleared because leaving on purpose is not a failure the sign-in screen
        // should show.
        manager->setLastError(std::nullopt);
    });
    column->addWidget(back, 0, Qt::AlignHCenter);
}

#include "moc_authentication_ongoing_view.cpp"
