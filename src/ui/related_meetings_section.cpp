/*
 * Shows a collapsible "Related Meetings" section: a header button that toggles expansion, and a
 * body rebuilt from scratch whenever the meetings, the loading state or the expansion changes.
 * rebuildBody deletes the old body. When expanded, it shows a busy indicator while loading, the
 * optional empty text when there are no meetings, or else one row per meeting, whose click emits
 * meetingSelected with that note. The header's chevron is replaced on each expandedChanged. Only
 * the user's click crossfades from a picture taken before the change; setExpanded called from code
 * changes the section at once.
 */
#include "ui/related_meetings_section.h"

#include "ui/busy_indicator.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/plain_button.h"
#include "ui/related_meeting_row.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"
#include "ui/transition.h"
#include "ui/widget_picture.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The header button: its whole row, or only the title and the chevron, takes the click.
class SectionHeader : public PlainButton
{
public:
    explicit SectionHeader(bool wholeRowClickable)
        : m_wholeRowClickable(wholeRowClickable)
    {
        setObjectName(QStringLiteral("relatedMeetingsHeader"));
        setAccessibleName(QStringLiteral("Related Meetings"));
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(0, 0, 0, 0);
        m_title = (new StyledLabel(QStringLiteral("Related Meetings"), Font::subheading()))->color(Color::textPrimary());
        m_row->addWidget(m_title, 0, Qt::AlignVCenter);
        m_row->addStretch();
    }

    void setChevron(QWidget *chevron)
    {
        // Deleting the old chevron also takes it out of the layout, so the row keeps a single
        // chevron after the stretch.
        delete m_chevron;
        m_chevron = chevron;
        m_row->addWidget(chevron, 0, Qt::AlignVCenter);
    }

protected:
    bool hitButton(const QPoint &position) const override
    {
        if (m_wholeRowClickable)
            return rect().contains(position);
        // With the whole row not clickable, the gap between the title and the chevron ignores
        // clicks. Both geometries are in this button's coordinates because both widgets are laid
        // out directly in it.
        return m_title->geometry().contains(position) || (m_chevron && m_chevron->geometry().contains(position));
    }

private:
    bool m_wholeRowClickable;
    QHBoxLayout *m_row;
    StyledLabel *m_title;
    QWidget *m_chevron = nullptr;
};

} // namespace

RelatedMeetingsSection::RelatedMeetingsSection(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("relatedMeetings"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    auto *header = new SectionHeader(m_options.wholeHeaderClickable);
    // The user's toggle animates: the list opens or closes with the default animation.
    connect(header, &PlainButton::clicked, this, [this] {
        // The picture is taken before the change, so the crossfade runs from the old look to the
        // rebuilt one.
        const QImage before = WidgetPicture::of(this);
        setExpanded(!m_isExpanded);
        Transition::crossfade(this, before, Motion::standard());
    });
    m_column->addWidget(header);
    // The header is the connection's context, so the connection ends when the header is destroyed.
    connect(this, &RelatedMeetingsSection::expandedChanged, header, [this, header] {
        header->setChevron(new SymbolLabel(m_isExpanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), 12,
                                           Color::textTertiary()));
    });
    // The first chevron is set directly, since expandedChanged is emitted only on a change. It
    // shows chevron.up, the symbol used for the expanded state.
    header->setChevron(new SymbolLabel(QStringLiteral("chevron.up"), 12, Color::textTertiary()));
    rebuildBody();
}

void RelatedMeetingsSection::setMeetings(QList<PreviousMeetingNote> meetings)
{
    // Rebuilds on every call, even when the list is unchanged.
    m_meetings = std::move(meetings);
    rebuildBody();
}

void RelatedMeetingsSection::setLoading(bool isLoading)
{
    // An unchanged loading flag skips the rebuild.
    if (m_isLoading == isLoading)
        return;
    m_isLoading = isLoading;
    rebuildBody();
}

void RelatedMeetingsSection::setExpanded(bool expanded)
{
    if (m_isExpanded == expanded)
        return;
    m_isExpanded = expanded;
    rebuildBody();
    // Emitted after the rebuild, so handlers already see the new body.
    Q_EMIT expandedChanged(expanded);
}

void RelatedMeetingsSection::rebuildBody()
{
    // Deleting a null body does nothing; deleting a real one removes it from m_column.
    delete m_body;
    m_body = nullptr;
    // A collapsed section has no body at all, only the header.
    if (!m_isExpanded)
        return;
    m_body = new QWidget;
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    if (m_isLoading) {
        column->setContentsMargins(0, 8, 0, 8);
        auto *progress = new BusyIndicator(16);
        progress->setColor(Color::textSecondary());
        column->addWidget(progress, 0, Qt::AlignHCenter);
    } else if (m_meetings.isEmpty()) {
        // An empty emptyText leaves the body empty, with no margins.
        if (!m_options.emptyText.isEmpty()) {
            column->setContentsMargins(0, 8, 0, 8);
            auto *empty = (new StyledLabel(m_options.emptyText, Font::bodySmall()))->color(Color::textSecondary());
            empty->setObjectName(QStringLiteral("relatedMeetingsEmpty"));
            column->addWidget(empty);
        }
    } else {
        column->setSpacing(6);
        for (const PreviousMeetingNote &note : std::as_const(m_meetings)) {
            // Each row's date text comes from the caller's formatDate, applied to the note's UTC
            // start timestamp.
            auto *row = new RelatedMeetingRow(note, m_options.formatDate(note.startTimestampUtc));
            // The note is captured by value, so the signal carries its own copy of that note, not
            // a reference into m_meetings.
            connect(row, &PlainButton::clicked, this, [this, note] { Q_EMIT meetingSelected(note); });
            column->addWidget(row);
        }
    }
    // The body goes last, under the header.
    m_column->addWidget(m_body);
}

#include "moc_related_meetings_section.cpp"
