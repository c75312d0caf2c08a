#include "speech/turn_text.h"

#include "question_start.h"

#include <QRegularExpression>

QString TurnText::plain(const QList<RecognizedWord> &words)
{
    QStringList texts;
    texts.reserve(words.size());
    for (const RecognizedWord &word : words)
        texts.append(word.text);
    return texts.join(QLatin1Char(' '));
}

QString TurnText::sentence(const QList<RecognizedWord> &words)
{
    // Matches a whole lowercase "i", or one with an apostrophe ending such as "i'm" or "i've";
    // only its first letter is raised.
    static const QRegularExpression kFirstPerson(QStringLiteral("^i('[a-z]+)?$"));
    QStringList texts;
    texts.reserve(words.size());
    for (const RecognizedWord &word : words) {
        QString text = word.text;
        if (kFirstPerson.match(text).hasMatch())
            text[0] = QLatin1Char('I');
        texts.append(text);
    }
    return sentence(texts.join(QLatin1Char(' ')));
}

QString TurnText::sentence(const QString &line)
{
    QString text = line.trimmed();
    if (text.isEmpty())
        return text;
    text[0] = text[0].toUpper();
    if (!QStringLiteral(".!?").contains(text.back()))
        text.append(QuestionStart::opens(spokenWords(text)) ? QLatin1Char('?') : QLatin1Char('.'));
    return text;
}

QStringList TurnText::spokenWords(const QString &line)
{
    // "Don't stop, OK." gives don't, stop and ok.
    static const QRegularExpression kWord(QStringLiteral("[\\w]+(?:'[\\w]+)*"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QStringList words;
    for (auto it = kWord.globalMatch(line.toLower()); it.hasNext();)
        words.append(it.next().captured());
    return words;
}
