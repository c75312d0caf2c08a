#pragma once

#include "overlay/in_meeting_menu_view.h"
#include "overlay/meeting_view_mode.h"
#include "session/meeting_overlay_control.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <chrono>
#include <memory>
#include <optional>

class ActiveMeetingCoordinator;
class Delay;
class IgnoredMeetingsHelper;
class InstantAnswerAPI;
class LiveTranscription;
class MeetingEndedPrompt;
class MeetingTranscriptions;
class OverlayPanel;
class OverlayPlacement;
class OverlayPromptPresenter;

// What the floating assistant shows during a live meeting (the pill, the instant-answer panel or
// nothing), over the meeting's running transcription chain (MeetingTranscriptions owns the chains).
// Showing the assistant or the answers with no chain running starts one. While a chain that
// leaves for its stop still sends audio kept through an outage, the pill shows the meeting
// finishing. Everything runs on the GUI thread; each show places its content once its frame has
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
//   meeting-end detection, the inactivity end, which takes the pill away); hiding the overlay
//   forgets them, and so does the pill's end control, which hides it (once the meeting has
//   finished, where audio kept through an outage still goes out).
// - A prompt that took the panel from the pill or the answers gives it back when it goes, as
//   long as the meeting it interrupted is still running.
class MeetingOverlayController : public QObject, public MeetingOverlayControl
{
    Q_OBJECT

public:
    // Nothing is owned; everything outlives the controller.
    struct Dependencies
    {
        OverlayPanel &panel;
        OverlayPlacement &placement;
        OverlayPromptPresenter &prompts;
        IgnoredMeetingsHelper &ignoredMeetings;
        InstantAnswerAPI &instantAnswers;
        Delay &delay; // the question-options request's delay
        MeetingTranscriptions &transcriptions;
        InMeetingMenuActions menuActions;
    };

    explicit MeetingOverlayController(Dependencies dependencies, QObject *parent = nullptr);
    ~MeetingOverlayController() override;

    // The coordinator whose meeting is placed beside, asked about and ended (it is made with this
    // controller, so it comes afterwards).
    void setMeetingCoordinator(ActiveMeetingCoordinator *coordinator);

    MeetingViewMode currentMode() const { return m_currentMode; }

    void showAssistant() override;
    void showInstantAnswer();
    // Takes the panel off the screen and forgets the remembered positions; the transcription goes on.
    void hide();
    // "Did the meeting end?": "Save Meeting" ends the meeting, "Continue tracking" (or the
    // countdown) lifts the suspended end detection and shows again what was shown before.
    void showMeetingEndedPrompt() override;
    void setMode(MeetingViewMode mode);

Q_SIGNALS:
    void currentModeChanged(MeetingViewMode mode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setCurrentMode(MeetingViewMode mode);
    // Takes the panel off the screen; the remembered positions stay.
    void takeOff();
    // The running chain left for its stop (the meeting ended): the remembered positions stay. While
    // audio kept through an outage goes out, the pill shows the meeting finishing (left up when
    // ended from the pill, shown when ended from elsewhere, as by "Save Meeting") and goes once that
    // stop has finished; otherwise the pill or the answers, if the panel shows them, go at once.
    void showFinishing(LiveTranscription *transcription, std::chrono::milliseconds keptAudioWait);
    void endFinishing(const LiveTranscription *transcription);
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
    // The content this controller put into the panel (the pill or the answers).
    QPointer<QWidget> m_shownContent;
    MeetingViewMode m_shownMode = MeetingViewMode::hidden;
    // Counts the shows, so that a placement finishing after a later show does nothing.
    quint64 m_showCount = 0;
    // The show of the pill left up while the meeting finishes; none when no pill waits so.
    std::optional<quint64> m_finishingShow;
    // The show of the pill that says its meeting is finishing, by the chain whose stop it waits for.
    QHash<const LiveTranscription *, quint64> m_finishingShows;
};
