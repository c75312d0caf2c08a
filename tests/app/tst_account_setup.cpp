// The account set-up sheets and their view model against the fake backend: what the form sends,
// what a success and a failure change, the sign-up box of each sheet, one request at a time;
// and the first-run tutorial's slides and buttons.
#include "core/app_state.h"
#include "core/notification_center.h"
#include "onboarding/account_setup_view.h"
#include "onboarding/company_setup_view_model.h"
#include "onboarding/onboarding_tutorial_view.h"
#include "onboarding/tutorial_slide_view.h"
#include "support/animations.h"
#include "support/app_fixture.h"
#include "support/fake_appearance.h"
#include "support/focus_rings.h"
#include "support/near_colour.h"
#include "support/recording_url_opener.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "ui/color.h"
#include "ui/focus_ring.h"
#include "ui/motion.h"
#include "ui/surface.h"
#include "ui/system_colors.h"
#include "ui/terms_agreement_text.h"

#include <QAbstractButton>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

// Registered so QTest::addColumn and QFETCH can carry these enum types through data rows.
Q_DECLARE_METATYPE(ColorScheme)
Q_DECLARE_METATYPE(CompanyType)
Q_DECLARE_METATYPE(AccountSetupView::Kind)

namespace {

// The one endpoint the set-up flow posts to; each test arranges the fake backend's reply here and
// counts the requests sent here.
const QString kConnectPath = QStringLiteral("/onboarding/create-company-and-connect-user");

// Builds a successful connect reply. The user, serialized by toJsonValue, is always present; the
// fixed company object is added only when withCompany is set, so a reply can leave the current
// company unset.
QByteArray connectedReply(const User &user, bool withCompany)
{
    QJsonObject company{{"id", "6F9619FF-8B86-D011-B42D-00CF4FC964FF"}, {"name", "Tailspin"}, {"type", "organization"},
                        {"pricing_plan", "trial"}, {"enabled_features", QJsonArray()}};
    QJsonObject reply{{"user", toJsonValue(user)}};
    if (withCompany)
        reply.insert(QStringLiteral("company"), company);
    return QJsonDocument(reply).toJson();
}

// Starts from a restored session for the fixture user, in the fixture company with its type
// switched to demoSandbox, and counts the kCompanyDidChange posts that follow.
struct SignedInDemoUser
{
    AppFixture app;
    User user = AppFixture::user();
    // The observer is added only after restoreSession, so the count starts at zero for the
    // restored session itself.
    int companyChanges = 0;

    SignedInDemoUser()
    {
        Company demo = AppFixture::company();
        demo.type = CompanyType::demoSandbox;
        app.restoreSession(user, demo);
        // The center itself is the context object, so the observation lasts as long as the app
        // fixture does.
        app.notificationCenter.observe(NotificationCenter::kCompanyDidChange, &app.notificationCenter,
                                       [this](const QVariantMap &) { ++companyChanges; });
    }

    // Parses the body of the latest request the fake backend received, so tests can compare whole
    // request bodies with QCOMPARE.
    QJsonObject lastBody() const { return QJsonDocument::fromJson(app.backend.lastRequest().body).object(); }
};

// Looks up a descendant by object name and returns null when none matches; callers that
// dereference the result rely on the view creating that child.
template<typename T>
T *named(const QWidget *root, const QString &name)
{
    return root->findChild<T *>(name);
}

// A widget at its hinted size, drawn on white.
QImage drawnOnWhite(QWidget &widget)
{
    // Resizing to the size hint first settles the layout, so child geometry read afterwards
    // matches the pixels in the image.
    widget.resize(widget.sizeHint());
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

} // namespace

class AccountSetupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows: no website means no company_domain key; a website with surrounding blanks and a path
    // is sent untouched; a reply without a company still finishes registration but leaves no
    // current company.
    void connectsTheSignedInUser_data()
    {
        QTest::addColumn<QString>("website");
        QTest::addColumn<bool>("withCompany");
        QTest::newRow("no website") << QString() << true;
        QTest::newRow("website sent as typed") << QStringLiteral(" https://www.tailspin.example/about ") << true;
        QTest::newRow("reply without a company") << QStringLiteral("tailspin.example") << false;
    }

    void connectsTheSignedInUser()
    {
        QFETCH(QString, website);
        QFETCH(bool, withCompany);
        SignedInDemoUser f;
        // Starting in the demoSandbox flow lets the test see the flow switch to workAccount after
        // success.
        f.app.onboardingState.setCurrentFlow(OnboardingFlow::demoSandbox);
        f.app.backend.setReply("POST", kConnectPath, FakeReply::json(200, connectedReply(f.user, withCompany)));
        CompanySetupViewModel viewModel(f.app.context());
        // An empty website becomes nullopt, the case where the body must lack company_domain. The
        // name's surrounding blanks are kept to show that the view model sends it untrimmed.
        QVERIFY(TestTasks::run(viewModel.createCompanyAndConnectUser(
                                   QStringLiteral("  Tailspin "), website.isEmpty() ? std::nullopt : std::optional(website)))
                    .succeeded());

        // The user id is expected as an upper-case UUID string without braces.
        QJsonObject expected{{"user_id", f.user.id.toString(QUuid::WithoutBraces).toUpper()}, {"company_name", "  Tailspin "}};
        if (!website.isEmpty())
            expected.insert(QStringLiteral("company_domain"), website);
        QCOMPARE(f.lastBody(), expected);
        QVERIFY(!viewModel.errorMessage());
        QVERIFY(!viewModel.isLoading());
        // The current company is set only when the reply carried one. Registration completes and
        // the flow becomes workAccount either way, with exactly one company-change post.
        QCOMPARE(f.app.appState.currentCompany().has_value(), withCompany);
        QCOMPARE(f.app.authentication.manager.authenticationState(), AuthenticationState::authenticated);
        QVERIFY(f.app.onboardingState.hasCompletedRegistration());
        QCOMPARE(f.app.onboardingState.currentFlow(), OnboardingFlow::workAccount);
        QCOMPARE(f.companyChanges, 1);
    }

    // In "backend refuses" the 409 reply's message is wrapped into the shown error. In "no user"
    // the session is cleared first, so a fixed message is shown.
    void failureAndMissingUserKeepTheSession_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("message");
        QTest::newRow("backend refuses") << true << QStringLiteral("Failed to set up company: Client error (409): Taken");
        QTest::newRow("no user") << false << QStringLiteral("No user found. Please authenticate first.");
    }

    void failureAndMissingUserKeepTheSession()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, message);
        SignedInDemoUser f;
        if (!signedIn)
            f.app.appState.clearSession();
        const std::optional<Company> before = f.app.appState.currentCompany();
        f.app.backend.setReply("POST", kConnectPath, FakeReply::json(409, QByteArray(R"({"message": "Taken"})")));
        CompanySetupViewModel viewModel(f.app.context());
        // The task succeeds even when set-up fails; the failure shows only in errorMessage and in
        // the state left unchanged.
        QVERIFY(TestTasks::run(viewModel.createCompanyAndConnectUser(QStringLiteral("Tailspin"), std::nullopt)).succeeded());
        QCOMPARE(viewModel.errorMessage(), std::optional<QString>(message));
        // With no user the count is zero: the view model stops before any request reaches the
        // backend.
        QCOMPARE(f.app.backend.requestsTo("POST", kConnectPath).size(), signedIn ? 1 : 0);
        // Comparing with the company captured before the call shows that the current company stays
        // as it was, whether set or unset.
        QCOMPARE(f.app.appState.currentCompany().has_value(), before.has_value());
        QVERIFY(!f.app.onboardingState.hasCompletedRegistration());
        QCOMPARE(f.companyChanges, 0);
    }

    // What the sheet's form sends: the name and, when typed, the website, both as typed; the
    // fields keep their text through the request and the sheet closes on success.
    void formSendsWhatWasTyped_data()
    {
        QTest::addColumn<AccountSetupView::Kind>("kind");
        QTest::addColumn<QString>("website");
        QTest::newRow("personal, no website") << AccountSetupView::Kind::personalAccount << QString();
        QTest::newRow("personal, website") << AccountSetupView::Kind::personalAccount << QStringLiteral("tailspin.example");
        QTest::newRow("work, website") << AccountSetupView::Kind::workAccount << QStringLiteral("https://www.tailspin.example/about");
    }

    void formSendsWhatWasTyped()
    {
        QFETCH(AccountSetupView::Kind, kind);
        QFETCH(QString, website);
        SignedInDemoUser f;
        f.app.backend.setReply("POST", kConnectPath, FakeReply::json(200, connectedReply(f.user, true)));
        {
            AccountSetupView sheet(kind, f.app.context());
            QTest::keyClicks(named<QLineEdit>(&sheet, QStringLiteral("companyName")), QStringLiteral("Tailspin"));
            // An empty website types nothing, leaving the field blank, so no company_domain is
            // expected for that row.
            QTest::keyClicks(named<QLineEdit>(&sheet, QStringLiteral("companyWebsite")), website);
            QSignalSpy dismissed(&sheet, &AccountSetupView::dismissRequested);
            named<QAbstractButton>(&sheet, QStringLiteral("continueSetup"))->click();
            // dismissRequested marks success here; the wait allows up to five seconds for the
            // reply to be handled.
            QVERIFY(dismissed.wait(5000));
            QJsonObject expected{{"user_id", f.user.id.toString(QUuid::WithoutBraces).toUpper()}, {"company_name", "Tailspin"}};
            if (!website.isEmpty())
                expected.insert(QStringLiteral("company_domain"), website);
            QCOMPARE(f.lastBody(), expected);
            QCOMPARE(named<QLineEdit>(&sheet, QStringLiteral("companyName"))->text(), QStringLiteral("Tailspin"));
            QCOMPARE(named<QLineEdit>(&sheet, QStringLiteral("companyWebsite"))->text(), website);
        }
        QCOMPARE(f.app.appState.currentCompany()->name, QStringLiteral("Tailspin"));
    }

    // Every button of both sheets and of the tutorial shows the keyboard focus as the app's ring.
    void everyButtonShowsTheFocusRing()
    {
        SignedInDemoUser f;
        for (const AccountSetupView::Kind kind : {AccountSetupView::Kind::personalAccount, AccountSetupView::Kind::workAccount}) {
            AccountSetupView sheet(kind, f.app.context());
            // buttonsWithoutFocusRing runs a second time only to build the failure message that
            // lists the offending buttons.
            QVERIFY2(buttonsWithoutFocusRing(&sheet).isEmpty(), qPrintable(buttonsWithoutFocusRing(&sheet).join(QStringLiteral(", "))));
        }
        OnboardingTutorialView tutorial(&f.app.onboardingState, &f.app.appState, QString(), &f.app.tutorialImageLoader);
        QVERIFY2(buttonsWithoutFocusRing(&tutorial).isEmpty(), qPrintable(buttonsWithoutFocusRing(&tutorial).join(QStringLiteral(", "))));
    }

    // Runs the shadow test once per colour-scheme row from addColourSchemeRows.
    void cardsCastTheirShadowsWithoutARim_data() { addColourSchemeRows(); }

    // The set-up sheets' form card casts black at 0.1 blurred over 10, 4 down; the tutorial's card
    // black at 0.2 over 20, 10 down; neither has a light rim. The card's top row is its own fill
    // (a rim shows in dark); below each card, past the reach of a tight shadow, the shadow still
    // darkens the page, more near the card than further off (seen on the light page).
    void cardsCastTheirShadowsWithoutARim()
    {
        QFETCH(ColorScheme, scheme);
        SignedInDemoUser f;
        f.app.appearance.setForcedScheme(scheme);
        // Returns an empty string on success, or a description of the first failed check, so one
        // QVERIFY2 per view reports it. near and far are distances in pixels below the card's
        // bottom edge where the shadow is sampled.
        const auto check = [scheme](QWidget *view, const QString &cardName, int near, int far) {
            view->resize(1200, 900);
            view->show();
            if (!QTest::qWaitForWindowExposed(view))
                return QStringLiteral("%1 not shown").arg(cardName);
            auto *card = named<Surface>(view, cardName);
            if (!card || !card->isVisible())
                return QStringLiteral("no %1 shown").arg(cardName);
            const QImage drawn = view->grab().toImage();
            // The card's shape, aligned to whole pixels and moved into view coordinates, because
            // the grab covers the whole view.
            const QRect shape = card->shapeRect().toAlignedRect().translated(card->mapTo(view, QPoint()));
            const int x = shape.center().x();
            const QColor fill = Color::cardBackground().current();
            // At the card's centre column, the top row must match the card fill within a tolerance
            // of 2; a light rim would show there.
            const QColor top = drawn.pixelColor(x, shape.top());
            if (!nearColour(top, fill, 2))
                return QStringLiteral("%1's top row %2, its fill %3").arg(cardName, top.name(), fill.name());
            // In dark only the rim check runs; the shadow's depth is measured on the light page.
            if (scheme == ColorScheme::dark)
                return QString();
            // How much darker the page is at `below` pixels under the card than at far + 6, a
            // reference point past both samples; a positive value means shadowed. For the form
            // card, near 6 and far 9 compare rows 6 and 9 below the card with row 15.
            const auto shade = [&](int below) {
                return qGray(drawn.pixel(x, shape.bottom() + far + 6)) - qGray(drawn.pixel(x, shape.bottom() + below));
            };
            // The near sample must be at least 3 grey levels darker than the reference and darker
            // than the far sample, so the shadow fades with distance.
            if (shade(near) < 3 || shade(near) <= shade(far))
                return QStringLiteral("%1's shadow: %2 near, %3 further off")
                    .arg(cardName)
                    .arg(shade(near))
                    .arg(shade(far));
            return QString();
        };
        for (const AccountSetupView::Kind kind :
             {AccountSetupView::Kind::personalAccount, AccountSetupView::Kind::workAccount}) {
            AccountSetupView sheet(kind, f.app.context());
            // The form card is sampled 6 and 9 pixels below; the tutorial card, with its larger
            // blur and offset, is sampled at 12 and 20.
            const QString failure = check(&sheet, QStringLiteral("formCard"), 6, 9);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            saveScreenshot(&sheet,
                           kind == AccountSetupView::Kind::workAccount ? QStringLiteral("work-setup-card")
                                                                       : QStringLiteral("personal-setup-card"),
                           scheme);
        }
        OnboardingTutorialView tutorial(&f.app.onboardingState, &f.app.appState, QString(), &f.app.tutorialImageLoader);
        const QString failure = check(&tutorial, QStringLiteral("tutorialCard"), 12, 20);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        saveScreenshot(&tutorial, QStringLiteral("tutorial-card"), scheme);
    }

    // "Continue" is the accent while it can be pressed and the accent at half opacity while it
    // cannot: with no name, and while the company is being created.
    void continueIsPaleWhileItCannotBePressed()
    {
        SignedInDemoUser f;
        f.app.backend.setReply("POST", kConnectPath, FakeReply::json(200, connectedReply(f.user, true)));
        // hold keeps the request pending at the fake backend until release, so the loading look
        // can be seen while the request is in flight.
        f.app.backend.hold("POST", kConnectPath);
        AccountSetupView sheet(AccountSetupView::Kind::workAccount, f.app.context());
        sheet.resize(1000, 900);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        auto *proceed = named<QAbstractButton>(&sheet, QStringLiteral("continueSetup"));
        // Samples the button 12 pixels in from its left edge at half height, from a fresh grab of
        // the sheet on each call.
        const auto fill = [&] {
            return sheet.grab().toImage().pixelColor(proceed->mapTo(&sheet, QPoint(12, proceed->height() / 2)));
        };
        const QColor accent = Color::accentPrimary().current();
        // Half opacity is modelled as an even blend of the card background and the accent, the
        // colour the button shows over the card.
        const QColor pale = Motion::blend(Color::cardBackground().current(), accent, 0.5);
        // With the name still empty, the button starts pale.
        QVERIFY2(nearColour(fill(), pale, 2), qPrintable(fill().name()));
        QTest::keyClicks(named<QLineEdit>(&sheet, QStringLiteral("companyName")), QStringLiteral("Tailspin"));
        QVERIFY2(nearColour(fill(), accent, 2), qPrintable(fill().name()));
        proceed->click();
        // The backend holding exactly one request proves that the click started set-up before the
        // loading look is checked.
        QVERIFY(QTest::qWaitFor([&] { return f.app.backend.heldCount("POST", kConnectPath) == 1; }));
        QVERIFY(sheet.viewModel()->isLoading());
        QVERIFY2(nearColour(fill(), pale, 2), qPrintable(fill().name()));
        QVERIFY(f.app.backend.release("POST", kConnectPath));
        // Releasing the request and waiting for loading to end lets the request finish within the
        // test.
        QVERIFY(QTest::qWaitFor([&] { return !sheet.viewModel()->isLoading(); }, 5000));
    }

    void secondClickWhileCreatingDoesNothing()
    {
        SignedInDemoUser f;
        f.app.backend.setReply("POST", kConnectPath, FakeReply::json(200, connectedReply(f.user, true)));
        f.app.backend.hold("POST", kConnectPath);
        AccountSetupView sheet(AccountSetupView::Kind::personalAccount, f.app.context());
        QTest::keyClicks(named<QLineEdit>(&sheet, QStringLiteral("companyName")), QStringLiteral("Tailspin"));
        auto *proceed = named<QAbstractButton>(&sheet, QStringLiteral("continueSetup"));
        QSignalSpy dismissed(&sheet, &AccountSetupView::dismissRequested);
        proceed->click();
        QVERIFY(QTest::qWaitFor([&] { return f.app.backend.heldCount("POST", kConnectPath) == 1; }));
        // While loading, the button, the name field and the skip button are all disabled.
        QVERIFY(!proceed->isEnabled());
        QVERIFY(!named<QLineEdit>(&sheet, QStringLiteral("companyName"))->isEnabled());
        QVERIFY(!named<QAbstractButton>(&sheet, QStringLiteral("skipForNow"))->isEnabled());
        // Calling the view model directly gets past the disabled button. The call still succeeds
        // but sends no second request, so the count stays at one.
        QVERIFY(TestTasks::run(sheet.viewModel()->createCompanyAndConnectUser(QStringLiteral("Other"), std::nullopt)).succeeded());
        QCOMPARE(f.app.backend.requestsTo("POST", kConnectPath).size(), 1);

        QVERIFY(f.app.backend.release("POST", kConnectPath));
        QVERIFY(dismissed.wait(5000));
        // Only the held request completes, so there is a single company change.
        QCOMPARE(f.companyChanges, 1);
    }

    void failureShowsItsTextAndKeepsTheSheet()
    {
        SignedInDemoUser f;
        f.app.backend.setReply("POST", kConnectPath, FakeReply::json(409, QByteArray(R"({"message": "Taken"})")));
        AccountSetupView sheet(AccountSetupView::Kind::workAccount, f.app.context());
        sheet.show();
        auto *proceed = named<QAbstractButton>(&sheet, QStringLiteral("continueSetup"));
        // Continue starts disabled while the name is empty.
        QVERIFY(!proceed->isEnabled());
        // A name of blanks counts as typed.
        QTest::keyClicks(named<QLineEdit>(&sheet, QStringLiteral("companyName")), QStringLiteral("  "));
        QVERIFY(proceed->isEnabled());
        QSignalSpy dismissed(&sheet, &AccountSetupView::dismissRequested);
        proceed->click();
        // The error row appears only once the failed reply has been handled.
        QVERIFY(QTest::qWaitFor([&] { return named<QWidget>(&sheet, QStringLiteral("errorRow"))->isVisible(); }, 5000));
        QCOMPARE(named<QLabel>(&sheet, QStringLiteral("errorText"))->text(),
                 QStringLiteral("Failed to set up company: Client error (409): Taken"));
        QCOMPARE(dismissed.count(), 0);
        // The name field keeps the typed blanks, untrimmed.
        QCOMPARE(named<QLineEdit>(&sheet, QStringLiteral("companyName"))->text(), QStringLiteral("  "));
        // Abort closes without a request.
        named<QAbstractButton>(&sheet, QStringLiteral("abortButton"))->click();
        QCOMPARE(dismissed.count(), 1);
        // The one request counted is the failed one sent earlier; abort adds none.
        QCOMPARE(f.app.backend.requestsTo("POST", kConnectPath).size(), 1);
    }

    void signUpButtonsOfEachSheet()
    {
        SignedInDemoUser f;
        AccountSetupView personal(AccountSetupView::Kind::personalAccount, f.app.context());
        personal.show();
        QVERIFY(named<QWidget>(&personal, QStringLiteral("signUpGoogle"))->isVisible());
        // The personal sheet has no accordion link at all, so findChild returns null.
        QVERIFY(!named<QWidget>(&personal, QStringLiteral("accordionLink")));
        personal.hide();

        AccountSetupView work(AccountSetupView::Kind::workAccount, f.app.context());
        work.show();
        auto *link = named<QAbstractButton>(&work, QStringLiteral("accordionLink"));
        QVERIFY(!named<QWidget>(&work, QStringLiteral("signUpGoogle"))->isVisible());
        link->click();
        // finishAnimations completes the accordion's expand or collapse, so visibility can be read
        // right after the click.
        finishAnimations(&work);
        QVERIFY(named<QWidget>(&work, QStringLiteral("signUpMicrosoft"))->isVisible());
        link->click();
        finishAnimations(&work);
        QVERIFY(!named<QWidget>(&work, QStringLiteral("signUpMicrosoft"))->isVisible());
    }

    void openSheetHoldsTheMainLayout()
    {
        SignedInDemoUser f;
        QVERIFY(!f.app.appState.isSettingUpAccount());
        {
            // Building the view model marks account set-up in the app state, and destroying it
            // clears the mark, so the flag follows the view model's lifetime.
            CompanySetupViewModel viewModel(f.app.context());
            QVERIFY(f.app.appState.isSettingUpAccount());
        }
        QVERIFY(!f.app.appState.isSettingUpAccount());
    }

    // The legal pages open on the configured web site, over https or over http from this machine.
    void termsLinksOpenTheLegalPages_data()
    {
        QTest::addColumn<QString>("website");
        QTest::addColumn<QStringList>("opened");
        // clang-format off
        QTest::newRow("https") << "https://verbalo.example" << QStringList{"https://verbalo.example/legal/terms-of-service", "https://verbalo.example/legal/privacy-policy"};
        QTest::newRow("local backend") << "http://127.0.0.1:8787" << QStringList{"http://127.0.0.1:8787/legal/terms-of-service", "http://127.0.0.1:8787/legal/privacy-policy"};
        // Plain http is expected to open pages only for the loopback address; another http site
        // and an empty website open nothing.
        QTest::newRow("plain http elsewhere") << "http://verbalo.example" << QStringList{};
        QTest::newRow("no web site") << "" << QStringList{};
        // clang-format on
    }

    void termsLinksOpenTheLegalPages()
    {
        QFETCH(QString, website);
        QFETCH(QStringList, opened);
        FakeAppearance appearance;
        RecordingUrlOpener browser;
        TermsAgreementText terms{QUrl(website)};
        // Pressed from the keyboard: each link takes the focus and answers Space.
        for (const QString &link : {QStringLiteral("termsOfService"), QStringLiteral("privacyPolicy")}) {
            auto *button = terms.findChild<QAbstractButton *>(link);
            // Each link must accept tab focus so it can be reached from the keyboard before Space
            // presses it.
            QVERIFY(button->focusPolicy() & Qt::TabFocus);
            QTest::keyClick(button, Qt::Key_Space);
        }
        QStringList texts;
        // The URLs become strings so that a failed comparison prints them readably, in the order
        // they were opened.
        for (const QUrl &url : browser.opened())
            texts.append(url.toString());
        QCOMPARE(texts, opened);
    }

    // The sentence ends "Privacy Policy." with the full stop close to the link's last letter, as in
    // running text: the ink of the two at most 2 pixels apart (the link's room for its focus ring
    // once put 5 to 8 between them, a space).
    void termsSentenceEndsWithoutAGap()
    {
        FakeAppearance appearance;
        TermsAgreementText terms{QUrl(QStringLiteral("https://verbalo.example"))};
        const QImage image = drawnOnWhite(terms);
        const auto *link = terms.findChild<QWidget *>(QStringLiteral("privacyPolicy"));
        QVERIFY(link);
        // A column counts as inked when any of its pixels is darker than grey 200.
        const auto inked = [&image](int x) {
            for (int y = 0; y < image.height(); ++y) {
                if (qGray(image.pixel(x, y)) < 200)
                    return true;
            }
            return false;
        };
        // From the right: the full stop's ink (the last), the blank before it, then the link's.
        int stop = image.width() - 1;
        // Skip the blank columns from the right edge to the last inked column, the end of the full
        // stop.
        while (stop > link->geometry().left() && !inked(stop))
            --stop;
        // Walk left across the full stop's ink to its first inked column.
        while (stop > link->geometry().left() && inked(stop - 1))
            --stop;
        // Then cross the blank gap to the last inked column of the link's text.
        int linkEnd = stop - 1;
        while (linkEnd > link->geometry().left() && !inked(linkEnd))
            --linkEnd;
        QVERIFY(linkEnd > link->geometry().left() && stop > linkEnd);
        // The full stop is the last thing drawn, after the link's text.
        QVERIFY(stop > link->geometry().center().x());
        // The gap is the count of blank columns between the two inks: link ink ending at column
        // 150 and the stop starting at 153 gives 2.
        QVERIFY2(stop - linkEnd - 1 <= 2, qPrintable(QStringLiteral("gap of %1 pixels").arg(stop - linkEnd - 1)));
    }

    // "By signing in, you agree to the Terms of Service and Privacy Policy." is set as one line of
    // running text: the blanks between its words, around the links too, are those of the same
    // words drawn in one go (the links' room for their focus ring once doubled the space around
    // them).
    void termsSentenceIsSetAsRunningText()
    {
        FakeAppearance appearance;
        TermsAgreementText terms{QUrl(QStringLiteral("https://verbalo.example"))};
        const QImage drawn = drawnOnWhite(terms);

        // The same pieces in their colours and fonts, each where the one before ends (on a whole
        // pixel, as laid out pieces are).
        QImage running(terms.size(), QImage::Format_RGB32);
        running.fill(Qt::white);
        {
            QPainter painter(&running);
            int x = 0;
            // Walks the layout's widgets in order and draws each text with its own font and
            // colour, each starting where the previous piece's advance ended.
            for (int index = 0; index < terms.layout()->count(); ++index) {
                const QWidget *piece = terms.layout()->itemAt(index)->widget();
                if (!piece)
                    continue;
                const auto *label = qobject_cast<const QLabel *>(piece);
                const auto *link = qobject_cast<const QAbstractButton *>(piece);
                const QString text = label ? label->text() : link->text();
                QFont font = piece->font(); // as the style gave it when it was drawn
                // The reference underlines the link text only.
                font.setUnderline(link != nullptr);
                const QFontMetricsF metrics(font);
                painter.setFont(font);
                painter.setPen(link ? SystemColors::blue().current() : label->palette().color(QPalette::WindowText));
                // The baseline is half the height plus half the ascent; only horizontal blanks are
                // compared, so the exact row does not matter.
                painter.drawText(QPointF(x, terms.height() / 2.0 + metrics.ascent() / 2), text);
                // Each advance is rounded to a whole pixel, as laid-out pieces sit on whole
                // pixels.
                x += qRound(metrics.horizontalAdvance(text));
            }
        }

        // The widths of the blanks of three pixels or more between inked columns, left to right.
        const auto blanks = [](const QImage &image) {
            QList<int> widths;
            int inkedBefore = -1;
            for (int x = 0; x < image.width(); ++x) {
                bool inked = false;
                for (int y = 0; y < image.height() && !inked; ++y)
                    inked = qGray(image.pixel(x, y)) < 200;
                if (!inked)
                    continue;
                // Only runs of 3 or more blank columns are recorded, so spaces between words count
                // and the narrower gaps between letters do not; ink at column 40 and then at 45
                // records 4.
                if (inkedBefore >= 0 && x - inkedBefore - 1 >= 3)
                    widths.append(x - inkedBefore - 1);
                inkedBefore = x;
            }
            return widths;
        };
        const QList<int> seen = blanks(drawn);
        const QList<int> due = blanks(running);
        QString report;
        for (const int width : seen)
            report += QString::number(width) + QLatin1Char(' ');
        report += QStringLiteral("where ");
        for (const int width : due)
            report += QString::number(width) + QLatin1Char(' ');
        // Both renderings must show the same number of word gaps, each within one pixel of its
        // counterpart.
        QVERIFY2(seen.size() == due.size(), qPrintable(report));
        for (qsizetype index = 0; index < seen.size(); ++index)
            QVERIFY2(qAbs(seen.at(index) - due.at(index)) <= 1, qPrintable(report));
    }

    void tutorialSlideSet_data()
    {
        QTest::addColumn<bool>("hasCompany");
        QTest::addColumn<CompanyType>("type");
        QTest::addColumn<QString>("lastTitle");
        // Only demoSandbox ends on the ready-to-explore slide; every other type, and no company at
        // all, ends on the real-meetings slide.
        const QString demoLast = QStringLiteral("You're ready to explore");
        const QString companyLast = QStringLiteral("5. Notes & transcript from real meetings");
        QTest::newRow("demo sandbox") << true << CompanyType::demoSandbox << demoLast;
        QTest::newRow("demo") << true << CompanyType::demo << companyLast;
        QTest::newRow("sandbox base") << true << CompanyType::sandboxBase << companyLast;
        QTest::newRow("organization") << true << CompanyType::organization << companyLast;
        QTest::newRow("single user") << true << CompanyType::singleUser << companyLast;
        QTest::newRow("internal") << true << CompanyType::internalControlCompany << companyLast;
        QTest::newRow("no company") << false << CompanyType::organization << companyLast;
    }

    void tutorialSlideSet()
    {
        QFETCH(bool, hasCompany);
        QFETCH(CompanyType, type);
        QFETCH(QString, lastTitle);
        std::optional<Company> company;
        if (hasCompany) {
            company = AppFixture::company();
            company->type = type;
        }
        const QList<TutorialSlide> slides = TutorialSlides::slidesFor(company, QStringLiteral("https://pictures.example/t"));
        QCOMPARE(slides.size(), 6);
        QCOMPARE(slides.first().title, QStringLiteral("Welcome to Verbalo"));
        QCOMPARE(slides.last().title, lastTitle);
        for (const TutorialSlide &slide : slides) {
            // Every slide has three bullets and exactly one of an image URL or an image name, and
            // any URL lies under the base that was passed in.
            QCOMPARE(slide.bullets->size(), 3);
            QCOMPARE(slide.imageURL.has_value(), !slide.imageName.has_value());
            if (slide.imageURL)
                QVERIFY(slide.imageURL->startsWith(QLatin1String("https://pictures.example/t/")));
        }
    }

    void tutorialPagesThroughAndCompletes()
    {
        SignedInDemoUser f;
        // The pictures come from the fake backend, which answers them with an error.
        OnboardingTutorialView tutorial(&f.app.onboardingState, &f.app.appState, f.app.baseURL + QStringLiteral("/tutorial"),
                                        &f.app.tutorialImageLoader);
        tutorial.resize(1200, 900);
        tutorial.show();
        const auto visible = [&](const char *name) {
            auto *child = named<QWidget>(&tutorial, QString::fromLatin1(name));
            return child && child->isVisible();
        };
        const auto counter = [&] { return named<QLabel>(&tutorial, QStringLiteral("slideCounter"))->text(); };
        QCOMPARE(counter(), QStringLiteral("1 of 6"));
        // On the first slide only skip and next are shown; the last slide shows only previous and
        // get started.
        QVERIFY(!visible("previousSlide") && visible("skipTutorial") && visible("nextSlide") && !visible("getStarted"));
        auto *slide = named<TutorialSlideView>(&tutorial, QStringLiteral("TutorialSlideView"));
        // The picture load fails against the fake backend, and a failed picture still keeps its
        // 320-pixel box.
        QVERIFY(QTest::qWaitFor([&] { return slide->picture() == TutorialSlideView::Picture::failed; }, 5000));
        QCOMPARE(named<QWidget>(slide, QStringLiteral("pictureBox"))->height(), 320);

        // Five clicks of next move from slide 1 to slide 6.
        for (int step = 0; step < 5; ++step)
            named<QAbstractButton>(&tutorial, QStringLiteral("nextSlide"))->click();
        QCOMPARE(counter(), QStringLiteral("6 of 6"));
        QVERIFY(visible("previousSlide") && !visible("skipTutorial") && !visible("nextSlide") && visible("getStarted"));
        // The demo set ends with a symbol, not a picture.
        slide = named<TutorialSlideView>(&tutorial, QStringLiteral("TutorialSlideView"));
        // The last slide shows a symbol in a 200-pixel box instead of a picture.
        QCOMPARE(slide->picture(), TutorialSlideView::Picture::symbol);
        QCOMPARE(named<QWidget>(slide, QStringLiteral("pictureBox"))->height(), 200);
        named<QAbstractButton>(&tutorial, QStringLiteral("previousSlide"))->click();
        QCOMPARE(counter(), QStringLiteral("5 of 6"));
        // Going back does not complete the tutorial. Only get started does, and it also stores
        // hasCompletedTutorial in the settings.
        QVERIFY(!f.app.onboardingState.hasCompletedTutorial());
        named<QAbstractButton>(&tutorial, QStringLiteral("nextSlide"))->click();
        named<QAbstractButton>(&tutorial, QStringLiteral("getStarted"))->click();
        QVERIFY(f.app.onboardingState.hasCompletedTutorial());
        QCOMPARE(f.app.settings.value(QStringLiteral("hasCompletedTutorial")).toBool(), true);
    }

    // The pictures of the current colour scheme, and the other set once the scheme changes.
    void tutorialAsksForThePicturesOfTheScheme()
    {
        SignedInDemoUser f;
        f.app.appearance.setForcedScheme(ColorScheme::dark);
        OnboardingTutorialView tutorial(&f.app.onboardingState, &f.app.appState, f.app.baseURL + QStringLiteral("/tutorial"),
                                        &f.app.tutorialImageLoader);
        tutorial.resize(1200, 900);
        tutorial.show();
        const auto asked = [&](const QString &path) {
            return QTest::qWaitFor([&] { return !f.app.backend.requestsTo("GET", path).isEmpty(); }, 5000);
        };
        // Pictures are requested under base/scheme/file, so forcing the light scheme must bring a
        // request for the light copy.
        QVERIFY(asked(QStringLiteral("/tutorial/dark/answer_and_notes.png")));
        f.app.appearance.setForcedScheme(ColorScheme::light);
        QVERIFY(asked(QStringLiteral("/tutorial/light/answer_and_notes.png")));
        // The scheme change reloads the pictures without leaving the first slide.
        QCOMPARE(tutorial.currentSlide(), 0);
    }

    void tutorialClosesFromAnySlide_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("close") << QStringLiteral("closeTutorial");
        QTest::newRow("skip") << QStringLiteral("skipTutorial");
    }

    void tutorialClosesFromAnySlide()
    {
        QFETCH(QString, button);
        SignedInDemoUser f;
        OnboardingTutorialView tutorial(&f.app.onboardingState, &f.app.appState, QString(), &f.app.tutorialImageLoader);
        // Moving past the first slide checks that each button ends the tutorial from a later slide
        // too.
        named<QAbstractButton>(&tutorial, QStringLiteral("nextSlide"))->click();
        named<QAbstractButton>(&tutorial, button)->click();
        QVERIFY(f.app.onboardingState.hasCompletedTutorial());
    }
};

QTEST_MAIN(AccountSetupTest)
#include "tst_account_setup.moc"
