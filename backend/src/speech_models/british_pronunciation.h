#pragma once

#include <QString>

// The British form of a US-English pronunciation, by general rules, spoken in the phones of the
// US-English dictionary:
// - an "er" that no vowel follows loses its "r" ("water" "W AO T AH");
// - an "r" after the short "i", "e" or "u" that no vowel follows is a schwa ("year" "Y IH AH",
//   "there" "DH EH AH", "sure" "SH UH AH");
// - the short "a" is open, nearer the US "ah" than its "a" ("plan" "P L AA N", "after"
//   "AA F T AH");
// - a "u" after "t", "d" or "n" keeps the "y" sound before it that US English drops ("student"
//   "S T Y UW D AH N T", "produce" "P R AH D Y UW S"); only where the spelling has that "u" (or
//   "ew", "eu"), so "to", "do" and "noon" keep theirs;
// - the ending "-ary" or "-ory" of a longer word is unstressed, its vowel a schwa ("January"
//   "... Y UW AH R IY", "mandatory" "... T AH R IY");
// - "-ization" has the "i" of "size" ("organization" "... N AY Z EY SH AH N").
// Dropping the "r" after the long vowels too ("car" "K AA", "more" "M AO") made British voices
// recognised worse, not better, as did a British "o" ("AH UW" for "OW").
class BritishPronunciation
{
public:
    // usPhones are the dictionary's phones of the word spelt as spelling, separated by spaces;
    // the result is empty when the rules change nothing.
    static QString variant(const QString &spelling, const QString &usPhones);
};
