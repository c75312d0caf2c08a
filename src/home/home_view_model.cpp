/*
 * Holds the home screen's state and loads it: first the calendar status, then, with access, the
 * upcoming events and the recorded meetings. categorizeEvents splits the events by the clock's now
 * into ongoing, upcoming and today's, and hands today's to the calendar monitor. Each load takes
 * its number from m_latestLoad and stores it in m_latestWrittenLoad when it writes, so a load that
 * resumes after a newer one has written returns without touching anything. Each setter emits the
 * signal of its group.
 */
#include "home/home_view_model.h"

#include "api/meetings_api_service.h"
#include "core/error.h"
#include "core/tasks.h"
#include "detection/calendar_event_monitor.h"
#include "home/home_api_service.h"
#include "home/home_event_categories.h"
#include "platform/clock/clock.h"
#include "platform/clock/timer.h"

#include <QPointer>

HomeViewModel::HomeViewModel(const Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
}

HomeViewModel::~HomeViewModel() = default;

void HomeViewModel::setVisiblePastCount(int count)
{
    m_visiblePastCount = count;
    Q_EMIT visibleCountsChanged();
}

void HomeViewModel::setVisibleUpcomingCount(int count)
{
    m_visibleUpcomingCount = count;
    Q_EMIT visibleCountsChanged();
}

QList<Meeting> HomeViewModel::visiblePastMeetings() const
{
    // A negative count gives an empty list. With past meetings A, B, C, D and a count of 3, mid
    // yields A, B, C and the reverse returns C, B, A.
    QList<Meeting> visible = m_pastMeetings.mid(0, std::max(0, m_visiblePastCount));
    std::reverse(visible.begin(), visible.end());
    return visible;
}

QList<CalendarEvent> HomeViewModel::visibleUpcomingMeetings() const
{
    return m_upcomingMeetings.mid(0, std::max(0, m_visibleUpcomingCount));
}

void HomeViewModel::setShowingAddMeetingSheet(bool showing)
{
    m_showingAddMeetingSheet = showing;
    Q_EMIT addMeetingStateChanged();
}

void HomeViewModel::setIsAddingMeeting(bool adding)
{
    m_isAddingMeeting = adding;
    Q_EMIT addMeetingStateChanged();
}

void HomeViewModel::setAddMeetingError(std::optional<QString> error)
{
    m_addMeetingError = std::move(error);
    Q_EMIT addMeetingStateChanged();
}

QCoro::Task<void> HomeViewModel::loadMeetings()
{
    // m_isLoading is set only by a load started before the first one has finished, so this drops a
    // load only while that first one runs; later refreshes may overlap.
    if (m_isLoading)
        co_return;
    const quint64 load = ++m_latestLoad;
    if (!m_hasLoadedOnce)
        setLoading(true);
    setErrorMessage(std::nullopt);

    QPointer<HomeViewModel> self(this);
    HomeAPIService &homeService = m_services.homeService;
    MeetingsAPIService &meetingsService = m_services.meetingsService;
    // Whether this load may still write: its view model exists and no newer load has written.
    const auto isCurrent = [self, load] { return self && self->m_latestWrittenLoad <= load; };

    std::optional<QString> failure;
    try {
        const CalendarStatusResponse status = co_await homeService.getCalendarStatus();
        // Example: load 5 starts, then load 6 starts and writes, making m_latestWrittenLoad 6.
        // When load 5 resumes here, 6 <= 5 fails and it returns. A load that resumes before any
        // newer one has written still goes on.
        if (!isCurrent())
            co_return;
        setHasCalendarAccess(status.hasAccess);
        if (status.hasAccess) {
            QList<CalendarEvent> events = co_await homeService.getUpcomingMeetings();
            if (!isCurrent())
                co_return;
            QList<Meeting> meetings = co_await meetingsService.fetchUserMeetings(kPastMeetingsLimit, 0);
            if (!isCurrent())
                co_return;
            // Stored before the lists are written, so an older, slower load that resumes later
            // sees this number and stops.
            m_latestWrittenLoad = load;
            categorizeEvents(std::move(events), std::move(meetings));
        }
    } catch (const Error &error) {
        failure = error.description();
    }
    // Reached on success, on no access (the lists stay as they were) and on failure; the failure
    // is shown only if no newer load has written.
    if (!isCurrent())
        co_return;
    m_latestWrittenLoad = load;
    if (failure)
        setErrorMessage(failure);
    finishLoad();
}

QCoro::Task<void> HomeViewModel::reloadForNewAccount()
{
    ++m_latestLoad;
    m_hasLoadedOnce = false;
    // Cleared without a signal so the guard in loadMeetings lets the new load through;
    // loadMeetings sets it again, and emits, because m_hasLoadedOnce is now false.
    m_isLoading = false;
    m_ongoing.reset();
    m_upcomingMeetings.clear();
    m_pastMeetings.clear();
    Q_EMIT meetingsChanged();
    co_await loadMeetings();
}

void HomeViewModel::categorizeEvents(QList<CalendarEvent> events, QList<Meeting> meetings)
{
    HomeEventCategories categories = categorizeHomeEvents(std::move(events), m_services.clock.now());
    m_ongoing = std::move(categories.ongoing);
    m_upcomingMeetings = std::move(categories.upcoming);
    m_pastMeetings = std::move(meetings);
    m_services.calendarMonitor.setUpcomingEvents(std::move(categories.today));
    Q_EMIT meetingsChanged();
}

void HomeViewModel::finishLoad()
{
    m_hasLoadedOnce = true;
    if (m_isLoading)
        setLoading(false);
}

void HomeViewModel::startRefreshTimer()
{
    // Assigning a new timer releases the previous one, so starting again never leaves two timers
    // triggering loads.
    m_refreshTimer = m_services.timers.makeTimer();
    connect(m_refreshTimer.get(), &Timer::timeout, this,
            [this] { Tasks::launch(QStringLiteral("Loading the home screen"), loadMeetings()); });
    m_refreshTimer->start(kRefreshInterval);
}

void HomeViewModel::stopRefreshTimer()
{
    m_refreshTimer.reset();
}

bool HomeViewModel::isRefreshTimerRunning() const
{
    return m_refreshTimer && m_refreshTimer->isActive();
}

void HomeViewModel::setLoading(bool loading)
{
    m_isLoading = loading;
    Q_EMIT loadStateChanged();
}

void HomeViewModel::setErrorMessage(std::optional<QString> message)
{
    m_errorMessage = std::move(message);
    Q_EMIT loadStateChanged();
}

void HomeViewModel::setHasCalendarAccess(bool hasAccess)
{
    m_hasCalendarAccess = hasAccess;
    Q_EMIT loadStateChanged();
}

#include "moc_home_view_model.cpp"
