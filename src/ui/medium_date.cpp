#include "ui/medium_date.h"

#include <QList>

namespace {

// One piece of a date pattern: a run of one pattern letter ("dddd", "MMMM", "yyyy") or literal
// text between them (a quoted literal keeps its quotes).
struct PatternPiece
{
    QString text;
    bool isField = false;
};

QList<PatternPiece> piecesOf(const QString &format)
{
    QList<PatternPiece> pieces;
    const auto appendLiteral = [&pieces](QChar c) {
        if (pieces.isEmpty() || pieces.constLast().isField)
            pieces.append({QString(), false});
        pieces.last().text.append(c);
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = end < 0 ? format.size() : end + 1;
            for (qsizetype j = i; j < stop; ++j)
                appendLiteral(format.at(j));
            i = stop;
        } else if (c.isLetter()) {
            qsizetype end = i;
            while (end < format.size() && format.at(end) == c)
                ++end;
            pieces.append({format.mid(i, end - i), true});
            i = end;
        } else {
            appendLiteral(c);
            ++i;
        }
    }
    return pieces;
}

bool isWeekday(const PatternPiece &piece)
{
    return piece.isField && piece.text.startsWith(QLatin1Char('d')) && piece.text.size() >= 3;
}

// Blanks and punctuation only (", "), not words such as "de" or "日" that belong to the date.
bool isSeparator(const PatternPiece &piece)
{
    if (piece.isField || piece.text.contains(QLatin1Char('\'')))
        return false;
    for (const QChar c : piece.text) {
        if (c.isLetterOrNumber())
            return false;
    }
    return true;
}

} // namespace

QString mediumDateFormat(const QLocale &locale)
{
    QList<PatternPiece> pieces = piecesOf(locale.dateFormat(QLocale::LongFormat));
    // The weekday goes with the separator that joins it to the rest of the date.
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (!isWeekday(pieces.at(i)))
            continue;
        const bool first = i == 0;
        pieces.removeAt(i);
        if (first && i < pieces.size() && isSeparator(pieces.at(i)))
            pieces.removeAt(i);
        else if (!first && isSeparator(pieces.at(i - 1)))
            pieces.removeAt(--i);
        --i;
    }
    QString format;
    for (const PatternPiece &piece : pieces)
        format += piece.isField && piece.text == QLatin1String("MMMM") ? QStringLiteral("MMM") : piece.text;
    return format.trimmed();
}

QString formatMediumDate(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, mediumDateFormat(locale));
}

QString formatMediumDate(const QDateTime &dateTime, const QLocale &locale)
{
    return formatMediumDate(dateTime.toLocalTime().date(), locale);
}
