/*
 * Builds a centred column of icon, app name, spinner with a state line, and an issue block shown
 * only while there is an error. refresh is connected to both the state and last-error signals, and
 * it is also called once at construction so the view starts out right without waiting for a
 * signal. The backdrop is painted in paintEvent with the glass material rather than by a child
 * widget.
 */
#include "auth/loading_auth_state_view.h"

#include "auth/authentication_manager.h"
#include "ui/appearance.h"
#include "ui/busy_indicator.h"
#include "ui/color.h"
#include "ui/glass_material.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"
#include "ui/system_colors.h"
#include "ui/system_text_style.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
// unauthenticated breaks out to share the trailing fallback, which also covers any value outside
// the listed cases.
QString stateText(AuthenticationState state)
{
    switch (state) {
    case AuthenticationState::checking:
        return QStringLiteral("Checking authentication...");
    case AuthenticationState::authenticating:
        return QStringLiteral("Signing in...");
    case AuthenticationState::authenticated:
        return QStringLiteral("Authenticated");
    case AuthenticationState::unauthenticated:
        break;
    }
    return QStringLiteral("Not authenticated");
}
} // namespace

LoadingAuthStateView::LoadingAuthStateView(AuthenticationManager *authManager, QWidget *parent)
    : QWidget(parent)
    , m_authManager(authManager)
    , m_stateText(new StyledLabel(QString(), SystemTextStyle::subheadline()))
    , m_issue(new QWidget)
    , m_issueText(new StyledLabel(QString(), SystemTextStyle::caption()))
{
    setObjectName(QStringLiteral("LoadingAuthStateView"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(24);
    // The stretch here and the one after the issue block share spare height equally, keeping the
    // content vertically centred.
    column->addStretch();
    column->addWidget(new SymbolLabel(QStringLiteral("video.fill"), 60, SystemColors::blue()), 0, Qt::AlignHCenter);
    column->addWidget(new StyledLabel(QStringLiteral("Verbalo"), SystemTextStyle::largeTitle(QFont::Bold)), 0,
                      Qt::AlignHCenter);

    auto *progress = new QVBoxLayout;
    progress->setSpacing(12);
    auto *spinner = new BusyIndicator(24);
    spinner->setColor(SystemColors::blue());
    progress->addWidget(spinner, 0, Qt::AlignHCenter);
    m_stateText->color(SystemColors::secondaryText());
    m_stateText->setObjectName(QStringLiteral("stateText"));
    progress->addWidget(m_stateText, 0, Qt::AlignHCenter);
    column->addLayout(progress);

    // The issue layout is installed on m_issue, so hiding that one widget hides both the heading
    // and the reason.
    auto *issue = new QVBoxLayout(m_issue);
    issue->setSpacing(8);
    issue->setContentsMargins(16, 16, 16, 0);
    issue->addWidget(
        (new StyledLabel(QStringLiteral("Authentication Issue"), SystemTextStyle::headline()))->color(Color::warning()),
        0, Qt::AlignHCenter);
    m_issueText->color(SystemColors::secondaryText())->centred();
    m_issueText->setObjectName(QStringLiteral("issueText"));
    issue->addWidget(m_issueText);
    column->addWidget(m_issue);
    column->addStretch();

    connect(authManager, &AuthenticationManager::authenticationStateChanged, this, &LoadingAuthStateView::refresh);
    connect(authManager, &AuthenticationManager::lastErrorChanged, this, &LoadingAuthStateView::refresh);
    refresh();
}

void LoadingAuthStateView::refresh()
{
    m_stateText->setText(stateText(m_authManager->authenticationState()));
    const auto error = m_authManager->lastError();
    // The block shows exactly when an error exists. The text is cleared otherwise, so no stale
    // reason stays behind the hidden block.
    m_issue->setVisible(error.has_value());
    m_issueText->setText(error ? error->description() : QString());
}

void LoadingAuthStateView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour scheme is read on every paint, so the fill follows an appearance change once the
    // widget repaints.
    GlassMaterial::paintFill(painter, QRectF(rect()), 0, Appearance::shared()->colorScheme());
}

#include "moc_loading_auth_state_view.cpp"
