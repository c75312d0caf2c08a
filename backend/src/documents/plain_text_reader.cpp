/*
 * Turns plain text into untitled sections of paragraphs, joining the wrapped lines of each
 * paragraph with single spaces.
 */
#include "documents/plain_text_reader.h"

#include <QRegularExpression>

ExtractedDocument PlainTextReader::read(const QString &text)
{
    // A line holding only spaces, tabs, form feeds or vertical tabs counts as blank, so it
    // separates paragraphs too.
    static const QRegularExpression kBlankLines(QStringLiteral("\\n[ \\t\\f\\v]*\\n"));
    ExtractedDocument document;
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &paragraph : normalised.split(kBlankLines, Qt::SkipEmptyParts))
        document.addParagraph(paragraph.simplified());
    return document;
}
