#pragma once

#include <QWidget>

struct AppContext;
class NavigationStack;

// The first screen of a fresh installation. For now it carries the way in for existing
// users: "Already have an account?" with the "Sign in" link to the sign-in screen.
class RegisterStartView : public QWidget
{
    Q_OBJECT

public:
    explicit RegisterStartView(const AppContext &context, QWidget *parent = nullptr);

private:
    NavigationStack *m_stack;
};
