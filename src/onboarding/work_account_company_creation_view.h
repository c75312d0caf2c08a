#pragma once

#include <QWidget>

struct AppContext;
class OnboardingViewModel;

// After a work-account sign-in without a company: the company form ("Create my company
// workspace"), or a demo workspace instead, or "Abort" (signs out). It never navigates: a created
// company becomes the current one and the root view moves on. A failure shows its text under
// the form.
class WorkAccountCompanyCreationView : public QWidget
{
    Q_OBJECT

public:
    explicit WorkAccountCompanyCreationView(const AppContext &context, QWidget *parent = nullptr);

    OnboardingViewModel *viewModel() const { return m_viewModel; }

private:
    QWidget *companyCard();
    QWidget *demoCard();

    OnboardingViewModel *m_viewModel;
};
