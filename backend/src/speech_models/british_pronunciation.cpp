#include "speech_models/british_pronunciation.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

const QStringList kVowels = {QStringLiteral("AA"), QStringLiteral("AE"), QStringLiteral("AH"), QStringLiteral("AO"),
                             QStringLiteral("AW"), QStringLiteral("AY"), QStringLiteral("EH"), QStringLiteral("ER"),
                             QStringLiteral("EY"), QStringLiteral("IH"), QStringLiteral("IY"), QStringLiteral("OW"),
                             QStringLiteral("OY"), QStringLiteral("UH"), QStringLiteral("UW")};

bool vowelFollows(const QStringList &phones, qsizetype index)
{
    return index + 1 < phones.size() && kVowels.contains(phones[index + 1]);
}

bool isOneOf(const QString &phone, std::initializer_list<const char *> candidates)
{
    return std::any_of(candidates.begin(), candidates.end(),
                       [&phone](const char *candidate) { return phone == QLatin1String(candidate); });
}

// Whether the phones from index on are these.
bool continuesWith(const QStringList &phones, qsizetype index, const QStringList &next)
{
    return index >= 0 && index + next.size() <= phones.size() && phones.mid(index, next.size()) == next;
}

// The "er" without its r, the schwa for the r after the short i, e and u, the open a, and the y
// before a "u" after "t", "d" or "n" where the spelling writes that "u" ("tu", "dew", "neu").
QStringList britishSounds(const QString &spelling, const QStringList &phones)
{
    static const QRegularExpression spelledYod(QStringLiteral("[tdn](u|ew|eu)"));
    const bool yod = spelledYod.match(spelling.toLower()).hasMatch();
    QStringList british;
    for (qsizetype i = 0; i < phones.size(); ++i) {
        const QString &phone = phones[i];
        if (phone == QLatin1String("ER") && !vowelFollows(phones, i))
            british.append(QStringLiteral("AH"));
        else if (phone == QLatin1String("AE"))
            british.append(QStringLiteral("AA"));
        else if (phone == QLatin1String("R") && i > 0 && isOneOf(phones[i - 1], {"IH", "EH", "UH"})
                 && !vowelFollows(phones, i))
            british.append(QStringLiteral("AH"));
        else
            british.append(phone);
        if (yod && isOneOf(phone, {"T", "D", "N"}) && i + 1 < phones.size() && isOneOf(phones[i + 1], {"UW", "UH"}))
            british.append(QStringLiteral("Y"));
    }
    return british;
}

// "-ary", "-ory" (and "-aries", "-ories") after two syllables or more: the vowel before the
// final "R IY" is a schwa.
void reduceAryEnding(QStringList &phones)
{
    const qsizetype vowel = phones.size() - (phones.endsWith(QStringLiteral("Z")) ? 4 : 3);
    if (vowel < 0 || !isOneOf(phones[vowel], {"EH", "AO"})
        || !continuesWith(phones, vowel + 1, {QStringLiteral("R"), QStringLiteral("IY")}))
        return;
    const auto syllablesBefore = std::count_if(phones.cbegin(), phones.cbegin() + vowel,
                                               [](const QString &phone) { return kVowels.contains(phone); });
    if (syllablesBefore >= 2)
        phones[vowel] = QStringLiteral("AH");
}

// "-ization" (and "-isation"): the "i" of "size" before "Z EY SH AH N". Only where the spelling
// has it: "accusation" keeps its schwa.
void sayIzationWithAy(const QString &spelling, QStringList &phones)
{
    static const QRegularExpression ization(QStringLiteral("i[sz]ation"));
    if (!ization.match(spelling.toLower()).hasMatch())
        return;
    const QStringList ation{QStringLiteral("Z"), QStringLiteral("EY"), QStringLiteral("SH"), QStringLiteral("AH"),
                            QStringLiteral("N")};
    for (qsizetype z = 1; z < phones.size(); ++z) {
        if (isOneOf(phones[z - 1], {"AH", "IH"}) && continuesWith(phones, z, ation))
            phones[z - 1] = QStringLiteral("AY");
    }
}

} // namespace

QString BritishPronunciation::variant(const QString &spelling, const QString &usPhones)
{
    const QStringList phones = usPhones.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList british = britishSounds(spelling, phones);
    reduceAryEnding(british);
    sayIzationWithAy(spelling, british);
    return british == phones ? QString() : british.join(QLatin1Char(' '));
}
