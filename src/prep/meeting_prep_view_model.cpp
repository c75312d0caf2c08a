/*
 * Loads the preparation for a calendar event and turns each reply into a ViewState, which the page
 * renders after viewStateChanged. loadMeetingPrep runs a single fetch. If the fetch takes longer
 * than kSlowRequestThreshold, the loading state becomes creating. A reply that is still being
 * generated starts a poll, which fetches again every kPollingInterval, one fetch at a time. A
 * generation counter, bumped by each load and by cancelTasks, lets replies of superseded work
 * return without touching state. Timers come from the injected TimerSource and are ended through
 * discard.
 */
#include "prep/meeting_prep_view_model.h"

#include "api/api_error.h"
#include "api/meeting_prep_client.h"
#include "core/tasks.h"
#include "platform/clock/timer.h"

#include <QPointer>

namespace {

// Errors after which asking again cannot help: the preparation is gone or the user is signed out.
bool endsPolling(const APIError &error)
{
    // Only these three kinds end a poll; any other API error is retried at the next pass.
    switch (error.kind()) {
    case APIError::Kind::clientError:
    case APIError::Kind::unauthorized:
    case APIError::Kind::forbidden:
        return true;
    default:
        return false;
    }
}

// Stops the timer and lets it go later: it may be the one whose timeout is running now.
void discard(std::unique_ptr<Timer> &timer)
{
    if (!timer)
        return;
    timer->stop();
    // release clears the unique_ptr at once, while the timer object lives until the event loop
    // deletes it.
    timer.release()->deleteLater();
}

bool isComplete(const MeetingPrepData &prep)
{
    // Complete means metadata plus at least one company result; an empty result list counts as
    // incomplete.
    return prep.meetingMetadata && prep.companySpecificResearchResults && !prep.companySpecificResearchResults->isEmpty();
}

} // namespace

bool MeetingPrepViewModel::ViewState::operator==(const ViewState &other) const
{
    // For loaded states only the prep ids are compared, so two preps with the same id are equal
    // even when their contents differ.
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::loaded:
        return prep->id == other.prep->id;
    case Kind::error:
        return message == other.message;
    default:
        return true;
    }
}

MeetingPrepViewModel::MeetingPrepViewModel(MeetingPrepClient &client, TimerSource &timers, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_timers(timers)
{
}

MeetingPrepViewModel::~MeetingPrepViewModel() = default;

bool MeetingPrepViewModel::isPolling() const
{
    return m_pollTimer != nullptr;
}

QCoro::Task<void> MeetingPrepViewModel::loadMeetingPrep(QString calendarEventId)
{
    // Only one fetch at a time: a call during a fetch does nothing, even for another event.
    if (m_isFetching)
        co_return;
    m_isFetching = true;
    stopPolling();
    discard(m_slowRequestTimer);
    // Taken before the await; the check after the await compares against it.
    const quint64 generation = ++m_generation;
    setViewState(ViewState::of(ViewState::Kind::loading));
    startSlowRequestTimer();

    QPointer<MeetingPrepViewModel> self(this);
    std::optional<MeetingPrepData> prep;
    std::optional<APIError> apiError;
    QString otherError;
    try {
        prep = co_await m_client.fetchMeetingPrep(calendarEventId);
    } catch (const APIError &error) {
        apiError = error;
    } catch (const Error &error) {
        otherError = error.description();
    }
    // A load that cancelTasks() superseded leaves everything to the loads after it.
    if (!self || generation != m_generation)
        co_return;
    // Cleared only by the current generation. A superseded load leaves the flag alone, since
    // cancelTasks has already cleared it.
    m_isFetching = false;
    discard(m_slowRequestTimer);
    if (prep)
        handlePrepResult(std::move(*prep), calendarEventId, false);
    else if (apiError)
        handlePrepAPIError(*apiError);
    else
        handlePrepError(otherError);
}

void MeetingPrepViewModel::cancelTasks()
{
    ++m_generation;
    m_isFetching = false;
    stopPolling();
    discard(m_slowRequestTimer);
}

void MeetingPrepViewModel::startSlowRequestTimer()
{
    m_slowRequestTimer = m_timers.makeTimer();
    connect(m_slowRequestTimer.get(), &Timer::timeout, this, [this] {
        // The timer fires once, because its own timeout discards it. A reply that has already left
        // the loading state is not overwritten.
        discard(m_slowRequestTimer);
        if (m_viewState.kind == ViewState::Kind::loading)
            setViewState(ViewState::of(ViewState::Kind::creating));
    });
    m_slowRequestTimer->start(kSlowRequestThreshold);
}

void MeetingPrepViewModel::handlePrepResult(MeetingPrepData prep, const QString &calendarEventId, bool fromPoll)
{
    // A prep that is no longer being generated must be complete; otherwise it is shown as a
    // generation failure rather than an empty page.
    if (!prep.isBeingCreated) {
        if (!isComplete(prep)) {
            failPrepGeneration();
            return;
        }
        m_prep = prep;
        setViewState(ViewState::loaded(std::move(prep)));
        stopPolling();
        return;
    }
    m_prep = std::move(prep);
    setViewState(ViewState::of(ViewState::Kind::creating));
    // Polls pass true so the running poll keeps its timer; pollOnce restarts that timer after
    // handling the reply.
    if (!fromPoll)
        startPolling(calendarEventId);
}

void MeetingPrepViewModel::startPolling(const QString &calendarEventId)
{
    stopPolling();
    m_pollTimer = m_timers.makeTimer();
    // The poll is tied to the generation current at its start, so after cancelTasks or a new load
    // its replies return unused.
    const quint64 generation = m_generation;
    connect(m_pollTimer.get(), &Timer::timeout, this, [this, calendarEventId, generation] {
        // One fetch at a time: the next wait starts when this reply has been handled.
        m_pollTimer->stop();
        Tasks::launch(QStringLiteral("Meeting preparation poll"), pollOnce(calendarEventId, generation));
    });
    m_pollTimer->start(kPollingInterval);
}

QCoro::Task<void> MeetingPrepViewModel::pollOnce(QString calendarEventId, quint64 generation)
{
    QPointer<MeetingPrepViewModel> self(this);
    std::optional<MeetingPrepData> prep;
    std::optional<APIError> apiError;
    try {
        prep = co_await m_client.fetchMeetingPrep(calendarEventId);
    } catch (const APIError &error) {
        apiError = error;
    } catch (const Error &) {
        // Not a reply of the backend: tried again at the next pass.
    }
    // A null timer means polling stopped while this fetch ran, for example because a new load
    // started; the reply is then ignored.
    if (!self || generation != m_generation || !m_pollTimer)
        co_return;
    if (prep)
        handlePrepResult(std::move(*prep), calendarEventId, true);
    else if (apiError && endsPolling(*apiError))
        handlePrepAPIError(*apiError);
    // After a still-creating reply the timer remains and waits another interval. A loaded or error
    // reply has already discarded the timer through stopPolling, so the poll ends.
    if (m_pollTimer)
        m_pollTimer->start(kPollingInterval);
}

void MeetingPrepViewModel::handlePrepAPIError(const APIError &error)
{
    stopPolling();
    m_prep.reset();
    // A 404 client error gets a fixed message; any other error shows its own description.
    if (error.kind() == APIError::Kind::clientError && error.statusCode() == 404)
        setViewState(ViewState::error(QStringLiteral("No meeting prep found for this event.")));
    else
        setViewState(ViewState::error(error.description()));
}

void MeetingPrepViewModel::handlePrepError(const QString &description)
{
    stopPolling();
    m_prep.reset();
    setViewState(ViewState::error(description));
}

void MeetingPrepViewModel::failPrepGeneration()
{
    stopPolling();
    m_prep.reset();
    setViewState(ViewState::error(QStringLiteral("Unable to generate meeting prep")));
}

void MeetingPrepViewModel::stopPolling()
{
    discard(m_pollTimer);
}

void MeetingPrepViewModel::setViewState(ViewState state)
{
    m_viewState = std::move(state);
    Q_EMIT viewStateChanged();
}

#include "moc_meeting_prep_view_model.cpp"
