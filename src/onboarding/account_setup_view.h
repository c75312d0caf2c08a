#pragma once

#include "core/app_context.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class AuthRecommendationBox;
class CompanySetupViewModel;
class CompanyCreationButton;
class QAbstractButton;
class QLabel;
class QLineEdit;

// The sheet in which a demo-workspace user sets up a company workspace of their own. For a
// personal address ("PersonalAccountSetupView") it recommends a work account with the sign-up
// buttons always shown and offers "Continue with manual setup" or "Skip for now"; for a work
// address ("WorkAccountSetupView") the sign-up buttons open under a link, the form's button is
// "Continue to workspace" and "Abort" closes the sheet. The form creates the company through the
// sheet's own view model; a success closes the sheet, a failure shows its text in a red row.
// While a sign-up runs in the browser a row says so and offers "Cancel"; another sign-up click
// starts the sign-in again.
class AccountSetupView : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { personalAccount, workAccount };

    AccountSetupView(Kind kind, const AppContext &context, QWidget *parent = nullptr);
    // A sheet that closes cancels the sign-in it started.
    ~AccountSetupView() override;

    CompanySetupViewModel *viewModel() const { return m_viewModel; }

Q_SIGNALS:
    void dismissRequested();

private:
    QWidget *header();
    AuthRecommendationBox *recommendationBox();
    QWidget *signInPendingRow();
    QWidget *errorRow();
    QWidget *formCard();
    QCoro::Task<void> continueSetup();
    void refresh();

    Kind m_kind;
    CompanySetupViewModel *m_viewModel;
    QLineEdit *m_companyName = nullptr;
    QLineEdit *m_companyWebsite = nullptr;
    CompanyCreationButton *m_continue = nullptr;
    QAbstractButton *m_secondary = nullptr; // "Skip for now" or "Abort"
    QWidget *m_signInPending = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_errorText = nullptr;
};
