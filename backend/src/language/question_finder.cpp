#include "language/question_finder.h"

#include "language/passage_splitter.h"
#include "language/search_terms.h"
#include "language/text_terms.h"

#include <QSet>

namespace {

// Words that open a question, written without apostrophes.
const QSet<QString> &questionWords()
{
    static const QSet<QString> kWords = TextTerms::wordSet({
        "what",  "whats", "how", "why",  "when",  "where", "who",    "whom",  "whose", "which",  "is",    "are",
        "was",   "were",  "do",  "does", "did",   "can",   "could",  "would", "will",  "should", "shall", "may",
        "might", "have",  "has", "isnt", "arent", "dont",  "doesnt", "didnt", "cant",  "wont",   "any",
    });
    return kWords;
}

// Words of speech that may come before a question's first word.
const QSet<QString> &fillers()
{
    static const QSet<QString> kWords = TextTerms::wordSet({
        "so",   "and",  "but", "okay", "ok", "yeah", "yes",   "well",  "um",  "uh",       "alright", "right",
        "also", "then", "now", "hey",  "oh", "just", "great", "sorry", "hmm", "actually", "quick",   "question",
    });
    return kWords;
}

// The word at the start of text (letters, digits and apostrophes), lower case without
// apostrophes, and where it ends.
QString leadingWord(const QString &text, qsizetype from, qsizetype &end)
{
    qsizetype index = from;
    while (index < text.size() && !text.at(index).isLetterOrNumber())
        ++index;
    const qsizetype start = index;
    while (
        index < text.size() &&
        (text.at(index).isLetterOrNumber() || text.at(index) == QLatin1Char('\'') || text.at(index) == QChar(0x2019)))
        ++index;
    end = index;
    QString word = text.mid(start, index - start).toLower();
    word.remove(QLatin1Char('\'')).remove(QChar(0x2019));
    return word;
}

// The sentence as a question from its question word on; empty when it is no question. A
// sentence closed by a full stop or an exclamation mark states something, whatever its first
// word: the recogniser closes the questions it hears with a question mark.
QString asQuestion(const QString &sentence)
{
    if (sentence.endsWith(QLatin1Char('.')) || sentence.endsWith(QLatin1Char('!')))
        return {};
    qsizetype position = 0;
    for (int skipped = 0; skipped <= 4; ++skipped) {
        qsizetype end = 0;
        const QString word = leadingWord(sentence, position, end);
        if (word.isEmpty())
            break;
        if (questionWords().contains(word)) {
            qsizetype start = position;
            while (start < sentence.size() && !sentence.at(start).isLetterOrNumber())
                ++start;
            QString question = sentence.mid(start).trimmed();
            question[0] = question.at(0).toUpper();
            return question;
        }
        if (!fillers().contains(word))
            break;
        position = end;
    }
    return sentence.trimmed().endsWith(QLatin1Char('?')) ? sentence.trimmed() : QString();
}

} // namespace

QStringList QuestionFinder::questionsIn(const QString &text)
{
    QStringList questions;
    for (const QString &sentence : PassageSplitter::sentences(text)) {
        const QString question = asQuestion(sentence);
        if (!SearchTerms::words(question).isEmpty())
            questions.append(question);
    }
    return questions;
}

QString QuestionFinder::lastQuestionIn(const QString &text)
{
    const QStringList questions = questionsIn(text);
    return questions.isEmpty() ? QString() : questions.constLast();
}

QString QuestionFinder::questionToAnswer(const QString &currentMessage, const QStringList &history)
{
    if (const QString question = lastQuestionIn(currentMessage); !question.isEmpty())
        return question;
    for (auto line = history.crbegin(); line != history.crend(); ++line) {
        if (const QString question = lastQuestionIn(*line); !question.isEmpty())
            return question;
    }
    return currentMessage.simplified();
}

bool QuestionFinder::sameQuestion(const QString &first, const QString &second)
{
    return SearchTerms::words(first) == SearchTerms::words(second);
}
