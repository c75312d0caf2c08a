#pragma once

#include <QWidget>

struct AppContext;
class LoginViewModel;
class NavigationStack;

// The sign-in screen: the app's welcome, "Continue with Google" and "Continue with
// Microsoft", the terms, the link to registration and the last sign-in error.
class LoginView : public QWidget
{
    Q_OBJECT

public:
    LoginView(const AppContext &context, QWidget *parent = nullptr);

private:
    QWidget *buildContent(const AppContext &context);

    LoginViewModel *m_viewModel;
    NavigationStack *m_stack;
};
