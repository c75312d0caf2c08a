// The stand-in prompt window: its texts and buttons, exactly one answer per prompt, the countdown
// and a prompt replaced by the next one.
#include "api/calendar_event.h"
#include "overlay/simple_prompt_presenter.h"
#include "platform/clock/timer.h"
#include "session/active_meeting_data.h"
#include "support/diagnostic_capture.h"

#include <QLabel>
#include <QPushButton>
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
        // its own tag; they capture this, so the Answers must outlive every prompt holding them.
        return {[this] { given.append(QStringLiteral("join")); }, [this] { given.append(QStringLiteral("decline")); },
                [this] { given.append(QStringLiteral("withdrawn")); }};
    }
};

// Builds a meeting found through its window (window number 3, both times now in UTC), which is
// what showMeetingDetectionPrompt takes.
ActiveMeetingData placement()
{
    return ActiveMeetingData::windowStart({QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"), QStringLiteral("Zoom Meeting"), 3u,
                                           QDateTime::currentDateTimeUtc()},
                                          MeetingPlatform::zoom, QDateTime::currentDateTimeUtc());
}

QString text(QWidget *window, const QString &objectName)
{
    auto *label = window->findChild<QLabel *>(objectName);
    // A missing label reads as an empty string rather than a null dereference, so "no label" and
    // "empty label" compare alike.
    return label ? label->text() : QString();
}

QPushButton *button(QWidget *window, const QString &objectName)
{
    // Null when no button has that name; callers dereference it directly, so a renamed button
    // makes the test crash rather than fail.
    return window->findChild<QPushButton *>(objectName);
}
} // namespace

class SimplePromptPresenterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void meetingDetectedPrompt();
    void calendarPrompt();
    void countdownEndsInTheDismissAnswer();
    void replacedPromptIsWithdrawn();
};

void SimplePromptPresenterTest::meetingDetectedPrompt()
{
    // Each test gets its own timer source; the presenter's countdown is the first timer it hands
    // out, hence timer(0).
    FakeTimerSource timers;
    SimplePromptPresenter presenter(timers);
    Answers answers;
    presenter.showMeetingDetectionPrompt(placement(), answers.actions());
    // Held through QPointer so the test can later see the window actually deleted, not just
    // hidden.
    QPointer<QWidget> window = presenter.promptWindow();
    QVERIFY(window && window->isVisible());
    QVERIFY(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(window->size(), QSize(350, 140));
    QCOMPARE(text(window, QStringLiteral("title")), QStringLiteral("Looks like a new meeting started"));
    // The detected-meeting prompt has no caption label at all, not merely an empty one.
    QVERIFY(!window->findChild<QLabel *>(QStringLiteral("caption")));
    QCOMPARE(button(window, QStringLiteral("primaryButton"))->text(), QStringLiteral("Activate Verbalo"));
    QCOMPARE(button(window, QStringLiteral("dismissButton"))->text(), QStringLiteral("Not this time"));

    // Started after setup, so only lines logged from the click onward are captured.
    DiagnosticCapture diagnostics;
    QPushButton *primary = button(window, QStringLiteral("primaryButton"));
    QPushButton *dismiss = button(window, QStringLiteral("dismissButton"));
    // In this presenter the answer arrives during the click itself; the very next check sees it.
    QTest::mouseClick(primary, Qt::LeftButton);
    dismiss->click(); // a second answer right after the first does nothing
    QCOMPARE(answers.given, QStringList{QStringLiteral("join")});
    QCOMPARE(diagnostics.lines().first(), QStringLiteral("🔄 BaseNotificationView: Primary button tapped"));
    // The presenter drops its prompt at once, before the window is destroyed.
    QVERIFY(!presenter.promptWindow());
    // QTRY_VERIFY spins the event loop until the QPointer clears, since the window is deleted
    // later, not inside the click.
    QTRY_VERIFY(!window); // closed and gone
    // A countdown tick after the answer must not add a decline.
    timers.timer(0)->fire();
    QCOMPARE(answers.given.size(), 1);
}

void SimplePromptPresenterTest::calendarPrompt()
{
    FakeTimerSource timers;
    SimplePromptPresenter presenter(timers);
    Answers answers;
    CalendarEvent event;
    event.eventId = QStringLiteral("e");
    // Markup in the title, with the PlainText check below, means tags are shown literally, never
    // rendered.
    event.eventTitle = QStringLiteral("<b>Quarterly review with a very long title that has to wrap onto a second line</b>");
    // The frame passed in becomes the window geometry unchanged.
    presenter.showCalendarMeetingPrompt(event, QRect(900, 20, 350, 160), answers.actions());
    QWidget *window = presenter.promptWindow();
    QCOMPARE(window->geometry(), QRect(900, 20, 350, 160));
    QCOMPARE(text(window, QStringLiteral("caption")), QStringLiteral("Meeting in 1 minute"));
    QCOMPARE(text(window, QStringLiteral("title")), event.eventTitle);
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("title"))->textFormat(), Qt::PlainText);
    QCOMPARE(button(window, QStringLiteral("dismissButton"))->text(), QStringLiteral("Not for this meeting"));
    DiagnosticCapture diagnostics;
    QTest::mouseClick(button(window, QStringLiteral("dismissButton")), Qt::LeftButton);
    QCOMPARE(answers.given, QStringList{QStringLiteral("decline")});
    QCOMPARE(diagnostics.lines(), QStringList{QStringLiteral("🔄 BaseNotificationView: Dismiss button tapped")});
}

void SimplePromptPresenterTest::countdownEndsInTheDismissAnswer()
{
    FakeTimerSource timers;
    SimplePromptPresenter presenter(timers);
    Answers answers;
    presenter.showMeetingDetectionPrompt(placement(), answers.actions());
    FakeTimer *countdown = timers.timer(0);
    // One tick per second; 60 ticks count a full minute down to 0 without answering.
    QCOMPARE(countdown->interval(), std::chrono::milliseconds(1000));
    for (int tick = 0; tick < 60; ++tick)
        countdown->fire();
    QVERIFY(answers.given.isEmpty()); // the count has reached 0
    DiagnosticCapture diagnostics;
    // Only the tick after the count reaches 0 answers, and it answers as a dismissal.
    countdown->fire(); // the 61st tick
    QCOMPARE(answers.given, QStringList{QStringLiteral("decline")});
    QCOMPARE(diagnostics.lines(), QStringList{QStringLiteral("🔄 BaseNotificationView: Timer expired")});
    QVERIFY(!countdown->isActive());
    QVERIFY(!presenter.promptWindow());
}

void SimplePromptPresenterTest::replacedPromptIsWithdrawn()
{
    FakeTimerSource timers;
    SimplePromptPresenter presenter(timers);
    Answers first;
    Answers second;
    presenter.showMeetingDetectionPrompt(placement(), first.actions());
    // Half the first prompt's minute is spent before it is replaced.
    for (int tick = 0; tick < 30; ++tick)
        timers.timer(0)->fire();
    CalendarEvent event;
    event.eventTitle = QStringLiteral("Demo");
    // Showing another prompt withdraws the one on screen; its withdrawn callback runs, not
    // decline.
    presenter.showCalendarMeetingPrompt(event, QRect(0, 0, 350, 160), second.actions());
    QCOMPARE(first.given, QStringList{QStringLiteral("withdrawn")});
    // The new prompt has its own full minute.
    for (int tick = 0; tick < 60; ++tick)
        timers.timer(0)->fire();
    QVERIFY(second.given.isEmpty());
    // The 61st tick after the replacement ends the second prompt, so timer(0) restarted from a
    // full count rather than continuing from 30.
    timers.timer(0)->fire();
    QCOMPARE(second.given, QStringList{QStringLiteral("decline")});
    // The first prompt gets no late decline on top of its withdrawal.
    QCOMPARE(first.given.size(), 1);
}

QTEST_MAIN(SimplePromptPresenterTest)
#include "simple_prompt_presenter_test.moc"
