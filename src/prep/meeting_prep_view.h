#pragma once

#include "api/previous_meeting_note.h"
#include "core/navigation_routes.h"
#include "ui/screen_presence.h"
#include "ui/sheet_overlay.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class AppRouter;
class MeetingPrepClient;
class MeetingPrepViewModel;
class MeetingsClient;
class RelatedMeetingsSection;
class ScrollArea;
class TabStrip;
class TimerSource;
struct LLMResearchResultForCompany;
struct MeetingPrepData;

// The preparation page of one calendar event: a loading view, "Research Agent is Working" while
// the backend generates the research (the view model polls meanwhile), an error view, or two
// columns: on the left the back button, the meeting, the first customer company, its
// participants and the earlier meetings with it; on the right a company picker (two or more
// companies), the four tabs and the chosen tab's content. The tab lives in the router's route.
// The load starts when the page is made, and again when the window comes back from the tray; the
// page's going away, or the window's closing into the tray, stops the poll and the timer. The
// earlier meetings' reply redraws only their section: the tab's scroll position and the
// keyboard focus stay.
class MeetingPrepView : public QWidget, public ScreenPresence
{
    Q_OBJECT

public:
    struct Services
    {
        MeetingPrepClient &prepClient;
        MeetingsClient &meetingsClient;
        TimerSource &timers;
    };

    MeetingPrepView(const QString &calendarEventId, AppRouter *router, Services services, QWidget *parent = nullptr);
    ~MeetingPrepView() override;

    MeetingPrepViewModel *viewModel() const { return m_viewModel; }
    int selectedCompanyIndex() const { return m_selectedCompanyIndex; }
    const QList<PreviousMeetingNote> &relatedMeetings() const { return m_relatedMeetings; }
    // The sheet of the earlier meeting on screen, or null.
    SheetOverlay *relatedMeetingSheet() const { return m_relatedMeetingSheet; }


private:
    void cameOnScreen() override;
    void leftScreen() override;
    void refresh();
    void onViewStateChanged();
    QCoro::Task<void> loadRelatedMeetings(QString companyDomain);
    void showRelatedMeetings();
    QWidget *buildLoadingView();
    QWidget *buildCreatingView();
    QWidget *buildErrorView(const QString &message);
    QWidget *buildContent(const MeetingPrepData &prep);
    QWidget *buildSidePanel(const MeetingPrepData &prep);
    QWidget *buildCompanyCard(const LLMResearchResultForCompany &company);
    QWidget *buildParticipantsSection(const LLMResearchResultForCompany &company);
    QWidget *buildTabPane(const MeetingPrepData &prep);
    void showTabContent();
    void showRelatedMeeting(const PreviousMeetingNote &note);

    QString m_calendarEventId;
    AppRouter *m_router;
    Services m_services;
    MeetingPrepViewModel *m_viewModel;
    QWidget *m_shown = nullptr;
    TabStrip *m_tabStrip = nullptr;
    ScrollArea *m_tabContent = nullptr;
    int m_selectedCompanyIndex = 0;
    bool m_participantsExpanded = true;
    bool m_relatedMeetingsExpanded = true;
    QList<PreviousMeetingNote> m_relatedMeetings;
    bool m_isLoadingRelatedMeetings = false;
    quint64 m_relatedMeetingsLoad = 0;
    QPointer<SheetOverlay> m_relatedMeetingSheet;
    QPointer<RelatedMeetingsSection> m_relatedMeetingsSection;
};
