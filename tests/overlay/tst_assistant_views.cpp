// The pill, its menu and the instant-answer panel: what a press on the pill does, the menu's
// rows, and what the panel shows at each moment of a question (with the real view model over a
// scripted backend); screenshots of each in both schemes.
#include "overlay/in_meeting_menu_view.h"
#include "overlay/instant_answer_view.h"
#include "overlay/instant_answer_view_model.h"
#include "overlay/meeting_assistant_view.h"
#include "overlay/overlay_drag_helper.h"
#include "overlay/overlay_panel.h"
#include "overlay/overlay_placement.h"
#include "overlay_doubles.h"
#include "support/animations.h"
#include "support/fake_appearance.h"
#include "support/fake_delay.h"
#include "support/fake_window_system.h"
#include "support/screenshot.h"
#include "support/shared_image_loader.h"
#include "ui/animated_value.h"
#include "ui/appearance.h"
#include "ui/clamped_label.h"
#include "ui/motion.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtTest>

// Drives the meeting pill, its in-meeting menu and the instant-answer panel as real widgets inside
// a gradient Backdrop, checking both behaviour and pixels. Clicks builds a pill whose callbacks
// append strings to a list, and routes the pill's clicks through an OverlayDragHelper over a fake
// window system. Panel builds the real view model over a fake transcription, a fake answer API and
// a fake delay, so each reply or failure is released by the test. Input comes from
// pressMoveRelease and sendMouse, and animations are stepped by setting their QVariantAnimation
// time directly. Declaring ColorScheme as a metatype lets it be a data column for the screenshot
// rows.
Q_DECLARE_METATYPE(ColorScheme)

namespace {

// A desktop-like backdrop to photograph the translucent views on.
class Backdrop : public QWidget
{
public:
    // The 24-point margins on every side leave gradient showing around the content, so its
    // translucent edges have something to be seen against; adding the content to the layout
    // reparents it to the backdrop, which then owns it.
    explicit Backdrop(QWidget *content)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addWidget(content);
    }

protected:
    // The scheme is read on every paint, so forcing a scheme before a grab repaints the backdrop
    // to match; the gradient runs diagonally from the top-left corner to the bottom-right one.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        const bool dark = Appearance::shared()->colorScheme() == ColorScheme::dark;
        gradient.setColorAt(0, dark ? QColor(0x20, 0x26, 0x35) : QColor(0xcf, 0xdc, 0xef));
        gradient.setColorAt(1, dark ? QColor(0x3a, 0x2a, 0x4a) : QColor(0xf1, 0xe4, 0xf6));
        painter.fillRect(rect(), gradient);
    }
};

// Pills whose actions are recorded, dragged by their row as the controller sets them up.
// The live meeting's calendar event, which tells the menu when it changes.
class EventSource : public QObject
{
    Q_OBJECT

public:
    // What the menu's lookup callback returns; nullopt means no calendar event, which the tests
    // expect to leave "Meeting Prep" disabled.
    std::optional<QString> eventId;

    // The id is stored before the signal goes out, so any slot that asks for the event during the
    // emission already sees the new one.
    void change(std::optional<QString> id)
    {
        eventId = std::move(id);
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();
};

// Records each pill and menu action as a string in `done`, in the order they happen. Members are
// built in declaration order, so `windows` exists before `placement` is built over it.
struct Clicks
{
    QStringList done;
    FakeWindowSystem windows;
    OverlayPanel panel;
    OverlayPlacement placement{windows};
    EventSource event;

    // Sets the event id before building the pill, so a menu opened later reads it at once. The
    // returned pill has no parent: each test hands it to a Backdrop, which takes ownership.
    MeetingAssistantView *pill(std::optional<QString> eventId = std::nullopt)
    {
        event.eventId = std::move(eventId);
        // The four callables are, in order: open the help centre, look up the event, prepare for
        // an event by id, and subscribe to changes. The subscription connects with `context` as
        // receiver, so the callback stops being called once that object is destroyed.
        InMeetingMenuActions menu{[this] { done.append(QStringLiteral("help")); }, [this] { return event.eventId; },
                                  [this](const QString &id) { done.append(QStringLiteral("prep ") + id); },
                                  [this](QObject *context, std::function<void()> changed) {
                                      QObject::connect(&event, &EventSource::changed, context, std::move(changed));
                                  }};
        // The pill is given no transcription here; the screenshots build one with a
        // FakeLiveTranscription instead.
        auto *pill = new MeetingAssistantView([this] { done.append(QStringLiteral("expand")); },
                                              [this] { done.append(QStringLiteral("end")); }, menu, nullptr);
        auto *drag = new OverlayDragHelper(*pill->row(), panel, placement, MeetingViewMode::assistant);
        // Clicks reach the pill only through the drag helper's clicked signal, which is why a
        // press moved past the click tolerance does nothing, as the "a drag" rows show.
        QObject::connect(drag, &OverlayDragHelper::clicked, pill, &MeetingAssistantView::clickAt);
        return pill;
    }
};

// Press at x on the row's glass, move by `moved` points, (check,) release.
void pressMoveRelease(MeetingAssistantView *pill, int x, int moved, const std::function<void()> &beforeRelease = {})
{
    QWidget *row = pill->row();
    // x is measured from the left of the row's contents, the same origin the data rows' x values
    // use, and y sits 20 points down into the row.
    const QPoint start = row->contentsRect().topLeft() + QPoint(x, 20);
    QTest::mousePress(row, Qt::LeftButton, {}, start);
    // With moved at 0 no move event is sent at all. The move carries the left button as held, with
    // no button of its own, as a drag in progress does.
    if (moved > 0) {
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(moved, 0)),
                         QPointF(row->mapToGlobal(start + QPoint(moved, 0))), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(row, &move);
    }
    // Runs after the press and any move but before the release, so checks made here see the state
    // before the release acts.
    if (beforeRelease)
        beforeRelease();
    // Released at the moved point, so when moved is 2 a press at x 99 ends at x 101.
    QTest::mouseRelease(row, Qt::LeftButton, {}, start + QPoint(moved, 0));
}

// Members are built in order, so the three fakes exist before the view model is built over them,
// and the window is built last with the view as its content. `closed` counts calls of the panel's
// close callback.
struct Panel
{
    FakeLiveTranscription transcription;
    FakeInstantAnswerAPI api;
    FakeDelay delay;
    int closed = 0;
    InstantAnswerView *view =
        new InstantAnswerView(new InstantAnswerViewModel(&transcription, api, delay), [this] { ++closed; });
    Backdrop window{view};

    // Showing the window on construction means every check and layout happens on a visible panel.
    Panel() { window.show(); }
    // Releasing the fake delay is what moves an activated panel from loading to "Analyzing
    // question..." and starts the answer and options calls; processing events afterwards lets
    // queued updates reach the view.
    void elapse()
    {
        delay.elapse();
        QCoreApplication::processEvents();
    }
    // Events are processed first so that replies handed to the fakes just before the call have
    // been shown. With `placeholders` left at 0, the panel must show no placeholder rows.
    void expect(const QString &question, const QString &answerArea, bool otherQuestions, int placeholders = 0)
    {
        QCoreApplication::processEvents();
        QCOMPARE(view->questionText(), question);
        QCOMPARE(view->answerAreaText(), answerArea);
        QCOMPARE(view->showsOtherQuestions(), otherQuestions);
        QCOMPARE(view->placeholderCount(), placeholders);
    }
};

// The animation that moves `value`; its time is the test's to set.
QVariantAnimation *animationOf(AnimatedValue *value)
{
    // Takes the first QVariantAnimation found among the value's children. A null value gives null
    // instead of a crash, so a wrong object name fails the following QVERIFY.
    return value ? value->findChild<QVariantAnimation *>() : nullptr;
}

// A mouse event of the server's at a place of the screen at a time, to a widget at a place of its own.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint local, QPoint global, quint64 timestamp)
{
    // A release holds no button, while a press or a double click holds the left button; the
    // event's own button is always the left one.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // The local point also serves as the scene point, while the global point is given separately,
    // so an event can claim a screen position other than the widget's actual place, as the
    // double-click test needs.
    QMouseEvent event(type, QPointF(local), QPointF(local), QPointF(global), Qt::LeftButton, buttons, {});
    // An explicit timestamp lets the double-click time be judged against the test's own numbers
    // instead of the real clock.
    event.setTimestamp(timestamp);
    QCoreApplication::sendEvent(widget, &event);
}

// The panel's answer text is compared to this string exactly, so it shows as the raw text the API
// returned.
const QString kAnswer =
    QStringLiteral("The **business** plan costs $1,450 per month.\n\nSource: **Pricing sheet 2025** · Plans");

} // namespace

class AssistantViewsTest : public QObject
{
    Q_OBJECT

    // What the views share in the app: the appearance and an image loader (fetching nothing here).
    FakeAppearance m_appearance;
    SharedImageLoader m_images;

private Q_SLOTS:
    // Registers the app_images resource built into the test binary, so the views' images resolve
    // from it.
    void initTestCase() { Q_INIT_RESOURCE(app_images); }
    // Runs after each test function, so a scheme forced by the screenshots does not carry over
    // into later tests.
    void cleanup() { Appearance::shared()->setForcedScheme(std::nullopt); }

    // The action is chosen by where the press began and taken on the release. The logo covers x 10
    // to 99, the menu button 100 to 147, and the end control 148 through the right-most inset at
    // 200. "logo, moved 2" presses at 99 and releases at 101, over the menu button, yet still
    // expands. A move of 2 points stays a click and 3 becomes a drag, so any dragged row does
    // nothing.
    void aPressActsOnReleaseByWhereItBegan_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("moved");
        QTest::addColumn<QStringList>("done");
        QTest::addColumn<bool>("menuShown");
        QTest::newRow("logo") << 10 << 0 << QStringList{"expand"} << false;
        QTest::newRow("logo, moved 2") << 99 << 2 << QStringList{"expand"} << false;
        QTest::newRow("logo, moved 3: a drag") << 40 << 3 << QStringList{} << false;
        QTest::newRow("menu button") << 100 << 0 << QStringList{} << true;
        QTest::newRow("menu button's last point") << 147 << 0 << QStringList{} << true;
        QTest::newRow("end control") << 148 << 0 << QStringList{"end"} << false;
        QTest::newRow("right-most inset") << 200 << 0 << QStringList{"end"} << false;
        QTest::newRow("end control, dragged") << 170 << 10 << QStringList{} << false;
    }

    void aPressActsOnReleaseByWhereItBegan()
    {
        QFETCH(int, x);
        QFETCH(int, moved);
        QFETCH(QStringList, done);
        QFETCH(bool, menuShown);
        // `clicks` is declared before `window`, so the window, and with it the pill, is destroyed
        // first, while the callbacks' captured object still exists.
        Clicks clicks;
        MeetingAssistantView *pill = clicks.pill();
        Backdrop window(pill);
        window.show();
        pressMoveRelease(pill, x, moved, [&] {
            QVERIFY(clicks.done.isEmpty()); // nothing before the release
            QVERIFY(!pill->isMenuShown());
        });
        QCOMPARE(clicks.done, done);
        QCOMPARE(pill->isMenuShown(), menuShown);
        // A drag is a move beyond the helper's tolerance, and only a drag stores a position in the
        // placement.
        const bool dragged = moved > OverlayDragHelper::kClickTolerance;
        QCOMPARE(clicks.placement.assistantPosition().has_value(), dragged); // a drag's end is remembered
        // x 204 lies past the right-most inset at 200, so it belongs to no area of the pill.
        QCOMPARE(MeetingAssistantView::areaAt(204), MeetingAssistantView::Area::outside);
    }

    void theMenuOpensTheHelpCentreAndTheMeetingsPreparation()
    {
        Clicks clicks;
        MeetingAssistantView *pill = clicks.pill(QStringLiteral("event-9"));
        Backdrop window(pill);
        window.show();
        // x 120 falls inside the menu button, 100 to 147, so this press opens the menu.
        pressMoveRelease(pill, 120, 0);
        QVERIFY(pill->isMenuShown());
        QVERIFY(pill->menu()->meetingPrepButton()->isEnabled());
        // click() emits the buttons' signals directly, without mouse events, so the recorded order
        // is simply the order of the two calls.
        pill->menu()->helpCenterButton()->click();
        pill->menu()->meetingPrepButton()->click();
        QCOMPARE(clicks.done, (QStringList{QStringLiteral("help"), QStringLiteral("prep event-9")}));
        // A second press on the menu button closes the menu again.
        pressMoveRelease(pill, 120, 0);
        QVERIFY(!pill->isMenuShown());

        // Without a calendar event "Meeting Prep" is dimmed and does nothing.
        Clicks without;
        MeetingAssistantView *plain = without.pill();
        Backdrop other(plain);
        other.show();
        pressMoveRelease(plain, 120, 0);
        QVERIFY(!plain->menu()->meetingPrepButton()->isEnabled());
        // A real mouse click on a disabled button produces no click, so nothing is recorded.
        QTest::mouseClick(plain->menu()->meetingPrepButton(), Qt::LeftButton);
        QVERIFY(without.done.isEmpty());
    }

    void theLogoGrowsUnderThePointer()
    {
        Clicks clicks;
        MeetingAssistantView *pill = clicks.pill();
        Backdrop window(pill);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PillLogo *logo = pill->logo();
        // The glass is 92 by 40 and is set in by kRoom from the widget's top and left, which
        // leaves room for the glass to grow into when hovered.
        QCOMPARE(logo->glassRect().toRect(), QRect(PillLogo::kRoom, PillLogo::kRoom, 92, 40));
        // The logo's glass starts where clicks on the logo start: 8 points into the row's glass.
        QCOMPARE(logo->mapTo(pill->row(), QPoint(PillLogo::kRoom, PillLogo::kRoom))
                     - pill->row()->contentsRect().topLeft(),
                 QPoint(8, 6));
        // The room left of the glass, halfway down: clear at rest, covered by the grown glass.
        const auto edgeAlpha = [logo] { return logo->grab().toImage().pixelColor(0, logo->height() / 2).alpha(); };
        // The alpha at rest is taken before any hover, so the later comparisons measure how far
        // the hovered glass spreads.
        QCOMPARE(logo->scale(), 1.0);
        const int restAlpha = edgeAlpha();

        // The point 40,20 lies inside the glass, so the enter event counts as hovering the logo.
        QEnterEvent enter(QPointF(40, 20), QPointF(40, 20), logo->mapToGlobal(QPointF(40, 20)));
        QCoreApplication::sendEvent(logo, &enter);
        // The scale animates in real time here, so QTRY polls until it reaches the hover scale.
        QTRY_COMPARE(logo->scale(), PillLogo::kHoverScale);
        QVERIFY2(edgeAlpha() > restAlpha,
                 qPrintable(QStringLiteral("%1 at rest, %2 hovered").arg(restAlpha).arg(edgeAlpha())));

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(logo, &leave);
        // Once the pointer leaves, the scale returns to 1 and the edge pixel matches the rest
        // value exactly.
        QTRY_COMPARE(logo->scale(), 1.0);
        QCOMPARE(edgeAlpha(), restAlpha);
    }

    void meetingPrepFollowsTheEventWhileTheMenuIsOpen()
    {
        Clicks clicks;
        MeetingAssistantView *pill = clicks.pill();
        Backdrop window(pill);
        window.show();
        pressMoveRelease(pill, 120, 0);
        QVERIFY(pill->isMenuShown());
        QAbstractButton *prep = pill->menu()->meetingPrepButton();
        QVERIFY(!prep->isEnabled());

        // The button is enabled straight after change(), with no event processing, because the
        // signal reaches the menu's subscription synchronously on the same thread; the menu does
        // not need to be reopened.
        clicks.event.change(QStringLiteral("event-4"));
        QVERIFY(prep->isEnabled());
        QTest::mouseClick(prep, Qt::LeftButton);
        QCOMPARE(clicks.done, QStringList{QStringLiteral("prep event-4")});

        clicks.event.change(std::nullopt);
        QVERIFY(!prep->isEnabled());
        QTest::mouseClick(prep, Qt::LeftButton);
        // The click on the disabled button records nothing further and leaves the menu open.
        QCOMPARE(clicks.done, QStringList{QStringLiteral("prep event-4")});
        QVERIFY(pill->isMenuShown());
    }

    void thePanelFollowsTheQuestionThroughItsStates()
    {
        Panel panel;
        panel.transcription.setTranscript({liveLine(QStringLiteral("Do you support SSO?")),
                                           liveLine(QStringLiteral("what does the business plan cost per month"))});
        // Before activation, the panel shows its prompt and offers no other questions.
        panel.expect(QStringLiteral("Ask a question"), QStringLiteral("Ask a question to get started"), false);

        // Activation shows the loading text at once, but the question stays "Ask a question" until
        // the delay is released.
        panel.view->activate();
        panel.expect(QStringLiteral("Ask a question"), QStringLiteral("Generating answer..."), false);
        panel.elapse();
        // After the delay, the question reads as being analysed and three placeholder rows stand
        // in the other-questions list while both calls are pending.
        panel.expect(QStringLiteral("Analyzing question..."), QStringLiteral("Generating answer..."), true, 3);

        // The answer and the options come from separate calls, answered one at a time; the answer
        // is shown as soon as it arrives, while the question is still being analysed.
        panel.api.last(PendingAnswerCall::Kind::answer)->reply(answerReply(kAnswer));
        panel.expect(QStringLiteral("Analyzing question..."), kAnswer, true, 3);

        panel.api.last(PendingAnswerCall::Kind::options)
            ->reply(optionsReply(QStringLiteral("What does the business plan cost per month"),
                                 {QStringLiteral("Do you support SSO?"), QStringLiteral("Where is our data hosted?")}));
        // The options reply supplies the question text and replaces the three placeholders with
        // two buttons, one for each option.
        panel.expect(QStringLiteral("What does the business plan cost per month"), kAnswer, true);
        QCOMPARE(panel.view->optionButtons().size(), 2);

        // Choosing an option: its question at once, the answer loading, the previous question first.
        panel.view->optionButtons().at(1)->click();
        panel.expect(QStringLiteral("Where is our data hosted?"), QStringLiteral("Generating answer..."), true);
        // The question just left behind moves to the front of the option list.
        QCOMPARE(panel.view->optionButtons().at(0)->text(),
                 QStringLiteral("What does the business plan cost per month"));
        // A failed chosen-question call shows the error in the answer area with the "Failed to get
        // answer: " prefix.
        panel.api.last(PendingAnswerCall::Kind::chosenQuestion)
            ->fail(APIError::serverError(503, QStringLiteral("busy")));
        QVERIFY(panel.view->showsError());
        QVERIFY(panel.view->answerAreaText().startsWith(QStringLiteral("Failed to get answer: ")));

        // The close button only calls the close callback, once for a single click.
        panel.view->closeButton()->click();
        QCOMPARE(panel.closed, 1);
    }

    void withoutTranscriptThePanelSaysSo()
    {
        Panel panel;
        panel.view->activate();
        panel.expect(QStringLiteral("Ask a question"),
                     QStringLiteral("No transcript available yet. Please wait for the meeting to start."), false);
        // Without a transcript the panel shows an error and calls the API not at all.
        QVERIFY(panel.view->showsError());
        QVERIFY(panel.api.calls.isEmpty());

        // "Refresh Answer" asks again once there is a transcript; a failed answer shows its error.
        panel.transcription.setTranscript({liveLine(QStringLiteral("Is customer data encrypted?"))});
        // Refresh starts over once there is a transcript; the API calls are made only after the
        // delay is released.
        panel.view->refreshButton()->click();
        panel.elapse();
        panel.api.last(PendingAnswerCall::Kind::answer)->fail(APIError::unauthorized());
        panel.api.last(PendingAnswerCall::Kind::options)
            ->reply(optionsReply(QStringLiteral("Is customer data encrypted?"), {}));
        // The answer text ends with the error's own description, and an empty option list means
        // the other questions are not shown.
        panel.expect(QStringLiteral("Is customer data encrypted?"),
                     QStringLiteral("Failed to get answer: ") + APIError::unauthorized().description(), false);
    }

    // The menu fades in over 0.2 seconds, ease-in-out, with its room made at once; folding fades it
    // out and then gives the room back. Nothing moves once it has arrived.
    void theMenuFoldsOutAndInOverAFifthOfASecond()
    {
        Clicks clicks;
        MeetingAssistantView *pill = clicks.pill(QStringLiteral("event-1"));
        Backdrop window(pill);
        window.show();
        // The size before any press is what folding must restore.
        const QSize folded = pill->size();
        // With no opacity effect the menu draws as it does at rest, so the lambda counts that as
        // fully opaque.
        const auto opacity = [pill] {
            const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(pill->menu()->graphicsEffect());
            return effect ? effect->opacity() : 1.0;
        };
        // At rest the pill runs no animations at all.
        QVERIFY(activeAnimations(pill).isEmpty());

        pressMoveRelease(pill, 120, 0);
        // The reveal value is found by its object name; the same animation object later runs the
        // fold, so this one pointer steers both directions.
        QVariantAnimation *animation = animationOf(pill->findChild<AnimatedValue *>(QStringLiteral("menuReveal")));
        QVERIFY(animation);
        QCOMPARE(animation->duration(), 200);
        QCOMPARE(animation->easingCurve(), Motion::easeInOut());
        QVERIFY(pill->menu()->isVisible());
        // Layout settles through the event loop, so QTRY waits for the pill to grow by more than
        // 60 points, well before the fade has ended.
        QTRY_VERIFY(pill->size().height() > folded.height() + 60); // the room comes at once
        qreal last = -1;
        // Setting the current time moves the value at once, so each step's opacity must be above
        // the one before and still below 1.
        for (int time : {0, 50, 100, 150}) {
            animation->setCurrentTime(time);
            QVERIFY2(opacity() > last && opacity() < 1.0,
                     qPrintable(QStringLiteral("%1 at %2 ms").arg(opacity()).arg(time)));
            last = opacity();
            if (time > 0)
                saveFrame(&window, QStringLiteral("pill-menu-unfold-%1").arg(time / 2));
        }
        animation->setCurrentTime(100);
        // An ease-in-out curve is symmetric, so halfway through the time the opacity is halfway
        // too, at 0.5.
        QVERIFY(qAbs(opacity() - 0.5) < 0.01); // as slow at both ends
        animation->setCurrentTime(200);
        QCOMPARE(opacity(), 1.0);
        QVERIFY(!pill->menu()->graphicsEffect()); // drawn as it is at rest
        QVERIFY(activeAnimations(pill).isEmpty());

        pressMoveRelease(pill, 120, 0);
        QVERIFY(!pill->isMenuShown());
        // Starts above any opacity, so the first step of the fold passes the falling check.
        last = 2;
        for (int time : {0, 50, 100, 150}) {
            animation->setCurrentTime(time);
            QVERIFY(opacity() < last && opacity() > 0.0);
            last = opacity();
            QVERIFY(pill->menu()->isVisible()); // still there while it fades
        }
        // The menu is hidden only when the fade ends, and only after that does the pill give its
        // room back.
        animation->setCurrentTime(200);
        QVERIFY(!pill->menu()->isVisible());
        QTRY_COMPARE(pill->size(), folded);
        QVERIFY(activeAnimations(pill).isEmpty());
    }

    // The menu button's symbol changes with the menu, over the same 0.2 seconds: the folded
    // symbol as the fold begins, both cross-faded halfway, the unfolded one at the end; and back.
    void theMenuButtonsSymbolChangesWithTheMenu()
    {
        Clicks clicks;
        MeetingAssistantView *pill = clicks.pill();
        Backdrop window(pill);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *button = pill->findChild<QWidget *>(QStringLiteral("menuButton"));
        QVERIFY(button);
        // The button is grabbed once the window is exposed and before any press, as the folded
        // reference image.
        const QImage folded = button->grab().toImage();

        pressMoveRelease(pill, 120, 0);
        QVariantAnimation *animation = animationOf(pill->findChild<AnimatedValue *>(QStringLiteral("menuReveal")));
        QVERIFY(animation);
        // At time 0 the button still shows the folded symbol; halfway through it differs from both
        // end images, which is the cross-fade.
        animation->setCurrentTime(0);
        QCOMPARE(button->grab().toImage(), folded);
        animation->setCurrentTime(100);
        const QImage halfway = button->grab().toImage();
        animation->setCurrentTime(200);
        const QImage unfolded = button->grab().toImage();
        QVERIFY(unfolded != folded);
        QVERIFY(halfway != folded && halfway != unfolded);

        pressMoveRelease(pill, 120, 0);
        // Folding starts from the unfolded symbol and ends on an image identical to the folded one
        // grabbed at the start.
        animation->setCurrentTime(0);
        QCOMPARE(button->grab().toImage(), unfolded);
        animation->setCurrentTime(100);
        QVERIFY(button->grab().toImage() != unfolded);
        animation->setCurrentTime(200);
        QCOMPARE(button->grab().toImage(), folded);
    }

    // With a compositing manager (always, away from an X server) "Other Questions" stands on the
    // panel bare, as its other texts; the spinner of a question being worked out is 6 before its
    // text.
    void theOtherQuestionsHeadingAndTheQuestionsSpinner()
    {
        Panel panel;
        panel.transcription.setTranscript({liveLine(QStringLiteral("what does the business plan cost per month"))});
        panel.view->activate();
        panel.elapse();
        panel.expect(QStringLiteral("Analyzing question..."), QStringLiteral("Generating answer..."), true, 3);
        QVERIFY(QTest::qWaitForWindowExposed(&panel.window));

        auto *heading = panel.view->findChild<QWidget *>(QStringLiteral("otherQuestionsHeading"));
        QVERIFY(heading);
        // The image starts fully transparent, and rendering with only DrawChildren leaves out the
        // widget's background, so any alpha in it comes from what the heading itself draws.
        QImage drawn(heading->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        heading->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        int covered = 0;
        // Checks the two outermost columns at each end of the heading, on every row; any pixel
        // with alpha above zero counts as covered.
        for (int y = 0; y < drawn.height(); ++y) {
            for (const int x : {0, 1, drawn.width() - 2, drawn.width() - 1})
                covered += qAlpha(drawn.pixel(x, y)) > 0;
        }
        QVERIFY2(covered == 0, qPrintable(QStringLiteral("%1 pixels at the heading's ends are drawn").arg(covered)));

        auto *spinner = panel.view->findChild<QWidget *>(QStringLiteral("questionSpinner"));
        auto *text = panel.view->findChild<QWidget *>(QStringLiteral("questionText"));
        QVERIFY(spinner && text && spinner->isVisible());
        // geometry().right() is left plus width minus 1, so the gap is text left minus spinner
        // right minus 1: a spinner ending at 19 with text starting at 26 gives 6.
        QCOMPARE(text->geometry().left() - spinner->geometry().right() - 1, 6);
    }

    void theOtherQuestionsListFollowsItsRows_data()
    {
        // The rows vary the number of options and their lengths, including one question long
        // enough to wrap and one cut after two lines.
        QTest::addColumn<QStringList>("options");
        QTest::newRow("two short questions") << QStringList{QStringLiteral("Do you support SSO?"),
                                                           QStringLiteral("Can we pay yearly?")};
        QTest::newRow("three, one wrapping")
            << QStringList{QStringLiteral("Do you support SSO?"), QStringLiteral("Can we pay yearly?"),
                           QStringLiteral("How long does it take to roll the platform out to a sales team of "
                                          "forty people across three regions, two languages and our partners?")};
        QTest::newRow("where the data is") << QStringList{QStringLiteral("Do you support SSO?"),
                                                         QStringLiteral("Where is our data hosted?")};
        QTest::newRow("several lengths")
            << QStringList{QStringLiteral("Price?"), QStringLiteral("Is there an API for our CRM?"),
                           QStringLiteral("What does the business plan cost per month for twelve seats?")};
        QTest::newRow("one, cut after two lines")
            << QStringList{QStringLiteral("Can we bring our own transcription vocabulary for product names, "
                                          "competitor names and the acronyms our customers use on calls every "
                                          "day, and keep it per team?")};
        QTest::newRow("one word each") << QStringList{QStringLiteral("Pricing?"), QStringLiteral("Security?"),
                                                     QStringLiteral("Integrations?")};
    }

    // The other questions' list is as tall as its rows as they are laid out, with the texts a
    // meeting brings and also when the rows grow after the list was filled (as with the fonts and
    // style the screen gives them once the panel is shown): every row shows whole with its text on
    // all the lines it needs, nothing scrolls.
    void theOtherQuestionsListFollowsItsRows()
    {
        QFETCH(QStringList, options);
        Panel panel;
        panel.transcription.setTranscript({liveLine(QStringLiteral("what does the business plan cost per month"))});
        panel.view->activate();
        panel.elapse();
        panel.api.last(PendingAnswerCall::Kind::answer)->reply(answerReply(kAnswer));
        panel.api.last(PendingAnswerCall::Kind::options)
            ->reply(optionsReply(QStringLiteral("What does the business plan cost per month"), options));
        QVERIFY(QTest::qWaitForWindowExposed(&panel.window));
        auto *list = panel.view->findChild<QScrollArea *>(QStringLiteral("otherQuestionsList"));
        QVERIFY(list);
        QCOMPARE(panel.view->optionButtons().size(), options.size());
        // Lists every row not wholly inside the viewport, or whose label is shorter than its
        // height for its width, plus a visible scroll bar. It returns an empty string when
        // everything fits, otherwise a message with the viewport's height, so a failing
        // QTRY_COMPARE names the cut rows.
        const auto cut = [&panel, list] {
            QStringList rows;
            for (QAbstractButton *option : panel.view->optionButtons()) {
                // The option's origin is mapped into viewport coordinates, so the containment
                // check accounts for any scrolling and for the list's frame.
                const QRect shown(option->mapTo(list->viewport(), QPoint()), option->size());
                auto *text = option->findChild<ClampedLabel *>();
                if (!list->viewport()->rect().contains(shown) || text->height() < text->heightForWidth(text->width()))
                    rows << QStringLiteral("\"%1\" %2..%3 (text %4 of %5)")
                                .arg(option->text())
                                .arg(shown.top())
                                .arg(shown.bottom())
                                .arg(text->height())
                                .arg(text->heightForWidth(text->width()));
            }
            if (list->verticalScrollBar()->isVisible())
                rows << QStringLiteral("a scroll bar");
            return rows.isEmpty() ? QString()
                                  : QStringLiteral("in a list %1 high: %2")
                                        .arg(list->viewport()->height())
                                        .arg(rows.join(QStringLiteral(", ")));
        };
        // Rows reach their final sizes over several rounds of layout events, so the check is
        // polled until it passes.
        QTRY_COMPARE(cut(), QString());
        // The data tag loses its commas, and the whole name has spaces turned to dashes: "three,
        // one wrapping" becomes "other-questions-three-one-wrapping".
        saveScreenshot(&panel.window,
                       QStringLiteral("other-questions-%1")
                           .arg(QString::fromLatin1(QTest::currentDataTag()).remove(QLatin1Char(',')))
                           .replace(QLatin1Char(' '), QLatin1Char('-')),
                       Appearance::shared()->colorScheme());
        const int before = list->height();
        for (QAbstractButton *option : panel.view->optionButtons())
            option->setMinimumHeight(options.size() > 2 ? 60 : 80);
        QTRY_COMPARE(cut(), QString());
        QVERIFY(list->height() > before);
    }

    void theMenuButtonAndTheEndControlGrowUnderThePointer_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("menu button") << QStringLiteral("menuButton");
        QTest::newRow("end control") << QStringLiteral("endControl");
    }

    // To 1.05 over 0.15 seconds, ease-out, and back when the pointer leaves; drawn larger too.
    void theMenuButtonAndTheEndControlGrowUnderThePointer()
    {
        QFETCH(QString, control);
        Clicks clicks;
        MeetingAssistantView *pill = clicks.pill();
        Backdrop window(pill);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *symbol = pill->findChild<QWidget *>(control);
        QVERIFY(symbol);
        // The control's scale is the first AnimatedValue child of the control.
        auto *scale = symbol->findChild<AnimatedValue *>();
        QVariantAnimation *animation = animationOf(scale);
        QVERIFY(animation);
        const QImage rest = symbol->grab().toImage();
        QCOMPARE(scale->value(), 1.0);

        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), symbol->mapToGlobal(QPointF(20, 20)));
        QCoreApplication::sendEvent(symbol, &enter);
        // The duration and curve are read after the enter event, which is what sets the animation
        // up for growing.
        QCOMPARE(animation->duration(), 150);
        QCOMPARE(animation->easingCurve(), Motion::easeOut());
        animation->setCurrentTime(40);
        const qreal early = scale->value();
        animation->setCurrentTime(110);
        QVERIFY(early > 1.0 && scale->value() > early && scale->value() < 1.05);
        // The rise from 40 to 110 ms must stay below twice the rise over the first 40 ms.
        QVERIFY(scale->value() - early < (early - 1.0) * 2); // slowing into its end
        animation->setCurrentTime(150);
        QCOMPARE(scale->value(), 1.05);
        // Setting the end time finishes the animation, so nothing stays running after it.
        QVERIFY(activeAnimations(pill).isEmpty());
        QVERIFY(symbol->grab().toImage() != rest);

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(symbol, &leave);
        // Leaving runs the same animation object backwards to 1, ending on an image identical to
        // the one at rest.
        animation->setCurrentTime(75);
        QVERIFY(scale->value() > 1.0 && scale->value() < 1.05);
        animation->setCurrentTime(150);
        QCOMPARE(scale->value(), 1.0);
        QCOMPARE(symbol->grab().toImage(), rest);
        QVERIFY(activeAnimations(pill).isEmpty());
    }

    // A double click on the menu button where unfolding moves the panel (at the bottom of the
    // screen) puts the second click on a row of the menu: within the double-click time and
    // distance of the first it does nothing there. A later click, or one elsewhere, acts.
    void theSecondClickOfADoubleClickIsNoClickOnARow()
    {
        Clicks clicks;
        MeetingAssistantView *pill = clicks.pill(QStringLiteral("event-1"));
        Backdrop window(pill);
        window.show();
        QWidget *row = pill->row();
        const QPoint onMenuButton = row->contentsRect().topLeft() + QPoint(120, 20);
        const QPoint there = row->mapToGlobal(onMenuButton);
        // Timestamps are in milliseconds and start from an arbitrary base, so every later time is
        // an offset from it.
        const quint64 first = 100'000;
        // Press and release on the menu button, 60 ms apart, open the menu.
        sendMouse(row, QEvent::MouseButtonPress, onMenuButton, there, first);
        sendMouse(row, QEvent::MouseButtonRelease, onMenuButton, there, first + 60);
        QVERIFY(pill->isMenuShown());

        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QAbstractButton *help = pill->menu()->helpCenterButton();
        const QPoint onHelp = help->rect().center();
        // The panel moved: the help row lies where the first click was.
        sendMouse(help, QEvent::MouseButtonDblClick, onHelp, there, first + 120);
        sendMouse(help, QEvent::MouseButtonRelease, onHelp, there, first + 180);
        // A press 1 point off and one millisecond inside the interval is still within the
        // double-click time and distance, so it is ignored too.
        sendMouse(help, QEvent::MouseButtonPress, onHelp, there + QPoint(1, 1), first + interval - 1);
        sendMouse(help, QEvent::MouseButtonRelease, onHelp, there + QPoint(1, 1), first + interval);
        QCOMPARE(clicks.done, QStringList());
        QVERIFY(pill->isMenuShown());

        // A press exactly the interval after the first counts as a new click: with a 400 ms
        // interval, a press at 100399 is ignored and one at 100400 acts.
        sendMouse(help, QEvent::MouseButtonPress, onHelp, there, first + interval);
        sendMouse(help, QEvent::MouseButtonRelease, onHelp, there, first + interval + 50);
        QCOMPARE(clicks.done, QStringList{QStringLiteral("help")});
        // A press at the row's own global position, away from the first click, acts even though it
        // comes earlier than the interval.
        sendMouse(help, QEvent::MouseButtonPress, onHelp, help->mapToGlobal(onHelp), first + 200);
        sendMouse(help, QEvent::MouseButtonRelease, onHelp, help->mapToGlobal(onHelp), first + 250);
        QCOMPARE(clicks.done, (QStringList{QStringLiteral("help"), QStringLiteral("help")}));
    }

    // Adds one row per colour scheme, each giving a `scheme` column.
    void screenshots_data() { addColourSchemeRows(); }

    void screenshots()
    {
        QFETCH(ColorScheme, scheme);
        // The forced scheme lasts until cleanup resets it after the row.
        Appearance::shared()->setForcedScheme(scheme);
        {
            Clicks clicks;
            auto *transcription = new FakeLiveTranscription;
            // Built with empty callbacks and menu actions and a live transcription, so the pill
            // shows connection and finishing state in its caption.
            MeetingAssistantView *pill = new MeetingAssistantView({}, {}, {}, transcription);
            Backdrop window(pill);
            window.show();
            saveScreenshot(&window, QStringLiteral("assistant-pill"), scheme);
            // A lost connection makes the pill show its transcription mark.
            transcription->setConnection(QStringLiteral("Disconnected"), QStringLiteral("Connection lost"));
            QVERIFY(pill->showsTranscriptionMark());
            saveScreenshot(&window, QStringLiteral("assistant-pill-not-connected"), scheme);
            transcription->setFinishing(true, std::chrono::seconds(4)); // a quit sending kept speech
            // The four-second limit appears in the caption as "up to 4 s".
            QCOMPARE(pill->captionText(), QStringLiteral("Finishing the transcript · up to 4 s"));
            const auto *caption = pill->findChild<QLabel *>(QStringLiteral("pillCaptionText"));
            // Waits until the caption is visible and at least as wide as its size hint, so the
            // screenshot shows it whole.
            QTRY_VERIFY(caption->isVisible() && caption->width() >= caption->sizeHint().width()); // laid out whole
            saveScreenshot(&window, QStringLiteral("assistant-pill-quitting"), scheme);
            delete transcription;
        }
        {
            Clicks clicks;
            MeetingAssistantView *pill = clicks.pill(QStringLiteral("event-1"));
            Backdrop window(pill);
            window.show();
            // x 120 opens the menu before the screenshot is taken.
            pressMoveRelease(pill, 120, 0);
            saveScreenshot(&window, QStringLiteral("assistant-pill-menu"), scheme);
        }
        {
            Panel panel;
            panel.transcription.setTranscript({liveLine(QStringLiteral("what does the business plan cost per month"))});
            panel.view->activate();
            panel.elapse();
            // Taken after the delay, with both calls still pending, so it shows the loading state.
            saveScreenshot(&panel.window, QStringLiteral("instant-answer-loading"), scheme);
            panel.api.last(PendingAnswerCall::Kind::answer)->reply(answerReply(kAnswer));
            panel.api.last(PendingAnswerCall::Kind::options)
                ->reply(optionsReply(QStringLiteral("What does the business plan cost per month"),
                                     {QStringLiteral("Do you support single sign on?"),
                                      QStringLiteral("Where is our data hosted?"),
                                      QStringLiteral("Is customer data encrypted at rest and in transit?")}));
            // Lets the two replies reach the view before the screenshot.
            QCoreApplication::processEvents();
            saveScreenshot(&panel.window, QStringLiteral("instant-answer"), scheme);
        }
    }
};

// QTEST_MAIN creates the application and runs every private slot, and the moc include supplies the
// meta-object code for the Q_OBJECT classes defined in this source.
QTEST_MAIN(AssistantViewsTest)
#include "tst_assistant_views.moc"
