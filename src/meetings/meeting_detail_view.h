#pragma once

#include "api/previous_meeting_note.h"
#include "meetings/meeting_tab.h"
#include "ui/screen_presence.h"
#include "ui/sheet_overlay.h"

#include <QPointer>
#include <QWidget>

class AppRouter;
class MeetingDetailViewModel;
class MeetingsClient;
class ScrollArea;
class TabStrip;
struct Meeting;

// The page of one recorded meeting: a loading view, an error view with "Try Again", or two
// panes: on the left the back button, the header, the attendees, the link to the meeting's
// preparation and the earlier meetings with the customer; on the right the notes and transcript
// tabs. An earlier meeting opens in a sheet. The load starts each time the page comes on screen:
// when it is made, i.e. each time the main window shows a meeting, and when the window comes back
// from the tray (the tab shown and the sections opened stay).
class MeetingDetailView : public QWidget, public ScreenPresence
{
    Q_OBJECT

public:
    // The client is not owned and must outlive the view.
    MeetingDetailView(const QString &meetingId, AppRouter *router, MeetingsClient &client, QWidget *parent = nullptr);

    MeetingDetailViewModel *viewModel() const { return m_viewModel; }
    MeetingTab selectedTab() const { return m_selectedTab; }
    // The sheet of the earlier meeting on screen, or null.
    SheetOverlay *relatedMeetingSheet() const { return m_relatedMeetingSheet; }

protected:
    void cameOnScreen() override;

private:
    void refresh();
    QWidget *buildLoadingView();
    QWidget *buildErrorView();
    QWidget *buildContent(const Meeting &meeting);
    QWidget *buildSidePanel(const Meeting &meeting);
    // The links of a meeting from the calendar (its preparation); a meeting without one has none.
    QWidget *buildQuickLinks(const Meeting &meeting);
    QWidget *buildTabPane();
    // Shows the tab's content; a tab the user pressed changes with an animation.
    void selectTab(MeetingTab tab, bool pressed = false);
    void showRelatedMeeting(const PreviousMeetingNote &note);

    AppRouter *m_router;
    MeetingDetailViewModel *m_viewModel;
    QWidget *m_shown = nullptr;
    TabStrip *m_tabStrip = nullptr;
    ScrollArea *m_tabContent = nullptr;
    MeetingTab m_selectedTab = MeetingTab::notes;
    bool m_relatedMeetingsExpanded = true;
    QPointer<SheetOverlay> m_relatedMeetingSheet;
};
