/*
 * Builds the header card of a meeting's page and paints its tinted background. The constructor
 * puts a title clamped to three lines above rows made by infoRow. Each row is an accent symbol in
 * a fixed 20-pixel box beside wrapping secondary text. paintEvent draws a diagonal accent gradient
 * with a thin accent border behind them.
 */
#include "meetings/meeting_header_card.h"

#include "ui/clamped_label.h"
#include "ui/color.h"
#include "ui/font.h"
#include "core/date_text.h"
#include "ui/snake_case_label.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal kCornerRadius = 12;

// A symbol in the accent colour in a 20-point box, and the text beside it.
QWidget *infoRow(const QString &symbolName, const QString &text)
{
    auto *row = new QWidget;
    row->setObjectName(symbolName);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *symbol = new SymbolLabel(symbolName, 14, Color::accentPrimary());
    auto *box = new QWidget;
    // The fixed box width makes the text of every row start at the same x, whatever each symbol's
    // width.
    box->setFixedWidth(20);
    auto *boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(symbol, 0, Qt::AlignCenter);
    layout->addWidget(box, 0, Qt::AlignVCenter);
    auto *label = (new StyledLabel(text, Font::bodySmall()))->color(Color::textSecondary())->wrapped();
    label->setObjectName(QStringLiteral("text"));
    layout->addWidget(label, 1, Qt::AlignVCenter);
    return row;
}

} // namespace

MeetingHeaderCard::MeetingHeaderCard(const Meeting &meeting, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("meetingHeader"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    const QString titleText = meeting.meetingTitle.isEmpty() ? QStringLiteral("Untitled Meeting") : meeting.meetingTitle;
    auto *title = new ClampedLabel(titleText, Font::heading3(), 3);
    title->setObjectName(QStringLiteral("title"));
    title->color(Color::textPrimary());
    column->addWidget(title);

    auto *rows = new QVBoxLayout;
    rows->setSpacing(10);
    rows->addWidget(infoRow(QStringLiteral("calendar"), DateText::longDate(meeting.startTimestampUtc)));
    rows->addWidget(infoRow(QStringLiteral("clock"), meeting.formattedTimeRange()));
    // This row always uses the video symbol, whatever the platform. The type row appears only when
    // meetingType is non-empty, with its text passed through formatSnakeCaseLabel.
    rows->addWidget(infoRow(QStringLiteral("video.fill"), applicationName(meeting.meetingApplication)));
    if (!meeting.meetingType.isEmpty())
        rows->addWidget(infoRow(QStringLiteral("person.2.fill"), formatSnakeCaseLabel(meeting.meetingType)));
    column->addLayout(rows);
}

QString MeetingHeaderCard::applicationName(MeetingPlatform platform)
{
    switch (platform) {
    case MeetingPlatform::googleMeet:
        return QStringLiteral("Google Meet");
    case MeetingPlatform::zoom:
        return QStringLiteral("Zoom");
    case MeetingPlatform::microsoftTeams:
        return QStringLiteral("Microsoft Teams");
    // other falls through to the return after the switch, as does any value not listed.
    case MeetingPlatform::other:
        break;
    }
    return QStringLiteral("Other");
}

void MeetingHeaderCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1-pixel border lies on whole pixels and is not clipped at the
    // edges. The gradient runs from 8% accent at the top left to 4% at the bottom right.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(card.topLeft(), card.bottomRight());
    fill.setColorAt(0, Color::accentPrimary().withOpacity(0.08).current());
    fill.setColorAt(1, Color::accentPrimary().withOpacity(0.04).current());
    painter.setPen(QPen(Color::accentPrimary().withOpacity(0.2).current(), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(card, kCornerRadius, kCornerRadius);
}
