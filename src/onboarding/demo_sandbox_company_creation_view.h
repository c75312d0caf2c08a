#pragma once

#include <QWidget>

struct AppContext;
class OnboardingViewModel;

// After a test-mode sign-in without a company: a demo workspace with sample data ("Start with
// demo data"), or a private workspace of the user's own from a small form ("Create workspace"),
// or "Abort" (signs out). It never navigates: a created company becomes the current one and the
// root view moves on. A failure shows its text under the cards.
class DemoSandboxCompanyCreationView : public QWidget
{
    Q_OBJECT

public:
    explicit DemoSandboxCompanyCreationView(const AppContext &context, QWidget *parent = nullptr);

    OnboardingViewModel *viewModel() const { return m_viewModel; }

private:
    QWidget *demoCard();
    QWidget *privateWorkspaceCard();

    OnboardingViewModel *m_viewModel;
};
