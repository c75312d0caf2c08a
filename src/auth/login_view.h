#pragma once

#include <QWidget>

struct AppContext;
class AuthenticationManager;
class LoginViewModel;

// The sign-in screen: the app's welcome, "Continue with Google" and "Continue with
// Microsoft", the terms, the link to registration and the last sign-in error (with "Try Again"
// when the stored sign-in could not be checked). The link asks for the registration screen
// (registerRequested); whoever shows this screen pushes it onto the navigation it shows this
// screen in.
class LoginView : public QWidget
{
    Q_OBJECT

public:
    LoginView(const AppContext &context, QWidget *parent = nullptr);

Q_SIGNALS:
    void registerRequested();

private:
    QWidget *buildContent(const AppContext &context);
    QWidget *buildErrorBlock(AuthenticationManager *manager, QWidget *parent);

    LoginViewModel *m_viewModel;
};
