// The onboarding's motion on a test clock (each animation paused and its time set by the test):
// the tutorial's slide change and page dots on their springs, the recommendation box's accordion,
// and the company button's hover growth and shadow. Frames at a quarter, half and three quarters
// of each go to VERBALO_SCREENSHOT_DIR when it is set.
#include "onboarding/auth_recommendation_box.h"
#include "onboarding/company_creation_button.h"
#include "onboarding/onboarding_tutorial_view.h"
#include "onboarding/page_dots.h"
#include "support/animations.h"
#include "support/app_fixture.h"
#include "support/screenshot.h"
#include "ui/motion.h"
#include "ui/symbol_label.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Delivers pending posted events, then deferred deletions, which are only sent when asked for by
// type, then runs the event loop once so layouts and geometry catch up before a measurement.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A plain light window to lay a view into.
struct Window
{
    QWidget window;
    // Declared after window so it is built with the window already constructed, and owned by it as
    // its parent.
    QVBoxLayout *layout = new QVBoxLayout(&window);

    explicit Window(QSize size)
    {
        // The filled white background lets shadowBelow treat any non-white pixel as shadow and
        // keeps saved frames plain.
        window.setAutoFillBackground(true);
        QPalette colours = window.palette();
        colours.setColor(QPalette::Window, Qt::white);
        window.setPalette(colours);
        window.resize(size);
    }

    bool show()
    {
        window.show();
        // Returns false if the window is not exposed in time, which callers pass to QVERIFY.
        return QTest::qWaitForWindowExposed(&window);
    }

    // Searches the whole window by object name and returns null when none is found.
    QWidget *standIn() const { return window.findChild<QWidget *>(QStringLiteral("transitionStandIn")); }
};

// The tutorial of a demo-sandbox user, whose last slide has no picture and a lower box.
struct Tutorial
{
    AppFixture app;
    Window shown{QSize(1200, 900)};
    OnboardingTutorialView *view = nullptr;

    bool show()
    {
        Company demo = AppFixture::company();
        demo.type = CompanyType::demoSandbox;
        // The user is signed in with the demo-sandbox company before the view is built.
        app.signIn(AppFixture::user(), demo);
        view = new OnboardingTutorialView(&app.onboardingState, &app.appState,
                                          QStringLiteral("http://127.0.0.1:9/tutorial"), &app.tutorialImageLoader);
        shown.layout->setContentsMargins(0, 0, 0, 0);
        shown.layout->addWidget(view);
        return shown.show();
    }

    PageDots *dots() const { return view->findChild<PageDots *>(); }
};

// Progress points at which each animation is sampled and a frame saved.
constexpr double kFractions[] = {0.25, 0.5, 0.75};

QString percent(double fraction)
{
    // Turns a fraction into the whole percent used in frame names, for example 0.25 into "25".
    return QString::number(qRound(fraction * 100));
}

} // namespace

class OnboardingMotionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Registers the app_images resource ahead of the views that use its images.
    void initTestCase() { Q_INIT_RESOURCE(app_images); }

    // The slide's room moves from the old slide's height to the new one's on the spring of
    // response 0.4 and damping 0.8, over its 550 ms.
    void slideChangesOnItsSpring()
    {
        Tutorial tutorial;
        QVERIFY(tutorial.show());
        QVERIFY(activeAnimations(&tutorial.shown.window).isEmpty());
        // Four advances, each run to its end and settled, reach the slide before the last with
        // nothing in flight, so only the fifth advance is measured.
        for (int slide = 0; slide < 4; ++slide) {
            tutorial.view->advance();
            finishAnimations(&tutorial.shown.window);
            settle();
        }
        const int before = tutorial.view->findChild<QWidget *>(QStringLiteral("slideFrame"))->height();
        tutorial.view->advance();
        QCOMPARE(tutorial.view->currentSlide(), 5);
        QVariantAnimation *animation = pausedAnimation(&tutorial.shown.window, QStringLiteral("transitionAnimation"));
        QVERIFY(animation);
        QCOMPARE(animation->duration(), 550);
        const Motion::Spring spring{0.4, 0.8};
        const int after = tutorial.view->findChild<QWidget *>(QStringLiteral("slideFrame"))->height();
        QCOMPARE(tutorial.shown.standIn()->height(), before);
        // The last slide, without a picture, must come out more than 100 pixels shorter than the
        // one before.
        QVERIFY2(after > 0 && before - after > 100, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        for (const double fraction : kFractions) {
            // Times are truncated to whole milliseconds, for example int(550 * 0.25) = 137.
            animation->setCurrentTime(int(550 * fraction));
            settle();
            // valueAt takes seconds, so 0.55 * fraction is the elapsed time; at fraction 0.5 that
            // is 0.275 s. The one-pixel tolerance allows for whole-pixel heights.
            const double expected = before + (after - before) * spring.valueAt(0.55 * fraction);
            QVERIFY2(std::abs(tutorial.shown.standIn()->height() - expected) <= 1.0,
                     qPrintable(QStringLiteral("%1 vs %2").arg(tutorial.shown.standIn()->height()).arg(expected)));
            saveFrame(&tutorial.shown.window, QStringLiteral("tutorial-slide-") + percent(fraction));
        }
        animation->setCurrentTime(550);
        settle();
        // Once done, the real slide frame holds the new height and is visible.
        QCOMPARE(tutorial.view->findChild<QWidget *>(QStringLiteral("slideFrame"))->height(), after);
        QVERIFY(tutorial.view->findChild<QWidget *>(QStringLiteral("slideFrame"))->isVisible());
    }

    // The current dot's width moves from 8 to 24 (and the old one's back) on the spring of
    // response 0.3 and damping 0.825; going back moves them the other way.
    void dotsMoveOnTheirSpring()
    {
        Tutorial tutorial;
        QVERIFY(tutorial.show());
        PageDots *dots = tutorial.dots();
        // At the first slide the current dot is 24 wide and the others 8.
        QCOMPARE(dots->dotRect(0).width(), 24.0);
        QCOMPARE(dots->dotRect(1).width(), 8.0);
        tutorial.view->advance();
        // The dots animation is looked up on the dots widget itself, not on the window.
        QVariantAnimation *animation = pausedAnimation(dots, QStringLiteral("pageDotsAnimation"));
        QVERIFY(animation);
        QCOMPARE(animation->duration(), 400);
        const Motion::Spring spring{0.3, 0.825};
        for (const double fraction : kFractions) {
            animation->setCurrentTime(int(400 * fraction));
            const double moved = spring.valueAt(0.4 * fraction);
            // The 16-pixel difference is shared: the new dot gains what the old one loses, so at
            // moved = 1 they end at 24 and 8.
            QVERIFY(std::abs(dots->dotRect(1).width() - (8 + 16 * moved)) < 0.01);
            QVERIFY(std::abs(dots->dotRect(0).width() - (24 - 16 * moved)) < 0.01);
        }
        animation->setCurrentTime(400);
        QCOMPARE(dots->dotRect(1).width(), 24.0);
        QCOMPARE(dots->dotRect(0).width(), 8.0);
        // The forward animation is finished first so the backward one starts from settled widths.
        finishAnimations(&tutorial.shown.window);

        tutorial.view->showPreviousSlide();
        animation = pausedAnimation(dots, QStringLiteral("pageDotsAnimation"));
        QVERIFY(animation);
        // Halfway (200 of 400 ms), only loose bounds are checked for the reverse direction.
        animation->setCurrentTime(200);
        QVERIFY(dots->dotRect(0).width() > 20 && dots->dotRect(1).width() < 12);
        finishAnimations(&tutorial.shown.window);
        QCOMPARE(dots->dotRect(0).width(), 24.0);
        QVERIFY(activeAnimations(&tutorial.shown.window).isEmpty());
    }

    // The accordion: the sign-up stack's room opens as it fades in from the top, and the chevron
    // turns 0 -> 180 degrees, both with the default animation (ease-in-out, 0.35 s); closing runs
    // it back.
    void accordionOpensAndCloses()
    {
        AppFixture app; // the appearance and the configuration the terms line links to
        Window shown(QSize(520, 400));
        auto *box =
            new AuthRecommendationBox(QStringLiteral("exclamationmark.circle"), QStringLiteral("Recommended"),
                                      QStringLiteral("Sign up with your work account to connect your calendar."), false,
                                      QStringLiteral("Not your work email?"));
        shown.layout->addWidget(box);
        shown.layout->addStretch();
        QVERIFY(shown.show());
        QVERIFY(activeAnimations(&shown.window).isEmpty());
        auto *chevron = box->findChild<SymbolLabel *>(QStringLiteral("chevron.down"));
        QWidget *google = box->findChild<QWidget *>(QStringLiteral("signUpGoogle"));
        // Closed at first: the sign-up button is hidden.
        QVERIFY(!google->isVisible());

        box->findChild<QAbstractButton *>(QStringLiteral("accordionLink"))->click();
        QVERIFY(box->isAccordionOpen());
        // The room animation belongs to the window and the chevron's turn to the box; both must
        // exist, paused, after one click.
        QVariantAnimation *room = pausedAnimation(&shown.window, QStringLiteral("transitionAnimation"));
        QVariantAnimation *turn = pausedValueAnimation(box, QStringLiteral("chevronTurn"));
        QVERIFY(room && turn);
        QCOMPARE(room->duration(), 350);
        QCOMPARE(turn->duration(), 350);
        const int full = google->parentWidget()->height();
        QVERIFY(full > 80);
        for (const double fraction : kFractions) {
            room->setCurrentTime(int(350 * fraction));
            turn->setCurrentTime(int(350 * fraction));
            settle();
            // The same truncated time is used on both sides, for example 87 / 350 for the quarter
            // rather than exactly 0.25.
            const double eased = Motion::easeInOut().valueForProgress(int(350 * fraction) / 350.0);
            QVERIFY(std::abs(chevron->rotation() - 180 * eased) < 0.01);
            QVERIFY(std::abs(shown.standIn()->height() - full * eased) <= 1.0);
            saveFrame(&shown.window, QStringLiteral("accordion-open-") + percent(fraction));
        }
        finishAnimations(&shown.window);
        settle();
        QCOMPARE(chevron->rotation(), 180.0);
        QVERIFY(google->isVisible());

        box->findChild<QAbstractButton *>(QStringLiteral("accordionLink"))->click();
        room = pausedAnimation(&shown.window, QStringLiteral("transitionAnimation"));
        turn = pausedValueAnimation(box, QStringLiteral("chevronTurn"));
        QVERIFY(room && turn);
        // At 175 ms, half of 350, closing is expected to have undone exactly half the turn and
        // half the room.
        room->setCurrentTime(175);
        turn->setCurrentTime(175);
        settle();
        QVERIFY(std::abs(chevron->rotation() - 90) < 0.01);
        QVERIFY(std::abs(shown.standIn()->height() - full / 2.0) <= 1.0);
        finishAnimations(&shown.window);
        settle();
        QCOMPARE(chevron->rotation(), 0.0);
        // After closing, the button is hidden again and no animation remains.
        QVERIFY(!google->isVisible());
        QVERIFY(activeAnimations(&shown.window).isEmpty());
    }

    // "Create my company workspace" grows to 1.01 under the pointer over 0.2 s (ease-in-out) while
    // the form is valid, and casts its accent shadow only then.
    void companyButtonGrowsAndCastsItsShadowWhileValid()
    {
        AppFixture app;
        Window shown(QSize(500, 200));
        shown.layout->setContentsMargins(40, 40, 40, 40);
        // The builder calls return the button, so it is created, decorated and kept in one chain.
        auto *button = (new CompanyCreationButton(QStringLiteral("Create my company workspace"), 42, 15))
                           ->withAccentShadow()
                           ->withHoverGrowth();
        shown.layout->addWidget(button);
        shown.layout->addStretch();
        QVERIFY(shown.show());
        // No real pointer moves in a test, so enter and leave events are sent straight to the
        // button, entering at (5, 5) in its own coordinates.
        const auto pointer = [button](QEvent::Type type) {
            if (type == QEvent::Enter) {
                QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
                QCoreApplication::sendEvent(button, &enter);
            } else {
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(button, &leave);
            }
        };
        // Grabs the window and tests the pixel three below the button's bottom centre; on the
        // white background any other colour counts as shadow.
        const auto shadowBelow = [&] {
            const QImage frame = shown.window.grab().toImage();
            const QPoint below(button->geometry().center().x(), button->geometry().bottom() + 3);
            return frame.pixelColor(below) != QColor(Qt::white);
        };

        // Not valid: no growth, no shadow.
        button->setFormState(false, false);
        pointer(QEvent::Enter);
        finishAnimations(button);
        QCOMPARE(button->scale(), 1.0);
        QVERIFY(!shadowBelow());
        pointer(QEvent::Leave);
        finishAnimations(button);

        button->setFormState(true, false);
        // The shadow appears as soon as the form is valid, before any hover.
        QVERIFY(shadowBelow());
        pointer(QEvent::Enter);
        QVariantAnimation *growth = pausedValueAnimation(button, QStringLiteral("hoverGrowth"));
        QVERIFY(growth);
        QCOMPARE(growth->duration(), 200);
        // Scale follows 1 + 0.01 times the eased progress; at 100 ms that is 1 + 0.01 *
        // easeInOut(0.5).
        for (const int time : {50, 100, 150}) {
            growth->setCurrentTime(time);
            QVERIFY(std::abs(button->scale() - (1 + 0.01 * Motion::easeInOut().valueForProgress(time / 200.0))) < 1e-6);
        }
        growth->setCurrentTime(200);
        // At the end the scale must equal the class's own hover constant exactly.
        QCOMPARE(button->scale(), CompanyCreationButton::kHoverScale);
        pointer(QEvent::Leave);
        finishAnimations(button);
        QCOMPARE(button->scale(), 1.0);
        QVERIFY(activeAnimations(&shown.window).isEmpty());
    }
};

// QTEST_MAIN builds a full application, which the widgets and window grabs here need.
QTEST_MAIN(OnboardingMotionTest)
#include "tst_onboarding_motion.moc"
