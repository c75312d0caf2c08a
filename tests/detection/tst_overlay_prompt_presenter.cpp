// The prompts in the overlay panel: their texts and buttons, exactly one answer per prompt, the
// countdown, a prompt replaced by the next one, and where the meeting-detected prompt goes.
#include "api/calendar_event.h"
#include "overlay/overlay_panel.h"
#include "overlay/overlay_placement.h"
#include "overlay/overlay_prompt_presenter.h"
#include "overlay/prompt_view.h"
#include "platform/clock/timer.h"
#include "session/active_meeting_data.h"
#include "support/diagnostic_capture.h"
#include "support/fake_appearance.h"
#include "support/fake_timer_source.h"
#include "support/fake_window_system.h"
#include "support/task_runner.h"
#include "ui/animated_value.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVariantAnimation>
#include <QtTest>

namespace {
// Records, in order, which prompt callback ran, so a test can check both that exactly one answer
// came and which one it was.
struct Answers
{
    QStringList given;
    PromptActions actions()
    {
        // The three callbacks fill the PromptActions members in declaration order and each appends
        // a tag; they capture this, so the Answers must outlive every prompt holding them.
        return {[this] { given.append(QStringLiteral("join")); }, [this] { given.append(QStringLiteral("decline")); },
                [this] { given.append(QStringLiteral("withdrawn")); }};
    }
};

// The default window number 3 matches the meeting window listed in meetingDetectedPrompt; other
// numbers name a window that is not listed.
ActiveMeetingData placement(std::optional<quint32> windowId = 3u)
{
    return ActiveMeetingData::windowStart({QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"),
                                           QStringLiteral("Zoom Meeting"), windowId, QDateTime::currentDateTimeUtc()},
                                          MeetingPlatform::zoom, QDateTime::currentDateTimeUtc());
}

QString text(QWidget *window, const QString &objectName)
{
    auto *label = window->findChild<QLabel *>(objectName);
    // A missing label reads as an empty string, so an absent caption and an empty expected caption
    // compare equal.
    return label ? label->text() : QString();
}

QPushButton *button(QWidget *window, const QString &objectName)
{
    // Null when absent; callers dereference it directly.
    return window->findChild<QPushButton *>(objectName);
}

// The presenter as the app builds it, over a fake window list and timers the test fires.
struct Prompts
{
    // The panel, the placement and the presenter are built in this order, each over the members
    // before it.
    FakeWindowSystem windows;
    FakeTimerSource timers;
    OverlayPanel panel;
    OverlayPlacement placement{windows};
    OverlayPromptPresenter presenter{panel, placement, timers};

    // The newest timer, which is the countdown of the prompt just shown as long as no other timer
    // (such as a press delay) was made after it.
    FakeTimer *countdown() const { return timers.timer(timers.count() - 1); }
    QRect expectedPromptFrame(QSize size) const
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Right edge minus width minus 20, top plus 40. On an area of 0,0,1920,1040 a 350×140
        // prompt goes to x 1550, y 40.
        return QRect(QPoint(area.x() + area.width() - size.width() - 20, area.y() + 40), size);
    }
};
} // namespace

class OverlayPromptPresenterTest : public QObject
{
    Q_OBJECT

    // What the prompts share in the app: the appearance.
    FakeAppearance m_appearance;

private Q_SLOTS:
    void meetingDetectedPrompt();
    void promptTexts_data();
    void promptTexts();
    void countdownEndsInTheDismissAnswer();
    void replacedPromptIsWithdrawn();
    void detectionPromptOvertakenWhilePlacedIsWithdrawn();
    void actionMayShowTheNextContent();
    void placementFallsBackToThePrimaryScreen_data();
    void placementFallsBackToThePrimaryScreen();
};

void OverlayPromptPresenterTest::meetingDetectedPrompt()
{
    Prompts prompts;
    // Window 3 is visible and belongs to the same application as placement().
    WindowInfo meeting{3, QStringLiteral("Zoom Meeting"),
                       WindowApplication{QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"), {}},
                       QRect(100, 100, 400, 300), true};
    prompts.windows.setWindows({meeting});
    Answers answers;
    prompts.presenter.showMeetingDetectionPrompt(placement(), answers.actions());
    // The detected-meeting prompt waits for the window listing, so it appears only after the event
    // loop runs.
    QTRY_VERIFY(prompts.presenter.promptWindow());
    QPointer<QWidget> window = prompts.presenter.promptWindow();
    QVERIFY(window->isVisible());
    QVERIFY(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Shown without taking activation from the meeting window.
    QVERIFY(window->testAttribute(Qt::WA_ShowWithoutActivating));
    // Even with the meeting window listed, the prompt goes to the primary-screen corner frame.
    QCOMPARE(window->geometry(), prompts.expectedPromptFrame(QSize(350, 140)));
    QCOMPARE(text(window, QStringLiteral("title")), QStringLiteral("Looks like a new meeting started"));
    QVERIFY(!window->findChild<QLabel *>(QStringLiteral("caption")));
    QCOMPARE(button(window, QStringLiteral("primaryButton"))->cursor().shape(), Qt::PointingHandCursor);

    DiagnosticCapture diagnostics;
    // Guarded pointers let the test see the buttons deleted with the prompt.
    QPointer<QPushButton> primary = button(window, QStringLiteral("primaryButton"));
    QPointer<QPushButton> dismiss = button(window, QStringLiteral("dismissButton"));
    // Taken now, before the click adds a press-delay timer that would become the newest.
    FakeTimer *countdown = prompts.countdown();
    const QImage atRest = primary->grab().toImage();
    // The button's press animation, run to its end.
    const auto pressSettled = [&primary] {
        auto *animation = primary->findChild<AnimatedValue *>()->findChild<QVariantAnimation *>();
        animation->setCurrentTime(animation->duration());
    };
    QTest::mouseClick(primary, Qt::LeftButton);
    QCoreApplication::processEvents();
    // The click shows the button pressed (drawn smaller) and answers 0.1 seconds later.
    QVERIFY(answers.given.isEmpty());
    pressSettled();
    QVERIFY(primary->grab().toImage() != atRest);
    dismiss->click(); // a second answer right after the first does nothing
    // Firing the timers due within the press delay delivers exactly one answer, the join from the
    // first press.
    prompts.timers.fireActive(PromptView::kPressDelay);
    QCOMPARE(answers.given, QStringList{QStringLiteral("join")});
    pressSettled();
    // After the answer the button is drawn at rest again.
    QCOMPARE(primary->grab().toImage(), atRest);
    QCOMPARE(diagnostics.lines().first(), QStringLiteral("🔄 BaseNotificationView: Primary button tapped"));
    QVERIFY(!prompts.presenter.promptWindow());
    QVERIFY(!window->isVisible()); // ordered out; the panel itself stays
    // Answering stops the countdown.
    QVERIFY(!countdown->isActive());
    // Deletion is deferred, so the event loop must run before the QPointer clears.
    QTRY_VERIFY(!primary); // the prompt is gone
    QCOMPARE(answers.given.size(), 1);
}

void OverlayPromptPresenterTest::promptTexts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("dismiss");
    // The markup must come back verbatim from the label, since the title is plain text.
    const QString longTitle =
        QStringLiteral("<b>Quarterly review with a very long title that has to wrap onto a second line</b>");
    // clang-format off
    QTest::newRow("calendar") << "calendar" << "Meeting in 1 minute" << longTitle << "Activate Verbalo" << "Not for this meeting";
    // The meeting-ended prompt has no caption, so text() returns an empty string.
    QTest::newRow("ended") << "ended" << QString() << "Did the meeting end?" << "Save Meeting" << "Continue tracking";
    QTest::newRow("prep") << "prep" << "Meeting in 5 minutes" << longTitle << "Open Meeting Prep" << "Dismiss";
    // clang-format on
}

void OverlayPromptPresenterTest::promptTexts()
{
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QString, title);
    QFETCH(QString, primary);
    QFETCH(QString, dismiss);
    Prompts prompts;
    Answers answers;
    CalendarEvent event;
    event.eventId = QStringLiteral("e");
    event.eventTitle = title;
    const QRect frame(900, 20, 350, 160);
    // Any kind other than calendar or ended shows the preparation prompt.
    if (kind == QLatin1String("calendar"))
        prompts.presenter.showCalendarMeetingPrompt(event, frame, answers.actions());
    else if (kind == QLatin1String("ended"))
        prompts.presenter.showMeetingEndedPrompt(frame, answers.actions());
    else
        prompts.presenter.showMeetingPrepPrompt(event, frame, answers.actions());
    QWidget *window = prompts.presenter.promptWindow();
    QVERIFY(window);
    // A given frame is used as the window geometry unchanged.
    QCOMPARE(window->geometry(), frame);
    QCOMPARE(text(window, QStringLiteral("caption")), caption);
    QCOMPARE(text(window, QStringLiteral("title")), title);
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("title"))->textFormat(), Qt::PlainText);
    QCOMPARE(button(window, QStringLiteral("primaryButton"))->text(), primary);
    QCOMPARE(button(window, QStringLiteral("dismissButton"))->text(), dismiss);
    DiagnosticCapture diagnostics;
    QTest::mouseClick(button(window, QStringLiteral("dismissButton")), Qt::LeftButton);
    // The dismissal, like any answer, is delivered only after the press delay.
    prompts.timers.fireActive(PromptView::kPressDelay);
    QCOMPARE(answers.given, QStringList{QStringLiteral("decline")});
    QCOMPARE(diagnostics.lines(), QStringList{QStringLiteral("🔄 BaseNotificationView: Dismiss button tapped")});
}

void OverlayPromptPresenterTest::countdownEndsInTheDismissAnswer()
{
    Prompts prompts;
    Answers answers;
    prompts.presenter.showMeetingEndedPrompt(QRect(0, 0, 380, 220), answers.actions());
    FakeTimer *countdown = prompts.countdown();
    QCOMPARE(countdown->interval(), std::chrono::milliseconds(1000));
    // 60 one-second ticks bring the count to 0 without an answer.
    for (int tick = 0; tick < 60; ++tick)
        countdown->fire();
    QVERIFY(answers.given.isEmpty()); // the count has reached 0
    DiagnosticCapture diagnostics;
    // The tick after 0 answers as a dismissal, logs once and hides the panel.
    countdown->fire(); // the 61st tick
    QCOMPARE(answers.given, QStringList{QStringLiteral("decline")});
    QCOMPARE(diagnostics.lines(), QStringList{QStringLiteral("🔄 BaseNotificationView: Timer expired")});
    QVERIFY(!countdown->isActive());
    QVERIFY(!prompts.presenter.promptWindow());
    QVERIFY(!prompts.panel.window()->isVisible());
}

void OverlayPromptPresenterTest::replacedPromptIsWithdrawn()
{
    Prompts prompts;
    Answers first;
    Answers second;
    prompts.presenter.showMeetingEndedPrompt(QRect(0, 0, 380, 220), first.actions());
    FakeTimer *firstCountdown = prompts.countdown();
    // Half the minute is spent before the prompt is replaced.
    for (int tick = 0; tick < 30; ++tick)
        firstCountdown->fire();
    CalendarEvent event;
    event.eventTitle = QStringLiteral("Demo");
    prompts.presenter.showCalendarMeetingPrompt(event, QRect(0, 0, 350, 160), second.actions());
    // Replacement withdraws the old prompt and stops its countdown.
    QCOMPARE(first.given, QStringList{QStringLiteral("withdrawn")});
    QVERIFY(!firstCountdown->isActive());
    QCOMPARE(text(prompts.presenter.promptWindow(), QStringLiteral("title")), QStringLiteral("Demo"));
    // The new prompt has its own full minute.
    FakeTimer *secondCountdown = prompts.countdown();
    // The new prompt gets its own timer, so its minute starts full.
    QVERIFY(secondCountdown != firstCountdown);
    for (int tick = 0; tick < 60; ++tick)
        secondCountdown->fire();
    QVERIFY(second.given.isEmpty());
    secondCountdown->fire();
    QCOMPARE(second.given, QStringList{QStringLiteral("decline")});
    // The first prompt gets no late decline on top of its withdrawal.
    QCOMPARE(first.given.size(), 1);
}

// The detected prompt waits for the window list; a prompt shown meanwhile wins.
void OverlayPromptPresenterTest::detectionPromptOvertakenWhilePlacedIsWithdrawn()
{
    Prompts prompts;
    // Holds back the window listing the detected-meeting prompt waits on.
    prompts.windows.setHoldingListings(true);
    Answers detected;
    Answers calendar;
    prompts.presenter.showMeetingDetectionPrompt(placement(), detected.actions());
    CalendarEvent event;
    event.eventTitle = QStringLiteral("Demo");
    prompts.presenter.showCalendarMeetingPrompt(event, QRect(0, 0, 350, 160), calendar.actions());
    // Once released, the waiting prompt finds a newer one on screen and is withdrawn without being
    // shown; QTRY waits for that.
    prompts.windows.releaseListings();
    QTRY_COMPARE(detected.given, QStringList{QStringLiteral("withdrawn")});
    QCOMPARE(text(prompts.presenter.promptWindow(), QStringLiteral("title")), QStringLiteral("Demo"));
    // The newer calendar prompt stays up and gets no answer.
    QVERIFY(calendar.given.isEmpty());
}

// An answer whose action puts new content into the panel keeps that content on screen.
void OverlayPromptPresenterTest::actionMayShowTheNextContent()
{
    Prompts prompts;
    QPointer<QWidget> next;
    PromptActions actions;
    // The join answer puts new content into the same panel before the presenter finishes closing
    // the prompt.
    actions.onJoin = [&] {
        next = new QWidget;
        prompts.panel.show(next);
    };
    prompts.presenter.showMeetingEndedPrompt(QRect(0, 0, 380, 220), actions);
    QTest::mouseClick(button(prompts.presenter.promptWindow(), QStringLiteral("primaryButton")), Qt::LeftButton);
    prompts.timers.fireActive(PromptView::kPressDelay);
    // Closing the answered prompt must not hide or replace the content shown from inside the
    // answer.
    QVERIFY(next);
    QCOMPARE(prompts.panel.content(), next.data());
    QVERIFY(prompts.panel.window()->isVisible());
    QCOMPARE(prompts.panel.window()->geometry(), QRect(0, 0, 380, 220)); // no frame given: the panel keeps its own
}

// No window with that number: the application's first window on screen, else the primary screen;
// a window list that cannot be read says so once.
void OverlayPromptPresenterTest::placementFallsBackToThePrimaryScreen_data()
{
    QTest::addColumn<bool>("listFails");
    QTest::addColumn<QList<WindowInfo>>("windows");
    QTest::addColumn<std::optional<QRect>>("frame");
    const WindowApplication zoom{QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"), {}};
    const WindowApplication other{QStringLiteral("x11.wmclass.xterm"), QStringLiteral("xterm"), {}};
    // Listed windows are numbered 7, 8 and 9, so window 3 is never found and the fallback rules
    // decide.
    const WindowInfo hidden{7, {}, zoom, QRect(5, 5, 50, 50), false};
    const WindowInfo shown{8, {}, zoom, QRect(10, 10, 60, 60), true};
    const WindowInfo foreign{9, {}, other, QRect(20, 20, 70, 70), true};
    QTest::newRow("window gone, application shown")
        << false << QList<WindowInfo>{foreign, hidden, shown} << std::optional<QRect>(shown.frame);
    QTest::newRow("no window of the application")
        << false << QList<WindowInfo>{foreign, hidden} << std::optional<QRect>();
    // A failing list gives no frame even though a matching window is listed.
    QTest::newRow("list cannot be read") << true << QList<WindowInfo>{shown} << std::optional<QRect>();
}

void OverlayPromptPresenterTest::placementFallsBackToThePrimaryScreen()
{
    QFETCH(bool, listFails);
    QFETCH(QList<WindowInfo>, windows);
    QFETCH(std::optional<QRect>, frame);
    Prompts prompts;
    prompts.windows.setWindows(windows);
    if (listFails)
        prompts.windows.setFailure(QStringLiteral("no window manager"));
    DiagnosticCapture diagnostics;
    // TestTasks::run drives the asynchronous lookup to its result; only the failing list logs,
    // once.
    QCOMPARE(*TestTasks::run(prompts.placement.meetingWindowFrame(QStringLiteral("us.zoom.xos"), 3u)).value, frame);
    QCOMPARE(diagnostics.lines(),
             listFails ? QStringList{QStringLiteral("   ⚠️ Failed to get meeting window frame: no window manager")}
                       : QStringList());
    // In every row the prompt goes to the primary-screen corner, even when a window frame was
    // found.
    QCOMPARE(*TestTasks::run(prompts.placement.promptFrame(placement(), QSize(350, 140))).value,
             prompts.expectedPromptFrame(QSize(350, 140)));
    // With no meeting at all the same corner rule applies, for the larger 380×220 size.
    QCOMPARE(*TestTasks::run(prompts.placement.promptFrame(std::nullopt, QSize(380, 220))).value,
             prompts.expectedPromptFrame(QSize(380, 220)));
}

QTEST_MAIN(OverlayPromptPresenterTest)
#include "tst_overlay_prompt_presenter.moc"
