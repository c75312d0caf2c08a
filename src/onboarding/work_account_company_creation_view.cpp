/*
 * Shows the screen that follows a work-account sign-in without a company. A card with a name and
 * website form registers a company, a second card creates a demo workspace instead, and a sign-out
 * abort sits below them. Both cards share one onboarding view model that this widget creates and
 * owns. The view model receives field edits and runs each action as a launched task. The form's
 * button, the error label and the demo button follow the view model's formChanged and stateChanged
 * signals.
 */
#include "onboarding/work_account_company_creation_view.h"

#include "auth/auth_api_service.h"
#include "core/app_context.h"
#include "core/tasks.h"
#include "onboarding/company_creation_button.h"
#include "onboarding/onboarding_layout.h"
#include "onboarding/onboarding_parts.h"
#include "onboarding/onboarding_view_model.h"
#include "onboarding/or_divider.h"
#include "onboarding/test_mode_button.h"
#include "ui/color.h"
#include "ui/focus_hold.h"
#include "ui/font.h"
#include "ui/styled_label.h"
#include "ui/surface.h"
#include "ui/symbol_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds the faint outlined box that lists what the demo contains: a "Demo includes:" heading and
// four dotted rows of fixed text.
QWidget *demoIncludes()
{
    auto *box = (new Surface(Color::secondaryBackground().withOpacity(0.5), 8))
                    ->withOutline(Color::borderSecondary().withOpacity(0.5), 1);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget((new StyledLabel(QStringLiteral("Demo includes:"), 12, QFont::DemiBold))->color(Color::textPrimary()));
    auto *rows = new QVBoxLayout;
    rows->setSpacing(4);
    for (const QString &text : {QStringLiteral("Sample company profile"), QStringLiteral("Pre-populated meetings"),
                                QStringLiteral("Example briefings & notes"), QStringLiteral("Full feature access")}) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        // The 6-point filled circle is centred vertically against its row's one-line label.
        row->addWidget(new SymbolLabel(QStringLiteral("circle.fill"), 6, Color::textSecondary()), 0, Qt::AlignVCenter);
        row->addWidget((new StyledLabel(text, 12, QFont::Normal))->color(Color::textSecondary()), 1);
        rows->addLayout(row);
    }
    column->addLayout(rows);
    return box;
}

} // namespace

// The view model is parented to this widget, so it lives exactly as long as the screen. It gets
// the onboarding service, the shared auth service and the app and onboarding state from the
// context.
WorkAccountCompanyCreationView::WorkAccountCompanyCreationView(const AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new OnboardingViewModel(*context.onboardingService, AuthAPIService::shared(), context.appState,
                                          context.onboardingState, this))
{
    setObjectName(QStringLiteral("WorkAccountCompanyCreationView"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(32);
    column->addWidget((new StyledLabel(QStringLiteral("Almost there!"), 32, QFont::Bold))->color(Color::textPrimary()),
                      0, Qt::AlignHCenter);
    column->addWidget(companyCard());
    auto *divider = new OrDivider;
    divider->setFixedWidth(200);
    column->addWidget(divider, 0, Qt::AlignHCenter);
    column->addWidget(demoCard());
    // The sign-out abort is added last, below both cards, and works through the same view model
    // and the context's auth manager.
    OnboardingParts::addSignOutAbort(column, m_viewModel, context.authManager);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The whole column is wrapped in the shared onboarding layout, which fills this widget with no
    // margins.
    layout->addWidget(new OnboardingLayout(content));
}

QWidget *WorkAccountCompanyCreationView::companyCard()
{
    Surface *card = OnboardingParts::primaryChoiceCard();
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(11);

    auto *top = new QVBoxLayout;
    top->setSpacing(16);
    top->addWidget(OnboardingParts::iconTile(QStringLiteral("building.2"), 20, 36, 12, Color::accentPrimary()), 0, Qt::AlignLeft);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(6);
    titles->addWidget((new StyledLabel(QStringLiteral("Set up your company"), 24, QFont::Bold))->color(Color::textPrimary()));
    titles->addWidget((new StyledLabel(QStringLiteral("We'll use this to automatically research your company and pre-load a "
                                                      "knowledge base — you can review and edit everything."),
                                       Font::bodyLarge()))
                          ->color(Color::textSecondary())
                          ->wrapped());
    top->addLayout(titles);
    column->addLayout(top);

    auto *form = new QVBoxLayout;
    form->setSpacing(18);
    QLineEdit *name = OnboardingParts::companyNameField(QStringLiteral("Acme Inc."), 12, Color::secondaryBackground());
    QLineEdit *website = OnboardingParts::companyWebsiteField(QStringLiteral("https://acme.example"), 12, Color::secondaryBackground());
    form->addWidget(OnboardingParts::labelledField(QStringLiteral("Company name *"), 13, name));
    form->addWidget(OnboardingParts::labelledField(QStringLiteral("Company website (optional)"), 13, website));
    column->addLayout(form);
    // textEdited fires only on user edits, not on programmatic text changes, so the view model is
    // the one place that holds the typed name and website.
    connect(name, &QLineEdit::textEdited, m_viewModel, &OnboardingViewModel::setCompanyName);
    connect(website, &QLineEdit::textEdited, m_viewModel, &OnboardingViewModel::setCompanyWebsite);

    auto *create = (new CompanyCreationButton(QStringLiteral("Create my company workspace"), 42, 15))
                       ->withAccentShadow()
                       ->withHoverGrowth();
    create->setObjectName(QStringLiteral("createCompany"));
    column->addWidget(create);
    QLabel *error = OnboardingParts::errorLabel(QStringLiteral("companyCreationError"));
    column->addWidget(error);

    // The lambdas capture the view model pointer rather than this. The view model is also their
    // connection context, so they are dropped with it.
    OnboardingViewModel *viewModel = m_viewModel;
    connect(create, &QPushButton::clicked, viewModel, [viewModel] {
        // The click only starts the registration task. Loading, success and error reach the UI
        // through stateChanged.
        Tasks::launch(QStringLiteral("Registering the company"), viewModel->registerCompany());
    });
    // A single refresh routine keeps the button's enabled and loading look and the error text in
    // step with the view model. An absent error message becomes an empty string, which showError
    // receives for the no-error case.
    const auto update = [viewModel, create, error] {
        create->setFormState(viewModel->isFormValid(), viewModel->isLoading());
        OnboardingParts::showError(error, viewModel->errorMessage().value_or(QString()));
    };
    // The connection context is the button, so the refresh stops once the button is destroyed.
    // Both form edits and state changes trigger it.
    connect(viewModel, &OnboardingViewModel::formChanged, create, update);
    connect(viewModel, &OnboardingViewModel::stateChanged, create, update);
    // Runs once now so the button and error label start in the view model's current state, before
    // any signal has fired.
    update();
    return card;
}

QWidget *WorkAccountCompanyCreationView::demoCard()
{
    auto *card = (new Surface(Color::secondaryBackground().withOpacity(0.3), 12))->withOutline(Color::borderSecondary(), 1);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(11);

    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(OnboardingParts::iconTile(QStringLiteral("sparkles"), 24, 48, 12, Color::accentSecondary()), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(8);
    titles->addWidget((new StyledLabel(QStringLiteral("Not ready yet? Try a demo workspace"), 18, QFont::DemiBold))
                          ->color(Color::textPrimary()));
    titles->addWidget((new StyledLabel(QStringLiteral("Explore the assistant with a fictional demo company and sample "
                                                      "meetings. Switch to your real company anytime."),
                                       14, QFont::Normal))
                          ->color(Color::textSecondary())
                          ->wrapped());
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto *demo = new TestModeButton(QStringLiteral("Use demo workspace instead"));
    demo->setObjectName(QStringLiteral("useDemoWorkspace"));
    OnboardingViewModel *viewModel = m_viewModel;
    // Starts demo creation as a launched task. Its outcome arrives only through the view model's
    // state signals.
    connect(demo, &QAbstractButton::clicked, viewModel, [viewModel] {
        Tasks::launch(QStringLiteral("Creating the demo workspace"), viewModel->createDemoWorkspace());
    });
    // While the view model is loading, the demo button is disabled through FocusHold, and it is
    // enabled again when loading ends.
    connect(viewModel, &OnboardingViewModel::stateChanged, demo, [viewModel, demo] { FocusHold::setEnabled(demo, !viewModel->isLoading()); });
    column->addWidget(demo);
    column->addWidget(demoIncludes());
    return card;
}

#include "moc_work_account_company_creation_view.cpp"
