#pragma once

class QWidget;

// Gives the keyboard focus to the first control inside `root` that Tab reaches (visible and
// enabled), in the order of the focus chain, passing over `except` and what it holds; false when
// there is none.
bool focusFirstControl(QWidget *root, const QWidget *except = nullptr);
