#include "knowledge/answer_composer.h"

#include "language/answering_sentences.h"
#include "language/passage_splitter.h"
#include "language/search_terms.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

QString sourceLine(const KnowledgeSearch::Hit &hit)
{
    QString line = QStringLiteral("Source: ");
    if (hit.source == KnowledgeSearch::Source::MeetingNotes) {
        const QDate day = QDateTime::fromMSecsSinceEpoch(hit.meetingStartMs, Qt::UTC).date();
        line +=
            QStringLiteral("notes of **%1** (%2)")
                .arg(AnswerComposer::escaped(hit.sourceName), QLocale::c().toString(day, QStringLiteral("d MMM yyyy")));
    } else {
        line += QStringLiteral("**%1**").arg(AnswerComposer::escaped(hit.sourceName));
    }
    if (!hit.section.isEmpty())
        line += QStringLiteral(" · ") + AnswerComposer::escaped(hit.section);
    return line;
}

QString shortened(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    qsizetype cut = text.lastIndexOf(QLatin1Char(' '), length - 1);
    if (cut <= 0)
        cut = length - 1;
    return text.left(cut) + QStringLiteral("…");
}

// A row of a table as the readers write it: "Plan: Business; Price: $1,450 per month; ...".
bool isTableRow(const QString &sentence)
{
    static const QRegularExpression kRow(QStringLiteral("^[^;:]{1,60}: [^;]*(; [^;:]{1,60}: [^;]*)+$"));
    return kRow.match(sentence).hasMatch();
}

// Whether two quotes say nearly the same: at least kNearDuplicateShare of their words shared.
constexpr double kNearDuplicateShare = 0.8;

bool nearlyTheSame(const QString &first, const QString &second)
{
    const QStringList firstWords = SearchTerms::words(first);
    const QStringList secondWords = SearchTerms::words(second);
    const QSet<QString> a(firstWords.begin(), firstWords.end());
    const QSet<QString> b(secondWords.begin(), secondWords.end());
    const qsizetype all = (a | b).size();
    return all > 0 && double((a & b).size()) >= kNearDuplicateShare * double(all);
}

} // namespace

QString AnswerComposer::nothingFound()
{
    return QStringLiteral("I couldn't find anything about this in your knowledge base or in the notes of earlier "
                          "meetings.");
}

QString AnswerComposer::compose(const QList<KnowledgeSearch::Hit> &hits, const QStringList &terms)
{
    QStringList blocks;
    QStringList quoted;
    QHash<QString, int> perSource;
    for (const KnowledgeSearch::Hit &hit : hits) {
        // Hits come with the most of the question's words first; clearly weaker ones stay out.
        if (blocks.size() == kMaximumQuotes || hit.matchedTerms + 1 < hits.constFirst().matchedTerms)
            break;
        int &fromSource = perSource[hit.sourceId];
        if (fromSource == kMaximumQuotesPerSource)
            continue;
        const QString text = quote(hit.text, terms);
        // The same text in another item (a copy, a second version) is quoted once.
        if (std::any_of(quoted.cbegin(), quoted.cend(), [&](const QString &earlier) { return nearlyTheSame(earlier, text); }))
            continue;
        ++fromSource;
        quoted.append(text);
        blocks.append(QStringLiteral("> ") + escaped(text) + QStringLiteral("\n\n") + sourceLine(hit));
    }
    if (blocks.isEmpty())
        return nothingFound();
    return QStringLiteral("Here is what your team's knowledge says:\n\n") + blocks.join(QStringLiteral("\n\n"));
}

QString AnswerComposer::quote(const QString &passage, const QStringList &terms)
{
    const QStringList sentences = PassageSplitter::sentences(passage);
    if (sentences.isEmpty())
        return {};
    // The best of the sentences that can answer (of all, when none can).
    const QList<bool> answering = AnsweringSentences::of(sentences);
    const bool anyAnswering = answering.contains(true);
    qsizetype best = 0;
    int bestScore = -1;
    for (qsizetype index = 0; index < sentences.size(); ++index) {
        if (anyAnswering && !answering.at(index))
            continue;
        const int score = SearchTerms::matchedIn(sentences.at(index), terms);
        if (score > bestScore) {
            best = index;
            bestScore = score;
        }
    }
    // A table row answers for the thing it names; its neighbours are other things.
    if (isTableRow(sentences.at(best)))
        return shortened(sentences.at(best), kMaximumQuoteLength);
    // The best sentence, then the one after it (the answer after a question, the rest of a
    // thought) and the one before it, while the quote stays short.
    qsizetype first = best;
    qsizetype last = best;
    qsizetype length = sentences.at(best).size();
    const auto fits = [&](qsizetype index) { return length + 1 + sentences.at(index).size() <= kMaximumQuoteLength; };
    if (last + 1 < sentences.size() && fits(last + 1))
        length += 1 + sentences.at(++last).size();
    if (first > 0 && fits(first - 1))
        length += 1 + sentences.at(--first).size();
    // Lines without a closing mark (list entries, table rows) are kept apart by semicolons.
    static const QString kClosingMarks = QStringLiteral(".!?…:;");
    QString joined = sentences.at(first);
    for (qsizetype index = first + 1; index <= last; ++index) {
        joined += kClosingMarks.contains(joined.back()) ? QStringLiteral(" ") : QStringLiteral("; ");
        joined += sentences.at(index);
    }
    return shortened(joined, kMaximumQuoteLength);
}

QString AnswerComposer::escaped(const QString &text)
{
    static const QString kMarkup = QStringLiteral("\\`*_[]<>#|~!&");
    const QString line = text.simplified();
    QString result;
    result.reserve(line.size() + 8);
    for (qsizetype index = 0; index < line.size(); ++index) {
        const QChar c = line.at(index);
        if (kMarkup.contains(c))
            result += QLatin1Char('\\');
        result += c;
    }
    // A line may not start a list, a heading underline or a numbered entry.
    if (!result.isEmpty() &&
        (result.at(0) == QLatin1Char('-') || result.at(0) == QLatin1Char('+') || result.at(0) == QLatin1Char('=')))
        result.prepend(QLatin1Char('\\'));
    static const QRegularExpression kNumbered(QStringLiteral("^\\d+[.)]"));
    if (const auto numbered = kNumbered.match(result); numbered.hasMatch())
        result.insert(numbered.capturedEnd() - 1, QLatin1Char('\\'));
    return result;
}
