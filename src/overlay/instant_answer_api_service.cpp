/*
 * Turns each of the three assistant calls into a POST on its own path through the base service's
 * post, returning the reply read as that call's response type; nothing is kept between calls, so
 * they may overlap.
 */
#include "overlay/instant_answer_api_service.h"

#include "api/json_writer.h"
#include "overlay/instant_answer_for_fine_tuned_question_request_body.h"

QCoro::Task<InstantAnswerResponse> InstantAnswerAPIService::getAnswer(InstantAnswerRequestBody body)
{
    co_return co_await post<InstantAnswerResponse>(QStringLiteral("/in-meeting-assistant/answer/question-saving"),
                                                   std::move(body));
}

QCoro::Task<FineTunedQuestionResponse> InstantAnswerAPIService::getQuestionOptions(QUuid requestId,
                                                                                   QList<TranscriptItem> transcript)
{
    // The request id travels in the path, not the body; the transcript list alone is the body.
    const QString path = QStringLiteral("/in-meeting-assistant/question-options/") + JsonWriting::uuidText(requestId);
    co_return co_await post<FineTunedQuestionResponse>(path, std::move(transcript));
}

QCoro::Task<InstantAnswerResponse> InstantAnswerAPIService::getAnswerForFineTunedQuestion(QString question)
{
    // Wrapping the question in a one-field record makes the body a JSON object with a single
    // "question" field.
    co_return co_await post<InstantAnswerResponse>(QStringLiteral("/in-meeting-assistant/answer/for-fine-tuned-question"),
                                                   InstantAnswerForFineTunedQuestionRequestBody{std::move(question)});
}
