#pragma once

#include "api/json_record.h"

#include <QString>

// The body of the request that answers one question the user chose.
struct InstantAnswerForFineTunedQuestionRequestBody
{
    QString question;

    static constexpr auto jsonFields()
    {
        return std::tuple{jsonField("question", &InstantAnswerForFineTunedQuestionRequestBody::question)};
    }
};
