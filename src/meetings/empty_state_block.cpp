/*
 * Stacks the symbol, title and message in one column, with 48 pixels of margin on every side and
 * 16 between the items.
 */
#include "meetings/empty_state_block.h"

#include "ui/color.h"
#include "ui/font.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"

#include <QVBoxLayout>

EmptyStateBlock::EmptyStateBlock(const QString &symbolName, const QString &title, const QString &message, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(48, 48, 48, 48);
    column->setSpacing(16);
    // The layout centres the symbol and the title. The message is added across the full width, and
    // the label itself centres its text.
    column->addWidget(new SymbolLabel(symbolName, 48, Color::textTertiary()), 0, Qt::AlignHCenter);
    auto *heading = (new StyledLabel(title, Font::heading4()))->color(Color::textPrimary());
    heading->setObjectName(QStringLiteral("title"));
    column->addWidget(heading, 0, Qt::AlignHCenter);
    auto *text = (new StyledLabel(message, Font::bodyMedium()))->color(Color::textSecondary())->centred();
    text->setObjectName(QStringLiteral("message"));
    // The object names "title" and "message" let the two labels be found apart.
    column->addWidget(text);
}
