#pragma once

#include "api/json_record.h"

#include <QList>
#include <QString>

// Which question the transcript asks, and the other questions that could be answered instead.
struct FineTunedQuestionResponse
{
    QString answeredQuestion;
    QList<QString> otherQuestionOptions;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("answered_question", &FineTunedQuestionResponse::answeredQuestion),
            jsonField("other_question_options", &FineTunedQuestionResponse::otherQuestionOptions),
        };
    }
};
