/*
 * Builds the test-mode company creation page around an OnboardingViewModel that it owns as a
 * child. Two cards are placed in a column inside an OnboardingLayout. The demo card's button
 * launches createDemoWorkspace. The private-workspace card passes its typed name and website to
 * the view model, and its button launches registerCompany. Each button's look is recalculated from
 * the view model's signals, and once while it is built. An error label under the cards shows the
 * view model's error message on every state change.
 */
#include "onboarding/demo_sandbox_company_creation_view.h"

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

// The view model is parented to the view, so it is deleted with it; the cards below read
// m_viewModel, so it must exist before they are built.
DemoSandboxCompanyCreationView::DemoSandboxCompanyCreationView(const AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new OnboardingViewModel(*context.onboardingService, AuthAPIService::shared(), context.appState,
                                          context.onboardingState, this))
{
    setObjectName(QStringLiteral("DemoSandboxCompanyCreationView"));
    // Created without a parent; it is parented when OnboardingLayout places it in its page.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(32);
    column->addLayout(OnboardingParts::heading(QStringLiteral("Create a new workspace to test out the assistant"),
                                               QStringLiteral("You can connect your work account and calendar at any time later")));
    column->addWidget(demoCard());
    auto *divider = new OrDivider;
    divider->setFixedWidth(200);
    column->addWidget(divider, 0, Qt::AlignHCenter);
    column->addWidget(privateWorkspaceCard());
    QLabel *error = OnboardingParts::errorLabel(QStringLiteral("companyCreationError"));
    column->addWidget(error);
    OnboardingParts::addSignOutAbort(column, m_viewModel, context.authManager);
    // Copied into a local so the lambdas capture the view model pointer and not this.
    OnboardingViewModel *viewModel = m_viewModel;
    // A state without an error message passes an empty text, so the label is refreshed on every
    // state change and not only when an error appears.
    const auto showError = [viewModel, error] { OnboardingParts::showError(error, viewModel->errorMessage().value_or(QString())); };
    // The label is the connection's context, so the connection ends when the label is destroyed.
    connect(viewModel, &OnboardingViewModel::stateChanged, error, showError);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OnboardingLayout(content));
}

QWidget *DemoSandboxCompanyCreationView::demoCard()
{
    Surface *card = OnboardingParts::primaryChoiceCard();
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(24);

    auto *top = new QVBoxLayout;
    top->setSpacing(16);
    top->addWidget(OnboardingParts::iconTile(QStringLiteral("sparkles"), 24, 48, 12, Color::accentPrimary()), 0, Qt::AlignLeft);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(8);
    titles->addWidget((new StyledLabel(QStringLiteral("Start in a demo workspace"), 24, QFont::Bold))->color(Color::textPrimary()));
    titles->addWidget((new StyledLabel(QStringLiteral("We'll connect you to a demo company with sample meetings so you can see "
                                                      "how pre-meeting prep and notes work."),
                                       Font::bodyLarge()))
                          ->color(Color::textSecondary())
                          ->wrapped());
    top->addLayout(titles);
    column->addLayout(top);

    auto *checklist = new QVBoxLayout;
    checklist->setSpacing(12);
    for (const QString &text : {QStringLiteral("Great for quick evaluation"), QStringLiteral("Safe, fictional data"),
                                QStringLiteral("No calendar access required")})
        checklist->addWidget(OnboardingParts::checklistItem(text));
    column->addLayout(checklist);

    auto *start = (new CompanyCreationButton(QStringLiteral("Start with demo data"), 48, 16))->withAccentShadow();
    start->setObjectName(QStringLiteral("startWithDemoData"));
    OnboardingViewModel *viewModel = m_viewModel;
    // The click only hands the coroutine to Tasks::launch with a description and returns; the
    // outcome reaches the button and the error label through stateChanged.
    connect(start, &QPushButton::clicked, viewModel, [viewModel] {
        Tasks::launch(QStringLiteral("Creating the demo workspace"), viewModel->createDemoWorkspace());
    });
    // The first argument is always true here, so only the loading flag changes the button.
    const auto update = [viewModel, start] { start->setFormState(true, viewModel->isLoading()); };
    connect(viewModel, &OnboardingViewModel::stateChanged, start, update);
    // Called once so the button shows the view model's state at build time, before any signal
    // arrives.
    update();
    column->addWidget(start);
    return card;
}

QWidget *DemoSandboxCompanyCreationView::privateWorkspaceCard()
{
    auto *card = (new Surface(Color::secondaryBackground().withOpacity(0.3), 12))->withOutline(Color::borderSecondary(), 1);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);

    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(OnboardingParts::iconTile(QStringLiteral("building.2"), 20, 40, 8, Color::accentPrimary()), 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget((new StyledLabel(QStringLiteral("Use your own customers (no calendar)"), 18, QFont::DemiBold))
                          ->color(Color::textPrimary()));
    titles->addWidget((new StyledLabel(QStringLiteral("Create a private workspace for your own customers. You'll manually add "
                                                      "meetings, and we'll still help with summaries and follow-ups."),
                                       14, QFont::Normal))
                          ->color(Color::textSecondary())
                          ->wrapped());
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto *note = (new Surface(Color::accentPrimary().withOpacity(0.1), 8))->withOutline(Color::accentPrimary().withOpacity(0.2), 1);
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(12, 12, 12, 12);
    noteRow->addWidget(new SymbolLabel(QStringLiteral("shield"), 16, Color::accentPrimary()), 0, Qt::AlignVCenter);
    noteRow->addWidget((new StyledLabel(QStringLiteral("Invisible to your employer and customers — no calendar or email access"),
                                        13, QFont::Medium))
                           ->color(Color::textPrimary())
                           ->wrapped(),
                       1);
    column->addWidget(note);

    auto *form = new QVBoxLayout;
    form->setSpacing(16);
    QLineEdit *name = OnboardingParts::companyNameField(QStringLiteral("Your company"), 12, Color::secondaryBackground());
    QLineEdit *website = OnboardingParts::companyWebsiteField(QStringLiteral("https://yourcompany.example"), 12,
                                                              Color::secondaryBackground());
    form->addWidget(OnboardingParts::labelledField(QStringLiteral("Company name *"), 14, name));
    form->addWidget(OnboardingParts::labelledField(QStringLiteral("Website (optional)"), 14, website));
    column->addLayout(form);
    OnboardingViewModel *viewModel = m_viewModel;
    // textEdited fires only for the user's edits and not for programmatic setText calls, so the
    // view model is not written back to from code.
    connect(name, &QLineEdit::textEdited, viewModel, &OnboardingViewModel::setCompanyName);
    connect(website, &QLineEdit::textEdited, viewModel, &OnboardingViewModel::setCompanyWebsite);

    auto *create = new TestModeButton(QStringLiteral("Create workspace"));
    create->setObjectName(QStringLiteral("createWorkspace"));
    connect(create, &QAbstractButton::clicked, viewModel, [viewModel] {
        Tasks::launch(QStringLiteral("Registering the company"), viewModel->registerCompany());
    });
    // A valid form that is loading is disabled but not faded; an invalid form is both disabled and
    // faded.
    const auto update = [viewModel, create] {
        FocusHold::setEnabled(create, viewModel->isFormValid() && !viewModel->isLoading());
        create->setFaded(!viewModel->isFormValid());
    };
    // Validity follows the form signal and loading follows the state signal, so both must trigger
    // the update.
    connect(viewModel, &OnboardingViewModel::formChanged, create, update);
    connect(viewModel, &OnboardingViewModel::stateChanged, create, update);
    // Applies the starting state: an empty form starts disabled if the view model counts it as
    // invalid.
    update();
    column->addWidget(create);
    return card;
}

#include "moc_demo_sandbox_company_creation_view.cpp"
