#pragma once

#include <QFont>

// The desktop's text styles by name (large title, title 2, headline, subheadline, caption), for
// the screens that use them instead of the app's own font tokens (font.h). Pixel sizes as the
// styles' point sizes at their default size; each style has its usual weight unless one is given.
namespace SystemTextStyle {

QFont largeTitle(QFont::Weight weight = QFont::Normal); // 26
QFont title2(QFont::Weight weight = QFont::Normal);     // 17
QFont headline();                                       // 13, semibold
QFont subheadline(QFont::Weight weight = QFont::Normal); // 11
QFont caption(QFont::Weight weight = QFont::Normal);    // 10

} // namespace SystemTextStyle
