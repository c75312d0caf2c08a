#pragma once

#include "api/json_record.h"

#include <QString>

#include <optional>

// An answer (Markdown) and, when the backend names it, the question it answers.
struct InstantAnswerResponse
{
    QString responseText;
    std::optional<QString> answeredQuestion;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("response_text", &InstantAnswerResponse::responseText),
            jsonField("answered_question", &InstantAnswerResponse::answeredQuestion),
        };
    }
};
