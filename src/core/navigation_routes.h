#pragma once

#include <QList>
#include <QString>

#include <optional>

// The sidebar tabs of the main window, each known by a fixed text.
enum class MainLayoutTab { home, meetings, knowledgeBase };

QString mainLayoutTabText(MainLayoutTab tab);
std::optional<MainLayoutTab> mainLayoutTabFromText(const QString &text);
QList<MainLayoutTab> allMainLayoutTabs();

// The tabs of the meeting-preparation page, in display order.
enum class PrepTab { overviewAndTips, talkingPoints, customerDetails, previousMeetings };

// The open meeting-detail page.
struct MeetingRoute
{
    QString meetingId;

    friend bool operator==(const MeetingRoute &, const MeetingRoute &) = default;
};

// The open meeting-preparation page.
struct MeetingPrepRoute
{
    QString calendarEventId;
    PrepTab selectedTab = PrepTab::overviewAndTips;

    friend bool operator==(const MeetingPrepRoute &, const MeetingPrepRoute &) = default;
};

// One entry of the navigation trail: where the user came from.
class NavigationSource
{
public:
    enum class Kind { meetingDetail, meetingPrep, home, meetingsList };

    static NavigationSource meetingDetail(const QString &meetingId);
    static NavigationSource meetingPrep(const QString &eventId);
    static NavigationSource home();
    static NavigationSource meetingsList();

    Kind kind() const { return m_kind; }
    // The payload of meetingDetail; empty for the other kinds.
    QString meetingId() const { return m_kind == Kind::meetingDetail ? m_identifier : QString(); }
    // The payload of meetingPrep; empty for the other kinds.
    QString eventId() const { return m_kind == Kind::meetingPrep ? m_identifier : QString(); }

    friend bool operator==(const NavigationSource &, const NavigationSource &) = default;

private:
    NavigationSource(Kind kind, QString identifier);

    Kind m_kind;
    QString m_identifier;
};
