#pragma once

#include <QFont>

// The app's text styles: the system font at a fixed pixel size and weight. Made once, on first
// use (after the application object exists).
namespace Font {

QFont heading1();
QFont heading2();
QFont heading3();
QFont heading4();
QFont subheading();
QFont bodyLarge();
QFont bodyMedium();
QFont bodySmall();
QFont labelMedium();
QFont labelSmall();
QFont labelTiny();
QFont caption();

// The system font at a pixel size and weight, for the few places that size text themselves.
QFont system(int pixelSize, QFont::Weight weight = QFont::Normal);
// The rounded design of the system font (Quicksand, installed with the app's packages), or the
// system font where it is missing.
QFont rounded(int pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace Font
