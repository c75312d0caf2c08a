#pragma once

class QScrollBar;

namespace ScrollBarStyle {

// A slim vertical scroll bar that suits both colour schemes: no track, no arrows, a rounded
// handle in the tertiary text colour. Follows a change of the scheme.
void applyTo(QScrollBar *scrollBar);

} // namespace ScrollBarStyle
