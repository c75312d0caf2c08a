#pragma once

#include <QByteArray>
#include <QStringList>

// A small, valid PDF written at test time: one page per entry, each line of an entry drawn in
// Helvetica one below the other. Lines hold printable ASCII.
QByteArray testPdf(const QList<QStringList> &pages);

// A PDF of a few kilobytes whose one page draws word fanOut^(levels-1) times at the same place,
// through forms nested levels deep: little to store, a great deal to read.
QByteArray nestedFormPdf(int levels, int fanOut, const QString &word = QStringLiteral("overlap"));

// A PDF of a few hundred bytes whose cross-reference table and trailer claim entries objects
// (it lists three): a reader that believes the claim sets aside room for all of them.
QByteArray claimedEntriesPdf(int entries);

// A PDF of some tens of kilobytes whose catalog sits in an object stream behind `expandedBytes`
// of spaces, compressed twice over (Flate, then run lengths): opening it expands them all, some
// 7 s of processor time a gigabyte with little memory.
QByteArray longOpeningPdf(qint64 expandedBytes);
