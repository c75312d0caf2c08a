#include "british_pronunciation.h"

#include <QStringList>

#include <algorithm>

namespace {

const QStringList kVowels = {QStringLiteral("AA"), QStringLiteral("AE"), QStringLiteral("AH"), QStringLiteral("AO"),
                             QStringLiteral("AW"), QStringLiteral("AY"), QStringLiteral("EH"), QStringLiteral("ER"),
                             QStringLiteral("EY"), QStringLiteral("IH"), QStringLiteral("IY"), QStringLiteral("OW"),
                             QStringLiteral("OY"), QStringLiteral("UH"), QStringLiteral("UW")};

// What follows an "AE" that is said broad, each a run of phones.
const QList<QStringList> kBroadAFollowers = {{QStringLiteral("F")},
                                             {QStringLiteral("S")},
                                             {QStringLiteral("TH")},
                                             {QStringLiteral("N"), QStringLiteral("T")},
                                             {QStringLiteral("N"), QStringLiteral("S")},
                                             {QStringLiteral("M"), QStringLiteral("P"), QStringLiteral("L")}};

bool vowelFollows(const QStringList &phones, qsizetype index)
{
    return index + 1 < phones.size() && kVowels.contains(phones[index + 1]);
}

bool broadAFollows(const QStringList &phones, qsizetype index)
{
    return std::any_of(kBroadAFollowers.begin(), kBroadAFollowers.end(),
                       [&](const QStringList &run) { return phones.mid(index + 1, run.size()) == run; });
}

} // namespace

QString BritishPronunciation::variant(const QString &usPhones)
{
    const QStringList phones = usPhones.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList british = phones;
    for (qsizetype i = 0; i < phones.size(); ++i) {
        if (phones[i] == QLatin1String("ER") && !vowelFollows(phones, i))
            british[i] = QStringLiteral("AH");
        else if (phones[i] == QLatin1String("AE") && broadAFollows(phones, i))
            british[i] = QStringLiteral("AA");
    }
    return british == phones ? QString() : british.join(QLatin1Char(' '));
}
