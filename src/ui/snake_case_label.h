#pragma once

#include <QString>

// A meeting type in snake case as a label of capitalised words: "discovery_call" gives
// "Discovery Call", "QBR" gives "Qbr", "follow__up_" gives "Follow Up". An empty text gives
// "Meeting"; a text of only underscores or blanks gives an empty text.
QString formatSnakeCaseLabel(const QString &text);
