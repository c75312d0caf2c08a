#pragma once

#include "app/app_context.h"
#include "auth/oauth_provider.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class NavigationStack;
class OAuthButton;
class QLabel;

// The first screen of a fresh installation: "Start with your work account" (a Google or
// Microsoft sign-in on the work-account road), and "Already have an account?" with "Sign in".
// Each provider press reports the chosen login option to the backend first.
class RegisterStartView : public QWidget
{
    Q_OBJECT

public:
    explicit RegisterStartView(const AppContext &context, QWidget *parent = nullptr);

    bool isLoading() const { return m_isLoading; }

private:
    QWidget *buildContent();
    QWidget *workAccountCard();
    QCoro::Task<void> startWorkAccountSignIn(OAuthProvider provider);
    void setState(bool loading, std::optional<QString> errorMessage);

    AppContext m_context;
    NavigationStack *m_stack = nullptr;
    QList<OAuthButton *> m_providerButtons;
    QLabel *m_error = nullptr;
    bool m_isLoading = false;
};
