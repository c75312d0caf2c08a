#pragma once

#include <QString>

// The British form of a US-English pronunciation, by two general rules: an "er" that no vowel
// follows loses its "r" ("water" "W AO T AH"), and the short "a" is open, nearer the US "ah"
// than its "a" ("plan" "P L AA N", "after" "AA F T AH"). Spoken in the phones of the US-English
// dictionary. Dropping the "r" after the other vowels too ("car" "K AA") made British voices
// recognised worse, not better, as did a British "o" ("AH UW" for "OW").
class BritishPronunciation
{
public:
    // usPhones are the dictionary's phones, separated by spaces; empty when the rules change
    // nothing.
    static QString variant(const QString &usPhones);
};
