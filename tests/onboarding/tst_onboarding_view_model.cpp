// The company creation view model against the fake backend: the form rule, the domain taken
// from the typed website, what a success and a failure change, and one request at a time.
#include "auth/auth_api_service.h"
#include "core/app_state.h"
#include "onboarding/onboarding_api_service.h"
#include "onboarding/onboarding_state.h"
#include "onboarding/onboarding_view_model.h"
#include "support/diagnostic_capture.h"
#include "support/fake_authorization_source.h"
#include "support/fake_backend.h"
#include "support/task_runner.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Lets QTest columns, QFETCH and QCOMPARE carry an optional string; an empty optional is the
// expected result for rows with no domain.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The success body both endpoints return; the tests read it back through
// AppState::currentCompany().
const QByteArray kCompany = R"({"id": "6F9619FF-8B86-D011-B42D-00CF4FC964FF", "name": "Tailspin", "type": "organization",
                                "pricing_plan": "trial", "enabled_features": []})";

// Members are built in declaration order, so the API services, settings and both states exist
// before the view model that takes them, and are destroyed after it. Both services point at the
// fake backend's URL, and the settings file lives in a fresh temporary directory per fixture.
struct Fixture
{
    FakeBackend backend;
    // Holds a bearer value at first; failureKeepsEverything sets it to nullopt for its signed-out
    // row, which expects the authentication message.
    FakeAuthorizationSource auth{QStringLiteral("Bearer t1")};
    QNetworkAccessManager network;
    OnboardingAPIService api{network, backend.baseURL()};
    AuthAPIService authApi{network, backend.baseURL()};
    QTemporaryDir directory;
    QSettings settings{directory.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    OnboardingState onboardingState{settings};
    AppState appState;
    OnboardingViewModel viewModel{api, authApi, &appState, &onboardingState};
};

} // namespace

class OnboardingViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void websiteDomain_data();
    void websiteDomain();
    void blankNameSendsNothing();
    void registersTheCompanyAsTyped();
    void demoWorkspaceEndsOnTheWorkAccountRoad();
    void failureKeepsEverything_data();
    void failureKeepsEverything();
    void secondStartWhileLoadingDoesNothing();
    void lateSuccessAfterLeavingChangesNothing_data();
    void lateSuccessAfterLeavingChangesNothing();
};

// Rows pin the parsing: surrounding blanks are trimmed, scheme, port, path, query and user
// information are dropped, and letter case is kept, so a full address with port, path and query
// yields only its host. Blank input, an address with no host, and text that is not an address all
// give no domain.
void OnboardingViewModelTest::websiteDomain_data()
{
    QTest::addColumn<QString>("website");
    QTest::addColumn<std::optional<QString>>("domain");
    const auto host = [](const char *text) { return std::optional<QString>(QString::fromLatin1(text)); };
    QTest::newRow("empty") << QString() << std::optional<QString>();
    QTest::newRow("blanks") << QStringLiteral("   ") << std::optional<QString>();
    QTest::newRow("bare host") << QStringLiteral("tailspin.example") << host("tailspin.example");
    QTest::newRow("full address") << QStringLiteral(" https://www.tailspin.example:8443/about?x=1 ") << host("www.tailspin.example");
    QTest::newRow("http") << QStringLiteral("http://tailspin.example/") << host("tailspin.example");
    QTest::newRow("letter case kept") << QStringLiteral("WWW.TailSpin.Example:8443/About") << host("WWW.TailSpin.Example");
    QTest::newRow("user information") << QStringLiteral("https://jo@Tailspin.example") << host("Tailspin.example");
    QTest::newRow("no host") << QStringLiteral("https://") << std::optional<QString>();
    QTest::newRow("not an address") << QStringLiteral("two words") << std::optional<QString>();
}

// websiteDomain is static, so it needs no fixture.
void OnboardingViewModelTest::websiteDomain()
{
    QFETCH(QString, website);
    QFETCH(std::optional<QString>, domain);
    QCOMPARE(OnboardingViewModel::websiteDomain(website), domain);
}

void OnboardingViewModelTest::blankNameSendsNothing()
{
    Fixture fixture;
    // Records diagnostic lines for this scope; exactly one line is expected, reporting the invalid
    // form from registerCompany.
    DiagnosticCapture diagnostics;
    fixture.viewModel.setCompanyName(QStringLiteral(" \n\t "));
    QVERIFY(!fixture.viewModel.isFormValid());
    // An invalid form still completes the task successfully: nothing is sent and no error message
    // is set.
    QVERIFY(TestTasks::run(fixture.viewModel.registerCompany()).succeeded());
    QCOMPARE(diagnostics.lines(), QStringList{QStringLiteral("registerCompany, isFormValid: false")});
    QVERIFY(fixture.backend.requests().isEmpty());
    QVERIFY(!fixture.viewModel.errorMessage());
}

void OnboardingViewModelTest::registersTheCompanyAsTyped()
{
    Fixture fixture;
    fixture.backend.setReply("POST", QStringLiteral("/onboarding/register-company"), FakeReply::json(200, kCompany));
    fixture.viewModel.setCompanyName(QStringLiteral("  Tailspin  "));
    fixture.viewModel.setCompanyWebsite(QStringLiteral("https://tailspin.example/about"));
    QVERIFY(TestTasks::run(fixture.viewModel.registerCompany()).succeeded());

    // The body carries the company name exactly as typed, blanks included, and the domain that
    // websiteDomain takes from the typed website.
    QCOMPARE(QJsonDocument::fromJson(
                 fixture.backend.requestsTo("POST", QStringLiteral("/onboarding/register-company")).constLast().body)
                 .object(),
             (QJsonObject{{"company_name", "  Tailspin  "}, {"company_domain", "tailspin.example"}}));
    // The name comes from the backend reply, not from the form, which is why it has no surrounding
    // blanks.
    QCOMPARE(fixture.appState.currentCompany()->name, QStringLiteral("Tailspin"));
    QVERIFY(fixture.onboardingState.hasCompletedRegistration());
    // Completion is also written through to the settings file, not only held in memory.
    QCOMPARE(fixture.settings.value(QStringLiteral("hasCompletedRegistration")).toBool(), true);
    QVERIFY(!fixture.viewModel.isLoading());
    QVERIFY(!fixture.viewModel.errorMessage());
}

void OnboardingViewModelTest::demoWorkspaceEndsOnTheWorkAccountRoad()
{
    Fixture fixture;
    fixture.backend.setReply("POST", QStringLiteral("/onboarding/create-demo-sandbox"), FakeReply::json(200, kCompany));
    // Starting in the demo flow shows that a successful demo creation puts the flow back to
    // workAccount.
    fixture.onboardingState.setCurrentFlow(OnboardingFlow::demoSandbox);
    QVERIFY(TestTasks::run(fixture.viewModel.createDemoWorkspace()).succeeded());
    // The demo endpoint is posted an empty JSON object, with no form fields.
    QCOMPARE(fixture.backend.requestsTo("POST", QStringLiteral("/onboarding/create-demo-sandbox")).constLast().body,
             QByteArray("{}"));
    QVERIFY(fixture.appState.currentCompany());
    QCOMPARE(fixture.onboardingState.currentFlow(), OnboardingFlow::workAccount);
    QVERIFY(fixture.onboardingState.hasCompletedRegistration());
}

// Each row chooses the operation and whether an authorization value is present, and gives the
// exact expected message. The prefix depends on the operation, and the rest comes from the API
// error: a 409 with a message, or the authentication text when signed out.
void OnboardingViewModelTest::failureKeepsEverything_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("message");
    QTest::newRow("register, domain taken") << false << true
                                            << QStringLiteral("Failed to create company: Client error (409): Taken");
    QTest::newRow("register, signed out") << false << false
                                          << QStringLiteral("Failed to create company: Authentication required or token expired");
    QTest::newRow("demo, domain taken") << true << true
                                        << QStringLiteral("Failed to create demo workspace: Client error (409): Taken");
}

void OnboardingViewModelTest::failureKeepsEverything()
{
    QFETCH(bool, demo);
    QFETCH(bool, signedIn);
    QFETCH(QString, message);
    Fixture fixture;
    if (!signedIn)
        fixture.auth.setValue(std::nullopt);
    // Both endpoints answer 409, so either operation meets the same failure.
    for (const char *path : {"/onboarding/register-company", "/onboarding/create-demo-sandbox"})
        fixture.backend.setReply("POST", QString::fromLatin1(path), FakeReply::json(409, QByteArray(R"({"message": "Taken"})")));
    fixture.viewModel.setCompanyName(QStringLiteral("Tailspin"));
    fixture.viewModel.setCompanyWebsite(QStringLiteral("tailspin.example"));
    // The task itself succeeds; the failure is reported only through errorMessage.
    QVERIFY(TestTasks::run(demo ? fixture.viewModel.createDemoWorkspace() : fixture.viewModel.registerCompany()).succeeded());

    QCOMPARE(fixture.viewModel.errorMessage(), std::optional<QString>(message));
    QVERIFY(!fixture.viewModel.isLoading());
    QVERIFY(!fixture.appState.currentCompany());
    QVERIFY(!fixture.onboardingState.hasCompletedRegistration());
    // The form keeps what the user typed, so the same input can be sent again.
    QCOMPARE(fixture.viewModel.companyName(), QStringLiteral("Tailspin"));
}

void OnboardingViewModelTest::secondStartWhileLoadingDoesNothing()
{
    Fixture fixture;
    fixture.backend.setReply("POST", QStringLiteral("/onboarding/register-company"), FakeReply::json(200, kCompany));
    fixture.backend.setReply("POST", QStringLiteral("/onboarding/create-demo-sandbox"), FakeReply::json(200, kCompany));
    // Holding the reply keeps the first request open, so the view model stays in its loading
    // state.
    fixture.backend.hold("POST", QStringLiteral("/onboarding/register-company"));
    fixture.viewModel.setCompanyName(QStringLiteral("Tailspin"));
    auto first = fixture.viewModel.registerCompany();
    // Waits until the request has actually reached the fake backend before the second start is
    // tried.
    QVERIFY(QTest::qWaitFor([&] { return fixture.backend.heldCount("POST", QStringLiteral("/onboarding/register-company")) == 1; }));
    QVERIFY(fixture.viewModel.isLoading());
    // While loading, both operations return at once without a request; the single recorded request
    // below is the held one.
    QVERIFY(TestTasks::run(fixture.viewModel.registerCompany()).succeeded());
    QVERIFY(TestTasks::run(fixture.viewModel.createDemoWorkspace()).succeeded());
    QCOMPARE(fixture.backend.requests().size(), 1);

    QVERIFY(fixture.backend.release("POST", QStringLiteral("/onboarding/register-company")));
    // After the release, the first task finishes and its success is applied as usual.
    QVERIFY(TestTasks::run(std::move(first)).succeeded());
    QVERIFY(!fixture.viewModel.isLoading());
    QVERIFY(fixture.appState.currentCompany());
}

void OnboardingViewModelTest::lateSuccessAfterLeavingChangesNothing_data()
{
    QTest::addColumn<QString>("leaving");
    QTest::newRow("abandoned (Abort)") << QStringLiteral("abandon");
    QTest::newRow("signed out meanwhile") << QStringLiteral("sign out");
    QTest::newRow("another user signed in") << QStringLiteral("other user");
    QTest::newRow("screen gone") << QStringLiteral("destroy");
}

// The user left while the creation ran; the backend's success arrives afterwards and sets no
// company on the app and completes no registration.
void OnboardingViewModelTest::lateSuccessAfterLeavingChangesNothing()
{
    QFETCH(QString, leaving);
    Fixture fixture;
    // A signed-in session gives the "sign out" and "other user" rows a session to change while the
    // request is held.
    User user;
    user.id = QUuid::createUuid();
    user.email = QStringLiteral("newcomer@tailspin.example");
    fixture.appState.setSession(user, std::nullopt);
    const QString path = QStringLiteral("/onboarding/create-demo-sandbox");
    fixture.backend.setReply("POST", path, FakeReply::json(200, kCompany));
    fixture.backend.hold("POST", path);
    // Built on the heap, unlike the fixture's view model, so the "destroy" row can delete it
    // mid-request; the QPointer becomes null if that happens.
    auto *viewModel =
        new OnboardingViewModel(fixture.api, fixture.authApi, &fixture.appState, &fixture.onboardingState);
    QPointer<OnboardingViewModel> guard(viewModel);
    auto creation = viewModel->createDemoWorkspace();
    QVERIFY(QTest::qWaitFor([&] { return fixture.backend.heldCount("POST", path) == 1; }));

    if (leaving == QLatin1String("abandon")) {
        viewModel->abandon();
    } else if (leaving == QLatin1String("sign out")) {
        fixture.appState.clearSession();
    } else if (leaving == QLatin1String("other user")) {
        // Copying the user and replacing only the id makes the new session differ by identity
        // alone.
        User other = user;
        other.id = QUuid::createUuid();
        fixture.appState.setSession(other, std::nullopt);
    } else {
        delete viewModel;
    }
    // The success reply is released only after the leaving step, so it always arrives late.
    QVERIFY(fixture.backend.release("POST", path));
    QVERIFY(TestTasks::run(std::move(creation)).succeeded());
    QVERIFY(!fixture.appState.currentCompany());
    QVERIFY(!fixture.onboardingState.hasCompletedRegistration());
    QVERIFY(!fixture.settings.value(QStringLiteral("hasCompletedRegistration")).toBool());
    // Deletes the view model in the rows that kept it; after the "destroy" row the guard is null,
    // and deleting null does nothing.
    delete guard.data();
}

QTEST_GUILESS_MAIN(OnboardingViewModelTest)
#include "tst_onboarding_view_model.moc"
