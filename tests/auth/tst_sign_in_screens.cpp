/*
 * Widget tests for the signed-out screens: AuthenticationView, which picks its visible page from
 * the authentication manager's state and the onboarding state; LoginView; the tutorial's skip
 * control; and the OAuth provider button. Each test builds an AppFixture and either sets the
 * manager's state and last error directly or scripts FakeBackend replies. It then checks which
 * named children are visible, what they say, or how they are drawn. Drawing checks render widgets
 * into images and compare pixels, luminance or contrast within small tolerances; the _data
 * functions that call addColourSchemeRows repeat them for each colour scheme. Pages removed by
 * navigation are gone only after posted DeferredDelete events are processed, so many tests flush
 * those before looking.
 */
#include "auth/authentication_view.h"
#include "auth/login_view.h"
#include "auth/oauth_button.h"
#include "onboarding/onboarding_tutorial_view.h"
#include "support/app_fixture.h"
#include "support/auth_replies.h"
#include "support/drawn_contrast.h"
#include "support/fake_appearance.h"
#include "support/metatypes.h"
#include "support/near_colour.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "ui/glass_material.h"
#include "ui/motion.h"
#include "ui/system_colors.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

class SignInScreensTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(app_images); }

    void statusCardTellsTheStateAndTheIssue_data()
    {
        QTest::addColumn<bool>("withError");
        QTest::addColumn<bool>("issueShown");
        // Without an error only the state text shows. With corrupted tokens the issue line also
        // appears, with its fixed wording.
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
        // In both rows the fresh view shows the loading card with the checking text.
        QVERIFY(visibleChild(&view, QStringLiteral("LoadingAuthStateView")));
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("stateText"))->text(),
                 QStringLiteral("Checking authentication..."));
        QCOMPARE(visibleChild(&view, QStringLiteral("issueText")) != nullptr, issueShown);
        if (issueShown)
            QCOMPARE(view.findChild<QLabel *>(QStringLiteral("issueText"))->text(),
                     QStringLiteral("Authentication data is corrupted. Please sign in again."));
    }

    // The status card lies on the translucent glass material, edge to edge, in both schemes.
    void statusCardIsOnTheMaterial_data() { addColourSchemeRows(); }

    void statusCardIsOnTheMaterial()
    {
        QFETCH(ColorScheme, scheme);
        FakeAppearance appearance(scheme);
        AppFixture app;
        app.appearance.setForcedScheme(scheme);
        AuthenticationView view(app.context());
        view.resize(800, 600);
        view.show();
        QWidget *card = visibleChild(&view, QStringLiteral("LoadingAuthStateView"));
        QVERIFY(card);
        // Rendered onto a transparent image with no render flags, so neither the window background
        // nor the card's children are drawn. The sampled pixels are the card's own fill alone,
        // with premultiplied alpha kept.
        QImage plain(card->size(), QImage::Format_ARGB32_Premultiplied);
        plain.fill(Qt::transparent);
        card->render(&plain, {}, {}, QWidget::RenderFlags());
        const QColor material = GlassMaterial::fill(scheme);
        // Pixels one in from the top-left and bottom-right corners must match GlassMaterial::fill
        // for the scheme within 2 in every channel, alpha included.
        for (const QPoint corner : {QPoint(1, 1), QPoint(card->width() - 2, card->height() - 2)}) {
            const QColor shown = plain.pixelColor(corner);
            QVERIFY2(std::abs(shown.red() - material.red()) <= 2 && std::abs(shown.green() - material.green()) <= 2
                         && std::abs(shown.blue() - material.blue()) <= 2
                         && std::abs(shown.alpha() - material.alpha()) <= 2,
                     qPrintable(shown.name(QColor::HexArgb)));
        }
    }

    // "Try Again" under the error of a start with the backend down is a light pill as the sign-in
    // buttons above it, its text as readable, not the desktop's stock button.
    void tryAgainIsAPillAsTheSignInButtons_data() { addColourSchemeRows(); }

    void tryAgainIsAPillAsTheSignInButtons()
    {
        QFETCH(ColorScheme, scheme);
        FakeAppearance appearance(scheme);
        AppFixture app;
        app.appearance.setForcedScheme(scheme);
        // The state is unauthenticated with a network error and registration complete, the case in
        // which the retry control is expected.
        app.onboardingState.setHasCompletedRegistration(true);
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        app.authentication.manager.setLastError(AuthenticationError(AuthenticationError::Case::networkError));
        AuthenticationView view(app.context());
        view.resize(1200, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Saved before the checks, so the picture exists even when one of them fails.
        saveScreenshot(&view, QStringLiteral("sign-in-network-error"), scheme);
        QWidget *retry = visibleChild(&view, QStringLiteral("retrySignIn"));
        QVERIFY(retry);
        const QImage drawn = view.grab().toImage();
        const QRect button(retry->mapTo(&view, QPoint(0, 0)), retry->size());
        // Its corners show what lies behind it; its middle is light.
        const QColor corner = drawn.pixelColor(button.topLeft() + QPoint(2, 2));
        // behind is 3 pixels left of the button. inside is one radius in from the left at row 3, a
        // point a pill covers: with a height of 40, the point (20, 3) is 17 from the round end's
        // centre at (20, 20), within its radius. The corner sample at (2, 2) is about 25 away,
        // outside it.
        const QColor behind = drawn.pixelColor(button.topLeft() + QPoint(-3, 2));
        const QColor inside = drawn.pixelColor(QPoint(button.left() + button.height() / 2, button.top() + 3));
        QVERIFY2(relativeLuminance(inside.rgb()) > 0.9, qPrintable(inside.name()));
        // Below 1.1:1 the corner and the page behind are practically the same colour, so the
        // button paints nothing square there.
        QVERIFY2(
            contrast(corner.rgb(), behind.rgb()) < 1.1,
            qPrintable(corner.name() + QStringLiteral(" in the corner, ") + behind.name() + QStringLiteral(" behind")));
        // The button's drawn text must reach 4.5:1 against the button.
        QVERIFY(drawnContrast(view, *retry, retry->height() / 3) >= 4.5);
    }

    // The sign-in error as 14-pixel medium text in the system orange at 0.9; "Back to Login" with
    // the arrow in the rounded font.
    void signInErrorAndBackToLoginLook_data() { addColourSchemeRows(); }

    void signInErrorAndBackToLoginLook()
    {
        QFETCH(ColorScheme, scheme);
        FakeAppearance appearance(scheme);
        AppFixture app;
        app.appearance.setForcedScheme(scheme);
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        app.authentication.manager.setLastError(AuthenticationError(AuthenticationError::Case::networkError));
        LoginView login(app.context());
        login.show();
        const auto *label = login.findChild<QLabel *>(QStringLiteral("signInError"));
        // The expected colour for each scheme, with alpha 0.9, is compared exactly against the
        // label's WindowText, along with the 14-pixel size and Medium weight.
        QColor orange = scheme == ColorScheme::dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xFF, 0x95, 0x00);
        orange.setAlphaF(0.9);
        QCOMPARE(label->palette().color(QPalette::WindowText), orange);
        QCOMPARE(label->font().pixelSize(), 14);
        QCOMPARE(label->font().weight(), QFont::Medium);

        // Switching to authenticating makes a new AuthenticationView show the waiting page with
        // its backToLogin control.
        app.authentication.manager.setAuthenticationState(AuthenticationState::authenticating);
        AuthenticationView waiting(app.context());
        waiting.show();
        auto *back = visibleChild(&waiting, QStringLiteral("backToLogin"));
        QVERIFY(back);
        // The icon is told apart by the object name of a child: the arrow must be there and the
        // chevron must not.
        QVERIFY(visibleChild(back, QStringLiteral("arrow.left")));
        QVERIFY(!visibleChild(back, QStringLiteral("chevron.left")));
        const QLabel *text = nullptr;
        for (const QLabel *candidate : back->findChildren<QLabel *>()) {
            if (candidate->text() == QLatin1String("Back to Login"))
                text = candidate;
        }
        QVERIFY(text);
        // QFontInfo reports the family actually matched, so a missing Quicksand font that falls
        // back to another family fails here.
        QCOMPARE(QFontInfo(text->font()).family(), QStringLiteral("Quicksand"));
    }

    void authenticatedShowsNothing()
    {
        AppFixture app;
        app.authentication.manager.setAuthenticationState(AuthenticationState::authenticated);
        AuthenticationView view(app.context());
        view.show();
        // When authenticated, none of the loading card, the waiting page or the onboarding
        // coordinator shows.
        for (const QString &name : {QStringLiteral("LoadingAuthStateView"), QStringLiteral("AuthenticationOngoingView"),
                                    QStringLiteral("OnboardingCoordinator")})
            QVERIFY2(!visibleChild(&view, name), qPrintable(name));
    }

    void loginShowsTheLastErrorUnderTheButtons_data()
    {
        QTest::addColumn<std::optional<AuthenticationError>>("error");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("none") << std::optional<AuthenticationError>() << QString();
        // The error text contains markup, and the label must show it as typed.
        QTest::newRow("sign-in failed, markup kept as text") << std::optional(AuthenticationError::oauthFailed(QStringLiteral("<b>denied</b>"))) << QStringLiteral("Authentication failed: <b>denied</b>");
        // clang-format on
    }

    void loginShowsTheLastErrorUnderTheButtons()
    {
        QFETCH(std::optional<AuthenticationError>, error);
        QFETCH(QString, text);
        // Made without an error (as at "Abort" or sign-out), the screen sizes nothing below zero.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Negative sizes")));
        AppFixture app;
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        app.authentication.manager.setLastError(error);
        LoginView view(app.context());
        view.show();
        auto *label = view.findChild<QLabel *>(QStringLiteral("signInError"));
        // The label is hidden without an error, and its PlainText format shows <b>denied</b>
        // literally instead of in bold.
        QCOMPARE(label->isVisibleTo(&view), error.has_value());
        QCOMPARE(label->text(), text);
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void tutorialSkipReadsInEitherColourScheme_data() { addColourSchemeRows(); }

    // "Skip" is drawn in the app's colours, never the desktop's light button on a dark page.
    void tutorialSkipReadsInEitherColourScheme()
    {
        QFETCH(ColorScheme, scheme);
        AppFixture app;
        app.appearance.setForcedScheme(scheme);
        // The tutorial view is built straight from the fixture's onboarding state, app state and
        // image loader, with an empty string argument.
        OnboardingTutorialView tutorial(&app.onboardingState, &app.appState, QString(), &app.tutorialImageLoader);
        tutorial.resize(1200, 900);
        tutorial.show();
        // Contrast is read from drawn pixels, so the window must be exposed and painted first.
        QVERIFY(QTest::qWaitForWindowExposed(&tutorial));
        auto *skip = tutorial.findChild<QAbstractButton *>(QStringLiteral("skipTutorial"));
        QVERIFY(skip);
        // The secondary text colour on the card: the 3:1 of a control's label (the drawn, smoothed
        // pixels of small text stay below the colours' own ratio), far from white on white.
        const double ratio = drawnContrast(tutorial, *skip, 4);
        QVERIFY2(ratio >= 3, qPrintable(QString::number(ratio)));
        saveScreenshot(&tutorial, QStringLiteral("tutorial-skip"), scheme);
    }

    void registrationTitleLinesAreTenPointsApart_data()
    {
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<int>("lines");
        // Each row picks a first line that just fits the label width, so the full title wraps into
        // that many lines.
        QTest::newRow("one line") << QStringLiteral("Welcome to Verbalo") << 1;
        QTest::newRow("two lines") << QStringLiteral("Welcome to") << 2;
        QTest::newRow("three lines") << QStringLiteral("Welcome") << 3;
    }

    // "Welcome to Verbalo" wraps at a width that holds only its first line, and its lines stand
    // the font's line spacing and 10 points apart, as drawn: every line ends on the baseline its
    // "o" sits on, so the drawn lines' lowest rows are that far apart.
    void registrationTitleLinesAreTenPointsApart()
    {
        QFETCH(QString, firstLine);
        QFETCH(int, lines);
        AppFixture app;
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        AuthenticationView view(app.context());
        view.show();
        auto *title = qobject_cast<QLabel *>(visibleChild(&view, QStringLiteral("accentGradientTitle")));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Welcome to Verbalo"));
        // On its own, at the width of the first line.
        title->setParent(nullptr);
        // Once taken out of the view the label has no parent, so the unique_ptr deletes it at the
        // end of the test.
        const std::unique_ptr<QLabel> owned(title);
        // The width is the first line's advance plus 8 pixels of slack, which the data rows expect
        // to be too narrow for the next word.
        const int width = title->fontMetrics().horizontalAdvance(firstLine) + 8;
        const int lineSpacing = title->fontMetrics().lineSpacing();
        const int height = title->heightForWidth(width);
        // The expected height is the lines plus 10 between each pair: with three lines and a line
        // spacing of 20, 3 × 20 + 2 × 10 = 80, give or take one pixel.
        QVERIFY2(std::abs(height - (lines * lineSpacing + (lines - 1) * 10)) <= 1, qPrintable(QString::number(height)));
        // The 40 extra rows keep blank space below the last line. The bottom-left pixel read as
        // the background is then blank, and the end of the last line is seen.
        title->resize(width, height + 40);
        title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        const QImage drawn = title->grab().toImage();
        const QColor background = drawn.pixelColor(0, drawn.height() - 1);
        QList<int> lowestRows;
        bool inked = false;
        // Scans from top to bottom for rows holding any non-background pixel. When an inked run
        // ends, the row above the first blank one is recorded as that line's lowest row.
        for (int y = 0; y < drawn.height(); ++y) {
            bool row = false;
            for (int x = 0; x < drawn.width() && !row; ++x)
                row = drawn.pixelColor(x, y) != background;
            if (inked && !row)
                lowestRows.append(y - 1);
            inked = row;
        }
        // There must be one recorded run per expected line. Each gap between consecutive lowest
        // rows must be the line spacing plus 10, within one pixel.
        QCOMPARE(lowestRows.size(), lines);
        for (int line = 1; line < lines; ++line) {
            const int apart = lowestRows.at(line) - lowestRows.at(line - 1);
            QVERIFY2(std::abs(apart - (lineSpacing + 10)) <= 1,
                     qPrintable(QStringLiteral("%1 apart, line spacing %2").arg(apart).arg(lineSpacing)));
        }
    }

    void theErrorLiesOnAPlateInTheSystemOrange_data() { addColourSchemeRows(); }

    // The error lies on a plate of dark glass: its letters are the system orange at 0.9 over the
    // plate, standing out at least 4.5:1 from it (on the light gradient alone they would not), the
    // plate 40 clear of the column's sides, and the whole text is shown, wherever the error comes
    // to lie.
    void theErrorLiesOnAPlateInTheSystemOrange()
    {
        QFETCH(ColorScheme, scheme);
        FakeAppearance appearance(scheme);
        AppFixture app;
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        app.authentication.manager.setLastError(AuthenticationError(AuthenticationError::Case::networkError));
        // A landscape and a portrait window, so the plate is checked where the error falls in each
        // layout.
        for (const QSize size : {QSize(900, 700), QSize(600, 900)}) {
            LoginView view(app.context());
            view.resize(size);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            const auto *label = view.findChild<QLabel *>(QStringLiteral("signInError"));
            QVERIFY(label->isVisible());
            const DrawnInk drawn = strongestInk(view, *label);
            QColor orange = SystemColors::orange().current();
            // The expected ink is the orange blended over the sampled background at 0.9, allowed
            // to be 6 off. Contrast with that background must still reach 4.5:1.
            const QColor expected = Motion::blend(QColor::fromRgb(drawn.background), orange, 0.9);
            QVERIFY2(nearColour(QColor::fromRgb(drawn.ink), expected, 6),
                     qPrintable(QColor::fromRgb(drawn.ink).name() + QStringLiteral(" vs ") + expected.name()));
            QVERIFY2(drawn.contrast() >= 4.5,
                     qPrintable(QStringLiteral("%1 on %2: %3:1")
                                    .arg(QColor(drawn.ink).name(), QColor(drawn.background).name())
                                    .arg(drawn.contrast(), 0, 'f', 2)));
            const QWidget *plate = view.findChild<QWidget *>(QStringLiteral("signInErrorPlate"));
            // The plate must be an ancestor of the label, so the label is drawn on the plate and
            // not beside it.
            QVERIFY(plate && plate->isAncestorOf(label));
            const QRect onView(plate->mapTo(&view, QPoint(0, 0)), plate->size());
            // The plate keeps 90 pixels from each side, the 50 of the column plus 40. At the
            // 600-wide size its rectangle must lie within x = 90 to 510.
            QVERIFY2(onView.left() >= 50 + 40 && onView.right() <= view.width() - 50 - 40,
                     qPrintable(QDebug::toString(onView)));
            // The whole text is shown.
            QVERIFY(label->height() >= label->heightForWidth(label->width()));
            // Only the landscape size is saved as a screenshot.
            if (size.width() > size.height())
                saveScreenshot(&view, QStringLiteral("sign-in-error"), scheme);
        }
    }

    // A first sign-in that fails before the browser opens leaves someone new on a fresh
    // registration start, which tells why in its own error line under the provider buttons;
    // also when it was started from the sign-in screen pushed over it.
    void aFailedFirstSignInIsToldOnTheRegistrationStart_data()
    {
        QTest::addColumn<bool>("fromPushedSignIn");
        QTest::newRow("from the registration start") << false;
        QTest::newRow("from the pushed sign-in") << true;
    }

    void aFailedFirstSignInIsToldOnTheRegistrationStart()
    {
        QFETCH(bool, fromPushedSignIn);
        AppFixture app;
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        // The login-url request for Google fails with 500, so the sign-in ends before any browser
        // is opened.
        app.backend.setReply("POST", QStringLiteral("/auth/login-url/google"), FakeReply::json(500, QByteArray("{}")));
        AuthenticationView view(app.context());
        view.show();
        QWidget *start = visibleChild(&view, QStringLiteral("RegisterStartView"));
        QVERIFY(start);
        // A fresh registration start shows no error line before anything fails.
        QVERIFY(!visibleChild(start, QStringLiteral("signInError")));
        if (fromPushedSignIn) {
            QTest::mouseClick(view.findChild<QPushButton *>(QStringLiteral("signInLink")), Qt::LeftButton);
            start = visibleChild(&view, QStringLiteral("LoginView"));
            QVERIFY(start);
        }
        // Clicks the first provider button on whichever page is current: the registration start,
        // or the pushed LoginView.
        QTest::mouseClick(start->findChildren<OAuthButton *>().at(0), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor(
            [&] { return app.authentication.manager.authenticationState() == AuthenticationState::unauthenticated; }));
        // Flushes deferred deletions so that pages replaced after the failure are gone before
        // visibility is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(!visibleChild(&view, QStringLiteral("LoginView")));
        QWidget *fresh = visibleChild(&view, QStringLiteral("RegisterStartView"));
        QVERIFY2(fresh, "no registration start after the failed sign-in");
        const auto *label = qobject_cast<QLabel *>(visibleChild(fresh, QStringLiteral("signInError")));
        QVERIFY2(label, "the registration start shows no error line");
        QVERIFY2(label->text().startsWith(QStringLiteral("Authentication failed: ")), qPrintable(label->text()));
        // The next sign-in clears it.
        app.authentication.manager.setLastError(std::nullopt);
        // Clearing the last error hides the line on the same page without rebuilding it.
        QVERIFY(!label->isVisibleTo(fresh));
    }

    // A stored sign-in that could not be checked (backend or keychain out of reach) is kept and
    // checked again on "Try Again".
    void tryAgainChecksTheStoredSignInAgain_data()
    {
        QTest::addColumn<int>("error");
        // Stored as ints and cast back to AuthenticationError::Case below.
        QTest::newRow("backend unreachable") << int(AuthenticationError::Case::networkError);
        QTest::newRow("keychain unavailable") << int(AuthenticationError::Case::keychainUnavailable);
    }

    void tryAgainChecksTheStoredSignInAgain()
    {
        QFETCH(int, error);
        AppFixture app;
        app.onboardingState.setHasCompletedRegistration(true);
        AuthTokens tokens{QStringLiteral("stored"), QStringLiteral("r"), QStringLiteral("Bearer"), std::nullopt,
                          app.clock.now()};
        // The expiry is an hour after the fixture clock's current time, so the tokens stored in
        // the fake keychain are not expired when checked.
        tokens.expiresAt = app.clock.now().addSecs(3600);
        app.item.setStored(tokens.toJson());
        // A successful verify reply, so a check that gets through ends authenticated.
        app.backend.setReply("GET", "/auth/verify", FakeReply::json(200, AuthReplies::verification()));
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        app.authentication.manager.setLastError(AuthenticationError(AuthenticationError::Case(error)));
        AuthenticationView view(app.context());
        view.show();
        auto *retry = qobject_cast<QAbstractButton *>(visibleChild(&view, QStringLiteral("retrySignIn")));
        QVERIFY(retry);

        QTest::mouseClick(retry, Qt::LeftButton);
        // The click alone moves the manager to checking and clears the error.
        QCOMPARE(app.authentication.manager.authenticationState(), AuthenticationState::checking);
        QVERIFY(!app.authentication.manager.lastError());
        // elapse() lets the fixture's delay run out before the test waits for the check to end.
        app.delay.elapse();
        QVERIFY(QTest::qWaitFor(
            [&] { return app.authentication.manager.authenticationState() == AuthenticationState::authenticated; }));
        // One verify request: the retry checks the stored sign-in once.
        QCOMPARE(app.backend.requestsTo("GET", QStringLiteral("/auth/verify")).size(), 1);
    }

    void aProviderClickStartsTheSignInAndLoadsBothButtons_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // Server errors read "Server error (N)" and client errors "Client error (N)". A JSON
        // message is added after a colon, and a body that is not JSON reads as one without a
        // message.
        QTest::newRow("500 without a message")
            << 500 << QByteArray("{}") << QStringLiteral("Authentication failed: Server error (500)");
        QTest::newRow("502 not JSON") << 502 << QByteArray("<html>Bad gateway</html>")
                                      << QStringLiteral("Authentication failed: Server error (502)");
        QTest::newRow("503 with a message")
            << 503 << QByteArray(R"({"message": "Down for maintenance"})")
            << QStringLiteral("Authentication failed: Server error (503): Down for maintenance");
        QTest::newRow("404 without a message")
            << 404 << QByteArray("{}") << QStringLiteral("Authentication failed: Client error (404)");
    }

    // The failure under the buttons names the backend's failure once, with its message when it
    // gave one.
    void aProviderClickStartsTheSignInAndLoadsBothButtons()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        AppFixture app;
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        app.onboardingState.setHasCompletedRegistration(true);
        app.backend.setReply("POST", QStringLiteral("/auth/login-url/microsoft"), FakeReply::json(status, body));
        LoginView view(app.context());
        view.show();
        const QList<OAuthButton *> buttons = view.findChildren<OAuthButton *>();
        // The login view holds exactly two provider buttons.
        QCOMPARE(buttons.size(), 2);

        // The second button is the one whose click the test expects at the Microsoft login-url
        // path, as the request count at the end confirms.
        QTest::mouseClick(buttons.at(1), Qt::LeftButton);
        QCOMPARE(app.authentication.manager.authenticationState(), AuthenticationState::authenticating);
        // While the request is out, both buttons show loading and are disabled, not only the one
        // clicked.
        for (OAuthButton *button : buttons) {
            QVERIFY(button->isLoading());
            QVERIFY(!button->isEnabled());
        }

        // The failed sign-in leaves the screen ready again, with the reason under the buttons.
        QVERIFY(QTest::qWaitFor(
            [&] { return app.authentication.manager.authenticationState() == AuthenticationState::unauthenticated; }));
        // After the failure neither button is still loading, and the label holds the formatted
        // reason from the data row.
        for (OAuthButton *button : buttons)
            QVERIFY(!button->isLoading());
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("signInError"))->text(), error);
        QCOMPARE(app.backend.requestsTo("POST", QStringLiteral("/auth/login-url/microsoft")).size(), 1);
    }

    void backToLoginAbandonsTheSignIn()
    {
        AppFixture app;
        // Waiting for the browser, with a stale refresh error set.
        app.authentication.manager.setAuthenticationState(AuthenticationState::authenticating);
        app.authentication.manager.setLastError(AuthenticationError(AuthenticationError::Case::refreshFailed));
        AuthenticationView view(app.context());
        view.show();
        QVERIFY(visibleChild(&view, QStringLiteral("AuthenticationOngoingView")));

        QTest::mouseClick(view.findChild<QAbstractButton *>(QStringLiteral("backToLogin")), Qt::LeftButton);

        // Going back clears the error and stops the OAuth wait for a callback, as well as
        // returning to unauthenticated.
        QCOMPARE(app.authentication.manager.authenticationState(), AuthenticationState::unauthenticated);
        QVERIFY(!app.authentication.manager.lastError());
        QVERIFY(!app.authentication.oauth.isWaitingForCallback());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // With registration not marked complete, the signed-out page shown is the registration
        // start.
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
        QTest::mouseClick(qobject_cast<QPushButton *>(visibleChild(&view, QStringLiteral("registerLink"))),
                          Qt::LeftButton);
        // The registration start, then the login page pushed on it, then another registration
        // start pushed on that: two registration starts exist.
        QCOMPARE(view.findChildren<QWidget *>(QStringLiteral("RegisterStartView")).size(), 2);
        // The innermost page's "Back" (the last one made).
        QTest::mouseClick(view.findChildren<QAbstractButton *>(QStringLiteral("navigationBack")).last(),
                          Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Back removes only the innermost page: one registration start remains and the login page
        // shows again.
        QCOMPARE(view.findChildren<QWidget *>(QStringLiteral("RegisterStartView")).size(), 1);
        QVERIFY(visibleChild(&view, QStringLiteral("LoginView")));
    }

    void oneBackRowThroughTheSignedOutScreens_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("page");
        QTest::newRow("Continue to test mode")
            << QStringLiteral("continueToTestMode") << QStringLiteral("DemoSandboxLoginView");
        QTest::newRow("Sign in") << QStringLiteral("signInLink") << QStringLiteral("LoginView");
    }

    // Someone signed out on the sign-in screen takes "Register here", then "Continue to test mode"
    // or "Sign in": one "‹ Back" row shows, and it goes back to the registration start. Going
    // round between the two screens again adds no further row.
    void oneBackRowThroughTheSignedOutScreens()
    {
        QFETCH(QString, next);
        QFETCH(QString, page);
        AppFixture app;
        app.onboardingState.setHasCompletedRegistration(true);
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        AuthenticationView view(app.context());
        view.resize(1200, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Counts only the visible back buttons; hidden ones elsewhere in the view are ignored.
        const auto backRows = [&view] {
            QList<QAbstractButton *> shown;
            for (QAbstractButton *back : view.findChildren<QAbstractButton *>(QStringLiteral("navigationBack"))) {
                if (back->isVisible())
                    shown.append(back);
            }
            return shown;
        };
        // Clicks the control's centre and flushes deferred deletions, so pages removed by the
        // click are gone before the next check.
        const auto press = [](QWidget *control) {
            QVERIFY(control);
            QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        QVERIFY(visibleChild(&view, QStringLiteral("LoginView")));
        // With registration complete the view opens on LoginView, the root, which has no back row.
        QCOMPARE(backRows().size(), 0);
        for (int round = 1; round <= 2; ++round) {
            const QByteArray where = "round " + QByteArray::number(round);
            press(visibleChild(&view, QStringLiteral("registerLink")));
            QVERIFY2(visibleChild(&view, QStringLiteral("RegisterStartView")), where);
            QCOMPARE(backRows().size(), 1);

            press(visibleChild(&view, next));
            // The next page replaces the registration start rather than adding a second back row.
            QVERIFY2(visibleChild(&view, page), where);
            QCOMPARE(backRows().size(), 1);
            QVERIFY2(!visibleChild(&view, QStringLiteral("RegisterStartView")), where);

            // Going back from the next page lands on the registration start, still with one back
            // row.
            press(backRows().constFirst());
            QVERIFY2(visibleChild(&view, QStringLiteral("RegisterStartView")), where);
            QVERIFY2(!visibleChild(&view, page), where);
            QCOMPARE(backRows().size(), 1);

            // On to the sign-in screen for the next round.
            press(visibleChild(&view, QStringLiteral("signInLink")));
            QVERIFY2(visibleChild(&view, QStringLiteral("LoginView")), where);
            // Back on LoginView with one row. The second round starts from here and must not add
            // another row.
            QCOMPARE(backRows().size(), 1);
        }
    }

    // The window keeps one minimum size through the signed-out screens instead of jumping.
    void signedOutScreensShareOneMinimumSize()
    {
        AppFixture app;
        QWidget window;
        // Zero margins, so the window's minimum size hint is the view's own.
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *view = new AuthenticationView(app.context());
        layout->addWidget(view);
        window.show();
        QList<QPair<QString, QSize>> minimums;
        // Before the hint is read, removed pages are flushed and the layout is activated, so the
        // hint reflects the page now shown.
        const auto note = [&](const QString &screen) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            layout->activate();
            minimums.append({screen, window.minimumSizeHint()});
        };
        app.authentication.manager.setAuthenticationState(AuthenticationState::checking);
        note(QStringLiteral("checking"));
        app.authentication.manager.setAuthenticationState(AuthenticationState::authenticating);
        note(QStringLiteral("waiting for the browser"));
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        note(QStringLiteral("registration"));
        QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("signInLink")), Qt::LeftButton);
        note(QStringLiteral("sign-in"));
        app.authentication.manager.setLastError(AuthenticationError(AuthenticationError::Case::networkError));
        note(QStringLiteral("sign-in error"));
        // Every screen's minimum must equal the first one, the one noted while checking.
        for (const auto &[screen, minimum] : minimums) {
            QVERIFY2(minimum == minimums.constFirst().second,
                     qPrintable(QStringLiteral("%1: %2x%3").arg(screen).arg(minimum.width()).arg(minimum.height())));
        }
    }

    // "‹ Back" also answers Escape and Alt+Left, from the innermost page that can go back.
    void escapeAndAltLeftGoBack()
    {
        AppFixture app;
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        AuthenticationView view(app.context());
        view.show();
        // Key clicks go to the focused widget, so the window must be active first.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        const auto press = [](QWidget *focused, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            focused->setFocus();
            QTest::keyClick(focused, key, modifiers);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        QTest::mouseClick(view.findChild<QPushButton *>(QStringLiteral("signInLink")), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QPushButton *>(visibleChild(&view, QStringLiteral("registerLink"))),
                          Qt::LeftButton);
        QCOMPARE(view.findChildren<QWidget *>(QStringLiteral("RegisterStartView")).size(), 2);

        // The page on top goes.
        press(visibleChild(&view, QStringLiteral("signInLink")), Qt::Key_Left, Qt::AltModifier);
        // Alt+Left removed the registration start on top, leaving the login page below it.
        QCOMPARE(view.findChildren<QWidget *>(QStringLiteral("RegisterStartView")).size(), 1);
        QWidget *login = visibleChild(&view, QStringLiteral("LoginView"));
        QVERIFY(login);

        // Escape from inside the login page removes that page too.
        press(visibleChild(login, QStringLiteral("registerLink")), Qt::Key_Escape);
        QVERIFY(!visibleChild(&view, QStringLiteral("LoginView")));
        QVERIFY(visibleChild(&view, QStringLiteral("RegisterStartView")));
        // At the root there is nothing to go back to.
        press(visibleChild(&view, QStringLiteral("signInLink")), Qt::Key_Escape);
        QVERIFY(visibleChild(&view, QStringLiteral("RegisterStartView")));
    }

    // While the sign-in waits for the browser ("Signing With Your Work Email"), Escape and
    // Alt+Left go back to the sign-in screen as "Back to Login" does, wherever the keyboard is.
    void backKeysLeaveTheWaitForTheBrowser_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Key and modifiers are stored as ints and cast back for keyClick.
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
    }

    void backKeysLeaveTheWaitForTheBrowser()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        AppFixture app;
        app.onboardingState.setHasCompletedRegistration(true);
        // The login-url request is held unanswered, so the sign-in stays in authenticating with
        // the waiting page up.
        app.backend.hold("POST", QStringLiteral("/auth/login-url/google"));
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        AuthenticationView view(app.context());
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTest::mouseClick(qobject_cast<QAbstractButton *>(visibleChild(&view, QStringLiteral("Continue with Google"))),
                          Qt::LeftButton);
        QTRY_VERIFY(visibleChild(&view, QStringLiteral("AuthenticationOngoingView")));
        QCOMPARE(app.authentication.manager.authenticationState(), AuthenticationState::authenticating);

        QWidget *focused = QApplication::focusWidget();
        // Sent to the focus widget if one is visible, otherwise to the view itself.
        QTest::keyClick(focused && focused->isVisible() ? focused : &view, Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));

        QCOMPARE(app.authentication.manager.authenticationState(), AuthenticationState::unauthenticated);
        QVERIFY(!app.authentication.manager.lastError());
        QVERIFY(!app.authentication.oauth.isWaitingForCallback());
        // Retried until LoginView shows, since the page swap need not happen within the key click.
        QTRY_VERIFY(visibleChild(&view, QStringLiteral("LoginView")));
        QVERIFY(!visibleChild(&view, QStringLiteral("AuthenticationOngoingView")));
    }

    // The button's shadow is black at 0.1 blurred over 2 points, 1 point down: under the pill's
    // lower edge it fades over more than one row of pixels, lighter row by row.
    void providerButtonCastsASoftShadow()
    {
        FakeAppearance appearance;
        OAuthButton button(OAuthButtonProvider::google);
        // Full width of 360 at its own height, rendered with its children onto opaque white, so
        // the shadow shows as grey below the border.
        button.resize(360, button.sizeHint().height());
        QImage image(button.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const int x = 40;
        const QColor border = QColor::fromRgbF(0.8f, 0.8f, 0.85f);
        int edge = -1;
        // From the bottom up, the first pixel in column 40 within 12 of the border colour marks
        // the pill's lower edge.
        for (int y = image.height() - 1; y >= 0 && edge < 0; --y) {
            if (nearColour(image.pixelColor(x, y), border, 12))
                edge = y;
        }
        QVERIFY(edge > 0);
        QList<int> shade;
        // Shade is 255 minus the grey level, so white scores 0; trailing zero rows past the shadow
        // are then dropped.
        for (int y = edge + 1; y < image.height(); ++y)
            shade.append(255 - qGray(image.pixel(x, y)));
        while (!shade.isEmpty() && shade.constLast() == 0)
            shade.removeLast();
        QVERIFY2(shade.size() >= 2, qPrintable(QStringLiteral("%1 rows of shadow").arg(shade.size())));
        // There must be at least two rows, each lighter than the one above.
        for (int row = 1; row < shade.size(); ++row)
            QVERIFY2(
                shade.at(row) < shade.at(row - 1),
                qPrintable(QStringLiteral("row %1: %2 after %3").arg(row).arg(shade.at(row)).arg(shade.at(row - 1))));
        // Black at 0.1 over white darkens by at most 255 × 0.1 = 25.5. With the rows falling, no
        // shadow row may exceed 26.
        QVERIFY(shade.constFirst() <= 26);
    }

    void providerButtonAnswersThePointer()
    {
        FakeAppearance appearance;
        OAuthButton button(OAuthButtonProvider::google);
        button.show();
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
        // No real pointer moves in the test, so the enter and leave events are sent straight to
        // the button.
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
