/*
 * Builds the preparation page of one calendar event and rebuilds it whenever the view model's
 * state changes. onViewStateChanged resets the company choice and starts the related-meetings
 * fetch on each load. refresh then replaces the shown page with the loading, creating, error or
 * two-column content page built from the current state. The left column always shows the first
 * company, while the company picker and the router's selected tab drive only the tab pane, which
 * showTabContent redraws in place. The pointers to the tab strip, the tab content and the
 * related-meetings section belong to the page refresh last built, so refresh clears them first.
 */
#include "prep/meeting_prep_view.h"

#include "api/meetings_client.h"
#include "core/app_router.h"
#include "core/date_text.h"
#include "core/diagnostics.h"
#include "core/error.h"
#include "core/tasks.h"
#include "prep/meeting_prep_tabs.h"
#include "prep/meeting_prep_view_model.h"
#include "prep/meeting_time_line.h"
#include "ui/back_button.h"
#include "ui/bar_band.h"
#include "ui/busy_indicator.h"
#include "ui/clamped_label.h"
#include "ui/color.h"
#include "ui/fade.h"
#include "ui/font.h"
#include "ui/motion.h"
#include "ui/open_meeting_url.h"
#include "ui/plain_button.h"
#include "ui/related_meeting_sheet.h"
#include "ui/related_meetings_section.h"
#include "ui/rounded_panel.h"
#include "ui/scroll_area.h"
#include "ui/segmented_picker.h"
#include "ui/sheet_overlay.h"
#include "ui/shown_view.h"
#include "ui/side_panel.h"
#include "ui/state_page.h"
#include "ui/styled_label.h"
#include "ui/symbol_badge.h"
#include "ui/symbol_label.h"
#include "ui/system_colors.h"
#include "ui/tab_content_area.h"
#include "ui/tab_strip.h"
#include "ui/theme_binding.h"
#include "ui/transition.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>

namespace {

// Tab order of the strip built in buildTabPane. A pressed index is mapped to its PrepTab through
// this array, so both lists must keep the same order.
constexpr PrepTab kTabs[] = {PrepTab::overviewAndTips, PrepTab::talkingPoints, PrepTab::customerDetails,
                             PrepTab::previousMeetings};

// A 24-pixel spinner in the accent color, used by both the loading page and the creating page.
BusyIndicator *progress()
{
    auto *indicator = new BusyIndicator(24);
    indicator->setColor(Color::accentPrimary());
    return indicator;
}

// A panel outlined in faint gray, for the company card and the participant rows.
class OutlinedPanel : public RoundedPanel
{
public:
    // The radius is kept so the outline drawn in paintEvent follows the same corners as the filled
    // background.
    explicit OutlinedPanel(qreal radius)
        : RoundedPanel(Color::cardBackground(), radius)
        , m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        RoundedPanel::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(SystemColors::gray().withOpacity(0.2).current(), 1));
        painter.setBrush(Qt::NoBrush);
        // The outline is painted over the base class's fill. It is inset by half a pixel so the
        // 1-pixel stroke sits on pixel centres inside the widget and is not clipped at the edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    qreal m_radius;
};

// Points the chevron of a collapsible header for the list's state: up while open.
void pointChevron(QWidget *header, bool expanded)
{
    // Finds the chevron by the object name that collapsibleHeader gives it. The state is shown by
    // the accessible name and by a 180-degree turn of the symbol; the symbol itself never changes.
    auto *chevron = header->findChild<PlainButton *>(QStringLiteral("chevron"));
    chevron->setAccessibleName(expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
    chevron->findChild<SymbolLabel *>()->setRotation(expanded ? 180 : 0);
}

// A header that opens and closes a list: its title, then the chevron at the trailing edge.
// Only the title and the chevron take the click.
QWidget *collapsibleHeader(const QString &title, bool expanded, QWidget *receiver, std::function<void()> toggle)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *titleButton = new PlainButton;
    titleButton->setAccessibleName(title);
    (new QHBoxLayout(titleButton))->addWidget((new StyledLabel(title, Font::subheading()))->color(Color::textPrimary()));
    titleButton->layout()->setContentsMargins(0, 0, 0, 0);
    auto *chevron = new PlainButton;
    chevron->setObjectName(QStringLiteral("chevron"));
    (new QHBoxLayout(chevron))->addWidget(new SymbolLabel(QStringLiteral("chevron.down"), 12, Color::textTertiary()));
    chevron->layout()->setContentsMargins(0, 0, 0, 0);
    // The receiver is the connection's context, so once it is destroyed the toggle is no longer
    // called.
    QObject::connect(titleButton, &PlainButton::clicked, receiver, toggle);
    QObject::connect(chevron, &PlainButton::clicked, receiver, toggle);
    row->addWidget(titleButton);
    row->addStretch();
    row->addWidget(chevron);
    // Points the chevron for the initial state that the caller passes in.
    pointChevron(header, expanded);
    return header;
}

// The address of a company domain: as given when it already names http or https (in any case),
// otherwise on https.
QString websiteAddress(const QString &domain)
{
    if (domain.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        || domain.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        return domain;
    return QStringLiteral("https://") + domain;
}

} // namespace

MeetingPrepView::MeetingPrepView(const QString &calendarEventId, AppRouter *router, Services services, QWidget *parent)
    : QWidget(parent)
    , m_calendarEventId(calendarEventId)
    , m_router(router)
    , m_services(services)
    , m_viewModel(new MeetingPrepViewModel(services.prepClient, services.timers, this))
{
    setObjectName(QStringLiteral("MeetingPrepView"));
    setAutoFillBackground(true);
    ThemeBinding::bindPalette(this, QPalette::Window, Color::appBackground());
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    // Every view-state change rebuilds the whole page. A change of the router's prep route only
    // redraws the tab content.
    connect(m_viewModel, &MeetingPrepViewModel::viewStateChanged, this, &MeetingPrepView::onViewStateChanged);
    connect(m_router, &AppRouter::meetingPrepChanged, this, &MeetingPrepView::showTabContent);
    // Builds a first page from the view model's current state before any reply has arrived.
    refresh();
    appear();
}

void MeetingPrepView::cameOnScreen()
{
    // Runs again on each return to the screen. loadMeetingPrep returns at once while an earlier
    // fetch of the view model is still running.
    Tasks::launch(QStringLiteral("Loading the meeting preparation"), m_viewModel->loadMeetingPrep(m_calendarEventId));
}

void MeetingPrepView::leftScreen()
{
    // Stops the poll and the slow-request timer and makes replies of running fetches be dropped;
    // the next cameOnScreen starts over.
    m_viewModel->cancelTasks();
}

MeetingPrepView::~MeetingPrepView()
{
    // Cancels as on leaving the screen, so a fetch that finishes after the page is gone changes
    // nothing in the view model.
    m_viewModel->cancelTasks();
}

void MeetingPrepView::onViewStateChanged()
{
    const MeetingPrepViewModel::ViewState &state = m_viewModel->viewState();
    if (state.kind == MeetingPrepViewModel::ViewState::Kind::loaded) {
        // Each new load starts on the first company, which is also the company whose domain the
        // related meetings are fetched for.
        m_selectedCompanyIndex = 0;
        const auto &results = state.prep->companySpecificResearchResults;
        if (results && !results->isEmpty())
            Tasks::launch(QStringLiteral("Loading related meetings"), loadRelatedMeetings(results->constFirst().companyDomain));
    }
    // Runs for every state, loaded or not, and rebuilds the page from scratch.
    refresh();
}

QCoro::Task<void> MeetingPrepView::loadRelatedMeetings(QString companyDomain)
{
    // Each call takes a new number. For example, if load 1 is still waiting when load 2 starts,
    // load 1's reply finds 1 != 2 and is dropped.
    const quint64 load = ++m_relatedMeetingsLoad;
    m_isLoadingRelatedMeetings = true;
    QPointer<MeetingPrepView> self(this);
    QList<PreviousMeetingNote> related;
    // A failed fetch is only printed. related stays empty, so the section is hidden once the
    // loading flag is cleared.
    try {
        related = co_await m_services.meetingsClient.fetchPreviousMeetings(std::move(companyDomain));
    } catch (const Error &error) {
        Diagnostics::print(QStringLiteral("Failed to load related meetings: ") + error.description());
    }
    // A load that a newer one superseded, or whose page went away, writes nothing.
    if (!self || load != m_relatedMeetingsLoad)
        co_return;
    // Written only for the current load; clearing the flag afterwards lets the section show the
    // result instead of the spinner.
    m_relatedMeetings = std::move(related);
    m_isLoadingRelatedMeetings = false;
    showRelatedMeetings();
}

void MeetingPrepView::showRelatedMeetings()
{
    // The section exists only while the content page is shown. Without it, the data is kept and
    // buildSidePanel applies it on the next rebuild.
    if (!m_relatedMeetingsSection)
        return;
    m_relatedMeetingsSection->setMeetings(m_relatedMeetings);
    m_relatedMeetingsSection->setLoading(m_isLoadingRelatedMeetings);
    // Hidden when there is nothing to show: no meetings and no fetch running.
    m_relatedMeetingsSection->setVisible(!m_relatedMeetings.isEmpty() || m_isLoadingRelatedMeetings);
}

void MeetingPrepView::refresh()
{
    using Kind = MeetingPrepViewModel::ViewState::Kind;
    // The previous page is about to be replaced, so pointers into it are cleared first. Only the
    // content page's builders set them again, and showTabContent returns while m_tabContent is
    // null.
    m_tabStrip = nullptr;
    m_tabContent = nullptr;
    m_relatedMeetingsSection = nullptr;
    const MeetingPrepViewModel::ViewState &state = m_viewModel->viewState();
    QWidget *next = nullptr;
    switch (state.kind) {
    case Kind::idle:
    case Kind::loading:
        next = buildLoadingView();
        break;
    case Kind::creating:
        next = buildCreatingView();
        break;
    case Kind::error:
        next = buildErrorView(state.message);
        break;
    case Kind::loaded:
        // A loaded state without the meeting or the company results has nothing for the two
        // columns, so the working page is shown instead.
        if (state.prep->meetingMetadata && state.prep->companySpecificResearchResults)
            next = buildContent(*state.prep);
        else
            next = buildCreatingView();
        break;
    }
    replaceShownView(m_shown, next, layout());
    // Raising the open meeting sheet keeps it above the newly built page.
    if (m_relatedMeetingSheet)
        m_relatedMeetingSheet->raise();
}

QWidget *MeetingPrepView::buildLoadingView()
{
    QVBoxLayout *column = nullptr;
    QWidget *block = StatePage::centreBlock(16, column);
    column->addWidget(progress(), 0, Qt::AlignHCenter);
    column->addWidget((new StyledLabel(QStringLiteral("Loading meeting prep…"), Font::bodyLarge()))->color(Color::textSecondary()),
                      0, Qt::AlignHCenter);
    auto *page = new StatePage(new BackButton(m_router), block);
    page->setObjectName(QStringLiteral("loadingView"));
    return page;
}

QWidget *MeetingPrepView::buildCreatingView()
{
    QVBoxLayout *column = nullptr;
    QWidget *block = StatePage::centreBlock(20, column);
    // Side margins keep the wrapped explanation off the window edges.
    block->setContentsMargins(32, 0, 32, 0);
    column->addWidget(progress(), 0, Qt::AlignHCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(12);
    auto *title =
        (new StyledLabel(QStringLiteral("Research Agent is Working"), Font::heading3()))->color(Color::textPrimary());
    title->setObjectName(QStringLiteral("workingTitle"));
    texts->addWidget(title, 0, Qt::AlignHCenter);
    auto *text = (new StyledLabel(QStringLiteral("Our AI research agent is gathering information about the meeting participants "
                                                 "and company. This may take a couple of minutes."),
                                  Font::bodyMedium()))
                     ->color(Color::textSecondary())
                     ->centred();
    text->setObjectName(QStringLiteral("workingText"));
    texts->addWidget(text);
    column->addLayout(texts);
    auto *page = new StatePage(new BackButton(m_router), block);
    page->setObjectName(QStringLiteral("creatingView"));
    return page;
}

QWidget *MeetingPrepView::buildErrorView(const QString &message)
{
    QVBoxLayout *column = nullptr;
    QWidget *block = StatePage::centreBlock(16, column);
    column->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 48, Color::danger()), 0, Qt::AlignHCenter);
    column->addWidget((new StyledLabel(QStringLiteral("Unable to Load Meeting Prep"), Font::heading3()))->color(Color::textPrimary()), 0,
                      Qt::AlignHCenter);
    auto *text = (new StyledLabel(message, Font::bodyMedium()))->color(Color::textSecondary())->centred();
    text->setObjectName(QStringLiteral("errorMessage"));
    text->setContentsMargins(32, 0, 32, 0);
    column->addWidget(text);
    auto *page = new StatePage(new BackButton(m_router), block);
    page->setObjectName(QStringLiteral("errorView"));
    return page;
}

QWidget *MeetingPrepView::buildContent(const MeetingPrepData &prep)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("prepContent"));
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildSidePanel(prep));
    // The side panel keeps its own width, and the tab pane takes all remaining space with stretch
    // 1.
    row->addWidget(buildTabPane(prep), 1);
    return content;
}

QWidget *MeetingPrepView::buildSidePanel(const MeetingPrepData &prep)
{
    auto *panel = new SidePanel(380, 20);
    panel->addWidget(new BackButton(m_router));

    // refresh calls buildContent only when meetingMetadata and companySpecificResearchResults are
    // both set, so the dereferences here and below hold.
    const MeetingMetadata &meeting = *prep.meetingMetadata;
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("meetingHeader"));
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(8);
    auto *title = new ClampedLabel(meeting.meetingTitle, Font::heading3(), 2);
    title->setObjectName(QStringLiteral("meetingTitle"));
    title->color(Color::textPrimary());
    headerColumn->addWidget(title);
    headerColumn->addWidget(
        (new StyledLabel(DateText::mediumDate(meeting.meetingStartTimestampUtc), Font::bodyMedium()))->color(Color::textSecondary()));
    auto *time = (new StyledLabel(meetingTimeLine(meeting.meetingStartTimestampUtc, meeting.meetingEndTimestampUtc), Font::bodyMedium()))
                     ->color(Color::textSecondary());
    time->setObjectName(QStringLiteral("timeLine"));
    headerColumn->addWidget(time);
    panel->addWidget(header);

    const QList<LLMResearchResultForCompany> &results = *prep.companySpecificResearchResults;
    // Only the first company appears in this column, whatever the picker selects. Its participants
    // section is left out when it has no participants.
    if (!results.isEmpty()) {
        panel->addWidget(buildCompanyCard(results.constFirst()));
        if (!results.constFirst().participantResearch.isEmpty())
            panel->addWidget(buildParticipantsSection(results.constFirst()));
    }

    // Always made, shown while it has meetings or loads them: their reply redraws it alone.
    RelatedMeetingsSection::Options options;
    options.formatDate = [](const QDateTime &start) { return DateText::mediumDate(start); };
    options.wholeHeaderClickable = false;
    // Made anew on each refresh. The expanded state lives in m_relatedMeetingsExpanded so it
    // survives the rebuild, and showRelatedMeetings below fills in data that has already arrived.
    m_relatedMeetingsSection = new RelatedMeetingsSection(options);
    m_relatedMeetingsSection->setExpanded(m_relatedMeetingsExpanded);
    connect(m_relatedMeetingsSection, &RelatedMeetingsSection::expandedChanged, this,
            [this](bool expanded) { m_relatedMeetingsExpanded = expanded; });
    connect(m_relatedMeetingsSection, &RelatedMeetingsSection::meetingSelected, this,
            &MeetingPrepView::showRelatedMeeting);
    panel->addWidget(m_relatedMeetingsSection);
    showRelatedMeetings();
    return panel;
}

QWidget *MeetingPrepView::buildCompanyCard(const LLMResearchResultForCompany &company)
{
    auto *card = new OutlinedPanel(12);
    card->setObjectName(QStringLiteral("companyCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget((new StyledLabel(company.companyOfficialName, Font::subheading()))->color(Color::textPrimary())->wrapped());
    if (!company.companyDomain.isEmpty()) {
        auto *link = new PlainButton;
        link->setObjectName(QStringLiteral("website"));
        link->setAccessibleName(company.companyDomain);
        auto *row = new QHBoxLayout(link);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new SymbolLabel(QStringLiteral("link"), 12, Color::accentPrimary()));
        row->addWidget((new StyledLabel(company.companyDomain, Font::bodySmall()))->color(Color::accentPrimary()));
        // The address is computed once, when the card is built, and captured by value.
        connect(link, &PlainButton::clicked, this, [address = websiteAddress(company.companyDomain)] { openMeetingURL(address); });
        column->addWidget(link, 0, Qt::AlignLeft);
    }
    // A 1-pixel-high panel with radius 0 serves as the divider line.
    auto *divider = new RoundedPanel(SystemColors::gray().withOpacity(0.3), 0);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    auto *overview = new ClampedLabel(company.companyResearchOverview, Font::bodySmall(), 4);
    overview->setObjectName(QStringLiteral("companyOverview"));
    overview->color(Color::textSecondary());
    column->addWidget(overview);
    return card;
}

QWidget *MeetingPrepView::buildParticipantsSection(const LLMResearchResultForCompany &company)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("participantsSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The list opens and closes with the default animation; the rest of the page stays.
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("participantList"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    // The toggle flips m_participantsExpanded, which outlives the widgets, so a rebuilt page opens
    // the list in the last chosen state.
    QWidget *header =
        collapsibleHeader(QStringLiteral("Meeting Participants"), m_participantsExpanded, this, [this, list] {
            m_participantsExpanded = !m_participantsExpanded;
            // The header is found through the list's parent, the section, because the header
            // variable is not yet assigned when this lambda is made.
            pointChevron(list->parentWidget()->findChild<QWidget *>(QStringLiteral("participantsHeader")),
                         m_participantsExpanded);
            // Only clicks animate. The initial visibility is set directly below, without
            // animation.
            if (m_participantsExpanded)
                Transition::reveal(list, Motion::standard());
            else
                Transition::conceal(list, Motion::standard());
        });
    header->setObjectName(QStringLiteral("participantsHeader"));
    column->addWidget(header);
    column->addWidget(list);
    list->setVisible(m_participantsExpanded);
    for (const ParticipantResearchLLMResponse &participant : company.participantResearch) {
        auto *row = new OutlinedPanel(8);
        row->setObjectName(QStringLiteral("participantRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->setSpacing(12);
        layout->addWidget(new SymbolBadge({QStringLiteral("person.fill"), 16, Color::accentPrimary(),
                                           Color::accentPrimary().withOpacity(0.15), 36}),
                          0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget((new StyledLabel(participant.participantName, Font::bodyMedium()))->color(Color::textPrimary()));
        texts->addWidget((new StyledLabel(participant.participantEmail, Font::caption()))->color(Color::textSecondary()));
        // Optional fields: a role or LinkedIn link that is missing or empty adds no line.
        if (participant.participantRole && !participant.participantRole->isEmpty())
            texts->addWidget((new StyledLabel(*participant.participantRole, Font::caption()))->color(Color::textTertiary()));
        if (participant.participantLinkedinUrl && !participant.participantLinkedinUrl->isEmpty()) {
            auto *link = new PlainButton;
            link->setObjectName(QStringLiteral("linkedIn"));
            link->setAccessibleName(QStringLiteral("LinkedIn"));
            auto *linkRow = new QHBoxLayout(link);
            linkRow->setContentsMargins(0, 0, 0, 0);
            linkRow->setSpacing(4);
            linkRow->addWidget(new SymbolLabel(QStringLiteral("link"), 10, Color::accentPrimary()));
            linkRow->addWidget((new StyledLabel(QStringLiteral("LinkedIn"), Font::caption()))->color(Color::accentPrimary()));
            // The URL is opened as given, without the https completion that websiteAddress applies
            // to the company domain.
            connect(link, &PlainButton::clicked, this, [url = *participant.participantLinkedinUrl] { openMeetingURL(url); });
            texts->addWidget(link, 0, Qt::AlignLeft);
        }
        layout->addLayout(texts, 1);
        rows->addWidget(row);
    }
    return section;
}

QWidget *MeetingPrepView::buildTabPane(const MeetingPrepData &prep)
{
    auto *pane = new QWidget;
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QList<LLMResearchResultForCompany> &results = *prep.companySpecificResearchResults;
    // With a single company there is nothing to choose, so the band is left out and
    // m_selectedCompanyIndex stays 0.
    if (results.size() >= 2) {
        auto *band = new BarBand;
        auto *row = new QHBoxLayout(band);
        row->setContentsMargins(32, 24, 32, 16);
        row->setSpacing(12);
        QStringList names;
        for (const LLMResearchResultForCompany &result : results)
            names.append(result.companyOfficialName);
        auto *picker = new SegmentedPicker(names);
        picker->setObjectName(QStringLiteral("companyPicker"));
        picker->setAccessibleName(QStringLiteral("Company"));
        // Restores the choice across rebuilds. onViewStateChanged resets it to 0 on each new load.
        picker->setCurrentIndex(m_selectedCompanyIndex);
        connect(picker, &SegmentedPicker::currentIndexChanged, this, [this](int index) {
            m_selectedCompanyIndex = index;
            // Only the tab content is redrawn for the new company; the left column keeps the first
            // company.
            showTabContent();
        });
        auto *title = (new StyledLabel(QStringLiteral("Company"), Font::bodyMedium()))->color(Color::textPrimary());
        title->setObjectName(QStringLiteral("companyPickerTitle"));
        title->setBuddy(picker);
        row->addWidget(title, 0, Qt::AlignVCenter);
        row->addWidget(picker);
        row->addStretch();
        column->addWidget(band);
    }
    m_tabStrip = new TabStrip({{QStringLiteral("chart.bar.doc.horizontal"), QStringLiteral("Overview")},
                               {QStringLiteral("lightbulb.fill"), QStringLiteral("Talking Points")},
                               {QStringLiteral("building.2.fill"), QStringLiteral("Company Details")},
                               {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("Previous Meetings")}});
    connect(m_tabStrip, &TabStrip::tabPressed, this, [this](int index) {
        // A pressed tab changes with the default animation: the strip's mark moves over as the
        // tab's content comes in.
        const bool changes = m_router->meetingPrep() && m_router->meetingPrep()->selectedTab != kTabs[index];
        if (changes)
            m_tabStrip->moveSelectionTo(index);
        // Set even when the tab does not change.
        m_router->setPrepTab(kTabs[index]);
        if (changes && m_tabContent)
            Fade::in(m_tabContent, Motion::standard().milliseconds);
    });
    column->addWidget(m_tabStrip);
    m_tabContent = TabContentArea::make();
    column->addWidget(m_tabContent, 1);
    // Fills the new tab area at once instead of waiting for a route change.
    showTabContent();
    return pane;
}

void MeetingPrepView::showTabContent()
{
    const MeetingPrepViewModel::ViewState &state = m_viewModel->viewState();
    // Returns on every page except the loaded content, because the tab widgets exist only there.
    if (!m_tabContent || state.kind != MeetingPrepViewModel::ViewState::Kind::loaded)
        return;
    // Without a prep route the Overview tab is shown. The tab's enum value is used as the strip
    // index, the same position the tab has in kTabs.
    const PrepTab tab = m_router->meetingPrep() ? m_router->meetingPrep()->selectedTab : PrepTab::overviewAndTips;
    m_tabStrip->setSelectedIndex(int(tab));
    // An index outside the company results makes MeetingPrepTabs::make return an empty widget.
    TabContentArea::show(m_tabContent, MeetingPrepTabs::make(tab, *state.prep, m_selectedCompanyIndex));
}

void MeetingPrepView::showRelatedMeeting(const PreviousMeetingNote &note)
{
    // Only one sheet at a time. Further selections are ignored until the QPointer turns null when
    // the sheet is destroyed.
    if (m_relatedMeetingSheet)
        return;
    m_relatedMeetingSheet = RelatedMeetingSheet::present(note, DateText::mediumDate(note.startTimestampUtc), this);
}

#include "moc_meeting_prep_view.cpp"
