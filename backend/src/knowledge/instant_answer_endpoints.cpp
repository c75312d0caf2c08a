/*
 * Serves the three in-meeting assistant routes: answering the question found in a live transcript,
 * offering question choices for a transcript, and answering a question the user picked. Each
 * handler authenticates the caller and gathers every body error before throwing. The two answering
 * routes record the answer in the log. The knowledge search is left to Reply::reading, whose
 * function receives a Database when it runs.
 */
#include "knowledge/instant_answer_endpoints.h"

#include "accounts/authenticator.h"
#include "clock.h"
#include "http/router.h"
#include "knowledge/answer_log_store.h"
#include "knowledge/answer_service.h"
#include "knowledge/knowledge_search.h"
#include "language/question_finder.h"
#include "language/transcript_reader.h"
#include "storage/database.h"
#include "wire/json_body.h"
#include "wire/wire_format.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QStringList textsOf(const QList<TranscriptReader::Line> &lines)
{
    QStringList texts;
    // Only the last kLinesSearchedForQuestions lines count; with fewer lines than that, first is 0
    // and all are kept.
    const qsizetype first = std::max<qsizetype>(0, lines.size() - InstantAnswerEndpoints::kLinesSearchedForQuestions);
    for (qsizetype index = first; index < lines.size(); ++index)
        texts.append(lines.at(index).text);
    return texts;
}

// The other questions asked, latest first, without repeats and without the answered one.
QStringList otherQuestions(const QStringList &texts, const QString &answered)
{
    QStringList questions;
    // The limit is checked after every question, even a skipped one, so the list stops at exactly
    // kMaximumHistoryQuestions.
    for (auto text = texts.crbegin(); text != texts.crend(); ++text) {
        const QStringList asked = QuestionFinder::questionsIn(*text);
        for (auto question = asked.crbegin(); question != asked.crend(); ++question) {
            const bool known = QuestionFinder::sameQuestion(*question, answered) ||
                std::any_of(questions.cbegin(), questions.cend(),
                            [&](const QString &listed) { return QuestionFinder::sameQuestion(listed, *question); });
            if (!known)
                questions.append(*question);
            if (questions.size() == InstantAnswerEndpoints::kMaximumHistoryQuestions)
                return questions;
        }
    }
    return questions;
}

// The answer is searched on a reader thread: a company with a large index keeps no one else
// waiting.
Reply answerReply(const QString &companyId, const QString &question)
{
    // companyId and question are captured by value, so the function does not depend on this
    // handler's locals.
    return Reply::reading([companyId, question](const Database &database) -> QHttpServerResponse {
        const KnowledgeSearch search(database);
        QJsonObject reply{{QStringLiteral("response_text"), AnswerService(search).answer(companyId, question)}};
        // An empty question leaves out answered_question, but the answer text is still composed.
        if (!question.isEmpty())
            reply.insert(QStringLiteral("answered_question"), question);
        return reply;
    });
}

} // namespace

// Only references are kept, so the log, the authenticator and the clock must outlive this object.
InstantAnswerEndpoints::InstantAnswerEndpoints(const AnswerLogStore &log, const Authenticator &authenticator,
                                               const Clock &clock)
    : m_log(log)
    , m_authenticator(authenticator)
    , m_clock(clock)
{
}

// Each route captures this, so the endpoints must outlive the router's use of them; the single
// "{}" of question-options arrives as the first segment.
void InstantAnswerEndpoints::addRoutes(Router &router) const
{
    router.add(Router::Method::Post, QStringLiteral("/in-meeting-assistant/answer/question-saving"),
               [this](const QHttpServerRequest &request, const QStringList &) { return answerTranscript(request); });
    router.add(Router::Method::Post, QStringLiteral("/in-meeting-assistant/question-options/{}"),
               [this](const QHttpServerRequest &request, const QStringList &segments) {
                   return questionOptions(request, segments.constFirst());
               });
    router.add(
        Router::Method::Post, QStringLiteral("/in-meeting-assistant/answer/for-fine-tuned-question"),
        [this](const QHttpServerRequest &request, const QStringList &) { return answerChosenQuestion(request); });
}

Reply InstantAnswerEndpoints::answerTranscript(const QHttpServerRequest &request) const
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    ValidationErrors errors;
    // All three fields are read before throwIfAny(), so one error reply can list every problem at
    // once.
    JsonBody body(request, errors);
    const auto requestId = body.id(QStringLiteral("request_id"));
    const auto currentValue = body.value(QStringLiteral("current_message"));
    const auto current = currentValue
        ? TranscriptReader::line(*currentValue, {QStringLiteral("body"), QStringLiteral("current_message")}, errors)
        : std::nullopt;
    const auto historyValue = body.value(QStringLiteral("transcription_message_history"));
    const auto history = historyValue
        ? TranscriptReader::lines(*historyValue,
                                  {QStringLiteral("body"), QStringLiteral("transcription_message_history")}, errors)
        : std::nullopt;
    // The reads are dereferenced below, which takes any read that gave none to have recorded an
    // error that throwIfAny() throws.
    errors.throwIfAny();

    const QString question = QuestionFinder::questionToAnswer(current->text, textsOf(*history));
    // The answer is logged before it is searched, keyed by request id, so a retried request is
    // counted once.
    m_log.record(caller.userId(), caller.companyId(), *requestId, m_clock.now().toMSecsSinceEpoch());
    return answerReply(caller.companyId(), question);
}

Reply InstantAnswerEndpoints::questionOptions(const QHttpServerRequest &request, const QString &requestId) const
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    ValidationErrors errors;
    // The request id in the path is checked like a body id, its error located at path/request_id
    // and echoing the text.
    if (!WireFormat::canonicalId(requestId)) {
        errors.add(QStringLiteral("uuid_parsing"), {QStringLiteral("path"), QStringLiteral("request_id")},
                   QStringLiteral("Input should be a valid UUID"), requestId);
    }
    const auto body = JsonBody::anyValue(request, errors);
    // Here the whole body is the transcript, one list of lines, located at "body" alone.
    const auto lines = body ? TranscriptReader::lines(*body, {QStringLiteral("body")}, errors) : std::nullopt;
    errors.throwIfAny();

    const QStringList texts = textsOf(*lines);
    // The last line is taken as the current message and the earlier ones as its history; with no
    // lines the question is empty.
    const QString question = texts.isEmpty()
        ? QString()
        : QuestionFinder::questionToAnswer(texts.constLast(), texts.first(texts.size() - 1));
    return Reply::reading(
        [companyId = caller.companyId(), question, others = otherQuestions(texts, question)](const Database &database) {
            QStringList options = others;
            const KnowledgeSearch search(database);
            // Related questions follow the history ones and are added only when no listed option
            // asks the same.
            for (const QString &related : AnswerService(search).relatedQuestions(companyId, question)) {
                const bool known = std::any_of(options.cbegin(), options.cend(), [&](const QString &listed) {
                    return QuestionFinder::sameQuestion(listed, related);
                });
                if (!known)
                    options.append(related);
            }
            return QHttpServerResponse(
                QJsonObject{{QStringLiteral("answered_question"), question},
                            {QStringLiteral("other_question_options"), QJsonArray::fromStringList(options)}});
        });
}

Reply InstantAnswerEndpoints::answerChosenQuestion(const QHttpServerRequest &request) const
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    ValidationErrors errors;
    JsonBody body(request, errors);
    const auto question = body.text(QStringLiteral("question"), JsonBody::Echo::Hidden);
    // A blank or whitespace-only question fails as too short before length is checked; length
    // counts the raw text, before simplified() collapses its whitespace.
    if (question && question->trimmed().isEmpty()) {
        errors.add(QStringLiteral("string_too_short"), {QStringLiteral("body"), QStringLiteral("question")},
                   QStringLiteral("String should have at least 1 character"));
    } else if (question && question->size() > kMaximumQuestionLength) {
        errors.add(QStringLiteral("string_too_long"), {QStringLiteral("body"), QStringLiteral("question")},
                   QStringLiteral("String should have at most %1 characters").arg(kMaximumQuestionLength));
    }
    errors.throwIfAny();

    // No request id is given, so every chosen-question answer is logged as a new entry.
    m_log.record(caller.userId(), caller.companyId(), QString(), m_clock.now().toMSecsSinceEpoch());
    return answerReply(caller.companyId(), question->simplified());
}
