// "Did the meeting end?" for the tracked meeting: where it goes, what each answer does, and a
// question that has become about another meeting.
#include "detection/calendar_event_monitor.h"
#include "detection/ignored_meetings_helper.h"
#include "overlay/meeting_ended_prompt.h"
#include "overlay/overlay_panel.h"
#include "overlay/overlay_placement.h"
#include "overlay/overlay_prompt_presenter.h"
#include "overlay/prompt_view.h"
#include "platform/clock/clock.h"
#include "platform/clock/timer.h"
#include "session/active_meeting_coordinator.h"
#include "session/meeting_session_manager.h"
#include "support/fake_appearance.h"
#include "support/fake_clock.h"
#include "support/fake_timer_source.h"
#include "support/fake_window_system.h"
#include "support/session_stack.h"
#include "support/task_runner.h"
#include "ui/animated_value.h"
#include "ui/motion.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariantAnimation>
#include <QtTest>

namespace {
// The application whose window starts the meeting in startZoomMeeting.
const WindowApplication kZoom{QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"), 200};

// Members are built in declaration order, and each initializer uses earlier ones, such as the
// clock and timers from SessionStack and then ignored, coordinator, placement and prompts, so
// reordering them would hand a member an object that is not built yet.
struct Rig : SessionStack
{
    FakeWindowSystem windows;
    RecordingOverlay overlay;
    RecordingTranscriptions transcriptions;
    IgnoredMeetingsHelper ignored{clock};
    ActiveMeetingCoordinator coordinator{sessions, overlay, transcriptions, ignored, clock};
    OverlayPanel panel;
    OverlayPlacement placement{windows};
    OverlayPromptPresenter prompts{panel, placement, timers};
    MeetingEndedPrompt prompt{coordinator, ignored, placement, prompts};
    // Counts the calls to the keep-going callback that ask() passes to the prompt.
    int keptGoing = 0;

    // Starts a meeting from a Zoom window and returns its id, or a null QUuid if no meeting is
    // tracked.
    QUuid startZoomMeeting()
    {
        const MeetingWindowData window{kZoom.bundleIdentifier, kZoom.name, QStringLiteral("Zoom Meeting"), 5u,
                                       clock.now()};
        // QVERIFY returns from the function it sits in, which must return void, so it is wrapped
        // in a lambda; a failure leaves only the lambda.
        [&] { QVERIFY(TestTasks::run(coordinator.startMeetingFromWindow(window, MeetingPlatform::zoom)).finished); }();
        // The suppression set here is what keepGoingWatchesTheMeetingAgain checks is lifted again.
        coordinator.suppressEndDetectionForCurrentMeeting(); // as the end detector does before asking
        return coordinator.currentMeeting() ? coordinator.currentMeeting()->id : QUuid();
    }
    void ask()
    {
        // Same lambda wrapper; the callback passed in counts each keep-going answer.
        [&] { QVERIFY(TestTasks::run(prompt.show([this] { ++keptGoing; })).finished); }();
    }
    // Null while no prompt is shown.
    QWidget *shown() const { return prompts.promptWindow(); }
    // Looks up the button by object name; a prompt must be shown, or shown() is null.
    QPushButton *button(const char *name) const { return shown()->findChild<QPushButton *>(QLatin1String(name)); }
};
} // namespace

class MeetingEndedPromptTest : public QObject
{
    Q_OBJECT

    FakeAppearance m_appearance;

private Q_SLOTS:
    void besideTheMeetingAndSaveEndsIt();
    void keepGoingWatchesTheMeetingAgain_data();
    void keepGoingWatchesTheMeetingAgain();
    void noMeetingNoQuestion();
    void questionAboutAnEndedMeeting();
    void aPressedButtonShrinksOverATenthOfASecond();
};

void MeetingEndedPromptTest::besideTheMeetingAndSaveEndsIt()
{
    Rig rig;
    QVERIFY(!rig.startZoomMeeting().isNull());
    rig.ask();
    QVERIFY(rig.shown());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A 380 by 220 frame beside the meeting: x = right edge − 400 leaves 20 px to the right edge
    // (−400 + 380), and y sits 40 px below the top of the available area.
    QCOMPARE(rig.shown()->geometry(), QRect(area.x() + area.width() - 400, area.y() + 40, 380, 220));
    QCOMPARE(rig.shown()->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Did the meeting end?"));

    rig.button("primaryButton")->click();

    // The click takes effect only once the press-delay timer fires.
    rig.timers.fireActive(PromptView::kPressDelay);
    // Retried, since the meeting may end on a later turn of the event loop.
    QTRY_VERIFY(!rig.coordinator.currentMeeting());
    QVERIFY(!rig.shown());
    // Saving must not also run the keep-going callback.
    QCOMPARE(rig.keptGoing, 0);
}

void MeetingEndedPromptTest::keepGoingWatchesTheMeetingAgain_data()
{
    QTest::addColumn<bool>("byCountdown");
    QTest::newRow("Continue tracking") << false;
    QTest::newRow("no answer for a minute") << true;
}

void MeetingEndedPromptTest::keepGoingWatchesTheMeetingAgain()
{
    QFETCH(bool, byCountdown);
    Rig rig;
    const QUuid meeting = rig.startZoomMeeting();
    rig.ask();
    QVERIFY(rig.shown());
    if (byCountdown) {
        // The countdown is taken as the last timer made; firing it 61 times, tick 0 through 60,
        // runs it out with no answer given.
        FakeTimer *countdown = rig.timers.timer(rig.timers.count() - 1);
        for (int tick = 0; tick <= 60; ++tick)
            countdown->fire();
    } else {
        rig.button("dismissButton")->click();
        rig.timers.fireActive(PromptView::kPressDelay);
    }
    QCOMPARE(rig.keptGoing, 1);
    // Keeping going lifts the end-detection suppression that startZoomMeeting set.
    QVERIFY(!rig.ignored.isEndDetectionSuppressed(meeting));
    QVERIFY(rig.coordinator.currentMeeting());
    QVERIFY(!rig.shown());
}

void MeetingEndedPromptTest::noMeetingNoQuestion()
{
    Rig rig;
    rig.ask();
    // With no meeting, showing builds no panel window at all.
    QVERIFY(!rig.panel.window());
}

void MeetingEndedPromptTest::questionAboutAnEndedMeeting()
{
    Rig rig;
    rig.startZoomMeeting();
    // The meeting ends while the prompt's frame is computed: no question.
    rig.windows.setHoldingListings(true);
    auto asking = rig.prompt.show();
    // The meeting ends while show() is still waiting for its frame.
    QVERIFY(TestTasks::run(rig.coordinator.endMeeting(false)).finished);
    rig.windows.releaseListings();
    QVERIFY(TestTasks::run(std::move(asking)).finished);
    QVERIFY(!rig.shown());

    // Asked about one meeting, answered while another is tracked: the other stays.
    rig.windows.setHoldingListings(false);
    rig.startZoomMeeting();
    rig.ask();
    QVERIFY(rig.shown());
    QVERIFY(TestTasks::run(rig.coordinator.endMeeting(false)).finished);
    // A manual meeting replaces the one the prompt asked about, before the answer is given.
    QVERIFY(TestTasks::run(rig.coordinator.startManualMeeting(QStringLiteral("Manual Meeting"))).finished);
    const QUuid other = rig.coordinator.currentMeeting()->id;
    rig.button("primaryButton")->click();
    rig.timers.fireActive(PromptView::kPressDelay);
    // Lets any queued work from the answer run before the check.
    QCoreApplication::processEvents();
    QVERIFY(rig.coordinator.currentMeeting());
    // Saving answered a question about a meeting that has already ended, so the manual meeting
    // must stay tracked.
    QCOMPARE(rig.coordinator.currentMeeting()->id, other);
}

// A prompt's button shrinks to 0.98 when pressed, ease-out over 0.1 seconds, and stays so until
// its answer is taken; nothing moves at rest.
void MeetingEndedPromptTest::aPressedButtonShrinksOverATenthOfASecond()
{
    Rig rig;
    QVERIFY(!rig.startZoomMeeting().isNull());
    rig.ask();
    QPushButton *save = rig.button("primaryButton");
    // The press scale is found by object name, and its animation is its QVariantAnimation child.
    auto *scale = save->findChild<AnimatedValue *>(QStringLiteral("pressScale"));
    QVERIFY(scale);
    auto *animation = scale->findChild<QVariantAnimation *>();
    QCOMPARE(scale->value(), 1.0);
    QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
    // Snapshot at rest, compared against the pressed look below.
    const QImage rest = save->grab().toImage();

    QTest::mousePress(save, Qt::LeftButton);
    QCOMPARE(animation->duration(), 100);
    QCOMPARE(animation->easingCurve(), Motion::easeOut());
    qreal last = 1.0;
    for (int time : {20, 50, 80}) {
        animation->setCurrentTime(time);
        // Checks at 20, 50 and 80 ms: each value is below the last and still above 0.98, so the
        // shrink is gradual, not a jump.
        QVERIFY2(scale->value() < last && scale->value() > 0.98, qPrintable(QString::number(scale->value())));
        last = scale->value();
    }
    // At the 100 ms end the value is exactly 0.98.
    animation->setCurrentTime(100);
    QCOMPARE(scale->value(), 0.98);
    QVERIFY(save->grab().toImage() != rest);

    // Released: the click waits 0.1 seconds for its answer, still pressed.
    QTest::mouseRelease(save, Qt::LeftButton);
    // After the release the scale stays at 0.98 with the animation stopped: the button does not
    // spring back before its answer is taken.
    QCoreApplication::processEvents();
    QCOMPARE(scale->value(), 0.98);
    QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
    // Only when the press delay fires does the save take effect and end the meeting.
    rig.timers.fireActive(PromptView::kPressDelay);
    QTRY_VERIFY(!rig.coordinator.currentMeeting());
}

// A full application main, since the prompt's widgets need one.
QTEST_MAIN(MeetingEndedPromptTest)
#include "tst_meeting_ended_prompt.moc"
