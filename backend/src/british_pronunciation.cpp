/*
 * Rewrites a space-separated US phone string by two substitutions and returns the result only when
 * it differs from the input, so an empty string means no change.
 */
#include "british_pronunciation.h"

#include <QStringList>

namespace {

const QStringList kVowels = {QStringLiteral("AA"), QStringLiteral("AE"), QStringLiteral("AH"), QStringLiteral("AO"),
                             QStringLiteral("AW"), QStringLiteral("AY"), QStringLiteral("EH"), QStringLiteral("ER"),
                             QStringLiteral("EY"), QStringLiteral("IH"), QStringLiteral("IY"), QStringLiteral("OW"),
                             QStringLiteral("OY"), QStringLiteral("UH"), QStringLiteral("UW")};

bool vowelFollows(const QStringList &phones, qsizetype index)
{
    // False at the last phone; "ER" itself counts as a vowel.
    return index + 1 < phones.size() && kVowels.contains(phones[index + 1]);
}

} // namespace

QString BritishPronunciation::variant(const QString &usPhones)
{
    const QStringList phones = usPhones.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList british = phones;
    for (qsizetype i = 0; i < phones.size(); ++i) {
        // The test reads the untouched phones list, so one substitution never affects the next: "W
        // AO T ER" becomes "W AO T AH", while "ER IY" keeps its "ER".
        if (phones[i] == QLatin1String("ER") && !vowelFollows(phones, i))
            british[i] = QStringLiteral("AH");
        else if (phones[i] == QLatin1String("AE"))
            british[i] = QStringLiteral("AA");
    }
    // Repeated spaces are dropped by the split, so input differing only in spacing still returns
    // empty.
    return british == phones ? QString() : british.join(QLatin1Char(' '));
}
