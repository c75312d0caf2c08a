#pragma once

#include <QScrollArea>

class QAbstractScrollArea;
class QKeyEvent;

// The one way the app scrolls. A ScrollArea is a vertical scroll area without frame or
// horizontal bar that paints nothing of its own (what lies behind it shows through); a text
// editor, text view or list gets the same look from style(). Either way its scroll bars are the
// app's slim ones (no groove, no arrows, a rounded handle in the tertiary text colour, following
// the colour scheme), shown only while there is something to scroll, and one wheel notch moves
// it by the same distance everywhere.
//
// The keyboard scrolls it too: Page Up and Page Down, Up and Down, Home and End move the area
// that holds the focus when the focused control leaves the key alone, and a control that takes
// the focus from the keyboard is scrolled into view. Keys that reach the window (or a sheet)
// unused scroll the nearest area of the focused control's page (scrollNearFocus), so a page whose
// focus sits above its content (a tab strip, a back button) still scrolls.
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

    // Scrolls `area` as the key asks; false when it is no scrolling key or the area has nothing
    // to scroll that way.
    static bool scrollByKey(QAbstractScrollArea *area, const QKeyEvent *event);
    // Scrolls the scroll area nearest to the focused control inside `scope` that has something to
    // scroll: the first found inside the focus's parent, its grandparent and so on up to `scope`.
    static bool scrollNearFocus(QWidget *scope, const QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showFocused(QWidget *focused);
};
