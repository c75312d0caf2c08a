/*
 * Flags which sentences of a passage can answer a question. It drops questions, the notes'
 * unanswered markers, and the sentence before each marker. of walks the sentence list once,
 * looking one sentence ahead for a marker. in splits a passage with PassageSplitter::sentences and
 * keeps only the flagged sentences.
 */
#include "language/answering_sentences.h"

#include "language/passage_splitter.h"
#include "language/text_terms.h"
#include "question_start.h"

#include <QRegularExpression>

const QString AnsweringSentences::kNotAnswered = QStringLiteral("Not answered in the meeting");
const QString AnsweringSentences::kAnswerPromised = QStringLiteral("Answer promised after the meeting");

namespace {

bool saysUnanswered(const QString &sentence)
{
    // A prefix match that ignores case, so a marker with more words after it on the same line
    // still counts.
    return sentence.startsWith(AnsweringSentences::kNotAnswered, Qt::CaseInsensitive)
        || sentence.startsWith(AnsweringSentences::kAnswerPromised, Qt::CaseInsensitive);
}

bool isQuestion(const QString &sentence)
{
    if (sentence.endsWith(QLatin1Char('?')))
        return true;
    // Speech quoted in the notes has no question mark when it was spoken without one.
    static const QRegularExpression kLabelled(QStringLiteral("^[^:;?]{1,40}:\\s+(.+)$"));
    // The label is 1 to 40 characters with no colon, semicolon or question mark, followed by ": ".
    // Only the words after it are tested by QuestionStart.
    const QRegularExpressionMatch labelled = kLabelled.match(sentence);
    // A labelled sentence closed by "." or "!" is a statement, so "Others: can you share it." does
    // not count as a question.
    if (!labelled.hasMatch() || sentence.endsWith(QLatin1Char('.')) || sentence.endsWith(QLatin1Char('!')))
        return false;
    return QuestionStart::opens(TextTerms::words(labelled.captured(1)));
}

} // namespace

QList<bool> AnsweringSentences::of(const QStringList &sentences)
{
    QList<bool> answering;
    answering.reserve(sentences.size());
    for (qsizetype index = 0; index < sentences.size(); ++index) {
        const QString &sentence = sentences.at(index);
        // In ["What about SSO?", "Not answered in the meeting"], the first sentence is dropped as
        // the question the marker is about.
        const bool beforeUnanswered = index + 1 < sentences.size() && saysUnanswered(sentences.at(index + 1));
        answering.append(!saysUnanswered(sentence) && !beforeUnanswered && !isQuestion(sentence));
    }
    return answering;
}

QString AnsweringSentences::in(const QString &passage)
{
    const QStringList sentences = PassageSplitter::sentences(passage);
    const QList<bool> answering = of(sentences);
    QStringList kept;
    for (qsizetype index = 0; index < sentences.size(); ++index) {
        if (answering.at(index))
            kept.append(sentences.at(index));
    }
    return kept.join(QLatin1Char('\n'));
}
