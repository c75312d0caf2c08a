#pragma once

#include <QStringList>

// Whether spoken words open a question: after fillers of speech ("so", "okay", "and", ...), an
// interrogative word ("what", "how", "which", ...) or an auxiliary verb put before its subject
// ("can you", "is there", "are we", "does it"). Words are lower case; apostrophes stay.
class QuestionStart
{
public:
    static bool opens(const QStringList &words);
};
