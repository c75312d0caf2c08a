/*
 * Builds one meeting's clickable card for the list and paints its hover fade. The constructor lays
 * out a row with a round platform icon, a details column from buildDetails and a chevron. The
 * row's margins are widened by the medium shadow's reach, so the shadow that paintEvent draws fits
 * inside the widget. Enter and leave events go through setHovered, which animates m_hoverProgress
 * toward 1 or 0. paintEvent blends the card fill between the secondary and elevated backgrounds by
 * that progress. setFinishing only toggles the line that buildDetails created.
 */
#include "meetings/meeting_card.h"

#include "ui/appearance.h"
#include "ui/card_style.h"
#include "ui/clamped_label.h"
#include "ui/color.h"
#include "ui/font.h"
#include "core/date_text.h"
#include "ui/motion.h"
#include "ui/symbol_icon.h"
#include "ui/symbol_label.h"
#include "ui/symbol_text_label.h"
#include "ui/transcript_finishing_line.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Length of one hover fade. A reversal part way through starts a new full-length run from the
// current progress, so fading back from halfway still takes 150 ms.
constexpr int kHoverMilliseconds = 150;
constexpr int kIconFrame = 44;

// Interpolates each channel, alpha included, as floats. Progress 0 gives from and 1 gives to; red
// 0.2 to 0.6 at 0.5 gives 0.4. Progress is not clamped here.
QColor blend(const QColor &from, const QColor &to, qreal progress)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * progress),
                            float(from.greenF() + (to.greenF() - from.greenF()) * progress),
                            float(from.blueF() + (to.blueF() - from.blueF()) * progress),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * progress));
}

// The application's symbol centred on a card-coloured circle.
class PlatformIcon : public QWidget
{
public:
    explicit PlatformIcon(const QString &symbolName)
        : m_symbolName(symbolName)
    {
        setObjectName(QStringLiteral("platformIcon"));
        setAccessibleName(symbolName);
        setFixedSize(kIconFrame, kIconFrame);
    }

protected:
    // Fills the whole square as a circle in the card background, then draws the symbol at size 20
    // over the same rect. Both colours are read at each paint.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color::cardBackground().current());
        painter.drawEllipse(rect());
        SymbolIcon::paint(painter, QRectF(rect()), m_symbolName, 20, Color::textSecondary().current());
    }

private:
    QString m_symbolName;
};

} // namespace

MeetingCard::MeetingCard(const Meeting &meeting, QWidget *parent)
    : PlainButton(parent)
    , m_meeting(meeting)
    , m_hoverAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("meetingCard"));
    setAccessibleName(meeting.meetingTitle);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_hoverAnimation->setDuration(kHoverMilliseconds);
    m_hoverAnimation->setEasingCurve(Motion::easeInOut());
    // Each animation step stores the eased value and schedules a repaint. m_hoverProgress is the
    // only state paintEvent reads from the fade.
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverProgress = value.toReal();
        update();
    });

    // Each margin is the 16-pixel padding plus that side's shadow reach, rounded up, so a left
    // reach of 3.5 gives 20. paintEvent removes the unrounded reach from the rect, so content sits
    // at least 16 pixels inside the drawn card.
    const QMarginsF reach = CardStyle::shadowMedium().reach();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16 + int(std::ceil(reach.left())), 16 + int(std::ceil(reach.top())),
                            16 + int(std::ceil(reach.right())), 16 + int(std::ceil(reach.bottom())));
    row->setSpacing(16);
    row->addWidget(new PlatformIcon(platformSymbol(meeting.meetingApplication)), 0, Qt::AlignTop);
    row->addWidget(buildDetails(), 1, Qt::AlignTop);
    row->addWidget(new SymbolLabel(QStringLiteral("chevron.right"), 14, Color::textTertiary()), 0, Qt::AlignTop);
}

QString MeetingCard::platformSymbol(MeetingPlatform platform)
{
    return platform == MeetingPlatform::microsoftTeams ? QStringLiteral("person.2.fill") : QStringLiteral("video.fill");
}

QWidget *MeetingCard::buildDetails()
{
    auto *details = new QWidget;
    auto *column = new QVBoxLayout(details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    const QString titleText = m_meeting.meetingTitle.isEmpty() ? QStringLiteral("Untitled Meeting") : m_meeting.meetingTitle;
    auto *title = new ClampedLabel(titleText, Font::subheading(), 2);
    title->setObjectName(QStringLiteral("title"));
    title->color(Color::textPrimary());
    column->addWidget(title);

    auto *times = new QHBoxLayout;
    times->setSpacing(12);
    const auto timeLabel = [](const QString &symbol, const QString &text) {
        return new SymbolTextLabel(symbol, text, Font::bodySmall(), Color::textSecondary());
    };
    times->addWidget(timeLabel(QStringLiteral("calendar"), DateText::mediumDate(m_meeting.startTimestampUtc)));
    times->addWidget(timeLabel(QStringLiteral("clock"), m_meeting.formattedTimeRange()));
    times->addWidget(timeLabel(QStringLiteral("timer"), m_meeting.formattedDuration()));
    times->addStretch();
    column->addLayout(times);

    auto *badgesRow = new QWidget;
    badgesRow->setObjectName(QStringLiteral("badges"));
    auto *badges = new QHBoxLayout(badgesRow);
    badges->setContentsMargins(0, 0, 0, 0);
    badges->setSpacing(12);
    const auto badge = [](const QString &symbol, const QString &text) {
        return new SymbolTextLabel(symbol, text, Font::labelTiny(), Color::textTertiary());
    };
    const auto &event = m_meeting.calendarEvent;
    // The attendee badge needs an event, an attendee list and at least one attendee; three
    // attendees read "3 attendees". With no badges the row still stays in the column.
    if (event && event->meetingAttendees && !event->meetingAttendees->isEmpty())
        badges->addWidget(badge(QStringLiteral("person.2"), QString::number(event->meetingAttendees->size()) + QStringLiteral(" attendees")));
    if (!m_meeting.meetingNotes.isEmpty())
        badges->addWidget(badge(QStringLiteral("doc.text"), QStringLiteral("Notes")));
    if (!m_meeting.transcript.isEmpty())
        badges->addWidget(badge(QStringLiteral("text.bubble"), QStringLiteral("Transcript")));
    badges->addStretch();
    column->addWidget(badgesRow);

    m_finishing = new TranscriptFinishingLine;
    column->addWidget(m_finishing, 0, Qt::AlignLeft);
    return details;
}

void MeetingCard::setFinishing(bool finishing)
{
    m_finishing->setVisible(finishing);
}

void MeetingCard::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    PlainButton::enterEvent(event);
}

void MeetingCard::leaveEvent(QEvent *event)
{
    setHovered(false);
    PlainButton::leaveEvent(event);
}

void MeetingCard::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_hoverAnimation->stop();
    m_hoverAnimation->setStartValue(m_hoverProgress);
    m_hoverAnimation->setEndValue(hovered ? 1.0 : 0.0);
    m_hoverAnimation->start();
}

// The card rect is the widget minus the shadow reach, matching the constructor's margins. The fill
// goes from the secondary toward the elevated background as m_hoverProgress rises, and the current
// colour scheme is passed along to paintCard.
void MeetingCard::paintEvent(QPaintEvent *)
{
    const CardStyle &style = CardStyle::shadowMedium();
    const QRectF card = QRectF(rect()).marginsRemoved(style.reach());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    style.paintCard(painter, card, blend(Color::secondaryBackground().current(), Color::elevatedBackground().current(), m_hoverProgress),
                    Appearance::shared()->colorScheme());
}

#include "moc_meeting_card.cpp"
