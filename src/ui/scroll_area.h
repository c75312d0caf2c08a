#pragma once

#include <QScrollArea>

class QAbstractScrollArea;

// The one way the app scrolls. A ScrollArea is a vertical scroll area without frame or
// horizontal bar that paints nothing of its own (what lies behind it shows through); a text
// editor, text view or list gets the same look from style(). Either way its scroll bars are the
// app's slim ones (no groove, no arrows, a rounded handle in the tertiary text colour, following
// the colour scheme), shown only while there is something to scroll, and one wheel notch moves
// it by the same distance everywhere.
class ScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    // The distance of one scroll step; a wheel notch is the desktop's number of steps (three).
    static constexpr int kStep = 20;

    explicit ScrollArea(QWidget *parent = nullptr);

    // Shows the content (taking ownership) with its background unpainted: QScrollArea::setWidget
    // turns its filling on, which would paint the window colour over the area's surroundings.
    void setContent(QWidget *content);

    // The app's scroll bars and step on any scroll area.
    static void style(QAbstractScrollArea *area);
};
