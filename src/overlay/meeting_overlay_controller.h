#pragma once

#include "overlay/in_meeting_menu_view.h"
#include "overlay/meeting_view_mode.h"
#include "session/meeting_overlay_control.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class ActiveMeetingCoordinator;
class Delay;
class IgnoredMeetingsHelper;
class InstantAnswerAPI;
class LiveTranscription;
class MeetingEndedPrompt;
class OverlayPanel;
class OverlayPlacement;
class OverlayPromptPresenter;

// What the floating assistant shows during a live meeting (the pill, the instant-answer panel or
// nothing) and the owner of the meeting's transcription. Showing the assistant or the answers
// for the first time in a meeting builds the meeting's transcription (one chain, from the
// factory) and starts it; the end of the meeting stops and drops it, and the next meeting gets a
// new one. Everything runs on the GUI thread; each show places its content once its frame has
// been computed.
//
// Mends:
// - The panel fits what it shows: it takes the content's own size (within its limits) at the
//   placed origin, and a content that grows (the menu unfolds, an answer arrives) keeps its
//   top-right corner in place. Every frame is the one computed here and remembered, shown wholly
//   on the screens; none is read back from the window. A content grown past the screen's edge is
//   shown pushed back onto it, and returns to its remembered place when it shrinks again.
// - The placed pill frame is where the pill's glass goes; its shadow reaches beyond it.
// - The remembered positions outlast the end of a meeting ended elsewhere ("Save Meeting", the
//   meeting-end detection); hiding the overlay forgets them, and so does the pill's end control,
//   which hides it (once the meeting has finished, where audio kept through an outage still
//   goes out).
// - A prompt that took the panel from the pill or the answers gives it back when it goes, as
//   long as the meeting it interrupted is still running.
// - A transcription stopped when the next one is built goes on stopping detached, and stays
//   alive until its stop has finished.
class MeetingOverlayController : public QObject, public MeetingOverlayControl
{
    Q_OBJECT

public:
    // Builds one meeting's transcription chain; its transcript goes to the live session.
    using TranscriptionFactory = std::function<std::unique_ptr<LiveTranscription>()>;

    // Nothing is owned; everything outlives the controller.
    struct Dependencies
    {
        OverlayPanel &panel;
        OverlayPlacement &placement;
        OverlayPromptPresenter &prompts;
        IgnoredMeetingsHelper &ignoredMeetings;
        InstantAnswerAPI &instantAnswers;
        Delay &delay; // the question-options request's delay
        TranscriptionFactory makeTranscription;
        InMeetingMenuActions menuActions;
    };

    explicit MeetingOverlayController(Dependencies dependencies, QObject *parent = nullptr);
    ~MeetingOverlayController() override;

    // The coordinator whose meeting is placed beside, asked about and ended (it is made with this
    // controller, so it comes afterwards).
    void setMeetingCoordinator(ActiveMeetingCoordinator *coordinator);

    MeetingViewMode currentMode() const { return m_currentMode; }
    // The running transcription; none before the first show of a meeting and after its stop.
    LiveTranscription *transcriptionViewModel() const { return m_transcription.get(); }
    // The running transcription and those still stopping (a meeting's end sending its kept audio,
    // a replaced chain): every chain whose speech may not be on the backend yet.
    QList<LiveTranscription *> transcriptionsHoldingSpeech() const;

    void showAssistant() override;
    void showInstantAnswer();
    // Takes the panel off the screen and forgets the remembered positions; the transcription goes on.
    void hide();
    // "Did the meeting end?": "Save Meeting" ends the meeting, "Continue tracking" (or the
    // countdown) lifts the suspended end detection and shows again what was shown before.
    void showMeetingEndedPrompt() override;
    void setMode(MeetingViewMode mode);
    // Builds the next transcription and starts it; one still running goes on stopping detached.
    void rebuildTranscriptionPipeline();
    // Stops and drops the transcription (the meeting ended); the remembered positions, what the
    // panel shows and the mode stay, except while audio kept through an outage goes out: the pill
    // then shows the meeting finishing (left up when ended from the pill, shown when ended from
    // elsewhere, as by "Save Meeting") and goes once it has finished.
    QCoro::Task<void> stopTranscription(std::chrono::milliseconds keptAudioWait) override;
    void shortenStops(std::chrono::milliseconds keptAudioWait) override;

Q_SIGNALS:
    void currentModeChanged(MeetingViewMode mode);
    void transcriptionViewModelChanged();
    // A transcription's start has finished (well or not).
    void transcriptionStartFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setCurrentMode(MeetingViewMode mode);
    QCoro::Task<void> startTranscription();
    QCoro::Task<void> stop(std::unique_ptr<LiveTranscription> transcription, std::chrono::milliseconds keptAudioWait);
    // The pill watches `transcription` (which it may outlive), read before anything is awaited.
    QCoro::Task<void> placeAssistant(quint64 show, LiveTranscription *transcription);
    QCoro::Task<void> placeInstantAnswer(quint64 show);
    void endMeetingFromPill();
    // Puts the content into the panel at `origin`, sized to the content, and remembers the origin
    // for `mode`.
    void showFitted(QWidget *content, MeetingViewMode mode, QPoint origin);
    void fitPanelToContent();
    void handleContentRemoved(QWidget *content);
    void giveBackAfterForeignPrompt();

    Dependencies m_dependencies;
    ActiveMeetingCoordinator *m_coordinator = nullptr;
    std::unique_ptr<MeetingEndedPrompt> m_meetingEndedPrompt;
    MeetingViewMode m_currentMode = MeetingViewMode::hidden;
    std::unique_ptr<LiveTranscription> m_transcription;
    QSet<const LiveTranscription *> m_startingTranscriptions;
    // The chains moved out for their stop, until it has finished (the stop's task owns them).
    QList<LiveTranscription *> m_stoppingTranscriptions;
    // The content this controller put into the panel (the pill or the answers).
    QPointer<QWidget> m_shownContent;
    MeetingViewMode m_shownMode = MeetingViewMode::hidden;
    // Counts the shows, so that a placement finishing after a later show does nothing.
    quint64 m_showCount = 0;
    // The show of the pill left up while the meeting finishes; none when no pill waits so.
    std::optional<quint64> m_finishingShow;
};
