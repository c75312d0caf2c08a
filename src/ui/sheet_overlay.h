#pragma once

#include "ui/card_style.h"
#include "ui/modal_layer.h"

class QPainterPath;

// A sheet over a window's content: it dims the whole parent, shows its content centred on
// top and takes every click and key until it is dismissed (which destroys it); Escape
// dismisses it when the content does not use the key itself.
//
// The sheet is the content's rectangle without its contents margins (where a content may paint
// its own shadow), with rounded corners of the given radius: the content is clipped to that
// shape, and the overlay draws a shadow and a hairline edge around it, drawn anew whenever the
// content changes its size or place.
class SheetOverlay : public ModalLayer
{
    Q_OBJECT

public:
    // Takes ownership of the content.
    SheetOverlay(QWidget *content, QWidget *parent, qreal cornerRadius = CardStyle::kCornerRadius);

    void dismiss();

Q_SIGNALS:
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The sheet's rounded shape in the content's own coordinates.
    QPainterPath sheetShape() const;
    void followContent();

    QWidget *m_content;
    qreal m_cornerRadius;
};
