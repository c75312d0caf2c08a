#pragma once

class QWidget;

// Brings a top-level window to the front: restored when minimised, shown, raised and activated.
void bringToFront(QWidget &window);
