#include "meetings/meetings_list_view_model.h"

#include "api/meetings_client.h"
#include "core/error.h"
#include "meetings/month_key.h"
#include "platform/clock/clock.h"

#include <QPointer>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace {

// A full page holds kPageSize meetings; only then may another follow.
bool isFullPage(const QList<Meeting> &page)
{
    return page.size() > MeetingsListViewModel::kPageSize - 1;
}

// `fresh` (a first page loaded anew) followed by the meetings of `shown` that come after the
// last one the two share; none when they share none (the shown pages no longer follow on).
std::optional<QList<Meeting>> followedByFurtherPages(const QList<Meeting> &fresh, const QList<Meeting> &shown)
{
    QSet<QUuid> listed;
    for (const Meeting &meeting : fresh)
        listed.insert(meeting.id);
    qsizetype lastShared = -1;
    for (qsizetype index = 0; index < shown.size(); ++index) {
        if (listed.contains(shown[index].id))
            lastShared = index;
    }
    if (lastShared < 0)
        return std::nullopt;
    QList<Meeting> meetings = fresh;
    for (qsizetype index = lastShared + 1; index < shown.size(); ++index) {
        if (!listed.contains(shown[index].id)) {
            listed.insert(shown[index].id);
            meetings.append(shown[index]);
        }
    }
    return meetings;
}

} // namespace

MeetingsListViewModel::MeetingsListViewModel(MeetingsClient &client, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_clock(clock)
{
}

void MeetingsListViewModel::restore(Pages pages)
{
    m_currentOffset = pages.currentOffset;
    setMeetings(std::move(pages.meetings));
    setHasMore(pages.hasMore);
}

QCoro::Task<void> MeetingsListViewModel::loadMeetings()
{
    return loadFirstPage(false);
}

QCoro::Task<void> MeetingsListViewModel::reloadMeetings()
{
    return loadFirstPage(true);
}

QCoro::Task<void> MeetingsListViewModel::loadFirstPage(bool keepFurtherPages)
{
    if (m_isLoading)
        co_return;
    setIsLoading(true);
    setErrorMessage(std::nullopt);
    const int loadedOffset = m_currentOffset;
    m_currentOffset = 0;

    QPointer<MeetingsListViewModel> self(this);
    try {
        QList<Meeting> page = co_await m_client.fetchUserMeetings(kPageSize, 0);
        if (!self)
            co_return;
        const bool full = isFullPage(page);
        std::optional<QList<Meeting>> kept;
        if (keepFurtherPages && full && loadedOffset > 0)
            kept = followedByFurtherPages(page, m_meetings);
        if (kept) {
            m_currentOffset = loadedOffset; // "Load more" goes on behind the pages kept
            setMeetings(std::move(*kept));
        } else {
            setMeetings(std::move(page));
            setHasMore(full);
        }
    } catch (const Error &error) {
        if (!self)
            co_return;
        if (keepFurtherPages)
            m_currentOffset = loadedOffset; // the pages shown stay as they were
        setErrorMessage(QStringLiteral("Failed to load meetings: ") + error.description());
    }
    setIsLoading(false);
}

QCoro::Task<void> MeetingsListViewModel::loadMoreMeetings()
{
    if (m_isLoading || !m_hasMore)
        co_return;
    setIsLoading(true);
    m_currentOffset += kPageSize;

    QPointer<MeetingsListViewModel> self(this);
    try {
        const QList<Meeting> page = co_await m_client.fetchUserMeetings(kPageSize, m_currentOffset);
        if (!self)
            co_return;
        QSet<QUuid> listed;
        for (const Meeting &meeting : std::as_const(m_meetings))
            listed.insert(meeting.id);
        QList<Meeting> meetings = m_meetings;
        for (const Meeting &meeting : page) {
            if (!listed.contains(meeting.id)) {
                listed.insert(meeting.id);
                meetings.append(meeting);
            }
        }
        if (meetings.size() != m_meetings.size())
            setMeetings(std::move(meetings));
        setHasMore(isFullPage(page));
    } catch (const Error &error) {
        if (!self)
            co_return;
        setErrorMessage(QStringLiteral("Failed to load more meetings: ") + error.description());
        m_currentOffset -= kPageSize;
    }
    setIsLoading(false);
}

QDateTime MeetingsListViewModel::recentBound() const
{
    const QDateTime now = m_clock.now();
    const QDateTime bound = now.toLocalTime().addDays(-7);
    return bound.isValid() ? bound : now;
}

QList<Meeting> MeetingsListViewModel::recentMeetings() const
{
    const QDateTime bound = recentBound();
    QList<Meeting> recent;
    for (const Meeting &meeting : m_meetings) {
        if (meeting.startTimestampUtc >= bound)
            recent.append(meeting);
    }
    return recent;
}

QMap<int, QList<Meeting>> MeetingsListViewModel::previousMeetingsByMonth() const
{
    const QDateTime bound = recentBound();
    QMap<int, QList<Meeting>> byMonth;
    for (const Meeting &meeting : m_meetings) {
        if (meeting.startTimestampUtc < bound)
            byMonth[MonthKey::of(meeting.startTimestampUtc)].append(meeting);
    }
    return byMonth;
}

QList<int> MeetingsListViewModel::sortedMonthKeys() const
{
    QList<int> keys = previousMeetingsByMonth().keys(); // ascending
    std::reverse(keys.begin(), keys.end());
    return keys;
}

void MeetingsListViewModel::setMeetings(QList<Meeting> meetings)
{
    m_meetings = std::move(meetings);
    Q_EMIT meetingsChanged();
}

void MeetingsListViewModel::setIsLoading(bool isLoading)
{
    if (m_isLoading == isLoading)
        return;
    m_isLoading = isLoading;
    Q_EMIT isLoadingChanged();
}

void MeetingsListViewModel::setErrorMessage(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void MeetingsListViewModel::setHasMore(bool hasMore)
{
    if (m_hasMore == hasMore)
        return;
    m_hasMore = hasMore;
    Q_EMIT hasMoreChanged();
}

#include "moc_meetings_list_view_model.cpp"
