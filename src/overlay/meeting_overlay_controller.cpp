#include "overlay/meeting_overlay_controller.h"

#include "core/tasks.h"
#include "detection/ignored_meetings_helper.h"
#include "overlay/instant_answer_view.h"
#include "overlay/instant_answer_view_model.h"
#include "overlay/meeting_assistant_view.h"
#include "overlay/meeting_ended_prompt.h"
#include "overlay/overlay_drag_helper.h"
#include "overlay/overlay_panel.h"
#include "overlay/overlay_placement.h"
#include "overlay/overlay_prompt_presenter.h"
#include "session/active_meeting_coordinator.h"
#include "session/meeting_transcriptions.h"
#include "transcription/live_transcription.h"

#include <QEvent>

MeetingOverlayController::MeetingOverlayController(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies))
{
    connect(&m_dependencies.panel, &OverlayPanel::contentRemoved, this,
            &MeetingOverlayController::handleContentRemoved);
    connect(&m_dependencies.transcriptions, &MeetingTranscriptions::stopping, this,
            &MeetingOverlayController::showFinishing);
    connect(&m_dependencies.transcriptions, &MeetingTranscriptions::stopped, this,
            &MeetingOverlayController::endFinishing);
}

MeetingOverlayController::~MeetingOverlayController() = default;

void MeetingOverlayController::setMeetingCoordinator(ActiveMeetingCoordinator *coordinator)
{
    m_coordinator = coordinator;
    m_meetingEndedPrompt = coordinator
        ? std::make_unique<MeetingEndedPrompt>(*coordinator, m_dependencies.ignoredMeetings, m_dependencies.placement,
                                               m_dependencies.prompts)
        : nullptr;
}

void MeetingOverlayController::setCurrentMode(MeetingViewMode mode)
{
    if (m_currentMode == mode)
        return;
    m_currentMode = mode;
    Q_EMIT currentModeChanged(mode);
}

void MeetingOverlayController::showAssistant()
{
    setCurrentMode(MeetingViewMode::assistant);
    m_dependencies.transcriptions.startIfNone(nullptr);
    Tasks::launch(QStringLiteral("Placing the assistant"),
                  placeAssistant(++m_showCount, m_dependencies.transcriptions.running()));
}

void MeetingOverlayController::showInstantAnswer()
{
    setCurrentMode(MeetingViewMode::instantAnswer);
    m_dependencies.transcriptions.startIfNone(nullptr);
    Tasks::launch(QStringLiteral("Placing the instant answers"), placeInstantAnswer(++m_showCount));
}

void MeetingOverlayController::hide()
{
    takeOff();
    m_dependencies.placement.clearPositions();
}

void MeetingOverlayController::takeOff()
{
    setCurrentMode(MeetingViewMode::hidden);
    ++m_showCount; // a show still being placed stays off the screen
    m_dependencies.panel.orderOut();
}

void MeetingOverlayController::setMode(MeetingViewMode mode)
{
    if (m_coordinator && m_coordinator->currentMeeting())
        m_dependencies.ignoredMeetings.resumeEndDetection(m_coordinator->currentMeeting()->id);
    switch (mode) {
    case MeetingViewMode::assistant:
        showAssistant();
        break;
    case MeetingViewMode::instantAnswer:
        showInstantAnswer();
        break;
    case MeetingViewMode::hidden:
        hide();
        break;
    }
}

void MeetingOverlayController::showMeetingEndedPrompt()
{
    if (!m_meetingEndedPrompt)
        return;
    ++m_showCount; // the prompt replaces whatever was still being placed
    QPointer<MeetingOverlayController> self(this);
    const MeetingViewMode returnMode = m_currentMode;
    Tasks::launch(QStringLiteral("Meeting-ended prompt"), m_meetingEndedPrompt->show([self, returnMode] {
        if (self)
            self->setMode(returnMode);
    }));
}

void MeetingOverlayController::showFinishing(LiveTranscription *transcription, std::chrono::milliseconds keptAudioWait)
{
    // The panel and the remembered positions stay as they are: only hiding the overlay forgets them.
    std::optional<quint64> finishingShow = std::exchange(m_finishingShow, std::nullopt);
    // Ended elsewhere ("Save Meeting") while audio kept through an outage still goes out: the
    // pill shows the meeting finishing all the same.
    if (!finishingShow && keptAudioWait.count() > 0 && transcription->hasKeptAudio()) {
        setCurrentMode(MeetingViewMode::assistant);
        finishingShow = ++m_showCount;
        Tasks::launch(QStringLiteral("Placing the finishing pill"), placeAssistant(*finishingShow, transcription));
    }
    if (finishingShow)
        m_finishingShows.insert(transcription, *finishingShow);
    else if (m_shownContent && m_dependencies.panel.content() == m_shownContent)
        // Ended elsewhere (for inactivity, at a quit) with nothing left to finish: what showed the
        // meeting goes; the remembered positions stay for the next one.
        takeOff();
}

void MeetingOverlayController::endFinishing(const LiveTranscription *transcription)
{
    const auto finishing = m_finishingShows.constFind(transcription);
    if (finishing == m_finishingShows.cend())
        return;
    const quint64 finishingShow = *finishing;
    m_finishingShows.erase(finishing);
    // The pill that showed the meeting finishing goes, unless something else was shown since.
    if (finishingShow == m_showCount)
        hide();
}

QCoro::Task<void> MeetingOverlayController::placeAssistant(quint64 show, LiveTranscription *transcription)
{
    QPointer<MeetingOverlayController> self(this);
    auto view = std::make_unique<MeetingAssistantView>(
        [self] {
            if (self)
                self->showInstantAnswer();
        },
        [self] {
            if (self)
                self->endMeetingFromPill();
        },
        m_dependencies.menuActions, transcription);
    std::optional<ActiveMeetingData> meeting = m_coordinator ? m_coordinator->currentMeeting() : std::nullopt;
    const bool placedAfresh = !m_dependencies.placement.assistantPosition();
    const QRect frame = co_await m_dependencies.placement.assistantFrame(std::move(meeting));
    if (!self || show != m_showCount)
        co_return;
    QPoint origin = frame.topLeft();
    if (placedAfresh) { // the placed frame is the glass's; the window begins at its shadow
        OverlayPanel::contentSize(*view);
        origin -= view->glassOrigin();
    }
    MeetingAssistantView *pill = view.release();
    auto *drag =
        new OverlayDragHelper(*pill->row(), m_dependencies.panel, m_dependencies.placement, MeetingViewMode::assistant);
    connect(drag, &OverlayDragHelper::clicked, pill, &MeetingAssistantView::clickAt);
    showFitted(pill, MeetingViewMode::assistant, origin);
}

QCoro::Task<void> MeetingOverlayController::placeInstantAnswer(quint64 show)
{
    QPointer<MeetingOverlayController> self(this);
    auto *viewModel = new InstantAnswerViewModel(m_dependencies.transcriptions.running(), m_dependencies.instantAnswers,
                                                 m_dependencies.delay);
    auto view = std::make_unique<InstantAnswerView>(viewModel, [self] {
        if (self)
            self->showAssistant();
    });
    std::optional<ActiveMeetingData> meeting = m_coordinator ? m_coordinator->currentMeeting() : std::nullopt;
    const QRect frame = co_await m_dependencies.placement.instantAnswerFrame(std::move(meeting));
    if (!self || show != m_showCount)
        co_return;
    InstantAnswerView *shown = view.release();
    new OverlayDragHelper(*shown->dragHeader(), m_dependencies.panel, m_dependencies.placement,
                          MeetingViewMode::instantAnswer);
    // At its remembered origin: the frame given is kept on the screens at the panel's full height,
    // which the panel takes only with a long answer; it is kept there at the height it has.
    showFitted(shown, MeetingViewMode::instantAnswer,
               m_dependencies.placement.position(MeetingViewMode::instantAnswer).value_or(frame.topLeft()));
    shown->activate();
}

void MeetingOverlayController::endMeetingFromPill()
{
    // With audio kept through an outage still to go out, the pill stays and shows the meeting
    // finishing until the transcription has stopped.
    const LiveTranscription *transcription = m_dependencies.transcriptions.running();
    if (transcription && transcription->hasKeptAudio() && m_currentMode == MeetingViewMode::assistant)
        m_finishingShow = m_showCount;
    else
        hide();
    if (m_coordinator)
        Tasks::launch(QStringLiteral("Ending the meeting"), m_coordinator->endMeeting(false));
}

void MeetingOverlayController::showFitted(QWidget *content, MeetingViewMode mode, QPoint origin)
{
    m_shownContent = content;
    m_shownMode = mode;
    const QRect frame = OverlayPlacement::onScreens(QRect(origin, OverlayPanel::contentSize(*content)));
    m_dependencies.placement.rememberPosition(mode, frame.topLeft());
    m_dependencies.panel.show(content, frame);
    content->installEventFilter(this);
}

bool MeetingOverlayController::eventFilter(QObject *watched, QEvent *event)
{
    // The content's layout changed (the menu unfolded, an answer arrived): fit the panel to it once
    // the layout has been redone.
    if (event->type() == QEvent::LayoutRequest && watched == m_shownContent.data())
        QMetaObject::invokeMethod(this, &MeetingOverlayController::fitPanelToContent, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void MeetingOverlayController::fitPanelToContent()
{
    OverlayPanel &panel = m_dependencies.panel;
    if (!panel.window() || !m_shownContent || panel.content() != m_shownContent)
        return;
    const QSize size = OverlayPanel::contentSize(*m_shownContent);
    // Where the panel belongs: its remembered origin (the user may have dragged it), at its last
    // size. A frame pushed back onto the screen (a menu unfolding near the bottom) is only shown
    // there: the remembered origin stays, so the panel returns to it when the content shrinks.
    const QRect current(m_dependencies.placement.position(m_shownMode).value_or(panel.frame().topLeft()),
                        panel.frame().size());
    if (current.size() == size)
        return;
    const QRect wanted(QPoint(current.x() + current.width() - size.width(), current.y()), size);
    m_dependencies.placement.rememberPosition(m_shownMode, wanted.topLeft());
    panel.placeOnScreens(wanted);
}

void MeetingOverlayController::handleContentRemoved(QWidget *content)
{
    if (content == m_shownContent)
        return;
    // A prompt left the panel; its answer runs right after this, so look once it has. (The
    // meeting-ended prompt's answers show what they need themselves, or end the meeting.)
    QMetaObject::invokeMethod(this, &MeetingOverlayController::giveBackAfterForeignPrompt, Qt::QueuedConnection);
}

void MeetingOverlayController::giveBackAfterForeignPrompt()
{
    const bool meetingRuns =
        m_dependencies.transcriptions.running() && m_coordinator && m_coordinator->currentMeeting();
    if (m_dependencies.panel.content() || m_currentMode == MeetingViewMode::hidden || !meetingRuns)
        return;
    if (m_currentMode == MeetingViewMode::assistant)
        showAssistant();
    else
        showInstantAnswer();
}

#include "moc_meeting_overlay_controller.cpp"
