#pragma once

#include "api/json_reader.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

// The backend's general error body of 4xx and 5xx replies (Part 2.103). Only `message` is used.
struct APIErrorResponse
{
    QString message;                                  // "message", required
    std::optional<QString> code;                      // "code"
    std::optional<QMap<QString, QString>> details;    // "details": object of text values

    static APIErrorResponse fromJson(const JsonReader &json);
    QJsonObject toJson() const;
};
