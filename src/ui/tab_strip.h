#pragma once

#include "ui/bar_band.h"

#include <QList>
#include <QString>

class QHBoxLayout;

// The tab bar of a detail page: tab buttons (a symbol and a title over a 2-point bar) in a row
// on the secondary background with a faint line along its bottom edge. The selected tab is drawn
// in the accent colour with its bar filled. The page owns the selection: pressing a tab only
// reports it, and the page sets the selected index, at once or with the default animation.
// Left and Right move the focus along the tabs; Up and Down go on to the page, which scrolls the
// tab's content.
class TabStrip : public BarBand
{
    Q_OBJECT

public:
    struct Tab
    {
        QString symbolName;
        QString title;
    };

    explicit TabStrip(const QList<Tab> &tabs, QWidget *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    // Selects the tab at once; the tab already selected keeps a change that is still running.
    void setSelectedIndex(int index);
    // Selects the tab with the default animation: the old tab's colour turns back and its bar
    // fades out as the new tab's colour and bar come in.
    void moveSelectionTo(int index);

Q_SIGNALS:
    void tabPressed(int index);

private:
    void select(int index, bool animated);

    QList<QWidget *> m_buttons;
    int m_selectedIndex = 0;
};
