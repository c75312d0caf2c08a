#pragma once

#include "wire/validation_errors.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// Reads transcript lines ({"speaker", "text", "timestamp"}) from request bodies. What is
// missing or malformed is recorded in the request's ValidationErrors at its location; the
// spoken text is never echoed back.
class TranscriptReader {
public:
    struct Line {
        QString speaker;
        QString text;
    };

    // One line at location (e.g. ["body", "current_message"]).
    static std::optional<Line> line(const QJsonValue &value, const QJsonArray &location, ValidationErrors &errors);

    // A list of lines at location; a value that is not a list is recorded as such.
    static std::optional<QList<Line>> lines(const QJsonValue &value, const QJsonArray &location,
                                            ValidationErrors &errors);
};
