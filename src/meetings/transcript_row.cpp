/*
 * Draws one transcript line as a tinted, rounded card: a fixed 36×36 avatar circle, a heading row
 * with speaker and time, and the wrapped, selectable text. Whether the line is the user's is
 * decided once in the constructor from the speaker's name. That choice picks Color::accentPrimary
 * or SystemColors::blue, which both the card and the avatar turn into a concrete colour through
 * current() each time they paint.
 */
#include "meetings/transcript_row.h"

#include "core/date_text.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/styled_label.h"
#include "ui/symbol_icon.h"
#include "ui/system_colors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal kCornerRadius = 12;

const DynamicColor &accentFor(bool userLine)
{
    return userLine ? Color::accentPrimary() : SystemColors::blue();
}

// The speaker's circle: the line's accent at low opacity with its symbol on it.
class SpeakerAvatar : public QWidget
{
public:
    explicit SpeakerAvatar(bool userLine)
        : m_userLine(userLine)
    {
        setObjectName(QStringLiteral("avatar"));
        // The accessible name is the symbol's name, person.fill or person.2.fill, depending on the
        // speaker.
        setAccessibleName(symbolName());
        setFixedSize(36, 36);
    }

    QString symbolName() const { return m_userLine ? QStringLiteral("person.fill") : QStringLiteral("person.2.fill"); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const DynamicColor &accent = accentFor(m_userLine);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent.withOpacity(0.2).current());
        // The circle fills the whole fixed 36×36 rect, and the symbol is painted over the same
        // rect.
        painter.drawEllipse(rect());
        SymbolIcon::paint(painter, QRectF(rect()), symbolName(), 16, accent.current());
    }

private:
    bool m_userLine;
};

} // namespace

TranscriptRow::TranscriptRow(const TranscriptItem &item, QWidget *parent)
    : QWidget(parent)
    , m_isUserLine(isUserSpeaker(item.speaker))
{
    setObjectName(QStringLiteral("transcriptRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(new SpeakerAvatar(m_isUserLine), 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    auto *heading = new QHBoxLayout;
    auto *speaker = (new StyledLabel(item.speaker, Font::labelSmall()))->color(Color::textPrimary());
    speaker->setObjectName(QStringLiteral("speaker"));
    heading->addWidget(speaker, 0, Qt::AlignVCenter);
    heading->addStretch();
    auto *timeLabel = (new StyledLabel(DateText::shortTime(item.timestamp), Font::caption()))->color(Color::textTertiary());
    timeLabel->setObjectName(QStringLiteral("time"));
    heading->addWidget(timeLabel, 0, Qt::AlignVCenter);
    column->addLayout(heading);
    auto *text = (new StyledLabel(item.text, Font::bodyMedium()))->color(Color::textSecondary())->wrapped();
    text->setObjectName(QStringLiteral("text"));
    // Only the text is selectable: the speaker and time labels keep their default interaction.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);
    row->addLayout(column, 1);
}

bool TranscriptRow::isUserSpeaker(const QString &speaker)
{
    // The match is exact and case-sensitive, so "you" or " You" count as someone else's line.
    return speaker == QLatin1String("You");
}

void TranscriptRow::paintEvent(QPaintEvent *)
{
    const DynamicColor &accent = accentFor(m_isUserLine);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(accent.withOpacity(0.2).current(), 1));
    painter.setBrush(accent.withOpacity(0.08).current());
    // The rect is inset by half a pixel so the 1-pixel pen falls fully inside the widget instead
    // of being clipped at its edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
}

#include "moc_transcript_row.cpp"
