/*
 * Holds the Meetings page's list and its loading state, and fetches the list page by page from the
 * MeetingsClient. loadMeetings replaces the list with the page at offset 0, while loadMoreMeetings
 * moves the offset by kPageSize and appends only meetings not listed yet. Each setter emits its
 * signal only on a change, except setMeetings, which always emits. The Recent and monthly
 * groupings are worked out from the list and the Clock on each read.
 */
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
    // With kPageSize 30, a page of 30 lets Load more continue, while a page of 29, or an empty
    // one, ends it.
    return page.size() > MeetingsListViewModel::kPageSize - 1;
}

} // namespace

MeetingsListViewModel::MeetingsListViewModel(MeetingsClient &client, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_clock(clock)
{
}

QCoro::Task<void> MeetingsListViewModel::loadMeetings()
{
    // A second call while a load runs returns at once, so two requests never move the offset
    // against each other.
    if (m_isLoading)
        co_return;
    setIsLoading(true);
    setErrorMessage(std::nullopt);
    m_currentOffset = 0;

    QPointer<MeetingsListViewModel> self(this);
    try {
        QList<Meeting> page = co_await m_client.fetchUserMeetings(kPageSize, 0);
        // The QPointer notices that the view model was destroyed during the await; returning then
        // touches no member.
        if (!self)
            co_return;
        // This is read before the page is moved into the list.
        const bool full = isFullPage(page);
        setMeetings(std::move(page));
        setHasMore(full);
    } catch (const Error &error) {
        if (!self)
            co_return;
        setErrorMessage(QStringLiteral("Failed to load meetings: ") + error.description());
    }
    setIsLoading(false);
}

QCoro::Task<void> MeetingsListViewModel::loadMoreMeetings()
{
    if (m_isLoading || !m_hasMore)
        co_return;
    setIsLoading(true);
    // The offset moves before the request and is moved back below on failure, so a retry asks for
    // the same page: for example, 0 becomes 30, and a failed request sets it back to 0.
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
            // Meetings already listed are skipped, and so are repeats within the page itself. For
            // example, with 1 to 30 listed, a page of 30 to 59 appends only 31 to 59.
            if (!listed.contains(meeting.id)) {
                listed.insert(meeting.id);
                meetings.append(meeting);
            }
        }
        // When the page brought nothing new, no meetingsChanged is emitted, so the view does not
        // rebuild.
        if (meetings.size() != m_meetings.size())
            setMeetings(std::move(meetings));
        // hasMore follows the raw page size, repeats included.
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
    // The bound is the same local clock time seven calendar days back: 14:00 on the 10th gives
    // 14:00 on the 3rd. When the result is invalid, the bound falls back to now.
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
        // This condition is the exact complement of the one in recentMeetings, so each meeting
        // lands in exactly one section.
        if (meeting.startTimestampUtc < bound)
            byMonth[MonthKey::of(meeting.startTimestampUtc)].append(meeting);
    }
    return byMonth;
}

QList<int> MeetingsListViewModel::sortedMonthKeys() const
{
    // QMap::keys gives the keys in ascending order; reversing them puts the newest month first.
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
