/*
 * Builds the fixed-size sheet for one earlier meeting: a header with the title, date, optional
 * meeting type and a round close button, over a scrolling body that shows the notes as Markdown or
 * a message when there are none. present hands a new sheet to a SheetOverlay over the given page
 * and connects closeRequested to the overlay's dismiss, so the close button dismisses the overlay.
 * The header and notes builders both read m_note, which the initializer list sets before the
 * constructor body calls them.
 */
#include "ui/related_meeting_sheet.h"

#include "ui/color.h"
#include "ui/filled_button.h"
#include "ui/font.h"
#include "ui/markdown_view.h"
#include "ui/scroll_area.h"
#include "ui/sheet_overlay.h"
#include "ui/snake_case_label.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"
#include "ui/system_colors.h"
#include "ui/theme_binding.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr QSize kSheetSize(700, 600);
constexpr int kCloseSize = 24;

// The header's background with a faint line along its bottom edge.
class SheetHeader : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Colours are read on each paint, and the faint line takes the header's last pixel row.
        painter.fillRect(rect(), Color::secondaryBackground().current());
        painter.fillRect(QRect(0, height() - 1, width(), 1), SystemColors::gray().withOpacity(0.2).current());
    }
};

} // namespace

RelatedMeetingSheet::RelatedMeetingSheet(const PreviousMeetingNote &note, const QString &dateText, QWidget *parent)
    : QWidget(parent)
    , m_note(note)
{
    setObjectName(QStringLiteral("relatedMeetingSheet"));
    // A fixed size, so long notes scroll inside the sheet instead of growing it.
    setFixedSize(kSheetSize);
    setAutoFillBackground(true);
    // The Window role is bound to the app background token, and autofill has Qt paint it behind
    // the content.
    ThemeBinding::bindPalette(this, QPalette::Window, Color::appBackground());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader(dateText));
    // Stretch 1 gives the notes all the height left under the header.
    column->addWidget(buildNotes(), 1);
}

SheetOverlay *RelatedMeetingSheet::present(const PreviousMeetingNote &note, const QString &dateText, QWidget *page)
{
    auto *sheet = new RelatedMeetingSheet(note, dateText);
    // The sheet is created without a parent and handed to the overlay over the page.
    auto *overlay = new SheetOverlay(sheet, page);
    connect(sheet, &RelatedMeetingSheet::closeRequested, overlay, &SheetOverlay::dismiss);
    return overlay;
}

QWidget *RelatedMeetingSheet::buildHeader(const QString &dateText)
{
    auto *header = new SheetHeader;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(24, 24, 24, 24);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    // Wrapped, so a long title breaks onto more lines instead of widening the header.
    auto *title = (new StyledLabel(m_note.meetingTitle, Font::heading3()))->color(Color::textPrimary())->wrapped();
    title->setObjectName(QStringLiteral("title"));
    titles->addWidget(title);
    auto *details = new QHBoxLayout;
    details->setSpacing(8);
    auto *date = (new StyledLabel(dateText, Font::bodySmall()))->color(Color::textSecondary());
    date->setObjectName(QStringLiteral("date"));
    details->addWidget(date, 0, Qt::AlignVCenter);
    if (!m_note.meetingType.isEmpty()) {
        // The dot separator is shown only together with the type, in the sheet's own font.
        details->addWidget((new StyledLabel(QStringLiteral("•"), font()))->color(Color::textTertiary()), 0,
                           Qt::AlignVCenter);
        auto *type = (new StyledLabel(formatSnakeCaseLabel(m_note.meetingType), Font::bodySmall()))
                         ->color(Color::accentPrimary());
        type->setObjectName(QStringLiteral("meetingType"));
        details->addWidget(type, 0, Qt::AlignVCenter);
    }
    // The stretch keeps the date and type together at the leading edge.
    details->addStretch();
    titles->addLayout(details);
    row->addLayout(titles, 1);

    // "xmark.circle.fill": the cross cut out of a filled circle, drawn as the other sheets' round
    // close buttons are (the icon font's glyph for it is a square).
    auto *close =
        new FilledButton(QString(), Font::system(12, QFont::Bold), Color::secondaryBackground(), Color::textTertiary());
    close->setObjectName(QStringLiteral("closeSheet"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setSymbol(QStringLiteral("xmark"), 14);
    // No padding, so the 14-point symbol centres in the 24-point button.
    close->setPadding(QMargins());
    // Half the 24-point size makes the fill a circle.
    close->setCornerRadius(kCloseSize / 2.0);
    close->setFixedSize(kCloseSize, kCloseSize);
    // The click only emits closeRequested; the sheet does not close itself.
    connect(close, &QAbstractButton::clicked, this, &RelatedMeetingSheet::closeRequested);
    row->addWidget(close, 0, Qt::AlignVCenter);
    return header;
}

QWidget *RelatedMeetingSheet::buildNotes()
{
    auto *scroll = new ScrollArea;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    // Empty notes show a message in place of the Markdown view.
    if (m_note.meetingNotes.isEmpty()) {
        auto *none = (new StyledLabel(QStringLiteral("No meeting notes available"), Font::bodyMedium()))
                         ->color(Color::textSecondary());
        none->setObjectName(QStringLiteral("noNotes"));
        column->addWidget(none);
    } else {
        auto *notes = new MarkdownView(m_note.meetingNotes);
        notes->setObjectName(QStringLiteral("notes"));
        column->addWidget(notes);
    }
    // The stretch keeps short notes at the top of the scroll area.
    column->addStretch();
    scroll->setContent(content);
    return scroll;
}

#include "moc_related_meeting_sheet.cpp"
