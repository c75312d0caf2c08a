/*
 * Builds one card for an earlier meeting. A title clamped to two lines sits above a row that holds
 * the date at the leading edge and, only when the note has a meeting type, that type at the
 * trailing edge. The note is kept so a click handler can read it back.
 */
#include "ui/related_meeting_row.h"

#include "ui/clamped_label.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/snake_case_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

RelatedMeetingRow::RelatedMeetingRow(const PreviousMeetingNote &note, const QString &dateText, QWidget *parent)
    : OutlinedCardButton(parent)
    , m_note(note)
{
    setObjectName(QStringLiteral("relatedMeeting"));
    // The meeting title is the card's accessible name.
    setAccessibleName(note.meetingTitle);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    auto *title = new ClampedLabel(note.meetingTitle, Font::bodyMedium(), 2);
    title->setObjectName(QStringLiteral("title"));
    title->color(Color::textPrimary());
    column->addWidget(title);

    auto *details = new QHBoxLayout;
    details->setSpacing(8);
    auto *date = (new StyledLabel(dateText, Font::caption()))->color(Color::textSecondary());
    date->setObjectName(QStringLiteral("date"));
    details->addWidget(date, 0, Qt::AlignVCenter);
    // The stretch pushes the type to the trailing edge; with no type, the date stands alone.
    details->addStretch();
    if (!note.meetingType.isEmpty()) {
        auto *type = (new StyledLabel(formatSnakeCaseLabel(note.meetingType), Font::labelTiny()))->color(Color::accentPrimary());
        type->setObjectName(QStringLiteral("meetingType"));
        details->addWidget(type, 0, Qt::AlignVCenter);
    }
    column->addLayout(details);
}
