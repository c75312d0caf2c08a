/*
 * Builds one unmargined row holding a symbol and a styled text in the same colour, both centred
 * vertically. Only the text label is kept, so text() can return its text.
 */
#include "ui/symbol_text_label.h"

#include "ui/styled_label.h"
#include "ui/symbol_label.h"

#include <QHBoxLayout>

SymbolTextLabel::SymbolTextLabel(const QString &symbolName, const QString &text, const QFont &font,
                                 const DynamicColor &color, int spacing, QWidget *parent)
    : QWidget(parent)
    , m_text((new StyledLabel(text, font))->color(color))
{
    setObjectName(symbolName);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    // The symbol's size comes from the font's pixel size, so the symbol stands as tall as the
    // text's font.
    row->addWidget(new SymbolLabel(symbolName, font.pixelSize(), color), 0, Qt::AlignVCenter);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
}

QString SymbolTextLabel::text() const
{
    return m_text->text();
}
