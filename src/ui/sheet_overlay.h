#pragma once

#include <QWidget>

// A sheet over a window's content: it dims the whole parent, shows its content centred on
// top and takes every click until it is dismissed (which destroys it).
class SheetOverlay : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of the content.
    SheetOverlay(QWidget *content, QWidget *parent);

    void dismiss();

Q_SIGNALS:
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
