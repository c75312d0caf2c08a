/*
 * Builds the account set-up sheet in one of two kinds, work or personal, around a
 * CompanySetupViewModel it owns: a header, an AuthRecommendationBox that starts a provider
 * sign-in, a sign-in pending row with Cancel, an error row, and a form card for the company's name
 * and website. refresh is the one place state is drawn: it runs on each stateChanged and on each
 * edit of the name, enabling fields and buttons and showing or hiding the two rows. Continue runs
 * continueSetup, which asks for dismissal when the company was created without an error. The
 * secondary button asks for dismissal right away.
 */
#include "onboarding/account_setup_view.h"

#include "core/tasks.h"
#include "onboarding/auth_recommendation_box.h"
#include "onboarding/company_creation_button.h"
#include "onboarding/company_setup_view_model.h"
#include "onboarding/onboarding_layout.h"
#include "onboarding/onboarding_parts.h"
#include "ui/busy_indicator.h"
#include "ui/color.h"
#include "ui/focus_hold.h"
#include "ui/font.h"
#include "ui/styled_label.h"
#include "ui/surface.h"
#include "ui/symbol_label.h"
#include "ui/theme_binding.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

AccountSetupView::AccountSetupView(Kind kind, const AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_viewModel(new CompanySetupViewModel(context, this))
{
    const bool work = kind == Kind::workAccount;
    setObjectName(work ? QStringLiteral("WorkAccountSetupView") : QStringLiteral("PersonalAccountSetupView"));
    // As a sheet it keeps that size within the room the window leaves it.
    setMinimumSize(800, 700);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(32);
    column->addWidget(header());
    column->addWidget(recommendationBox());
    column->addWidget(signInPendingRow());
    column->addWidget(errorRow());
    column->addWidget(formCard());
    if (work) {
        // For a personal account, m_secondary is set instead by formCard, which has already run on
        // the line above.
        m_secondary = OnboardingParts::addAbortButton(column);
    } else {
        column->addWidget((new StyledLabel(QStringLiteral("Without calendar access, you'll need to manually export and add meetings"),
                                           12, QFont::Normal))
                              ->color(Color::textTertiary())
                              ->centred());
    }
    // By this line m_secondary is set in both kinds: the abort button for work, Skip for now for
    // personal.
    connect(m_secondary, &QAbstractButton::clicked, this, &AccountSetupView::dismissRequested);
    connect(m_viewModel, &CompanySetupViewModel::stateChanged, this, &AccountSetupView::refresh);
    // This call must come after every part is built: refresh reads all the pointers the builders
    // stored.
    refresh();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OnboardingLayout(content));
}

// The view model is a child of this view, so it is deleted only after this body has run.
AccountSetupView::~AccountSetupView()
{
    // Everything is still in place here: the view model's last signal finds the whole sheet.
    m_viewModel->cancelAuthentication();
}

QWidget *AccountSetupView::header()
{
    const bool work = m_kind == Kind::workAccount;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(OnboardingParts::iconTile(work ? QStringLiteral("envelope.fill") : QStringLiteral("envelope"), 24, 48, 12,
                                                work ? Color::accentPrimary() : Color::accentSecondary()),
                      0, Qt::AlignHCenter);
    column->addWidget((new StyledLabel(QStringLiteral("Set up your company's workspace"), Font::heading1()))
                          ->color(Color::textPrimary())
                          ->centred());
    return box;
}

AuthRecommendationBox *AccountSetupView::recommendationBox()
{
    AuthRecommendationBox *box =
        m_kind == Kind::workAccount
            ? new AuthRecommendationBox(QStringLiteral("envelope"), QStringLiteral("Connect your work account"),
                                        QStringLiteral("Since you're using a work email, syncing your calendar is the best way "
                                                       "to get automatic meeting insights and summaries."),
                                        false, QStringLiteral("Not your work email? Click here to register with another email"))
            : new AuthRecommendationBox(QStringLiteral("exclamationmark.circle"), QStringLiteral("Recommended"),
                                        QStringLiteral("We noticed you're using a personal email. For the best experience, use "
                                                       "your work email so we can automatically fetch calendar events."),
                                        true, std::nullopt);
    CompanySetupViewModel *viewModel = m_viewModel;
    // The lambda captures the view model's pointer rather than this, and the view model is the
    // context, so a request after it is gone does nothing.
    connect(box, &AuthRecommendationBox::signUpRequested, viewModel,
            [viewModel](OAuthProvider provider) {
                Tasks::launch(QStringLiteral("Sign-in"), viewModel->authenticateWithProvider(provider));
            });
    return box;
}

QWidget *AccountSetupView::signInPendingRow()
{
    auto *row = (new Surface(Color::accentPrimary().withOpacity(0.05), 8))->withOutline(Color::accentPrimary().withOpacity(0.2), 1);
    row->setObjectName(QStringLiteral("signInPending"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    auto *spinner = new BusyIndicator(16);
    spinner->setColor(Color::accentPrimary());
    layout->addWidget(spinner, 0, Qt::AlignVCenter);
    layout->addWidget((new StyledLabel(QStringLiteral("The sign-in continues in your browser. Complete it there to continue."), 14,
                                       QFont::Normal))
                          ->color(Color::textPrimary())
                          ->wrapped(),
                      1);
    QPushButton *cancel = OnboardingParts::quietButton(QStringLiteral("Cancel"), QStringLiteral("cancelSignIn"));
    CompanySetupViewModel *viewModel = m_viewModel;
    connect(cancel, &QPushButton::clicked, viewModel, &CompanySetupViewModel::cancelAuthentication);
    layout->addWidget(cancel, 0, Qt::AlignVCenter);
    m_signInPending = row;
    // The row starts hidden; refresh shows it only while the view model is authenticating.
    row->hide();
    return row;
}

QWidget *AccountSetupView::errorRow()
{
    auto *row = new Surface(Color::danger().withOpacity(0.1), 8);
    row->setObjectName(QStringLiteral("errorRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 14, Color::danger()), 0, Qt::AlignVCenter);
    m_errorText = (new StyledLabel(QString(), 14, QFont::Normal))->color(Color::danger())->wrapped();
    m_errorText->setObjectName(QStringLiteral("errorText"));
    layout->addWidget(m_errorText, 1);
    m_errorRow = row;
    // The row starts hidden; refresh shows it whenever an error message is present.
    row->hide();
    return row;
}

QWidget *AccountSetupView::formCard()
{
    const bool work = m_kind == Kind::workAccount;
    auto *card =
        (new Surface(Color::cardBackground(), 16))->withShadow(DropShadow(QColor(0, 0, 0, 26), 10, QPointF(0, 4)));
    card->setObjectName(QStringLiteral("formCard"));
    auto *column = new QVBoxLayout(card);
    // The card's own margins keep the shadow's room; the column is padded inside the shape.
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(16);
    heading->addWidget(new SymbolLabel(QStringLiteral("building.2"), 20, Color::accentPrimary()), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget((new StyledLabel(QStringLiteral("Set up your company workspace"), 18, QFont::DemiBold))->color(Color::textPrimary()));
    titles->addWidget((new StyledLabel(work ? QStringLiteral("We'll customize your workspace based on your company details and "
                                                             "attempt to fetch relevant meetings.")
                                            : QStringLiteral("You can still set up manually without calendar access."),
                                       14, QFont::Normal))
                          ->color(Color::textSecondary())
                          ->wrapped());
    heading->addLayout(titles, 1);
    column->addLayout(heading);

    auto *fields = new QVBoxLayout;
    fields->setSpacing(16);
    m_companyName = OnboardingParts::companyNameField(work ? QStringLiteral("Acme Inc.") : QStringLiteral("Company Name"), 10,
                                                      Color::secondaryBackground());
    m_companyWebsite = OnboardingParts::companyWebsiteField(QStringLiteral("https://www.example.com"), 10, Color::secondaryBackground());
    fields->addWidget(OnboardingParts::labelledField(QStringLiteral("Company Name *"), 14, m_companyName));
    fields->addWidget(OnboardingParts::labelledField(QStringLiteral("Company Website (Optional)"), 14, m_companyWebsite));
    column->addLayout(fields);
    // Each edit of the name runs refresh, so Continue becomes pressable as soon as the name is
    // non-empty.
    connect(m_companyName, &QLineEdit::textChanged, this, &AccountSetupView::refresh);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(12);
    m_continue = new CompanyCreationButton(work ? QStringLiteral("Continue to workspace") : QStringLiteral("Continue with manual setup"),
                                           42, 15);
    m_continue->setObjectName(QStringLiteral("continueSetup"));
    // The click returns at once; continueSetup runs as a task and the view model's state changes
    // reach the view through refresh.
    connect(m_continue, &QPushButton::clicked, this, [this] { Tasks::launch(QStringLiteral("Account set-up"), continueSetup()); });
    buttons->addWidget(m_continue);
    if (!work) {
        QPushButton *skip = OnboardingParts::quietButton(QStringLiteral("Skip for now"), QStringLiteral("skipForNow"));
        m_secondary = skip;
        buttons->addWidget(skip, 0, Qt::AlignHCenter);
    }
    column->addLayout(buttons);
    return card;
}

QCoro::Task<void> AccountSetupView::continueSetup()
{
    // Made before the co_await: g++ 12 destroys a temporary of a conditional expression inside a
    // co_await expression twice, which freed the text the website field still held.
    const QString website = m_companyWebsite->text();
    std::optional<QString> companyWebsite;
    // An empty website field is sent as no website at all, not as an empty string.
    if (!website.isEmpty())
        companyWebsite = website;
    // The QPointer detects that the sheet was destroyed while the company was being created.
    QPointer<AccountSetupView> self(this);
    CompanySetupViewModel *viewModel = m_viewModel;
    co_await viewModel->createCompanyAndConnectUser(m_companyName->text(), std::move(companyWebsite));
    // self is checked first: the view model is this view's child, so it is read only while the
    // view still exists.
    if (self && !viewModel->errorMessage())
        Q_EMIT self->dismissRequested();
}

void AccountSetupView::refresh()
{
    // Either a company creation or a sign-in in progress locks the form.
    const bool busy = m_viewModel->isLoading() || m_viewModel->isAuthenticating();
    FocusHold::setEnabled(m_companyName, !busy);
    FocusHold::setEnabled(m_companyWebsite, !busy);
    // Pale while it cannot be pressed, also while the company is being created.
    m_continue->setFormState(!m_companyName->text().isEmpty() && !busy, m_viewModel->isLoading());
    // The secondary button is locked too, so the sheet cannot be dismissed while an operation
    // runs.
    FocusHold::setEnabled(m_secondary, !busy);
    m_signInPending->setVisible(m_viewModel->isAuthenticating());
    const std::optional<QString> &error = m_viewModel->errorMessage();
    m_errorText->setText(error.value_or(QString()));
    // The text is set before the row's visibility, and it is cleared when there is no message, so
    // a later error never shows stale text.
    m_errorRow->setVisible(error.has_value());
}

#include "moc_account_setup_view.cpp"
