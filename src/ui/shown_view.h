#pragma once

class QLayout;
class QWidget;

// Puts next into the layout in place of the shown view. The old view goes later, not now: it may be
// handling the very click that asked for the new one ("Try Again"). When the old view held the
// keyboard focus, the new view's first control gets it.
void replaceShownView(QWidget *&shown, QWidget *next, QLayout *layout);
