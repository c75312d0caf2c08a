#pragma once

#include "core/error.h"

#include <QString>

// The error of a strict JSON decoder : what went wrong and where.
// description() names the kind of problem and the key path ("meeting_owner.email",
// "[2].transcript[0].timestamp"), never the value that was read, so it is safe to print and
// to show. debugDescription() keeps the detailed texts (some of them quote the value,
// such as the date failure): tests may read it; nothing prints it.
class DecodingError final : public Error
{
public:
    enum class Kind {
        keyNotFound,   // a required key is missing
        valueNotFound, // a required value is JSON null
        typeMismatch,  // the JSON value has another type than the one expected
        dataCorrupted, // the value has the right type but cannot be read (bad UUID, unknown enum value, bad date, not JSON)
    };

    DecodingError(Kind kind, QString codingPath, QString problem, QString debugDescription = {});

    static DecodingError keyNotFound(const QString &codingPath);
    static DecodingError valueNotFound(const QString &codingPath, const QString &expected);
    static DecodingError typeMismatch(const QString &codingPath, const QString &expected,
                                      QString debugDescription = {});
    static DecodingError dataCorrupted(const QString &codingPath, const QString &problem,
                                       QString debugDescription = {});

    Kind kind() const { return m_kind; }
    // The key path of the value, with the missing key itself for keyNotFound; empty at the top level.
    const QString &codingPath() const { return m_codingPath; }
    // The kind-specific detail without the value ("expected a string", "not a UUID").
    const QString &problem() const { return m_problem; }
    const QString &debugDescription() const { return m_debugDescription; }

    // "Key not found at user.email", "Type mismatch at [0].start_timestamp_utc: expected a date
    // string", "Data corrupted at the top level: not valid JSON".
    QString description() const override;

private:
    Kind m_kind;
    QString m_codingPath;
    QString m_problem;
    QString m_debugDescription;
};
