#pragma once

#include "ui/bar_band.h"

#include <QList>
#include <QString>

class QHBoxLayout;

// The tab bar of a detail page: tab buttons (a symbol and a title over a 2-point bar) in a row
// on the secondary background with a faint line along its bottom edge. The selected tab is drawn
// in the accent colour with its bar filled. The page owns the selection: pressing a tab only
// reports it, and the page sets the selected index. Left and Right move the focus along the tabs;
// Up and Down go on to the page, which scrolls the tab's content.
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
    void setSelectedIndex(int index);

Q_SIGNALS:
    void tabPressed(int index);

private:
    QList<QWidget *> m_buttons;
    int m_selectedIndex = 0;
};
