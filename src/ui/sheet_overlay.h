#pragma once

#include "ui/modal_layer.h"

// A sheet over a window's content: it dims the whole parent, shows its content centred on
// top and takes every click and key until it is dismissed (which destroys it); Escape
// dismisses it when the content does not use the key itself.
class SheetOverlay : public ModalLayer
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
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_content;
};
