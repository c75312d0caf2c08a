#pragma once

#include "core/app_context.h"

#include "ui/screen_switcher.h"

// What the window shows while nobody is signed in: the status card while the stored session
// is checked, the waiting screen while the browser sign-in runs, and the onboarding's sign-in
// screens otherwise. Empty once signed in.
class AuthenticationView : public ScreenSwitcher
{
    Q_OBJECT

public:
    explicit AuthenticationView(const AppContext &context, QWidget *parent = nullptr);

private:
    void refresh();

    AppContext m_context;
};
