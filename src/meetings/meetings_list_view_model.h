#pragma once

#include "api/meeting.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

class Clock;
class MeetingsClient;

// The state of the Meetings page: the user's recorded meetings as the backend lists them (newest
// first), fetched in pages of 30, and what the page draws from them: the meetings of the last
// seven days and the older ones grouped by calendar month.
//
// Mend: a further page may repeat a meeting of an earlier page (offset paging shifts when
// meetings are added meanwhile); such a meeting is not appended a second time.
// A load that outlives the view model (its page went away while the request ran) ends quietly.
class MeetingsListViewModel : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 30;

    MeetingsListViewModel(MeetingsClient &client, const Clock &clock, QObject *parent = nullptr);

    // Every meeting received so far: the first page, then each further page behind it.
    const QList<Meeting> &meetings() const { return m_meetings; }
    // A page request is in flight; a second request is turned away meanwhile.
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // "Load more" may fetch a further page.
    bool hasMore() const { return m_hasMore; }
    // The offset of the page requested last.
    int currentOffset() const { return m_currentOffset; }

    // Loads the first page and replaces the list. Never fails to its caller.
    QCoro::Task<void> loadMeetings();
    // Loads the next page and appends it. Never fails to its caller.
    QCoro::Task<void> loadMoreMeetings();

    // Derived from `meetings` at every read, against the recent bound of that moment: the same
    // local clock time seven calendar days ago. A start at or after the bound is recent.
    QList<Meeting> recentMeetings() const;
    // The meetings before the bound by month key (MonthKey), each month in the order of `meetings`.
    QMap<int, QList<Meeting>> previousMeetingsByMonth() const;
    // The month keys of previousMeetingsByMonth, newest month first.
    QList<int> sortedMonthKeys() const;

Q_SIGNALS:
    void meetingsChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void hasMoreChanged();

private:
    QDateTime recentBound() const;
    void setMeetings(QList<Meeting> meetings);
    void setIsLoading(bool isLoading);
    void setErrorMessage(std::optional<QString> message);
    void setHasMore(bool hasMore);

    MeetingsClient &m_client;
    const Clock &m_clock;
    QList<Meeting> m_meetings;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    bool m_hasMore = true;
    int m_currentOffset = 0;
};
