#include "ui/snake_case_label.h"

#include <QStringList>

namespace {

// Upper case at the start of each word (after a tab or line end too), lower case elsewhere.
QString capitalised(const QString &word)
{
    QString result;
    bool wordStart = true;
    for (const QChar c : word) {
        const bool delimiter = c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
        result += wordStart && !delimiter ? QString(c).toUpper() : QString(c).toLower();
        wordStart = delimiter;
    }
    return result;
}

} // namespace

QString formatSnakeCaseLabel(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("Meeting");
    QString spaced = text;
    spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
    QStringList words;
    for (const QString &piece : spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        words.append(capitalised(piece));
    return words.join(QLatin1Char(' '));
}
