#pragma once

#include <QWidget>

class ScrollArea;
class QVBoxLayout;

// The fixed-width left panel of a detail page: a vertical scroll area on the secondary
// background with a faint line along its trailing edge, holding a column with 24 points of
// padding and the given spacing between its parts.
class SidePanel : public QWidget
{
    Q_OBJECT

public:
    SidePanel(int width, int spacing, QWidget *parent = nullptr);

    // Adds a part under the ones added before.
    void addWidget(QWidget *widget);
    ScrollArea *scrollArea() const { return m_scrollArea; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ScrollArea *m_scrollArea;
    QVBoxLayout *m_column;
};
