#pragma once

#include "api/json_record.h"

#include <QMap>
#include <QString>

#include <optional>

// The backend's general error body of 4xx and 5xx replies. Only `message` is used.
struct APIErrorResponse
{
    QString message;
    std::optional<QString> code;
    std::optional<QMap<QString, QString>> details; // an object of text values

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("message", &APIErrorResponse::message),
            jsonField("code", &APIErrorResponse::code),
            jsonField("details", &APIErrorResponse::details),
        };
    }
};
