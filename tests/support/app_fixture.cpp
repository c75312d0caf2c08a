/*
 * Builds the test app by first creating the platform and then creating the app services over its
 * parts(). It offers two ways to reach a signed-in state: setting the session directly, or
 * restoring stored tokens against a faked /auth/verify reply. It also makes sample user and
 * company values and finds visible widgets by name.
 */
#include "support/app_fixture.h"

#include "api/json_writer.h"
#include "support/task_runner.h"

#include <QJsonObject>

// TestPlatform is declared first among the bases, so it is built first and parts() is ready when
// AppServices is constructed.
AppFixture::AppFixture(const QString &apiBaseURL, WindowSystem *windowSystem)
    : TestPlatform(apiBaseURL, windowSystem)
    , AppServices(parts())
{
}

void AppFixture::signIn(const User &user, const std::optional<Company> &company)
{
    appState.setSession(user, company);
    authentication.manager.setAuthenticationState(AuthenticationState::authenticated);
}

bool AppFixture::restoreSession(const User &user, const std::optional<Company> &company)
{
    AuthTokens tokens{QStringLiteral("token-1"), QStringLiteral("refresh-1"), QStringLiteral("Bearer"), std::nullopt,
                      clock.now()};
    // The tokens expire an hour after the test clock's current time.
    tokens.expiresAt = clock.now().addSecs(3600);
    item.setStored(tokens.toJson());
    QJsonObject reply{{QStringLiteral("user"), toJsonValue(user)}};
    if (company)
        reply.insert(QStringLiteral("company"), toJsonValue(*company));
    backend.setReply("GET", QStringLiteral("/auth/verify"), FakeReply::json(200, reply));
    auto task = authentication.manager.checkAuthenticationStatus();
    // Lets any wait that the status check scheduled on the test delay pass before the task is run
    // to its end.
    delay.elapse();
    return TestTasks::run(std::move(task)).succeeded()
        && authentication.manager.authenticationState() == AuthenticationState::authenticated;
}

User AppFixture::user(UserRole role, std::optional<QString> firstName, std::optional<QString> lastName)
{
    User user;
    // A new random id on each call, so two users made here differ in their id.
    user.id = QUuid::createUuid();
    user.email = QStringLiteral("alex.morgan@northwind.example");
    user.role = role;
    user.firstName = std::move(firstName);
    user.lastName = std::move(lastName);
    return user;
}

Company AppFixture::company(const QString &plan, QList<CompanyFeature> features)
{
    Company company;
    company.id = QUuid::createUuid();
    company.name = QStringLiteral("Northwind Analytics");
    company.pricingPlan = PricingPlan(plan);
    company.enabledFeatures = std::move(features);
    return company;
}

QWidget *visibleChild(const QWidget *root, const QString &objectName)
{
    for (QWidget *child : root->findChildren<QWidget *>(objectName)) {
        // isVisibleTo checks the chain of parents up to root, and the widget's own hidden-state
        // attribute must also be clear; the first match in findChildren order is returned.
        if (child->isVisibleTo(const_cast<QWidget *>(root)) && !child->testAttribute(Qt::WA_WState_Hidden))
            return child;
    }
    return nullptr;
}
