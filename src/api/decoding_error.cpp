/*
 * Builds the four kinds of decoding failure and turns one into a short printable line. Each
 * factory fixes the kind, stores the key path, and fills problem and debugDescription;
 * description() combines only the kind, the path and the problem, so the debug text is never part
 * of it.
 */
#include "api/decoding_error.h"

DecodingError::DecodingError(Kind kind, QString codingPath, QString problem, QString debugDescription)
    : m_kind(kind)
    , m_codingPath(std::move(codingPath))
    , m_problem(std::move(problem))
    , m_debugDescription(std::move(debugDescription))
{
}

DecodingError DecodingError::keyNotFound(const QString &codingPath)
{
    // A missing key has no problem text, so its description ends right after the path, as in "Key
    // not found at user.email".
    return DecodingError(Kind::keyNotFound, codingPath, QString(),
                         QStringLiteral("No value associated with the key."));
}

DecodingError DecodingError::valueNotFound(const QString &codingPath, const QString &expected)
{
    return DecodingError(Kind::valueNotFound, codingPath, QStringLiteral("expected ") + expected,
                         QStringLiteral("Expected ") + expected + QStringLiteral(" but found null instead."));
}

DecodingError DecodingError::typeMismatch(const QString &codingPath, const QString &expected,
                                          QString debugDescription)
{
    // A caller's own debug text wins; only an empty one is replaced by the generic sentence.
    if (debugDescription.isEmpty())
        debugDescription = QStringLiteral("Expected to decode ") + expected + QStringLiteral(" but found another type.");
    return DecodingError(Kind::typeMismatch, codingPath, QStringLiteral("expected ") + expected,
                         std::move(debugDescription));
}

DecodingError DecodingError::dataCorrupted(const QString &codingPath, const QString &problem,
                                           QString debugDescription)
{
    return DecodingError(Kind::dataCorrupted, codingPath, problem, std::move(debugDescription));
}

QString DecodingError::description() const
{
    QString kindText;
    switch (m_kind) {
    case Kind::keyNotFound:
        kindText = QStringLiteral("Key not found");
        break;
    case Kind::valueNotFound:
        kindText = QStringLiteral("Value not found");
        break;
    case Kind::typeMismatch:
        kindText = QStringLiteral("Type mismatch");
        break;
    case Kind::dataCorrupted:
        kindText = QStringLiteral("Data corrupted");
        break;
    }
    // An empty path is written as "the top level"; for example, kind typeMismatch with path
    // "[0].title" and problem "expected a string" reads "Type mismatch at [0].title: expected a
    // string".
    QString text = kindText + QStringLiteral(" at ")
        + (m_codingPath.isEmpty() ? QStringLiteral("the top level") : m_codingPath);
    if (!m_problem.isEmpty())
        text += QStringLiteral(": ") + m_problem;
    return text;
}
