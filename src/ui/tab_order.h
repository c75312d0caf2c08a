#pragma once

class QWidget;

// Tab order that follows what the user sees. Qt orders the Tab chain by when the widgets were
// made, so a control made early (a button under a list) comes before controls made later above
// it (the list's rows, rebuilt as data arrives).
namespace TabOrder {

// Orders the Tab stops inside `root` as its layouts place them: top to bottom and left to right,
// each container's controls before those of the next one.
void followLayout(QWidget *root);

} // namespace TabOrder
