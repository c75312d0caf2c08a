#pragma once

#include <QString>

// Text from outside cut to a length fit for a log line or an echo in an error reply.
class BoundedText
{
public:
    static constexpr qsizetype kLogLength = 200;
    static constexpr qsizetype kEchoLength = 200;

    // The text itself when it has at most maxLength characters; else its first maxLength
    // characters (never half of a surrogate pair) followed by "…".
    static QString cut(const QString &text, qsizetype maxLength);
};
