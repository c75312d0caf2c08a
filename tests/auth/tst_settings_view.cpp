/*
 * Drives SettingsView and its view model through AppFixture, which supplies the user, onboarding
 * state, settings and a FakeBackend whose replies each test sets per method and path. The tests
 * cover which deletion cards show for each role and plan, a failed deletion that keeps the
 * session, and a confirmed deletion that signs out and resets onboarding. They also cover a
 * deletion that outlives its view, cancelling at the alert, and a running deletion that locks only
 * its own card. Most checks read visible children by object name through shownParts and
 * cardButton, or count the requests the backend received.
 */
#include "auth/destructive_card.h"
#include "auth/settings_view.h"
#include "auth/settings_view_model.h"
#include "support/app_fixture.h"
#include "support/task_runner.h"
#include "support/metatypes.h"

#include <QLabel>
#include "ui/destructive_confirmation.h"
#include "ui/liquid_glass_button.h"
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Lets UserRole sit in a QTest data column and come back through QFETCH.
Q_DECLARE_METATYPE(UserRole)

class SettingsViewTest : public QObject
{
    Q_OBJECT

private:
    // Names are checked in a fixed order, so the expected lists in the data rows must follow it:
    // user card, company card, enterprise banner, error banner.
    static QStringList shownParts(const SettingsView &view)
    {
        QStringList parts;
        for (const QString &name : {QStringLiteral("Delete my user"), QStringLiteral("Delete company & all users"),
                                    QStringLiteral("enterpriseBanner"), QStringLiteral("errorBanner")}) {
            if (visibleChild(&view, name))
                parts.append(name);
        }
        return parts;
    }

    static QPushButton *cardButton(const SettingsView &view, const QString &card)
    {
        // Cards are found by an object name equal to their title. The card must exist, because the
        // result of findChild is used without a check.
        return view.findChild<DestructiveCard *>(card)->button();
    }

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(app_images); }

    void cardsFollowRoleAndPlan_data()
    {
        QTest::addColumn<UserRole>("role");
        QTest::addColumn<std::optional<QString>>("plan");
        QTest::addColumn<QStringList>("parts");
        const QString user = QStringLiteral("Delete my user");
        const QString company = QStringLiteral("Delete company & all users");
        const std::optional<QString> business(QStringLiteral("business"));
        const std::optional<QString> enterprise(QStringLiteral("enterprise"));
        // Both admin roles with a business plan see both cards. A company user, or an admin with
        // no company, sees only the user card. An enterprise admin sees the banner and neither
        // card.
        QTest::newRow("company admin") << UserRole::companyAdmin << business << QStringList{user, company};
        QTest::newRow("platform admin") << UserRole::platformAdmin << business << QStringList{user, company};
        QTest::newRow("company user") << UserRole::companyUser << business << QStringList{user};
        QTest::newRow("admin without company") << UserRole::companyAdmin << std::optional<QString>() << QStringList{user};
        QTest::newRow("enterprise admin") << UserRole::companyAdmin << enterprise << QStringList{QStringLiteral("enterpriseBanner")};
    }

    void cardsFollowRoleAndPlan()
    {
        QFETCH(UserRole, role);
        QFETCH(std::optional<QString>, plan);
        QFETCH(QStringList, parts);
        AppFixture app;
        // A missing plan signs in with no company at all, rather than a company without a plan.
        app.signIn(AppFixture::user(role), plan ? std::optional(AppFixture::company(*plan)) : std::nullopt);
        SettingsView view(app.context());
        view.show();
        QCOMPARE(shownParts(view), parts);

        // Asking for a deletion the user may not perform does nothing.
        view.viewModel()->requestCompanyDeletion();
        // pendingAction may be set only where the company card is shown. In the company user row
        // the expected list lacks that card, so requestCompanyDeletion must leave pendingAction
        // empty.
        QCOMPARE(view.viewModel()->pendingAction().has_value(), parts.contains(QStringLiteral("Delete company & all users")));
    }

    void failedDeletionShowsTheErrorAndKeepsTheSession()
    {
        AppFixture app;
        QVERIFY(app.restoreSession(AppFixture::user(), AppFixture::company()));
        app.onboardingState.setHasCompletedRegistration(true);
        // Only the user deletion path answers with 500; nothing else is scripted for this test.
        app.backend.setReply("DELETE", QStringLiteral("/settings/user"), FakeReply::json(500, QByteArray("{}")));
        SettingsView view(app.context());
        view.show();

        // The task itself succeeds on a 500 reply. The failure shows up as the view model's
        // errorMessage and the error banner, not as a failed task.
        QVERIFY(TestTasks::run(view.viewModel()->deleteUser()).succeeded());

        QCOMPARE(shownParts(view), (QStringList{QStringLiteral("Delete my user"), QStringLiteral("Delete company & all users"),
                                                QStringLiteral("errorBanner")}));
        QVERIFY(!view.findChild<QLabel *>(QStringLiteral("errorText"))->text().isEmpty());
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("errorText"))->text(), *view.viewModel()->errorMessage());
        QCOMPARE(app.authentication.manager.authenticationState(), AuthenticationState::authenticated);
        QVERIFY(app.onboardingState.hasCompletedRegistration());
        // The user card's button is enabled again once the failed deletion ends.
        QVERIFY(cardButton(view, QStringLiteral("Delete my user"))->isEnabled());
    }

    void confirmedDeletionSignsOutAndStartsOnboardingAfresh_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("alertId");
        QTest::addColumn<QString>("path");
        QTest::newRow("user") << QStringLiteral("Delete my user") << QStringLiteral("delete_user") << QStringLiteral("/settings/user");
        QTest::newRow("company") << QStringLiteral("Delete company & all users") << QStringLiteral("delete_company")
                                 << QStringLiteral("/settings/company");
    }

    void confirmedDeletionSignsOutAndStartsOnboardingAfresh()
    {
        QFETCH(QString, card);
        QFETCH(QString, alertId);
        QFETCH(QString, path);
        AppFixture app;
        QVERIFY(app.restoreSession(AppFixture::user(), AppFixture::company()));
        app.onboardingState.setHasCompletedRegistration(true);
        app.onboardingState.setHasCompletedTutorial(true);
        // All three onboarding values are set away from their starting values, so the checks at
        // the end can see each one reset.
        app.onboardingState.setCurrentFlow(OnboardingFlow::demoSandbox);
        app.backend.setReply("DELETE", path, FakeReply::empty(204));
        // Given a 204 so that any logout call made by the sign-out after the deletion gets an
        // answer.
        app.backend.setReply("POST", QStringLiteral("/auth/logout"), FakeReply::empty(204));
        SettingsView view(app.context());
        // The spy is attached before any click, so the dismissRequested emitted at the end of the
        // flow is not missed.
        QSignalSpy dismissed(&view, &SettingsView::dismissRequested);
        view.show();

        QTest::mouseClick(cardButton(view, card), Qt::LeftButton);
        QVERIFY(view.alert());
        QCOMPARE(view.alert()->objectName(), alertId);
        QTest::mouseClick(view.alert()->confirmButton(), Qt::LeftButton);

        // Confirming clears pendingAction at once, before the test waits for the deletion's
        // outcome.
        QVERIFY(!view.viewModel()->pendingAction());
        // Waits up to 5000 ms for the view to ask to close, which here comes once the deletion and
        // sign-out have run.
        QVERIFY(dismissed.wait(5000));
        QCOMPARE(app.backend.requestsTo("DELETE", path).size(), 1);
        QCOMPARE(app.authentication.manager.authenticationState(), AuthenticationState::unauthenticated);
        QVERIFY(!app.appState.currentUser());
        QVERIFY(!app.onboardingState.hasCompletedRegistration());
        QVERIFY(!app.onboardingState.hasCompletedTutorial());
        // Onboarding starts afresh: the flow goes from demoSandbox back to workAccount, and both
        // flags are cleared in memory and in the persisted settings.
        QCOMPARE(app.onboardingState.currentFlow(), OnboardingFlow::workAccount);
        QCOMPARE(app.settings.value(QStringLiteral("hasCompletedRegistration")).toBool(), false);
        QCOMPARE(app.settings.value(QStringLiteral("hasCompletedTutorial")).toBool(), false);
    }

    void closingTheSheetDoesNotStopTheDeletion_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<AuthenticationState>("state");
        QTest::addColumn<bool>("registered");
        // A 204 signs the user out and clears registration. A 500 leaves both as they were, even
        // with the view gone.
        QTest::newRow("succeeds") << 204 << AuthenticationState::unauthenticated << false;
        QTest::newRow("fails") << 500 << AuthenticationState::authenticated << true;
    }

    void closingTheSheetDoesNotStopTheDeletion()
    {
        QFETCH(int, status);
        QFETCH(AuthenticationState, state);
        QFETCH(bool, registered);
        AppFixture app;
        QVERIFY(app.restoreSession(AppFixture::user(), AppFixture::company()));
        app.onboardingState.setHasCompletedRegistration(true);
        app.backend.setReply("DELETE", QStringLiteral("/settings/user"), FakeReply::empty(status));
        app.backend.setReply("POST", QStringLiteral("/auth/logout"), FakeReply::empty(204));
        auto *view = new SettingsView(app.context());
        view->show();
        auto task = view->viewModel()->deleteUser();
        // The view is destroyed before the task runs, so the task and its effects on the app must
        // not depend on the view still existing.
        delete view;
        QVERIFY(TestTasks::run(std::move(task)).succeeded());
        QCOMPARE(app.authentication.manager.authenticationState(), state);
        QCOMPARE(app.onboardingState.hasCompletedRegistration(), registered);
    }

    void cancellingTheAlertSendsNothing()
    {
        AppFixture app;
        app.signIn(AppFixture::user(), AppFixture::company());
        SettingsView view(app.context());
        view.show();
        QTest::mouseClick(cardButton(view, QStringLiteral("Delete my user")), Qt::LeftButton);
        QVERIFY(view.alert());
        // Clicked directly rather than through a mouse event. Cancelling must leave no pending
        // action, send nothing, and keep the session.
        view.alert()->cancelButton()->click();
        QVERIFY(!view.viewModel()->pendingAction());
        QVERIFY(app.backend.requests().isEmpty());
        QCOMPARE(app.authentication.manager.authenticationState(), AuthenticationState::authenticated);
    }

    void aRunningDeletionDisablesOnlyItsOwnCard()
    {
        AppFixture app;
        QVERIFY(app.restoreSession(AppFixture::user(), AppFixture::company()));
        SettingsView view(app.context());
        view.show();
        // Started but not yet run, so the deletion is in flight for the checks below.
        auto task = view.viewModel()->deleteUser();
        QVERIFY(view.viewModel()->isDeletingUser());
        QVERIFY(!cardButton(view, QStringLiteral("Delete my user"))->isEnabled());
        QVERIFY(cardButton(view, QStringLiteral("Delete company & all users"))->isEnabled());
        // The running card's button label reads "Deleting..." while its button is disabled.
        QVERIFY(view.findChild<DestructiveCard *>(QStringLiteral("Delete my user"))->findChild<QLabel *>(QStringLiteral("buttonLabel"))->text()
                == QStringLiteral("Deleting..."));
        // A second start while it runs sends nothing more.
        QVERIFY(TestTasks::run(view.viewModel()->deleteUser()).succeeded());
        // The first task then runs to completion, and the backend still counts a single DELETE for
        // both starts.
        QVERIFY(TestTasks::run(std::move(task)).finished);
        QCOMPARE(app.backend.requestsTo("DELETE", QStringLiteral("/settings/user")).size(), 1);
    }
};

QTEST_MAIN(SettingsViewTest)
#include "tst_settings_view.moc"
