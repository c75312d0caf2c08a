#pragma once

#include "app/app_services.h"
#include "support/test_platform.h"

#include <QWidget>

// Every long-lived object of the app (AppServices) made afresh for one test on the test platform,
// talking to the fake backend or, when given its address, to another one: app.appState,
// app.authentication.manager, app.router, ... over app.clock, app.delay, app.item, app.browser.
struct AppFixture : TestPlatform, AppServices
{
    // Detection reads the fake windows unless another window system is given (not owned).
    explicit AppFixture(const QString &apiBaseURL = QString(), WindowSystem *windowSystem = nullptr);

    // Signed in as the user of the company, without going through the browser.
    void signIn(const User &user, const std::optional<Company> &company);

    // Signed in with stored tokens, restored the way the start-up does it.
    bool restoreSession(const User &user, const std::optional<Company> &company);

    static User user(UserRole role = UserRole::companyAdmin, std::optional<QString> firstName = QStringLiteral("Alex"),
                     std::optional<QString> lastName = QStringLiteral("Morgan"));
    static Company company(const QString &plan = QStringLiteral("business"), QList<CompanyFeature> features = {});
};

// The widget of that object name that is visible on screen inside the root, or null.
QWidget *visibleChild(const QWidget *root, const QString &objectName);
