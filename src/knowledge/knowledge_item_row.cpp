/*
 * Builds one table line for a knowledge item out of four widgets that KnowledgeColumnGrid::row
 * lays out as columns: the name column (type icon, name, shortened description and an optional
 * reading-status line), the type badge, the creation date and the action buttons. The helpers in
 * the anonymous namespace each build one column from the item alone, and the constructor turns the
 * caller's actions into buttons through actionButton. The row keeps its own copy of the item and a
 * pointer to the delete button, so setDeletionUnderWay can disable that button later.
 * shortenedDescription counts graphemes rather than code units, so a cut never splits a character.
 */
#include "knowledge/knowledge_item_row.h"

#include "knowledge/knowledge_column_grid.h"
#include "ui/color.h"
#include "ui/filled_button.h"
#include "core/date_text.h"
#include "ui/pill_label.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"
#include "ui/system_colors.h"
#include "ui/system_text_style.h"

#include <QHBoxLayout>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace {
// Each action button is a fixed square of kButtonSize with a symbol of kButtonSymbolSize and no
// padding, so the buttons line up at the same width in every row.
constexpr int kButtonSize = 28;
constexpr int kButtonSymbolSize = 12;

// The warning and danger colours of the notes below, deepened in the light scheme to read at 4.5:1
// on the row's light grey; the dark scheme's shades read so already.
const DynamicColor &cutNoteColor()
{
    // The function-local static is built on first call and shared by every row; its dark half
    // reuses the stock warning shade, and only the light half is deepened.
    static const DynamicColor color(QColor(0xA8, 0x4A, 0x00), Color::warning().resolve(ColorScheme::dark));
    return color;
}

const DynamicColor &failedNoteColor()
{
    static const DynamicColor color(QColor(0xC4, 0x26, 0x1C), Color::danger().resolve(ColorScheme::dark));
    return color;
}

// What became of the item's text when that is anything but all of it read: still being read
// (secondary text), only its first part kept (orange) or nothing read (red), with the backend's
// note saying why. An indexed item shows none.
QWidget *readingStatus(const KnowledgeItem &item)
{
    // Look gathers what differs between the three states: the object name used to find the line,
    // the symbol, the colour of both symbol and text, and the text shown when the backend gave no
    // note.
    struct Look
    {
        QString objectName;
        QString symbol;
        DynamicColor color;
        QString fallbackNote;
    };
    const QString note = item.indexingNote.value_or(QString());
    std::optional<Look> look;
    // The checks run in this order, so an item that is still being read shows the clock even if a
    // later check would also hold; an item that matches none gets no line.
    if (item.isBeingRead())
        look = Look{QStringLiteral("beingRead"), QStringLiteral("clock"), Color::textSecondary(),
                    QStringLiteral("Being read...")};
    else if (item.textWasCut())
        look = Look{QStringLiteral("readingCut"), QStringLiteral("exclamationmark.triangle.fill"), cutNoteColor(),
                    QStringLiteral("Only the first part of its text was added")};
    else if (item.readingFailed())
        look = Look{QStringLiteral("readingFailed"), QStringLiteral("exclamationmark.triangle.fill"), failedNoteColor(),
                    QStringLiteral("Its text could not be read")};
    if (!look)
        return nullptr;
    auto *line = new QWidget;
    line->setObjectName(look->objectName);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(4);
    row->addWidget(new SymbolLabel(look->symbol, 11, look->color), 0, Qt::AlignTop);
    // While the item is being read the fixed text is always shown; otherwise the backend's note
    // wins unless it is absent or empty (value_or turns an absent note into an empty string), in
    // which case the state's fallback text appears.
    auto *text =
        (new StyledLabel(item.isBeingRead() || note.isEmpty() ? look->fallbackNote : note, SystemTextStyle::caption()))
            ->color(look->color)
            ->wrapped();
    // Names such as "readingCutNote" are derived from the state's object name, so the line and its
    // text can each be found by name.
    text->setObjectName(look->objectName + QStringLiteral("Note"));
    row->addWidget(text, 1);
    return line;
}

QWidget *nameColumn(const KnowledgeItem &item)
{
    const bool isUrl = item.type == KnowledgeItemType::url;
    auto *column = new QWidget;
    auto *row = new QHBoxLayout(column);
    // The right margin of 8 keeps the wrapped name and description off the type column.
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(8);
    auto *icon = new SymbolLabel(isUrl ? QStringLiteral("link") : QStringLiteral("doc.text.fill"), 16,
                                 isUrl ? SystemColors::blue() : Color::success());
    icon->setObjectName(QStringLiteral("typeIcon"));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = (new StyledLabel(item.name, SystemTextStyle::subheadline(QFont::Medium)))->color(Color::textPrimary())->wrapped();
    name->setObjectName(QStringLiteral("name"));
    texts->addWidget(name);
    // A description that is present but empty adds no label, the same as having none.
    if (item.description && !item.description->isEmpty()) {
        auto *description = (new StyledLabel(KnowledgeItemRow::shortenedDescription(*item.description),
                                             SystemTextStyle::caption()))
                                ->color(Color::textSecondary())
                                ->wrapped();
        description->setObjectName(QStringLiteral("description"));
        texts->addWidget(description);
    }
    // readingStatus returns nullptr when the item needs no note, and only a real widget is added.
    if (QWidget *status = readingStatus(item))
        texts->addWidget(status);
    row->addLayout(texts, 1);
    return column;
}

QWidget *typeColumn(const KnowledgeItem &item)
{
    const bool isUrl = item.type == KnowledgeItemType::url;
    auto *column = new QWidget;
    auto *row = new QHBoxLayout(column);
    row->setContentsMargins(0, 0, 0, 0);
    // Web items get an accent-coloured badge over a 10% accent fill; files get secondary text over
    // a half-opaque secondary background.
    auto *badge =
        new PillLabel(isUrl ? QStringLiteral("URL") : QStringLiteral("File"), SystemTextStyle::caption(QFont::Medium),
                      isUrl ? Color::accentPrimary() : Color::textSecondary(),
                      isUrl ? Color::accentPrimary().withOpacity(0.1) : Color::secondaryBackground().withOpacity(0.5),
                      QMargins(8, 4, 8, 4), 4);
    badge->setObjectName(QStringLiteral("typeBadge"));
    row->addWidget(badge, 0, Qt::AlignLeft | Qt::AlignVCenter);
    return column;
}
} // namespace

KnowledgeItemRow::KnowledgeItemRow(KnowledgeItem item, Action onEdit, Action onDelete, Action onOpenUrl, QWidget *parent)
    : QWidget(parent)
    , m_item(std::move(item))
{
    setObjectName(QStringLiteral("KnowledgeItemRow"));
    auto *created = (new StyledLabel(DateText::mediumDate(m_item.createdAt), SystemTextStyle::caption()))->color(Color::textSecondary());
    created->setObjectName(QStringLiteral("created"));

    auto *actions = new QWidget;
    auto *buttons = new QHBoxLayout(actions);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    // The stretch pushes the buttons to the right edge of the actions column.
    buttons->addStretch();
    // The open button appears only for web items that have a base address; a web item without one,
    // and every file, shows just edit and delete.
    if (m_item.type == KnowledgeItemType::url && m_item.baseUrl)
        buttons->addWidget(actionButton(QStringLiteral("openUrl"), QStringLiteral("arrow.up.forward"), QStringLiteral("Open URL"), false, onOpenUrl));
    buttons->addWidget(actionButton(QStringLiteral("edit"), QStringLiteral("pencil"), QStringLiteral("Edit"), false, onEdit));
    m_deleteButton = actionButton(QStringLiteral("delete"), QStringLiteral("trash"), QStringLiteral("Delete"), true, onDelete);
    buttons->addWidget(m_deleteButton);

    // The row's columns come from the same grid helper as the table header, so each column lines
    // up under its title.
    QHBoxLayout *columns = KnowledgeColumnGrid::row(nameColumn(m_item), typeColumn(m_item), created, actions);
    columns->setContentsMargins(0, 12, 0, 12);
    setLayout(columns);
}

FilledButton *KnowledgeItemRow::actionButton(const QString &objectName, const QString &symbol, const QString &toolTip,
                                             bool destructive, const Action &action)
{
    auto *button = new FilledButton(QString(), SystemTextStyle::caption(), destructive ? Color::danger() : Color::textSecondary(),
                                    std::nullopt);
    button->setObjectName(objectName);
    button->setSymbol(symbol, kButtonSymbolSize);
    button->setPadding(QMargins());
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setToolTip(toolTip);
    // The lambda holds its own copy of the action and checks it first, so an empty action makes a
    // click do nothing.
    connect(button, &QAbstractButton::clicked, this, [action] {
        if (action)
            action();
    });
    return button;
}

void KnowledgeItemRow::setDeletionUnderWay(bool underWay)
{
    // Only the delete button is toggled; edit and open stay usable during a deletion.
    m_deleteButton->setEnabled(!underWay);
}

QString KnowledgeItemRow::shortenedDescription(const QString &description)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, description);
    int count = 0;
    // toNextBoundary returns each next grapheme boundary and -1 past the end. With 61 graphemes,
    // the 60th boundary falls before the last one, so the first 60 plus "..." are returned. With
    // exactly 60, the 60th boundary is the string's end and the text is returned whole. With fewer
    // (or an empty string) the loop ends and the text is returned whole.
    while (graphemes.toNextBoundary() >= 0) {
        if (++count == kDescriptionLength) {
            const qsizetype end = graphemes.position();
            if (end >= description.size())
                return description;
            return description.left(end) + QStringLiteral("...");
        }
    }
    return description;
}

#include "moc_knowledge_item_row.cpp"
