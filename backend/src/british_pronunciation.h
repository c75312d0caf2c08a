#pragma once

#include <QString>

// The British form of a US-English pronunciation, by two general rules: an "er" that no vowel
// follows loses its "r" ("water" "W AO T AH"), and the "a" before f, s, th, nt, ns and mpl is
// broad ("after" "AA F T AH"). Spoken in the phones of the US-English dictionary. Dropping the
// "r" after the other vowels too ("car" "K AA") made British voices recognised worse, not better.
class BritishPronunciation
{
public:
    // usPhones are the dictionary's phones, separated by spaces; empty when the rules change
    // nothing.
    static QString variant(const QString &usPhones);
};
