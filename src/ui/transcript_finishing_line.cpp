/*
 * Builds the finishing line from a symbol, its fixed text, the tiny label font and the secondary
 * text colour, hidden at first.
 */
#include "ui/transcript_finishing_line.h"

#include "ui/color.h"
#include "ui/font.h"

TranscriptFinishingLine::TranscriptFinishingLine(QWidget *parent)
    : SymbolTextLabel(QStringLiteral("clock.arrow.circlepath"), QString::fromUtf8(kText), Font::labelTiny(),
                      Color::textSecondary(), 4, parent)
{
    setObjectName(QStringLiteral("finishing"));
    hide();
}

#include "moc_transcript_finishing_line.cpp"
