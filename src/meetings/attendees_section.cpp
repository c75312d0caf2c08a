/*
 * Builds the section once from the attendee list: a subheading over a column with one row per
 * attendee. Each row is an avatar painted in the accent colour beside a column of whichever labels
 * the attendee has. Nothing is updated afterwards. Object names mark the section, each row and its
 * labels.
 */
#include "meetings/attendees_section.h"

#include "ui/color.h"
#include "ui/font.h"
#include "ui/styled_label.h"
#include "ui/symbol_icon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A circle in the accent colour at low opacity with "person.fill" on it.
class AttendeeAvatar : public QWidget
{
public:
    // The size is fixed at 32 by 32, so the ellipse filling rect() is always a circle, whatever
    // the row's height.
    AttendeeAvatar() { setFixedSize(32, 32); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color::accentPrimary().withOpacity(0.2).current());
        painter.drawEllipse(rect());
        // The symbol is centred in the whole rect at size 14, in the full accent colour over the
        // faded circle.
        SymbolIcon::paint(painter, QRectF(rect()), QStringLiteral("person.fill"), 14, Color::accentPrimary().current());
    }
};

// The row is created without a parent; adding it to the section's layout makes the section its
// owner.
QWidget *attendeeRow(const CalendarAttendee &attendee)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("attendee"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(10);
    layout->addWidget(new AttendeeAvatar, 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    // Name and e-mail both start at the row's leading edge, whatever the script of the name (a
    // right-to-left name would otherwise stand at the far end).
    const Qt::Alignment leading = Qt::AlignLeading | Qt::AlignAbsolute | Qt::AlignVCenter;
    // A label is added only for a non-empty value, so a row may show a name alone, an e-mail
    // alone, or only the avatar.
    if (attendee.displayName && !attendee.displayName->isEmpty()) {
        auto *name = (new StyledLabel(*attendee.displayName, Font::bodyMedium()))->color(Color::textPrimary());
        name->setObjectName(QStringLiteral("displayName"));
        name->setAlignment(leading);
        names->addWidget(name);
    }
    if (attendee.email && !attendee.email->isEmpty()) {
        auto *email = (new StyledLabel(*attendee.email, Font::caption()))->color(Color::textSecondary());
        email->setObjectName(QStringLiteral("email"));
        email->setAlignment(leading);
        names->addWidget(email);
    }
    // Stretch 1 gives the labels all the width left beside the avatar.
    layout->addLayout(names, 1);
    return row;
}

} // namespace

AttendeesSection::AttendeesSection(const QList<CalendarAttendee> &attendees, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("attendees"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget((new StyledLabel(QStringLiteral("Attendees"), Font::subheading()))->color(Color::textPrimary()));
    auto *rows = new QVBoxLayout;
    rows->setSpacing(8);
    // An empty list leaves the heading alone above an empty column.
    for (const CalendarAttendee &attendee : attendees)
        rows->addWidget(attendeeRow(attendee));
    column->addLayout(rows);
}

#include "moc_attendees_section.cpp"
