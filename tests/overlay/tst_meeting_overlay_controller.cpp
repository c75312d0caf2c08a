// The overlay controller with the real coordinator, session manager, panel, placement, prompts and
// transcription chains, from a fake transcription factory: one chain per meeting, what each
// operation shows, the detached stop, and the mends (fitted panel, forgotten positions, the pill given back).
#include "app/speech_kept_at_session_end.h"
#include "detection/calendar_event_monitor.h"
#include "detection/ignored_meetings_helper.h"
#include "overlay/in_meeting_menu_view.h"
#include "overlay/instant_answer_view.h"
#include "overlay/instant_answer_view_model.h"
#include "overlay/meeting_assistant_view.h"
#include "overlay/meeting_overlay_controller.h"
#include "overlay/overlay_panel.h"
#include "overlay/overlay_placement.h"
#include "overlay/overlay_prompt_presenter.h"
#include "overlay/prompt_view.h"
#include "overlay_doubles.h"
#include "session/active_meeting_coordinator.h"
#include "session/meeting_session_manager.h"
#include "session/meeting_transcriptions.h"
#include "support/fake_appearance.h"
#include "support/fake_clock.h"
#include "support/fake_delay.h"
#include "support/fake_timer_source.h"
#include "support/fake_window_system.h"
#include "support/session_stack.h"
#include "support/shared_image_loader.h"
#include "support/task_runner.h"

#include <QAbstractButton>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using Mode = MeetingViewMode;
Q_DECLARE_METATYPE(MeetingViewMode)

namespace {

struct Rig : SessionStack
{
    IgnoredMeetingsHelper ignored{clock};
    FakeWindowSystem windows;
    OverlayPanel panel;
    OverlayPlacement placement{windows};
    OverlayPromptPresenter prompts{panel, placement, timers};
    FakeInstantAnswerAPI answers;
    FakeDelay delay;
    // Every transcription the factory made, in order, while it lives.
    QList<QPointer<FakeLiveTranscription>> made;
    bool holdNextStart = false;
    MeetingTranscriptions transcriptions{[this](std::shared_ptr<MeetingSession>) -> std::unique_ptr<LiveTranscription> {
        auto transcription = std::make_unique<FakeLiveTranscription>();
        transcription->holdStart = holdNextStart;
        made.append(transcription.get());
        return transcription;
    }};
    MeetingOverlayController controller{{panel, placement, prompts, ignored, answers, delay, transcriptions, {}}};
    ActiveMeetingCoordinator coordinator{sessions, controller, transcriptions, ignored, clock};

    Rig() { controller.setMeetingCoordinator(&coordinator); }

    void startMeeting()
    {
        QVERIFY(TestTasks::run(coordinator.startManualMeeting(QStringLiteral("Manual Meeting"))).finished);
    }
    void endMeeting() { QVERIFY(TestTasks::run(coordinator.endMeeting(false)).finished); }
    static void settle() { QCoreApplication::processEvents(); }

    MeetingAssistantView *pill() const { return qobject_cast<MeetingAssistantView *>(panel.content()); }
    InstantAnswerView *answers_() const { return qobject_cast<InstantAnswerView *>(panel.content()); }
    FakeLiveTranscription *transcription() const
    {
        return static_cast<FakeLiveTranscription *>(transcriptions.running());
    }
    bool panelShown() const { return panel.window() && panel.window()->isVisible() && panel.content(); }

    // A click on the pill's row, x from the glass's left edge.
    void clickPill(int x)
    {
        QWidget *row = pill()->row();
        QTest::mouseClick(row, Qt::LeftButton, {}, row->contentsRect().topLeft() + QPoint(x, 20));
        settle();
    }
    // The pill says in words, inside its window on the screen, that the meeting is finishing.
    bool showsFinishingCaption() const
    {
        if (!pill() || pill()->captionText() != QString::fromUtf8(MeetingAssistantView::kFinishingText))
            return false;
        const auto *caption = pill()->findChild<QWidget *>(QStringLiteral("pillCaption"));
        QWidget *window = pill()->window();
        // The panel fits itself to the grown pill on the next turn of the loop.
        return caption && caption->isVisible() && QTest::qWaitFor([&] {
                   return window->rect().contains(QRect(caption->mapTo(window, QPoint(0, 0)), caption->size()));
               });
    }
    QAbstractButton *promptButton(const QString &name) const
    {
        return prompts.promptWindow() ? prompts.promptWindow()->findChild<QAbstractButton *>(name) : nullptr;
    }
};

} // namespace

class MeetingOverlayControllerTest : public QObject
{
    Q_OBJECT

    // What the views share in the app: the appearance and an image loader (fetching nothing here).
    FakeAppearance m_appearance;
    SharedImageLoader m_images;

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(app_images); }

    void eachMeetingGetsOneTranscriptionStartedOnItsFirstShow()
    {
        Rig rig;
        rig.startMeeting();
        QCOMPARE(rig.made.size(), 1);
        QCOMPARE(rig.made.at(0)->starts, 1);
        QCOMPARE(rig.controller.currentMode(), Mode::assistant);
        QVERIFY(rig.pill());

        rig.controller.showInstantAnswer();
        rig.controller.showAssistant();
        rig.controller.showAssistant();
        QCOMPARE(rig.made.size(), 1);
        QCOMPARE(rig.made.at(0)->starts, 1);

        rig.endMeeting();
        QVERIFY(!rig.transcriptions.running());
        QVERIFY(!rig.made.at(0)); // stopped and dropped
        rig.startMeeting();
        QCOMPARE(rig.made.size(), 2);
        QCOMPARE(rig.made.at(1)->starts, 1);
    }

    void theAnswersBeforeThePillBuildTheTranscriptionToo()
    {
        Rig rig;
        rig.controller.showInstantAnswer();
        QCOMPARE(rig.made.size(), 1);
        QCOMPARE(rig.controller.currentMode(), Mode::instantAnswer);
        QVERIFY(rig.answers_());
        QCOMPARE(rig.answers_()->viewModel()->errorMessage(),
                 QStringLiteral("No transcript available yet. Please wait for the meeting to start."));
    }

    void thePillTheAnswersAndTheEndSwitchAsTheTableSays()
    {
        Rig rig;
        rig.startMeeting();
        const QRect pillFrame = rig.panel.window()->geometry();

        rig.clickPill(40); // the logo
        QCOMPARE(rig.controller.currentMode(), Mode::instantAnswer);
        QVERIFY(rig.answers_());
        QCOMPARE(rig.panel.window()->width(), InstantAnswerView::kWidth);

        rig.answers_()->closeButton()->click();
        rig.settle();
        QCOMPARE(rig.controller.currentMode(), Mode::assistant);
        QVERIFY(rig.pill());
        QCOMPARE(rig.panel.window()->geometry(), pillFrame); // the remembered origin

        rig.clickPill(170); // the end control
        QCOMPARE(rig.controller.currentMode(), Mode::hidden);
        QVERIFY(!rig.panelShown());
        QVERIFY(!rig.coordinator.currentMeeting());
        QVERIFY(!rig.transcriptions.running());
        QCOMPARE(rig.api.callsOf(FakeMeetingTrackingAPI::Kind::process).size(), 1);
    }

    void hidingKeepsTheTranscriptionAndForgetsThePositions()
    {
        Rig rig;
        rig.startMeeting();
        rig.placement.rememberPosition(Mode::assistant, QPoint(10, 500)); // dragged
        rig.controller.setMode(Mode::hidden);
        QCOMPARE(rig.controller.currentMode(), Mode::hidden);
        QVERIFY(!rig.panelShown());
        QVERIFY(!rig.placement.assistantPosition());
        QVERIFY(rig.transcriptions.running());
        QCOMPARE(rig.made.at(0)->stops, 0);
    }

    void continueTrackingReturnsToWhatWasShownAndWatchesTheEndAgain()
    {
        Rig rig;
        rig.startMeeting();
        rig.controller.showInstantAnswer();
        rig.coordinator.suppressEndDetectionForCurrentMeeting();
        rig.controller.showMeetingEndedPrompt();
        QCOMPARE(rig.controller.currentMode(), Mode::instantAnswer);
        QVERIFY(rig.promptButton(QStringLiteral("dismissButton")));

        rig.promptButton(QStringLiteral("dismissButton"))->click();

        rig.timers.fireActive(PromptView::kPressDelay);
        rig.settle();
        QCOMPARE(rig.controller.currentMode(), Mode::instantAnswer);
        QVERIFY(rig.answers_());
        QVERIFY(!rig.ignored.isEndDetectionSuppressed(rig.coordinator.currentMeeting()->id));
        QVERIFY(rig.coordinator.currentMeeting());
    }

    // "Save Meeting" ends the meeting and nothing hides the overlay: the remembered positions stay,
    // and the next meeting's pill comes back where the last one was dragged.
    void saveMeetingEndsItAndTheNextPillComesBackWhereItWas()
    {
        Rig rig;
        rig.startMeeting();
        const QPoint dragged(15, 200);
        rig.placement.rememberPosition(Mode::assistant, dragged);
        rig.placement.rememberPosition(Mode::instantAnswer, QPoint(40, 20));
        rig.controller.showMeetingEndedPrompt();
        rig.promptButton(QStringLiteral("primaryButton"))->click();
        rig.timers.fireActive(PromptView::kPressDelay);
        rig.settle();
        QVERIFY(!rig.coordinator.currentMeeting());
        QVERIFY(!rig.panelShown());
        QVERIFY(rig.placement.assistantPosition() == dragged);
        QVERIFY(rig.placement.instantAnswerPosition() == QPoint(40, 20));

        rig.startMeeting();
        QVERIFY(rig.pill());
        QCOMPARE(rig.panel.window()->geometry().topLeft(), dragged);
    }

    // Mend: a meeting ended elsewhere with nothing left to finish (for inactivity) takes the pill,
    // or the answers, off the screen at once; the remembered positions stay for the next meeting.
    void aMeetingEndedElsewhereTakesWhatShowsItAway_data()
    {
        QTest::addColumn<Mode>("shown");
        QTest::newRow("the pill") << Mode::assistant;
        QTest::newRow("the answers") << Mode::instantAnswer;
    }
    void aMeetingEndedElsewhereTakesWhatShowsItAway()
    {
        QFETCH(Mode, shown);
        Rig rig;
        rig.startMeeting();
        rig.controller.setMode(shown);
        rig.settle();
        QVERIFY(rig.panelShown());
        const QPoint dragged(15, 200);
        rig.placement.rememberPosition(Mode::assistant, dragged);
        QVERIFY(TestTasks::run(rig.coordinator.endMeeting(true)).finished);
        QVERIFY(!rig.panelShown());
        QCOMPARE(rig.controller.currentMode(), Mode::hidden);
        QVERIFY(rig.placement.assistantPosition() == dragged);

        rig.startMeeting();
        QVERIFY(rig.pill());
        QCOMPARE(rig.panel.window()->geometry().topLeft(), dragged);
    }

    // Mend: a prompt that took the panel from the pill gives it back when it goes.
    void aPromptOverThePillGivesThePillBack()
    {
        Rig rig;
        rig.startMeeting();
        const QRect pillFrame = rig.panel.window()->geometry();
        CalendarEvent event;
        event.eventId = QStringLiteral("event-1");
        event.eventTitle = QStringLiteral("Acme weekly");
        int dismissed = 0;
        rig.prompts.showMeetingPrepPrompt(event, QRect(100, 100, 350, 140), {{}, [&] { ++dismissed; }, {}});
        QVERIFY(!rig.pill());
        rig.promptButton(QStringLiteral("dismissButton"))->click();
        rig.timers.fireActive(PromptView::kPressDelay);
        rig.settle();
        QCOMPARE(dismissed, 1);
        QVERIFY(rig.pill());
        QCOMPARE(rig.panel.window()->geometry(), pillFrame);

        // Without a running meeting nothing comes back.
        rig.endMeeting();
        rig.prompts.showMeetingPrepPrompt(event, QRect(100, 100, 350, 140), {});
        rig.promptButton(QStringLiteral("dismissButton"))->click();
        rig.timers.fireActive(PromptView::kPressDelay);
        rig.settle();
        QVERIFY(!rig.panelShown());
    }

    // Mend: the panel fits the pill, and the menu grows it downwards with its top-right corner kept.
    void thePanelFitsThePillAndGrowsForTheMenu()
    {
        Rig rig;
        rig.startMeeting();
        QCOMPARE(rig.panel.window()->size(), rig.pill()->sizeHint());
        const QRect folded = rig.panel.window()->geometry();

        rig.clickPill(120); // the menu button
        QVERIFY(rig.pill()->isMenuShown());
        QVERIFY(rig.pill()->menu()->isVisible());
        QTRY_VERIFY(rig.panel.window()->height() > folded.height() + 60);
        const QRect unfolded = rig.panel.window()->geometry();
        QCOMPARE(unfolded.topRight(), folded.topRight());
        QVERIFY(unfolded.contains(rig.pill()->menu()->meetingPrepButton()->mapTo(rig.panel.window(), QPoint(5, 5))
                                  + unfolded.topLeft()));

        rig.clickPill(120);
        QVERIFY(!rig.pill()->isMenuShown());
        QTRY_COMPARE(rig.panel.window()->geometry(), folded);
    }

    // Mend: every content takes its own size. The answer panel is as wide as its fixed width (not
    // its narrower hint) and keeps its place while answers come in; a prompt after it gets the
    // prompt's frame, not the size the panel had.
    void eachContentTakesItsOwnSize()
    {
        Rig rig;
        rig.startMeeting();
        rig.transcription()->setTranscript({liveLine(QStringLiteral("What is the budget for the next quarter?"))});
        rig.controller.showInstantAnswer();
        rig.settle();
        QVERIFY(rig.answers_());
        const QRect opened = rig.panel.window()->geometry();
        QCOMPARE(opened.width(), InstantAnswerView::kWidth);
        QCOMPARE(opened.size(), rig.panel.frame().size());
        for (int round = 1; round <= 3; ++round) {
            rig.delay.elapse();
            rig.settle();
            QCOMPARE(rig.answers.callsOf(FakeInstantAnswerAPI::Kind::options).size(), round);
            QCOMPARE(rig.answers.callsOf(FakeInstantAnswerAPI::Kind::answer).size(), round);
            rig.answers.last(FakeInstantAnswerAPI::Kind::options)
                ->reply(optionsReply(QStringLiteral("What is the budget?"), {QStringLiteral("Who hires?")}));
            rig.answers.last(FakeInstantAnswerAPI::Kind::answer)
                ->reply(answerReply(QStringLiteral("Flat, round %1.\n\n- one\n- two\n- three").arg(round)));
            QTRY_COMPARE(rig.panel.window()->geometry(), rig.panel.frame());
            QTRY_COMPARE(rig.panel.frame().size(), OverlayPanel::contentSize(*rig.answers_()));
            QCOMPARE(rig.panel.window()->geometry().topRight(), opened.topRight());
            rig.answers_()->refreshButton()->click();
            rig.settle();
        }

        const QSize prompt(380, 220);
        const QRect expected = TestTasks::run(rig.placement.promptFrame(std::nullopt, prompt)).value.value_or(QRect());
        rig.controller.showMeetingEndedPrompt();
        rig.settle();
        QVERIFY(rig.prompts.promptWindow());
        QCOMPARE(rig.panel.window()->geometry(), expected);
    }

    void stoppingWaitsForAStartStillUnderWay()
    {
        Rig rig;
        rig.holdNextStart = true;
        rig.startMeeting();
        QPointer<FakeLiveTranscription> transcription = rig.made.at(0);
        auto end = rig.coordinator.endMeeting(false);
        QCOMPARE(transcription->stops, 0);
        transcription->releaseStart();
        QVERIFY(TestTasks::run(std::move(end)).finished);
        QVERIFY(!transcription);
    }

    // A transcription replaced by a new one stops detached, and lives until its stop has finished.
    void aReplacedTranscriptionLivesUntilItHasStopped()
    {
        Rig rig;
        rig.startMeeting();
        QPointer<FakeLiveTranscription> old = rig.made.at(0);
        old->holdStop = true;
        rig.transcriptions.replace();
        QCOMPARE(rig.made.size(), 2);
        QCOMPARE(rig.transcription(), rig.made.at(1).data());
        QCOMPARE(old->stops, 1);
        rig.settle();
        QVERIFY(old); // still stopping
        QSignalSpy destroyed(old.data(), &FakeLiveTranscription::destroyedWhileStopping);
        old->releaseStop();
        rig.settle();
        QVERIFY(!old);
        QCOMPARE(destroyed.size(), 1);
        QCOMPARE(destroyed.at(0).at(0).toBool(), false);
    }

    // Ended from the pill while audio kept through an outage still goes out: the pill stays and
    // says the meeting is finishing until the transcription has stopped, then goes.
    void endingWithKeptAudioShowsThePillFinishing()
    {
        Rig rig;
        rig.startMeeting();
        QPointer<FakeLiveTranscription> transcription = rig.transcription();
        transcription->setHasKeptAudio(true);
        transcription->holdStop = true;
        rig.clickPill(MeetingAssistantView::kMenuButtonEnd + 10);
        QCOMPARE(transcription->stops, 1);
        QCOMPARE(transcription->lastKeptAudioWait, std::chrono::milliseconds(LiveTranscription::kKeptAudioWait));
        QVERIFY(rig.panelShown());
        transcription->setFinishing(true);
        QCOMPARE(rig.pill()->transcriptionMarkText(), QString::fromUtf8(MeetingAssistantView::kFinishingText));
        QVERIFY(rig.showsFinishingCaption());
        transcription->releaseStop();
        rig.settle();
        QVERIFY(!rig.panelShown());
        QVERIFY(!rig.coordinator.currentMeeting());
    }

    // A quit ends the meeting with only a few seconds for the kept audio: the pill that shows the
    // meeting finishing says how long at most.
    void aQuitWithKeptAudioShowsItsBoundOnThePill()
    {
        Rig rig;
        rig.startMeeting();
        QPointer<FakeLiveTranscription> transcription = rig.transcription();
        transcription->setHasKeptAudio(true);
        transcription->holdStop = true;
        QCoro::Task<void> ending = rig.coordinator.endMeeting(false, std::chrono::seconds(4));
        QCOMPARE(transcription->lastKeptAudioWait, std::chrono::milliseconds(4000));
        transcription->setFinishing(true, std::chrono::seconds(4));
        QTRY_VERIFY_WITH_TIMEOUT(rig.panelShown() && rig.pill(), 5000);
        QCOMPARE(rig.pill()->captionText(), QStringLiteral("Finishing the transcript · up to 4 s"));
        transcription->releaseStop();
        QVERIFY(TestTasks::run(std::move(ending)).finished);
        rig.settle();
        QVERIFY(!rig.panelShown());
    }

    // The meeting's end is under way, its kept audio still going out (the stop has taken its chain),
    // when the display goes or a quit gives up waiting for that end: the ending chain's kept and
    // unrecognised speech goes to the keep all the same.
    void anEndingMeetingKeepsItsSpeechWhenTheAppGoes_data()
    {
        QTest::addColumn<bool>("displayGoes");
        QTest::newRow("the display goes") << true;
        QTest::newRow("a quit gives up waiting for the end") << false;
    }
    void anEndingMeetingKeepsItsSpeechWhenTheAppGoes()
    {
        QFETCH(bool, displayGoes);
        Rig rig;
        rig.startMeeting();
        QPointer<FakeLiveTranscription> transcription = rig.transcription();
        transcription->setHasKeptAudio(true);
        transcription->holdStop = true;
        const SpeechKeptAtSessionEnd keptAtSessionEnd(rig.transcriptions);
        QCoro::Task<void> ending = rig.coordinator.endMeeting(false);
        QCOMPARE(transcription->stops, 1);
        QVERIFY(!rig.transcriptions.running());
        if (displayGoes)
            SpeechKeptAtSessionEnd::keepAtExit();
        else
            keptAtSessionEnd.keepBeforeQuitting();
        QCOMPARE(transcription->keptOnDisk, QList<bool>{true});
        transcription->releaseStop();
        QVERIFY(TestTasks::run(std::move(ending)).finished);
        QVERIFY(rig.transcriptions.holdingSpeech().isEmpty()); // stopped: nothing left to keep
    }

    // Ended by "Save Meeting" (the prompt had taken the panel from the pill) while kept audio still
    // goes out: the pill comes back saying the meeting is finishing, and goes once it has.
    void savingWithKeptAudioShowsThePillFinishing()
    {
        Rig rig;
        rig.startMeeting();
        QPointer<FakeLiveTranscription> transcription = rig.transcription();
        transcription->setHasKeptAudio(true);
        transcription->holdStop = true;
        rig.controller.showMeetingEndedPrompt();
        rig.promptButton(QStringLiteral("primaryButton"))->click();
        rig.timers.fireActive(PromptView::kPressDelay);
        rig.settle();
        QCOMPARE(transcription->stops, 1);
        QVERIFY(!rig.coordinator.currentMeeting());
        QTRY_VERIFY_WITH_TIMEOUT(rig.panelShown() && rig.pill(), 5000);
        transcription->setFinishing(true);
        QVERIFY(rig.showsFinishingCaption());
        transcription->releaseStop();
        rig.settle();
        QVERIFY(!rig.panelShown());
    }

    // Audio that had to be dropped leaves a quiet mark on the pill, also once connected again.
    void thePillMarksDroppedAudio()
    {
        Rig rig;
        rig.startMeeting();
        rig.transcription()->setConnection(QStringLiteral("Connected"), std::nullopt);
        QVERIFY(rig.pill()->transcriptionMarkText().isEmpty());
        rig.transcription()->addDroppedAudio(64'000);
        QCOMPARE(rig.pill()->transcriptionMarkText(), QString::fromUtf8(MeetingAssistantView::kLostAudioText));
    }

    // Mend: a dead transcription shows on the pill.
    void thePillMarksATranscriptionThatIsNotConnected()
    {
        Rig rig;
        rig.startMeeting();
        QVERIFY(!rig.pill()->showsTranscriptionMark()); // still connecting
        rig.transcription()->setConnection(QStringLiteral("Disconnected"), QStringLiteral("Connection lost"));
        QVERIFY(rig.pill()->showsTranscriptionMark());
        rig.controller.showInstantAnswer();
        rig.controller.showAssistant();
        QVERIFY(rig.pill()->showsTranscriptionMark()); // a new pill reads it too
        rig.transcription()->setConnection(QStringLiteral("Connected"), std::nullopt);
        QVERIFY(!rig.pill()->showsTranscriptionMark());
    }
};

QTEST_MAIN(MeetingOverlayControllerTest)
#include "tst_meeting_overlay_controller.moc"
