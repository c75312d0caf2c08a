#include "auth/authentication_view.h"
#include "auth/login_view.h"
#include "auth/oauth_button.h"
#include "support/app_fixture.h"
#include "support/task_runner.h"
#include "support/metatypes.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>


class SignInScreensTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(app_images); }

    void statusCardTellsTheStateAndTheIssue_data()
    {
        QTest::addColumn<bool>("withError");
        QTest::addColumn<bool>("issueShown");
        QTest::newRow("no error") << false << false;
        QTest::newRow("corrupted tokens") << true << true;
    }

    void statusCardTellsTheStateAndTheIssue()
    {
        QFETCH(bool, withError);
        QFETCH(bool, issueShown);
        AppFixture app;
        if (withError)
            app.authentication.manager.setLastError(AuthenticationError(AuthenticationError::Case::corruptedTokens));
        AuthenticationView view(app.context());
        view.show();
        QVERIFY(visibleChild(&view, QStringLiteral("LoadingAuthStateView")));
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("stateText"))->text(), QStringLiteral("Checking authentication..."));
        QCOMPARE(visibleChild(&view, QStringLiteral("issueText")) != nullptr, issueShown);
        if (issueShown)
            QCOMPARE(view.findChild<QLabel *>(QStringLiteral("issueText"))->text(),
                     QStringLiteral("Authentication data is corrupted. Please sign in again."));
    }

    void authenticatedShowsNothing()
    {
        AppFixture app;
        app.authentication.manager.setAuthenticationState(AuthenticationState::authenticated);
        AuthenticationView view(app.context());
        view.show();
        for (const QString &name : {QStringLiteral("LoadingAuthStateView"), QStringLiteral("AuthenticationOngoingView"),
                                    QStringLiteral("OnboardingCoordinator")})
            QVERIFY2(!visibleChild(&view, name), qPrintable(name));
    }

    void loginShowsTheLastErrorUnderTheButtons_data()
    {
        QTest::addColumn<std::optional<AuthenticationError>>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << std::optional<AuthenticationError>() << QString();
        QTest::newRow("sign-in failed, markup kept as text")
            << std::optional(AuthenticationError::oauthFailed(QStringLiteral("<b>denied</b>")))
            << QStringLiteral("Authentication failed: <b>denied</b>");
    }

    void loginShowsTheLastErrorUnderTheButtons()
    {
        QFETCH(std::optional<AuthenticationError>, error);
        QFETCH(QString, text);
        AppFixture app;
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        app.authentication.manager.setLastError(error);
        LoginView view(app.context());
        view.show();
        auto *label = view.findChild<QLabel *>(QStringLiteral("signInError"));
        QCOMPARE(label->isVisibleTo(&view), error.has_value());
        QCOMPARE(label->text(), text);
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void aProviderClickStartsTheSignInAndLoadsBothButtons()
    {
        AppFixture app;
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        app.onboardingState.setHasCompletedRegistration(true);
        app.backend.setReply("POST", QStringLiteral("/auth/login-url/microsoft"), FakeReply::json(500, QByteArray("{}")));
        LoginView view(app.context());
        view.show();
        const QList<OAuthButton *> buttons = view.findChildren<OAuthButton *>();
        QCOMPARE(buttons.size(), 2);

        QTest::mouseClick(buttons.at(1), Qt::LeftButton);
        QCOMPARE(app.authentication.manager.authenticationState(), AuthenticationState::authenticating);
        for (OAuthButton *button : buttons) {
            QVERIFY(button->isLoading());
            QVERIFY(!button->isEnabled());
        }

        // The failed sign-in leaves the screen ready again, with the reason under the buttons.
        QVERIFY(QTest::qWaitFor([&] { return app.authentication.manager.authenticationState() == AuthenticationState::unauthenticated; }));
        for (OAuthButton *button : buttons)
            QVERIFY(!button->isLoading());
        QVERIFY(view.findChild<QLabel *>(QStringLiteral("signInError"))->text().startsWith(QStringLiteral("Authentication failed: ")));
        QCOMPARE(app.backend.requestsTo("POST", QStringLiteral("/auth/login-url/microsoft")).size(), 1);
    }

    void backToLoginAbandonsTheSignIn()
    {
        AppFixture app;
        app.authentication.manager.setAuthenticationState(AuthenticationState::authenticating);
        app.authentication.manager.setLastError(AuthenticationError(AuthenticationError::Case::refreshFailed));
        AuthenticationView view(app.context());
        view.show();
        QVERIFY(visibleChild(&view, QStringLiteral("AuthenticationOngoingView")));

        QTest::mouseClick(view.findChild<QPushButton *>(QStringLiteral("backToLogin")), Qt::LeftButton);

        QCOMPARE(app.authentication.manager.authenticationState(), AuthenticationState::unauthenticated);
        QVERIFY(!app.authentication.manager.lastError());
        QVERIFY(!app.authentication.oauth.isWaitingForCallback());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(visibleChild(&view, QStringLiteral("RegisterStartView")));
    }

    void registrationAndSignInLinkToEachOther()
    {
        AppFixture app;
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        AuthenticationView view(app.context());
        view.show();
        QVERIFY(visibleChild(&view, QStringLiteral("RegisterStartView")));
        QTest::mouseClick(view.findChild<QPushButton *>(QStringLiteral("signInLink")), Qt::LeftButton);
        QVERIFY(visibleChild(&view, QStringLiteral("LoginView")));
        QTest::mouseClick(qobject_cast<QPushButton *>(visibleChild(&view, QStringLiteral("registerLink"))), Qt::LeftButton);
        QCOMPARE(view.findChildren<QWidget *>(QStringLiteral("RegisterStartView")).size(), 2);
        // The innermost page's "Back" (the last one made).
        QTest::mouseClick(view.findChildren<QPushButton *>(QStringLiteral("navigationBack")).last(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(view.findChildren<QWidget *>(QStringLiteral("RegisterStartView")).size(), 1);
        QVERIFY(visibleChild(&view, QStringLiteral("LoginView")));
    }

    void providerButtonAnswersThePointer()
    {
        OAuthButton button(OAuthButtonProvider::google);
        button.show();
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&button, &enter);
        QVERIFY(button.isHovered());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&button, &leave);
        QVERIFY(!button.isHovered());
    }
};

QTEST_MAIN(SignInScreensTest)
#include "tst_sign_in_screens.moc"
