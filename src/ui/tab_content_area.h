#pragma once

class ScrollArea;
class QWidget;

// The area under a detail page's tab strip: a vertical scroll area without frame on the page's
// background, showing one tab's content with 32 points of padding on every side.
namespace TabContentArea {

ScrollArea *make();
// Replaces what the area shows by the tab (taking ownership), top-aligned.
void show(ScrollArea *area, QWidget *tab);

} // namespace TabContentArea
