#pragma once

#include "api/base_api_service.h"
#include "overlay/instant_answer_api.h"

// The backend client of the in-meeting assistant. Keeps no state; calls may overlap.
//
//   getAnswer                      POST "/in-meeting-assistant/answer/question-saving"      body -> answer
//   getQuestionOptions             POST "/in-meeting-assistant/question-options/<REQUEST ID>" [lines] -> options
//   getAnswerForFineTunedQuestion  POST "/in-meeting-assistant/answer/for-fine-tuned-question" {"question"} -> answer
class InstantAnswerAPIService final : public BaseAPIService, public InstantAnswerAPI
{
public:
    using BaseAPIService::BaseAPIService;

    QCoro::Task<InstantAnswerResponse> getAnswer(InstantAnswerRequestBody body) override;
    QCoro::Task<FineTunedQuestionResponse> getQuestionOptions(QUuid requestId, QList<TranscriptItem> transcript) override;
    QCoro::Task<InstantAnswerResponse> getAnswerForFineTunedQuestion(QString question) override;
};
