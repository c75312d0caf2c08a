#pragma once

#include "api/calendar_event.h"
#include "api/meeting.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class CalendarEventMonitor;
class Clock;
class HomeAPIService;
class MeetingsAPIService;
class Timer;
class TimerSource;

// Everything the home screen shows: whether the calendar is connected, the meeting going on
// now, the upcoming events, the recorded meetings, how many of each are visible, the state of
// the add-meeting sheet and the 60-second refresh. After every complete load it hands today's
// events to meeting detection's calendar monitor, of which it is the only writer.
//
// Loads run one after another only while the first one runs; later loads may overlap. A load
// that a newer one has superseded writes nothing when it resumes, so an older reply never
// overwrites a newer one (after an addition, the reload's lists stay on screen).
// GUI thread only.
class HomeViewModel : public QObject
{
    Q_OBJECT

public:
    static constexpr int kInitialVisiblePastCount = 3;
    static constexpr int kInitialVisibleUpcomingCount = 10;
    static constexpr int kPastMeetingsLimit = 30;
    static constexpr std::chrono::seconds kRefreshInterval{60};

    // What the view model uses; none is owned, all outlive it.
    struct Services
    {
        HomeAPIService &homeService;
        MeetingsAPIService &meetingsService;
        CalendarEventMonitor &calendarMonitor;
        const Clock &clock;
        TimerSource &timers;
    };

    // Starts nothing: no load, no timer.
    explicit HomeViewModel(const Services &services, QObject *parent = nullptr);
    ~HomeViewModel() override;

    bool hasCalendarAccess() const { return m_hasCalendarAccess; }
    // True only while the first load runs.
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool hasLoadedOnce() const { return m_hasLoadedOnce; }

    const std::optional<CalendarEvent> &ongoing() const { return m_ongoing; }
    const QList<CalendarEvent> &upcomingMeetings() const { return m_upcomingMeetings; }
    // The recorded meetings of the last full load, in the backend's order.
    const QList<Meeting> &pastMeetings() const { return m_pastMeetings; }

    int visiblePastCount() const { return m_visiblePastCount; }
    void setVisiblePastCount(int count);
    int visibleUpcomingCount() const { return m_visibleUpcomingCount; }
    void setVisibleUpcomingCount(int count);
    // The first visiblePastCount recorded meetings, the one received first shown last.
    QList<Meeting> visiblePastMeetings() const;
    // The first visibleUpcomingCount upcoming events, in order.
    QList<CalendarEvent> visibleUpcomingMeetings() const;

    // Written by the home screen and the add-meeting form only.
    bool showingAddMeetingSheet() const { return m_showingAddMeetingSheet; }
    void setShowingAddMeetingSheet(bool showing);
    bool isAddingMeeting() const { return m_isAddingMeeting; }
    void setIsAddingMeeting(bool adding);
    const std::optional<QString> &addMeetingError() const { return m_addMeetingError; }
    void setAddMeetingError(std::optional<QString> error);

    HomeAPIService &homeService() const { return m_services.homeService; }

    // Calendar status, then (with access) the upcoming events and the first 30 recorded
    // meetings, one after another. A failure ends in errorMessage; never throws.
    QCoro::Task<void> loadMeetings();
    // Another account signed in: forgets the meetings of the previous one and loads afresh,
    // showing the loading state as the first load does. A load still under way writes nothing.
    QCoro::Task<void> reloadForNewAccount();

    // A load every 60 seconds, the first one 60 seconds from now; started again from scratch.
    void startRefreshTimer();
    void stopRefreshTimer();
    bool isRefreshTimerRunning() const;

Q_SIGNALS:
    // isLoading, errorMessage or hasCalendarAccess.
    void loadStateChanged();
    // ongoing, upcomingMeetings and pastMeetings, always together.
    void meetingsChanged();
    void visibleCountsChanged();
    // showingAddMeetingSheet, isAddingMeeting or addMeetingError.
    void addMeetingStateChanged();

private:
    void categorizeEvents(QList<CalendarEvent> events, QList<Meeting> meetings);
    void finishLoad();
    void setLoading(bool loading);
    void setErrorMessage(std::optional<QString> message);
    void setHasCalendarAccess(bool hasAccess);

    Services m_services;
    bool m_hasCalendarAccess = true;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    bool m_hasLoadedOnce = false;
    QList<Meeting> m_pastMeetings;
    int m_visiblePastCount = kInitialVisiblePastCount;
    std::optional<CalendarEvent> m_ongoing;
    QList<CalendarEvent> m_upcomingMeetings;
    int m_visibleUpcomingCount = kInitialVisibleUpcomingCount;
    bool m_showingAddMeetingSheet = false;
    bool m_isAddingMeeting = false;
    std::optional<QString> m_addMeetingError;
    std::unique_ptr<Timer> m_refreshTimer;
    // Counts the loads started; a load is superseded once a newer one has written its lists or
    // its failure (not merely started: loads slower than the refresh must still be shown).
    quint64 m_latestLoad = 0;
    quint64 m_latestWrittenLoad = 0;
};
