#pragma once

#include "core/navigation_routes.h"

#include <QList>
#include <QObject>

#include <optional>

// The navigation state of the main window: the selected sidebar tab, the page open over the tabs
// (meeting preparation or meeting detail, at most one) and the trail of places the user came from.
// It starts afresh with every run and nothing resets it at sign-out.
class AppRouter : public QObject
{
    Q_OBJECT

public:
    explicit AppRouter(QObject *parent = nullptr);

    MainLayoutTab rootTab() const { return m_rootTab; }
    // The sidebar list writes the tab directly; the trail and any open page stay as they are.
    void setRootTab(MainLayoutTab tab);

    const std::optional<MeetingPrepRoute> &meetingPrep() const { return m_meetingPrep; }
    const std::optional<MeetingRoute> &selectedMeeting() const { return m_selectedMeeting; }
    // Changing it alone tells no observer but those of the back label.
    const QList<NavigationSource> &navigationHistory() const { return m_navigationHistory; }

    bool isShowingDetail() const;
    // The back button's text, from the last entry of the trail; backLabelChanged tells when another
    // trail gives another text, also while the same page stays open.
    QString backLabel() const;

    void selectTab(MainLayoutTab tab);
    void showMeeting(const QString &meetingId, const NavigationSource &from);
    void showMeetingPrep(const QString &calendarEventId, const NavigationSource &from,
                         PrepTab tab = PrepTab::overviewAndTips);
    void goBack();
    // The preparation page switching its own tabs; nothing happens while no such page is open.
    void setPrepTab(PrepTab tab);

Q_SIGNALS:
    void rootTabChanged();
    void meetingPrepChanged();
    void selectedMeetingChanged();
    void isShowingDetailChanged();
    void backLabelChanged();

private:
    void assignMeetingPrep(std::optional<MeetingPrepRoute> route);
    void assignSelectedMeeting(std::optional<MeetingRoute> route);
    void openMeeting(const QString &meetingId);
    void openMeetingPrep(const QString &calendarEventId, PrepTab tab);
    void returnToTab(MainLayoutTab tab);
    void closePages();

    MainLayoutTab m_rootTab = MainLayoutTab::home;
    std::optional<MeetingPrepRoute> m_meetingPrep;
    std::optional<MeetingRoute> m_selectedMeeting;
    QList<NavigationSource> m_navigationHistory;
};
