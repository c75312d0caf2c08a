/*
 * Builds the screens' date and time texts by taking a locale's own Qt format strings apart into
 * pieces, dropping or shortening some, and joining the rest. piecesOf splits a format into runs of
 * one ASCII pattern letter, quoted literals and single other characters. The long date drops its
 * weekday with the separators that joined it, the medium date then shortens a four-letter month,
 * and the time styles drop seconds or the zone. Each instant is turned to local time before its
 * date or time is read.
 */
#include "core/date_text.h"

#include <QList>

namespace DateText {
namespace {

// One piece of a Qt date format: a run of one pattern letter, a quoted literal, or any other
// literal character.
struct FormatPiece
{
    enum class Kind { field, quoted, literal };
    Kind kind;
    QString text;
};

// Each character that is neither a quote nor an ASCII letter becomes a piece of its own, so
// separator checks need only a piece's first character; a quote left open runs to the end of the
// format.
QList<FormatPiece> piecesOf(const QString &format)
{
    QList<FormatPiece> pieces;
    qsizetype index = 0;
    while (index < format.size()) {
        const QChar character = format.at(index);
        qsizetype end = index + 1;
        FormatPiece::Kind kind = FormatPiece::Kind::literal;
        if (character == QLatin1Char('\'')) {
            kind = FormatPiece::Kind::quoted;
            // '' inside quotes is one quote; the literal runs to the next single quote.
            while (end < format.size()) {
                if (format.at(end) == QLatin1Char('\'')) {
                    if (end + 1 < format.size() && format.at(end + 1) == QLatin1Char('\'')) {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
        } else if (character.isLetter() && character.unicode() < 0x80) {
            // Only ASCII letters are pattern letters: a letter such as 年 in "yyyy年M月d日" stays a
            // one-character literal.
            kind = FormatPiece::Kind::field;
            while (end < format.size() && format.at(end) == character)
                ++end;
        }
        pieces.append({kind, format.mid(index, end - index)});
        index = end;
    }
    return pieces;
}

// Three or more d's name the weekday ("ddd", "dddd"); "d" and "dd" are the day's number.
bool isWeekday(const FormatPiece &piece)
{
    return piece.kind == FormatPiece::Kind::field && piece.text.size() >= 3 && piece.text.front() == QLatin1Char('d');
}

// Blanks and punctuation that only join the weekday to the rest ("dddd, ", ", dddd").
bool isSeparator(const FormatPiece &piece)
{
    if (piece.kind != FormatPiece::Kind::literal)
        return false;
    const QChar character = piece.text.front();
    return character.isSpace() || character == QLatin1Char(',') || character == QChar(0x060C) // Arabic comma
        || character == QChar(0xFF0C) || character == QChar(0x3001);                           // full-width, ideographic
}

// Trimming drops blanks left at either end once a piece beside them is removed.
QString joined(const QList<FormatPiece> &pieces)
{
    QString format;
    for (const FormatPiece &piece : pieces)
        format += piece.text;
    return format.trimmed();
}

bool isSecondsOrFraction(const FormatPiece &piece)
{
    return piece.kind == FormatPiece::Kind::field
        && (piece.text.front() == QLatin1Char('s') || piece.text.front() == QLatin1Char('z'));
}

// The locale's long date format without the weekday.
QList<FormatPiece> longDatePieces(const QLocale &locale)
{
    QList<FormatPiece> pieces = piecesOf(locale.dateFormat(QLocale::LongFormat));
    // Example: "dddd, MMMM d, yyyy" loses "dddd", then the "," and " " after it, leaving "MMMM d,
    // yyyy"; "d MMMM yyyy, dddd" has nothing after the weekday, so the ", " before it goes.
    for (qsizetype index = 0; index < pieces.size();) {
        if (!isWeekday(pieces.at(index))) {
            ++index;
            continue;
        }
        // The index stays put after each removal, so the piece that slides into its place is
        // examined next.
        pieces.removeAt(index);
        // The separator after the weekday goes with it; at the end of the format, the one before.
        if (index < pieces.size() && isSeparator(pieces.at(index))) {
            while (index < pieces.size() && isSeparator(pieces.at(index)))
                pieces.removeAt(index);
        } else {
            while (index > 0 && isSeparator(pieces.at(index - 1)))
                pieces.removeAt(--index);
        }
    }
    return pieces;
}

} // namespace

QString shortTimeFormat(const QLocale &locale)
{
    // Example: "h:mm:ss AP" loses "ss" and the ":" before it, giving "h:mm AP"; a format without
    // seconds comes back only trimmed.
    QList<FormatPiece> pieces = piecesOf(locale.timeFormat(QLocale::ShortFormat));
    for (qsizetype index = 0; index < pieces.size();) {
        if (!isSecondsOrFraction(pieces.at(index))) {
            ++index;
            continue;
        }
        pieces.removeAt(index);
        // The separator that joined it to the minutes (":", "." or a blank) goes with it.
        if (index > 0 && pieces.at(index - 1).kind == FormatPiece::Kind::literal)
            pieces.removeAt(--index);
    }
    return joined(pieces);
}

QString shortTime(const QDateTime &instant, const QLocale &locale)
{
    // The instant is moved into the local zone before its time of day is read.
    return locale.toString(instant.toLocalTime().time(), shortTimeFormat(locale));
}

QString timeRange(const QDateTime &start, const QDateTime &end, const QLocale &locale)
{
    return shortTime(start, locale) + QStringLiteral(" – ") + shortTime(end, locale);
}

QString longDateFormat(const QLocale &locale)
{
    return joined(longDatePieces(locale));
}

QString longDate(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, longDateFormat(locale));
}

QString longDate(const QDateTime &instant, const QLocale &locale)
{
    return longDate(instant.toLocalTime().date(), locale);
}

QString mediumDateFormat(const QLocale &locale)
{
    QList<FormatPiece> pieces = longDatePieces(locale);
    for (FormatPiece &piece : pieces) {
        // Only an exact four-letter month run becomes the short name; "M", "MM" and "MMM" stay as
        // they are.
        if (piece.kind == FormatPiece::Kind::field && piece.text == QLatin1String("MMMM"))
            piece.text = QStringLiteral("MMM");
    }
    return joined(pieces);
}

QString mediumDate(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, mediumDateFormat(locale));
}

QString mediumDate(const QDateTime &instant, const QLocale &locale)
{
    return mediumDate(instant.toLocalTime().date(), locale);
}

QString mediumTime(const QDateTime &instant, const QLocale &locale)
{
    // The long style is the medium one with the time zone.
    QList<FormatPiece> pieces = piecesOf(locale.timeFormat(QLocale::LongFormat));
    for (qsizetype index = 0; index < pieces.size();) {
        // Drops each time-zone field ("t" runs) and a blank just before it: "HH:mm:ss t" becomes
        // "HH:mm:ss".
        if (pieces.at(index).kind != FormatPiece::Kind::field || pieces.at(index).text.front() != QLatin1Char('t')) {
            ++index;
            continue;
        }
        pieces.removeAt(index);
        if (index > 0 && pieces.at(index - 1).kind == FormatPiece::Kind::literal && pieces.at(index - 1).text.trimmed().isEmpty())
            pieces.removeAt(--index);
    }
    return locale.toString(instant.toLocalTime().time(), joined(pieces));
}

} // namespace DateText
