/*
 * Paints the small widgets of the home screen's meeting cards: a date tile, the live badge, the
 * meeting application's chip, the action pill and the card frame that reports hover. The chip and
 * the pill compute their size from padding, a 10-pixel symbol, a 4-pixel gap and the text's width,
 * and paint those pieces at the same offsets, so sizeHint and paintEvent must change together.
 * HomeCard only reports hover with its card id, and it changes its fill when the screen tells it
 * it is highlighted.
 */
#include "home/meeting_card_parts.h"

#include "home/meeting_card_texts.h"
#include "ui/card_style.h"
#include "ui/color.h"
#include "ui/focus_ring.h"
#include "ui/font.h"
#include "ui/symbol_icon.h"
#include "ui/text_style.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kBadgeSize = 40;
constexpr int kChipPaddingX = 6;
constexpr int kChipPaddingY = 2;
constexpr int kPillPaddingX = 8;
constexpr int kPillPaddingY = 4;
constexpr int kPieceSpacing = 4;
constexpr int kSmallSymbolSize = 10; // the caption 2 style

QFont monthFont()
{
    QFont font = Font::system(8, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

QFont pillFont()
{
    return TextStyle::weighted(TextStyle::caption(), QFont::Medium);
}

} // namespace

DateBadge::DateBadge(const QDateTime &date, QWidget *parent)
    : QWidget(parent)
{
    const QLocale locale;
    const QDateTime local = date.toLocalTime();
    // Formats in the default locale after converting to local time, so the tile shows the local
    // day rather than the UTC one.
    m_month = locale.toUpper(locale.toString(local, QStringLiteral("MMM")));
    m_day = locale.toString(local, QStringLiteral("dd"));
    setFixedSize(kBadgeSize, kBadgeSize);
}

void DateBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(tile, Color::cardBackground().current());

    const QFont month = monthFont();
    const QFont day = Font::system(14, QFont::Bold);
    const int monthHeight = QFontMetrics(month).height();
    const int dayHeight = QFontMetrics(day).height();
    // Centres the month and the day as one pair: with line heights of 10 and 17 on the 40-pixel
    // tile, top is (40 - 27) / 2 = 6, so the month sits at 6 and the day at 16.
    const int top = (height() - monthHeight - dayHeight) / 2;
    painter.setPen(Color::textSecondary().current());
    painter.setFont(month);
    painter.drawText(QRect(0, top, width(), monthHeight), Qt::AlignCenter, m_month);
    painter.setFont(day);
    painter.drawText(QRect(0, top + monthHeight, width(), dayHeight), Qt::AlignCenter, m_day);
}

LiveBadge::LiveBadge(QWidget *parent)
    : SymbolBadge({QStringLiteral("dot.radiowaves.left.and.right"), 16, Color::success(),
                   Color::success().withOpacity(0.15), kBadgeSize},
                  parent)
{
    setObjectName(QStringLiteral("liveBadge"));
}

MeetingAppChip::MeetingAppChip(MeetingPlatform platform, QWidget *parent)
    : QWidget(parent)
{
    const MeetingCardTexts::AppChip chip = MeetingCardTexts::appChip(platform);
    m_symbol = chip.symbol;
    m_name = chip.name;
    setObjectName(QStringLiteral("meetingAppChip"));
    setFont(TextStyle::caption());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize MeetingAppChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Padding on both sides, the symbol, the gap and the name: a name 40 pixels wide gives 12 + 10
    // + 4 + 40 = 66. The height is the padding around whichever is taller, the font's line or the
    // symbol.
    return {kChipPaddingX * 2 + kSmallSymbolSize + kPieceSpacing + metrics.horizontalAdvance(m_name),
            kChipPaddingY * 2 + qMax(metrics.height(), kSmallSymbolSize)};
}

void MeetingAppChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::cardBackground().withOpacity(0.6).current());
    // A radius of half the height turns the rounded rectangle into a capsule.
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);

    const QColor color = Color::textTertiary().current();
    const QRectF symbol(kChipPaddingX, (height() - kSmallSymbolSize) / 2.0, kSmallSymbolSize, kSmallSymbolSize);
    SymbolIcon::paint(painter, symbol, m_symbol, kSmallSymbolSize, color);
    painter.setPen(color);
    // The name starts 4 pixels after the symbol, and the symbol starts at the 6-pixel padding, so
    // the name begins at x = 20, the same sum sizeHint uses.
    painter.drawText(QRectF(symbol.right() + kPieceSpacing, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, m_name);
}

ActionPill::ActionPill(const QString &symbol, const QString &text, QWidget *parent)
    : QPushButton(text, parent)
    , m_symbol(symbol)
{
    // The object name is the label itself, so two pills with the same text share a name.
    setObjectName(text);
    setFont(pillFont());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    FocusRing::attach(this, 4);
}

QSize ActionPill::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The same sum as the chip, with padding of 8 and 4: a text 60 pixels wide gives 16 + 10 + 4 +
    // 60 = 90 wide.
    return {kPillPaddingX * 2 + kSmallSymbolSize + kPieceSpacing + metrics.horizontalAdvance(text()),
            kPillPaddingY * 2 + qMax(metrics.height(), kSmallSymbolSize)};
}

void ActionPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(shape, Color::accentPrimary().current());
    const QRectF symbol(kPillPaddingX, (height() - kSmallSymbolSize) / 2.0, kSmallSymbolSize, kSmallSymbolSize);
    SymbolIcon::paint(painter, symbol, m_symbol, kSmallSymbolSize, Qt::white);
    painter.setPen(Qt::white);
    painter.setFont(font());
    // The text begins at 8 + 10 + 4 = 22, the offset that sizeHint accounts for.
    painter.drawText(QRectF(symbol.right() + kPieceSpacing, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

HomeCard::HomeCard(QString cardId, QWidget *parent)
    : Surface(Color::secondaryBackground(), CardStyle::kCornerRadius, parent)
    , m_cardId(std::move(cardId))
{
    withCardStyle(CardStyle::shadowMedium());
}

void HomeCard::setHighlighted(bool highlighted)
{
    // Repeating the current state returns early, so repeated hover reports do not restart the fill
    // animation.
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    // The duration is 0 while the card is hidden, so a card that is highlighted before it is shown
    // gets its final fill at once.
    setFill(highlighted ? Color::elevatedBackground() : Color::secondaryBackground(), isVisible() ? kHoverMilliseconds : 0);
}

void HomeCard::enterEvent(QEnterEvent *event)
{
    Surface::enterEvent(event);
    // The base handling runs first. The signal carries the card id so the screen can choose the
    // one card to highlight.
    Q_EMIT hoverChanged(m_cardId, true);
}

void HomeCard::leaveEvent(QEvent *event)
{
    Surface::leaveEvent(event);
    Q_EMIT hoverChanged(m_cardId, false);
}

#include "moc_meeting_card_parts.cpp"
