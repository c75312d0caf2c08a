/*
 * Builds the two kinds of meeting card on the home screen from the shared parts. Each card is a
 * row of a leading badge, a stretching column of title, time range and action pill, and a trailing
 * column topped by the application chip. The buttons either navigate through the router or open
 * the join link, and each lambda keeps its own copy of the id or the link.
 */
#include "home/meeting_cards.h"

#include "api/json_writer.h"
#include "core/app_router.h"
#include "core/date_text.h"
#include "home/meeting_card_texts.h"
#include "ui/color.h"
#include "ui/elided_label.h"
#include "ui/link_button.h"
#include "ui/open_meeting_url.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"
#include "ui/text_style.h"
#include "ui/transcript_finishing_line.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kRowSpacing = 12;
constexpr int kTextSpacing = 6;
constexpr int kTrailingSpacing = 8;
constexpr int kOngoingBarWidth = 3;

// The card's row inside its shape (the frame's contents margins leave the shadow's room):
// 16 left and right, 12 above and below.
QHBoxLayout *cardRow(HomeCard *card)
{
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(kRowSpacing);
    return row;
}

// The green bar at the leading edge of the ongoing card, as tall as the card's row.
Surface *ongoingBar()
{
    // A corner radius of 1.5 is half the 3-pixel width, so the bar's ends are fully rounded; the
    // expanding vertical policy lets it fill the row's height.
    auto *bar = new Surface(Color::success(), 1.5);
    bar->setFixedWidth(kOngoingBarWidth);
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return bar;
}

// The clock symbol and the time range.
QHBoxLayout *timeRow(const QDateTime &start, const QDateTime &end, const DynamicColor &color)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(new SymbolLabel(QStringLiteral("clock"), 10, color), 0, Qt::AlignVCenter);
    auto *range = (new StyledLabel(DateText::timeRange(start, end), TextStyle::subheadline()))->color(color);
    range->setObjectName(QStringLiteral("timeRange"));
    row->addWidget(range, 0, Qt::AlignVCenter);
    // The stretch keeps the clock symbol and the time together at the left.
    row->addStretch();
    return row;
}

QVBoxLayout *trailingColumn(MeetingPlatform platform)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(kTrailingSpacing);
    column->addWidget(new MeetingAppChip(platform), 0, Qt::AlignRight);
    return column;
}

ElidedLabel *titleLabel(const QString &text, const DynamicColor &color)
{
    auto *title = new ElidedLabel(text, TextStyle::headline(), color);
    title->setObjectName(QStringLiteral("title"));
    return title;
}

} // namespace

CalendarEventCard::CalendarEventCard(const CalendarEvent &event, Variant variant, AppRouter *router, QWidget *parent)
    : HomeCard(event.eventId, parent)
{
    // Only the ongoing variant gets the outline, the bar and the live badge. It never shows a date
    // badge, even when the event has a start.
    const bool ongoing = variant == Variant::ongoing;
    setObjectName(ongoing ? QStringLiteral("ongoingCard") : QStringLiteral("upcomingCard"));
    if (ongoing)
        withOutline(Color::success(), 2);
    QHBoxLayout *row = cardRow(this);

    if (ongoing) {
        // The bar sits 3 closer to the badge than the row's spacing.
        auto *barAndBadge = new QHBoxLayout;
        barAndBadge->setSpacing(kRowSpacing - kOngoingBarWidth);
        barAndBadge->addWidget(ongoingBar());
        barAndBadge->addWidget(new LiveBadge, 0, Qt::AlignVCenter);
        row->addLayout(barAndBadge);
    } else if (event.startTimestampUtc) {
        row->addWidget(new DateBadge(*event.startTimestampUtc), 0, Qt::AlignVCenter);
    }

    auto *texts = new QVBoxLayout;
    texts->setSpacing(kTextSpacing);
    texts->addWidget(titleLabel(event.eventTitle, Color::textPrimary()));
    // The time row needs both ends; an event missing either one shows only its title.
    if (event.startTimestampUtc && event.endTimestampUtc)
        texts->addLayout(timeRow(*event.startTimestampUtc, *event.endTimestampUtc, Color::textSecondary()));
    if (event.isExternalMeeting) {
        auto *prep = new ActionPill(QStringLiteral("doc.text"), QStringLiteral("Prep"));
        // The id is copied because the event is only borrowed for the constructor. With the router
        // as context, the connection ends if the router is destroyed.
        const QString eventId = event.eventId;
        connect(prep, &QPushButton::clicked, router,
                [router, eventId] { router->showMeetingPrep(eventId, NavigationSource::home(), PrepTab::overviewAndTips); });
        texts->addWidget(prep, 0, Qt::AlignLeft);
    }
    // Stretch 1 gives all spare width to the texts, so the trailing column keeps its own size
    // against the right edge.
    row->addLayout(texts, 1);

    QVBoxLayout *trailing = trailingColumn(event.meetingApp);
    // A link that is present but empty counts as no link, so no "Join now" button is added.
    if (event.joinMeetingHref && !event.joinMeetingHref->isEmpty()) {
        auto *join = new LinkButton(QStringLiteral("Join now"), Color::accentPrimary(), TextStyle::caption().pixelSize());
        join->setObjectName(QStringLiteral("joinNow"));
        join->setFont(TextStyle::weighted(TextStyle::caption(), QFont::Medium));
        const QString href = *event.joinMeetingHref;
        connect(join, &QPushButton::clicked, this, [href] { openMeetingURL(href); });
        trailing->addWidget(join, 0, Qt::AlignRight);
    }
    row->addLayout(trailing);
}

RecordedMeetingCard::RecordedMeetingCard(const Meeting &meeting, AppRouter *router, QWidget *parent)
    : HomeCard(JsonWriting::uuidText(meeting.id), parent)
{
    setObjectName(QStringLiteral("recordedMeetingCard"));
    QHBoxLayout *row = cardRow(this);
    row->addWidget(new DateBadge(meeting.startTimestampUtc), 0, Qt::AlignVCenter);

    // Recorded meetings are shown a little faded.
    const DynamicColor faded = Color::textSecondary().withOpacity(0.8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(kTextSpacing);
    texts->addWidget(titleLabel(MeetingCardTexts::recordedMeetingTitle(meeting.meetingTitle), faded));
    texts->addLayout(timeRow(meeting.startTimestampUtc, meeting.endTimestampUtc, faded));
    auto *summary = new ActionPill(QStringLiteral("doc.text.fill"), QStringLiteral("Meeting Summary"));
    // Read back from cardId, so the summary button and the hover reports use the same text.
    const QString meetingId = cardId();
    connect(summary, &QPushButton::clicked, router, [router, meetingId] { router->showMeeting(meetingId, NavigationSource::home()); });
    texts->addWidget(summary, 0, Qt::AlignLeft);
    m_finishing = new TranscriptFinishingLine;
    texts->addWidget(m_finishing, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    row->addLayout(trailingColumn(meeting.meetingApplication));
}

void RecordedMeetingCard::setFinishing(bool finishing)
{
    // Only toggles visibility; while the line is hidden, the layout gives it no space.
    m_finishing->setVisible(finishing);
}

#include "moc_meeting_cards.cpp"
