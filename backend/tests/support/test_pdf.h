#pragma once

#include <QByteArray>
#include <QStringList>

// A small, valid PDF written at test time: one page per entry, each line of an entry drawn in
// Helvetica one below the other. Lines hold printable ASCII.
QByteArray testPdf(const QList<QStringList> &pages);
