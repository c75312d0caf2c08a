#pragma once

#include <QImage>

class QAbstractAnimation;
class QWidget;

// Opacity transitions of whole screens and layers, with the app's ease-in-out curve. What fades
// are pictures taken once, on an opaque cover above the widget: neither the widget nor what lies
// beneath it is drawn again for every step. What lies beneath is the parent's background with
// the siblings below the widget (the main layout under the tutorial, say), so a layer fades over
// the content it covers.
namespace Fade {

// Shows the widget (a child) from transparent to opaque over what lies beneath it. Gives the
// running animation (it ends with the cover).
QAbstractAnimation *in(QWidget *widget, int milliseconds);
// The widget takes the place of what showed there before (`before`, a picture of it taken before
// it went): the old picture fades out as the widget fades in, over what lies beneath. Gives the
// running animation.
QAbstractAnimation *replace(QWidget *widget, const QImage &before, int milliseconds);
// Fades the widget out, from opaque to transparent over what lies beneath it, and then destroys it.
void outAndDelete(QWidget *widget, int milliseconds);

} // namespace Fade
