/*
 * Tracks the tab and the detail page the main window shows, and a history of where each detail
 * page was opened from. Public operations push or pop that history and set routes through assign
 * helpers that emit only on a real change. Each public operation wraps itself in a RouteWatch. The
 * watch notes isShowingDetail and the back label at the start and emits their change signals at
 * scope exit, only for those that differ.
 */
#include "core/app_router.h"

namespace {

// Tells observers of isShowingDetail and of the back label once an operation has finished, of
// each that changed.
class RouteWatch
{
public:
    explicit RouteWatch(AppRouter &router)
        : m_router(router)
        , m_showedDetail(router.isShowingDetail())
        , m_backLabel(router.backLabel())
    {
    }
    // Runs when the operation's scope ends, after every route change it made, so observers see
    // each of the two changes at most once, in its final state.
    ~RouteWatch()
    {
        if (m_router.isShowingDetail() != m_showedDetail)
            Q_EMIT m_router.isShowingDetailChanged();
        if (m_router.backLabel() != m_backLabel)
            Q_EMIT m_router.backLabelChanged();
    }
    RouteWatch(const RouteWatch &) = delete;
    RouteWatch &operator=(const RouteWatch &) = delete;

private:
    AppRouter &m_router;
    bool m_showedDetail;
    // Kept as text because the label is derived from the history rather than stored.
    QString m_backLabel;
};

} // namespace

AppRouter::AppRouter(QObject *parent)
    : QObject(parent)
{
}

void AppRouter::setRootTab(MainLayoutTab tab)
{
    if (m_rootTab == tab)
        return;
    m_rootTab = tab;
    Q_EMIT rootTabChanged();
}

bool AppRouter::isShowingDetail() const
{
    // A detail page shows while either route is set; openMeeting and openMeetingPrep each clear
    // the other route.
    return m_selectedMeeting.has_value() || m_meetingPrep.has_value();
}

QString AppRouter::backLabel() const
{
    // The label names where goBack would return, the last history entry; after showMeeting from
    // the meetings list it reads "Back to Meetings".
    if (m_navigationHistory.isEmpty())
        return QStringLiteral("Back");
    switch (m_navigationHistory.last().kind()) {
    case NavigationSource::Kind::meetingDetail:
        return QStringLiteral("Back to Meeting");
    case NavigationSource::Kind::meetingPrep:
        return QStringLiteral("Back to Prep");
    case NavigationSource::Kind::meetingsList:
        return QStringLiteral("Back to Meetings");
    case NavigationSource::Kind::home:
        return QStringLiteral("Back to Home");
    }
    // Reached only for a kind value outside the listed cases.
    return QStringLiteral("Back");
}

void AppRouter::selectTab(MainLayoutTab tab)
{
    RouteWatch watch(*this);
    // Also empties the history, so a tab switch starts a new back trail.
    returnToTab(tab);
}

void AppRouter::showMeeting(const QString &meetingId, const NavigationSource &from)
{
    RouteWatch watch(*this);
    // The source is pushed before the page opens, so the watch sees the new back label at scope
    // exit.
    m_navigationHistory.append(from);
    openMeeting(meetingId);
}

void AppRouter::showMeetingPrep(const QString &calendarEventId, const NavigationSource &from, PrepTab tab)
{
    RouteWatch watch(*this);
    m_navigationHistory.append(from);
    openMeetingPrep(calendarEventId, tab);
}

void AppRouter::goBack()
{
    RouteWatch watch(*this);
    // With no history, back only closes any detail page and keeps the current tab.
    if (m_navigationHistory.isEmpty()) {
        closePages();
        return;
    }
    // The popped entry's page is reopened. A prep page always reopens on the overview tab,
    // whatever tab it had before.
    const NavigationSource source = m_navigationHistory.takeLast();
    switch (source.kind()) {
    case NavigationSource::Kind::meetingDetail:
        openMeeting(source.meetingId());
        break;
    case NavigationSource::Kind::meetingPrep:
        openMeetingPrep(source.eventId(), PrepTab::overviewAndTips);
        break;
    case NavigationSource::Kind::home:
        returnToTab(MainLayoutTab::home);
        break;
    case NavigationSource::Kind::meetingsList:
        returnToTab(MainLayoutTab::meetings);
        break;
    }
}

void AppRouter::setPrepTab(PrepTab tab)
{
    // Ignored when no prep page is open or the tab is already selected.
    if (!m_meetingPrep || m_meetingPrep->selectedTab == tab)
        return;
    m_meetingPrep->selectedTab = tab;
    Q_EMIT meetingPrepChanged();
}

void AppRouter::assignMeetingPrep(std::optional<MeetingPrepRoute> route)
{
    // Emits only when the route really changes, so reopening the same page stays silent.
    if (m_meetingPrep == route)
        return;
    m_meetingPrep = std::move(route);
    Q_EMIT meetingPrepChanged();
}

void AppRouter::assignSelectedMeeting(std::optional<MeetingRoute> route)
{
    if (m_selectedMeeting == route)
        return;
    m_selectedMeeting = std::move(route);
    Q_EMIT selectedMeetingChanged();
}

void AppRouter::openMeeting(const QString &meetingId)
{
    // The new route is set before the other is cleared, so between the two signals both routes are
    // briefly set and a detail page is never reported closed.
    assignSelectedMeeting(MeetingRoute{meetingId});
    assignMeetingPrep(std::nullopt);
}

void AppRouter::openMeetingPrep(const QString &calendarEventId, PrepTab tab)
{
    assignMeetingPrep(MeetingPrepRoute{calendarEventId, tab});
    assignSelectedMeeting(std::nullopt);
}

void AppRouter::returnToTab(MainLayoutTab tab)
{
    setRootTab(tab);
    assignMeetingPrep(std::nullopt);
    assignSelectedMeeting(std::nullopt);
    // Going to a tab drops the whole back trail.
    m_navigationHistory.clear();
}

void AppRouter::closePages()
{
    assignSelectedMeeting(std::nullopt);
    assignMeetingPrep(std::nullopt);
}

#include "moc_app_router.cpp"
