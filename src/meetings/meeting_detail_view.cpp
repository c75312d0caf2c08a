/*
 * Builds a meeting's page and swaps its whole content whenever the view model's loading or error
 * state changes. The constructor connects those two signals to refresh. refresh picks the loading
 * view, the error view or the two-pane content and replaces the shown widget. cameOnScreen starts
 * loadMeeting as a task. The tab strip and tab area are rebuilt on each refresh. m_selectedTab and
 * m_relatedMeetingsExpanded live on the view, so a reload keeps the chosen tab and the related
 * section's state. A related meeting opens as a sheet held by a QPointer and kept above new
 * content.
 */
#include "meetings/meeting_detail_view.h"

#include "api/meetings_client.h"
#include "core/app_router.h"
#include "core/date_text.h"
#include "core/tasks.h"
#include "meetings/attendees_section.h"
#include "meetings/meeting_detail_view_model.h"
#include "meetings/meeting_header_card.h"
#include "meetings/meeting_notes_tab.h"
#include "meetings/meeting_transcript_tab.h"
#include "ui/back_button.h"
#include "ui/busy_indicator.h"
#include "ui/color.h"
#include "ui/fade.h"
#include "ui/font.h"
#include "ui/motion.h"
#include "ui/outlined_card_button.h"
#include "ui/related_meeting_sheet.h"
#include "ui/related_meetings_section.h"
#include "ui/scroll_area.h"
#include "ui/sheet_overlay.h"
#include "ui/shown_view.h"
#include "ui/side_panel.h"
#include "ui/state_page.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"
#include "ui/tab_content_area.h"
#include "ui/tab_strip.h"
#include "ui/theme_binding.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// "Try Again": white text on the accent colour with rounded corners.
class TryAgainButton : public PlainButton
{
public:
    // The text is drawn by a white label inside 24 by 12 padding. paintEvent only fills the
    // rounded accent background and does not call the base class's painting.
    TryAgainButton()
    {
        setObjectName(QStringLiteral("tryAgain"));
        setText(QStringLiteral("Try Again"));
        setAccessibleName(text());
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(24, 12, 24, 12);
        layout->addWidget((new StyledLabel(text(), Font::bodyMedium()))->color(DynamicColor::fixed(Qt::white)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color::accentPrimary().current());
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

} // namespace

// The view model is a child of the view and is deleted with it. The first refresh runs before any
// signal, so the page shows the loading view at once, because the model starts with isLoading
// true.
MeetingDetailView::MeetingDetailView(const QString &meetingId, AppRouter *router, MeetingsClient &client,
                                     QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_viewModel(new MeetingDetailViewModel(meetingId, client, this))
{
    setObjectName(QStringLiteral("MeetingDetailView"));
    setAutoFillBackground(true);
    ThemeBinding::bindPalette(this, QPalette::Window, Color::appBackground());
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    connect(m_viewModel, &MeetingDetailViewModel::isLoadingChanged, this, &MeetingDetailView::refresh);
    connect(m_viewModel, &MeetingDetailViewModel::errorMessageChanged, this, &MeetingDetailView::refresh);
    refresh();
    appear();
}

void MeetingDetailView::cameOnScreen()
{
    // The meeting is fetched again each time the page comes on screen. loadMeeting turns Error
    // exceptions into the error state, which refresh then shows.
    Tasks::launch(QStringLiteral("Loading the meeting"), m_viewModel->loadMeeting());
}

// Order matters: loading wins over an error, and an error wins over a meeting. With neither an
// error nor a meeting, the loading view shows. meetingChanged is not connected, so content appears
// only when loading ends, after related meetings are set. The tab pointers are cleared because
// only buildTabPane sets them again.
void MeetingDetailView::refresh()
{
    // The tab pane, when there is one, is made anew with the content.
    m_tabStrip = nullptr;
    m_tabContent = nullptr;
    QWidget *next = nullptr;
    if (m_viewModel->isLoading())
        next = buildLoadingView();
    else if (m_viewModel->errorMessage())
        next = buildErrorView();
    else if (m_viewModel->meeting())
        next = buildContent(*m_viewModel->meeting());
    else
        next = buildLoadingView();
    replaceShownView(m_shown, next, layout());
    // Raised after the swap so the new content does not cover an open related meeting.
    if (m_relatedMeetingSheet)
        m_relatedMeetingSheet->raise();
}

QWidget *MeetingDetailView::buildLoadingView()
{
    QVBoxLayout *column = nullptr;
    QWidget *block = StatePage::centreBlock(16, column);
    auto *progress = new BusyIndicator(24);
    progress->setColor(Color::accentPrimary());
    column->addWidget(progress, 0, Qt::AlignHCenter);
    column->addWidget(
        (new StyledLabel(QStringLiteral("Loading meeting..."), Font::bodyMedium()))->color(Color::textSecondary()), 0,
        Qt::AlignHCenter);
    auto *page = new StatePage(new BackButton(m_router), block);
    page->setObjectName(QStringLiteral("loadingView"));
    return page;
}

QWidget *MeetingDetailView::buildErrorView()
{
    QVBoxLayout *column = nullptr;
    QWidget *block = StatePage::centreBlock(16, column);
    column->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle"), 64, Color::danger()), 0,
                      Qt::AlignHCenter);
    column->addWidget(
        (new StyledLabel(QStringLiteral("Error Loading Meeting"), Font::heading3()))->color(Color::textPrimary()), 0,
        Qt::AlignHCenter);
    auto *message = (new StyledLabel(m_viewModel->errorMessage().value_or(QString()), Font::bodyMedium()))
                        ->color(Color::textSecondary())
                        ->centred();
    message->setObjectName(QStringLiteral("errorMessage"));
    message->setContentsMargins(40, 0, 40, 0);
    column->addWidget(message);
    auto *tryAgain = new TryAgainButton;
    // The view model is the connection's context, so the connection goes away with it. The retry
    // runs the same load as cameOnScreen, which first sets loading and clears the error, and
    // refresh then replaces this page.
    connect(tryAgain, &PlainButton::clicked, m_viewModel, [viewModel = m_viewModel] {
        Tasks::launch(QStringLiteral("Loading the meeting"), viewModel->loadMeeting());
    });
    column->addWidget(tryAgain, 0, Qt::AlignHCenter);
    auto *page = new StatePage(new BackButton(m_router), block);
    page->setObjectName(QStringLiteral("errorView"));
    return page;
}

QWidget *MeetingDetailView::buildContent(const Meeting &meeting)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("meetingContent"));
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildSidePanel(meeting));
    row->addWidget(buildTabPane(), 1);
    return content;
}

QWidget *MeetingDetailView::buildSidePanel(const Meeting &meeting)
{
    auto *panel = new SidePanel(330, 24);
    panel->addWidget(new BackButton(m_router));
    panel->addWidget(new MeetingHeaderCard(meeting));
    if (meeting.calendarEvent && meeting.calendarEvent->meetingAttendees
        && !meeting.calendarEvent->meetingAttendees->isEmpty())
        panel->addWidget(new AttendeesSection(*meeting.calendarEvent->meetingAttendees));
    panel->addWidget(buildQuickLinks(meeting));

    RelatedMeetingsSection::Options options;
    options.formatDate = [](const QDateTime &start) { return DateText::longDate(start); };
    options.emptyText = QStringLiteral("No related meetings found");
    auto *related = new RelatedMeetingsSection(options);
    // Read once when the panel is built; relatedMeetingsChanged is not connected. loadMeeting sets
    // the list before it ends loading, so the refresh at that point sees it.
    related->setMeetings(m_viewModel->relatedMeetings());
    // The expanded state is copied in and written back on each change, so a rebuild by refresh
    // keeps what the user opened or closed. It starts expanded.
    related->setExpanded(m_relatedMeetingsExpanded);
    connect(related, &RelatedMeetingsSection::expandedChanged, this,
            [this](bool expanded) { m_relatedMeetingsExpanded = expanded; });
    connect(related, &RelatedMeetingsSection::meetingSelected, this, &MeetingDetailView::showRelatedMeeting);
    panel->addWidget(related);
    return panel;
}

QWidget *MeetingDetailView::buildQuickLinks(const Meeting &meeting)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("quickLinks"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        (new StyledLabel(QStringLiteral("Quick Links"), Font::subheading()))->color(Color::textPrimary()));
    // The heading stays without a calendar event; only the link to its preparation needs one.
    if (!meeting.calendarEvent)
        return section;

    auto *prep = new OutlinedCardButton;
    prep->setObjectName(QStringLiteral("prepMaterials"));
    prep->setAccessibleName(QStringLiteral("Prep Materials"));
    auto *row = new QHBoxLayout(prep);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    auto *icon = new QWidget;
    icon->setFixedWidth(20);
    auto *iconLayout = new QHBoxLayout(icon);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(new SymbolLabel(QStringLiteral("folder.fill"), 14, Color::accentPrimary()), 0,
                          Qt::AlignCenter);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget((new StyledLabel(QStringLiteral("Prep Materials"), Font::bodyMedium()))->color(Color::textPrimary()),
                   0, Qt::AlignVCenter);
    row->addStretch();
    row->addWidget(new SymbolLabel(QStringLiteral("chevron.right"), 12, Color::textTertiary()), 0, Qt::AlignVCenter);
    // The event and meeting ids are copied into the lambda, so the click does not depend on the
    // Meeting passed in. The router is the connection's context.
    const QString eventId = meeting.calendarEvent->eventId;
    connect(prep, &PlainButton::clicked, m_router, [router = m_router, eventId, meetingId = m_viewModel->meetingId()] {
        router->showMeetingPrep(eventId, NavigationSource::meetingDetail(meetingId), PrepTab::overviewAndTips);
    });
    column->addWidget(prep);
    return section;
}

QWidget *MeetingDetailView::buildTabPane()
{
    auto *pane = new QWidget;
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tabStrip = new TabStrip({{QStringLiteral("doc.text.fill"), QStringLiteral("Meeting Notes")},
                               {QStringLiteral("text.bubble.fill"), QStringLiteral("Transcript")}});
    // The pressed index is cast to MeetingTab: 0 is notes and 1 is transcript, matching the
    // strip's two entries in order.
    connect(m_tabStrip, &TabStrip::tabPressed, this, [this](int index) { selectTab(MeetingTab(index), true); });
    column->addWidget(m_tabStrip);
    m_tabContent = TabContentArea::make();
    column->addWidget(m_tabContent, 1);
    // Called with pressed false, so the kept tab shows without animation. The content area is
    // still empty here, so the tab's content is built.
    selectTab(m_selectedTab);
    return pane;
}

void MeetingDetailView::selectTab(MeetingTab tab, bool pressed)
{
    // A pressed tab changes with the default animation: the strip's mark moves over as the tab's
    // content comes in.
    const bool moves = pressed && tab != m_selectedTab;
    // changed is also true when the area has no widget yet, as on a fresh pane. Pressing the tab
    // already shown only resets the strip's index and returns.
    const bool changed = tab != m_selectedTab || !m_tabContent->widget();
    m_selectedTab = tab;
    if (moves)
        m_tabStrip->moveSelectionTo(int(tab));
    else
        m_tabStrip->setSelectedIndex(int(tab));
    if (!changed)
        return;
    // Dereferenced without a check. It is reached only through a tab pane, which refresh builds
    // only when a meeting is present.
    const Meeting &meeting = *m_viewModel->meeting();
    if (tab == MeetingTab::notes)
        TabContentArea::show(m_tabContent, new MeetingNotesTab(meeting));
    else
        TabContentArea::show(m_tabContent, new MeetingTranscriptTab(meeting));
    if (moves)
        Fade::in(m_tabContent, Motion::standard().milliseconds);
}

void MeetingDetailView::showRelatedMeeting(const PreviousMeetingNote &note)
{
    // Only one related sheet at a time: a selection while one is open is ignored. The QPointer
    // becomes null when the sheet is destroyed, which allows the next one.
    if (m_relatedMeetingSheet)
        return;
    m_relatedMeetingSheet = RelatedMeetingSheet::present(note, DateText::longDate(note.startTimestampUtc), this);
}

#include "moc_meeting_detail_view.cpp"
