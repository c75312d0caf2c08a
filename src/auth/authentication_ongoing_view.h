#pragma once

#include <QWidget>

struct AppContext;

// The waiting screen while the browser sign-in runs, with "Back to Login" to abandon it.
class AuthenticationOngoingView : public QWidget
{
    Q_OBJECT

public:
    explicit AuthenticationOngoingView(const AppContext &context, QWidget *parent = nullptr);
};
