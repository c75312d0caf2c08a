#pragma once

#include <QFont>

// The desktop's text styles that screens name beside the app's own font tokens (font.h): the
// system font at the size and weight this app gives each style on Linux.
namespace TextStyle {

QFont title3();      // 17, regular
QFont headline();    // 14, semibold
QFont subheadline(); // 12, regular
QFont callout();     // 13, regular
QFont caption();     // 11, regular
QFont caption2();    // 10, regular

// The style with another weight ("caption, medium weight").
QFont weighted(QFont font, QFont::Weight weight);

} // namespace TextStyle
