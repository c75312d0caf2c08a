/*
 * Builds the account settings sheet and keeps it in step with its view model. The constructor lays
 * out a header, the two deletion cards, the enterprise and error banners and a Close row. It wires
 * card clicks to the model's requests and each state signal to refresh, which reads visibility,
 * progress and the error text from the model. A pending action opens a single confirmation through
 * refreshAlert, and its answer either launches the deletion or clears the pending action. The
 * sheet paints its own rounded card, with a large shadow in margins kept free for it.
 */
#include "auth/settings_view.h"

#include "auth/destructive_card.h"
#include "auth/settings_api_service.h"
#include "auth/settings_view_model.h"
#include "ui/appearance.h"
#include "ui/bordered_button.h"
#include "ui/card_style.h"
#include "ui/color.h"
#include "ui/destructive_confirmation.h"
#include "ui/font.h"
#include "ui/rounded_panel.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"
#include "core/tasks.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The card's size without its shadow; the constructor adds the shadow's reach on each side.
constexpr int kWidth = 480;
constexpr int kMinimumHeight = 320;

// Title, body and confirm-button text of one confirmation dialog.
struct AlertTexts
{
    QString title;
    QString message;
    QString confirm;
};

AlertTexts alertTexts(SettingsDestructiveAction action)
{
    if (action == SettingsDestructiveAction::deleteUser)
        return {QStringLiteral("Delete My Account"),
                QStringLiteral("This permanently removes your user account and meeting history. This action cannot be undone."),
                QStringLiteral("Delete Account")};
    // Reached for every action other than deleteUser.
    return {QStringLiteral("Delete Company & Account"),
            QStringLiteral("This permanently removes your company workspace, all users, and meeting data. This action cannot be undone."),
            QStringLiteral("Delete Company")};
}

// Shorthand for the sheet's coloured, wrapped text labels.
StyledLabel *text(const QString &content, const QFont &font, const DynamicColor &color)
{
    return (new StyledLabel(content, font))->color(color)->wrapped();
}
} // namespace

// The view model is made with this view as its parent, so it is destroyed with the view;
// runDeletion checks for that before it touches its own members.
SettingsView::SettingsView(const AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new SettingsViewModel(context.appState, context.authManager, SettingsAPIService::shared(),
                                        context.onboardingState, this))
    , m_userCard(new DestructiveCard(
          QStringLiteral("person.crop.circle.badge.xmark"), QStringLiteral("Delete my user"),
          QStringLiteral("Permanently remove your Verbalo account, transcript history, and personalization data."),
          QStringLiteral("Delete account")))
    , m_companyCard(new DestructiveCard(
          QStringLiteral("building.2.crop.circle"), QStringLiteral("Delete company & all users"),
          QStringLiteral("Deletes the entire workspace, all meetings, and removes every user. Only admins can perform this action."),
          QStringLiteral("Delete company")))
    , m_enterpriseBanner(buildEnterpriseBanner())
    , m_errorBanner(buildErrorBanner())
{
    setObjectName(QStringLiteral("SettingsView"));
    const QMarginsF reach = CardStyle::shadowLarge().reach();
    // The reach is rounded up so the shadow is never clipped: with a reach of 20.5 on each side
    // the width would be 480 + ceil(41) = 521.
    setFixedWidth(kWidth + qCeil(reach.left() + reach.right()));
    setMinimumHeight(kMinimumHeight + qCeil(reach.top() + reach.bottom()));

    // The card's shadow lies in the margins; the sheet around it is the card.
    setContentsMargins(reach.toMargins());
    auto *column = new QVBoxLayout(this);
    // Padding inside the card itself, which lies within the shadow margins.
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);
    auto *header = new QVBoxLayout;
    header->setSpacing(8);
    header->addWidget(text(QStringLiteral("Account & Workspace Settings"), Font::heading3(), Color::textPrimary()));
    header->addWidget(text(QStringLiteral("Manage destructive actions for your user or company workspace. These actions cannot be undone."),
                           Font::bodyMedium(), Color::textSecondary()));
    column->addLayout(header);
    column->addWidget(m_userCard);
    column->addWidget(m_companyCard);
    column->addWidget(m_enterpriseBanner);
    column->addWidget(m_errorBanner);
    column->addStretch();
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    auto *close = new BorderedButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("close"));
    // Close only asks the owner to dismiss the sheet; the view does not hide itself.
    connect(close, &QPushButton::clicked, this, &SettingsView::dismissRequested);
    closeRow->addWidget(close);
    // The sheet opens with the keyboard on "Close", never on a deletion.
    setFocusProxy(close);
    column->addLayout(closeRow);

    // Card clicks go to the model, which ignores a request the user may not perform.
    connect(m_userCard, &DestructiveCard::requested, m_viewModel, &SettingsViewModel::requestUserDeletion);
    connect(m_companyCard, &DestructiveCard::requested, m_viewModel, &SettingsViewModel::requestCompanyDeletion);
    // Each of the four state signals reruns refresh, which reads every value afresh, so any order
    // of signals ends in the same display.
    for (auto signal : {&SettingsViewModel::isDeletingUserChanged, &SettingsViewModel::isDeletingCompanyChanged,
                        &SettingsViewModel::errorMessageChanged, &SettingsViewModel::pendingActionChanged})
        connect(m_viewModel, signal, this, &SettingsView::refresh);
    // pendingActionChanged also drives the dialog; it runs after refresh, in connection order.
    connect(m_viewModel, &SettingsViewModel::pendingActionChanged, this, &SettingsView::refreshAlert);
    connect(m_viewModel, &SettingsViewModel::shouldDismissChanged, this, [this] {
        // Only a change to true dismisses the sheet.
        if (m_viewModel->shouldDismiss())
            Q_EMIT dismissRequested();
    });
    // Sets the first state by hand, because no signal has fired yet.
    refresh();
}

// Built in the initialiser list; refresh shows it only when the company is on the enterprise plan.
QWidget *SettingsView::buildEnterpriseBanner()
{
    auto *banner = new RoundedPanel(Color::secondaryBackground(), kCornerRadius);
    banner->setObjectName(QStringLiteral("enterpriseBanner"));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(new SymbolLabel(QStringLiteral("shield.lefthalf.fill"), 18, Color::textSecondary()), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(text(QStringLiteral("Managed by enterprise team"), Font::subheading(), Color::textPrimary()));
    texts->addWidget(text(QStringLiteral("Please contact your Verbalo enterprise administrator to make account changes."),
                          Font::bodySmall(), Color::textSecondary()));
    row->addLayout(texts, 1);
    return banner;
}

// This also sets m_errorText. That field is declared before m_errorBanner, so its nullptr default
// is applied first and this assignment stands; putting the field after m_errorBanner would reset
// it to null.
QWidget *SettingsView::buildErrorBanner()
{
    // A faint red fill: the danger colour at 10 % opacity.
    auto *banner = new RoundedPanel(Color::danger().withOpacity(0.1), 12);
    banner->setObjectName(QStringLiteral("errorBanner"));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    row->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 14, Color::danger()), 0, Qt::AlignTop);
    m_errorText = text(QString(), Font::bodySmall(), Color::textPrimary());
    m_errorText->setObjectName(QStringLiteral("errorText"));
    row->addWidget(m_errorText, 1);
    return banner;
}

// The user card hides for enterprise accounts and the company card hides unless canDeleteCompany
// holds. The error banner shows only while an error message is present, for example after a failed
// DELETE.
void SettingsView::refresh()
{
    const bool enterprise = m_viewModel->isEnterpriseManaged();
    m_userCard->setVisible(!enterprise);
    m_userCard->setInProgress(m_viewModel->isDeletingUser());
    m_companyCard->setVisible(m_viewModel->canDeleteCompany());
    m_companyCard->setInProgress(m_viewModel->isDeletingCompany());
    m_enterpriseBanner->setVisible(enterprise);
    const auto &error = m_viewModel->errorMessage();
    m_errorBanner->setVisible(error.has_value());
    // An empty text when there is no error, so no old message stays behind the hidden banner.
    m_errorText->setText(error.value_or(QString()));
}

// Keeps at most one dialog open. With no pending action, an open dialog is cancelled. With a
// pending action and a dialog already open, nothing happens. Otherwise a new dialog opens.
void SettingsView::refreshAlert()
{
    const auto action = m_viewModel->pendingAction();
    if (!action) {
        if (m_alert)
            m_alert->cancel();
        return;
    }
    if (m_alert)
        return;
    const AlertTexts texts = alertTexts(*action);
    // m_alert is a QPointer, so it turns null by itself if the dialog object is destroyed.
    m_alert = DestructiveConfirmation::open(texts.title, texts.message, texts.confirm, this);
    // The dialog is named after its action, "delete_user" or "delete_company".
    m_alert->setObjectName(settingsDestructiveActionId(*action));
    // The action is copied now, so the answer acts on the deletion that was shown even if the
    // pending action changes later.
    const SettingsDestructiveAction chosen = *action;
    // With the model as context object, the answer is dropped if the model has gone.
    connect(m_alert, &DestructiveConfirmation::answered, m_viewModel, [this, chosen](bool confirmed) {
        // The dialog is forgotten first, so the pendingActionChanged raised by the model reaches
        // refreshAlert with no dialog to cancel.
        m_alert = nullptr;
        // A confirmation clears the pending action and launches the deletion as a task; a refusal
        // only clears the pending action.
        if (confirmed)
            Tasks::launch(QStringLiteral("Account deletion"), m_viewModel->confirm(chosen));
        else
            m_viewModel->cancelPendingAction();
    });
}

// Paints the shadow in the margins first, then the rounded card over it, then the edge for the
// current colour scheme; a different order would let the shadow cover the card.
void SettingsView::paintEvent(QPaintEvent *)
{
    const QMarginsF reach = CardStyle::shadowLarge().reach();
    // The card is the widget less the shadow's reach, the same margins the layout leaves free.
    const QRectF card = QRectF(rect()).marginsRemoved(reach);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    CardStyle::shadowLarge().paintShadows(painter, card);
    QPainterPath shape;
    shape.addRoundedRect(card, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, Color::cardBackground().current());
    CardStyle::shadowLarge().paintEdge(painter, card, Appearance::shared()->colorScheme());
}

#include "moc_settings_view.cpp"
