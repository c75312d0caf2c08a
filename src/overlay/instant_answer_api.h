#pragma once

#include "api/transcript_item.h"
#include "overlay/fine_tuned_question_response.h"
#include "overlay/instant_answer_request_body.h"
#include "overlay/instant_answer_response.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUuid>

// The backend's in-meeting assistant as the instant-answer view model uses it. Every failure is
// an APIError; calls share no state and may overlap.
class InstantAnswerAPI
{
public:
    virtual ~InstantAnswerAPI() = default;

    // An answer to the current message of the transcript.
    virtual QCoro::Task<InstantAnswerResponse> getAnswer(InstantAnswerRequestBody body) = 0;
    // Which question the transcript asks and which others could be answered (same request id).
    virtual QCoro::Task<FineTunedQuestionResponse> getQuestionOptions(QUuid requestId, QList<TranscriptItem> transcript) = 0;
    // An answer to one chosen question.
    virtual QCoro::Task<InstantAnswerResponse> getAnswerForFineTunedQuestion(QString question) = 0;
};
