#pragma once

#include "ui/motion.h"

#include <QImage>

class QVariantAnimation;
class QWidget;

// Changes of a widget laid out in a column, animated on pictures: while one runs, a stand-in takes
// the widget's place in its layout, grows or shrinks from the old height to the new one, and draws
// pictures of the widget taken once, so the live widget (however large) is not drawn for every step.
// At the end the widget takes its place back. A change started while another runs on the same
// widget first brings that one to its end. Each gives its animation, running (owned by the stand-in).
namespace Transition {

// The widget now shows new content; `before` is a picture of what it showed (WidgetPicture::of,
// taken before the change). The old picture fades out in the first half of the change and the
// new one fades in in the second, over what lies beneath the widget.
QVariantAnimation *crossfade(QWidget *widget, const QImage &before, const Motion::Timing &timing);
// Shows a hidden widget: it fades in and moves in from its top edge as its room opens.
QVariantAnimation *reveal(QWidget *widget, const Motion::Timing &timing);
// Hides a shown widget: the reverse of reveal.
QVariantAnimation *conceal(QWidget *widget, const Motion::Timing &timing);
// Brings a change running on the widget to its end at once; nothing when none runs.
void finish(QWidget *widget);

} // namespace Transition
