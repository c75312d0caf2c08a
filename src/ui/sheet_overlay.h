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
//
// A sheet never exceeds the room the window leaves it, the window less kMargin on every side: the
// content takes its size hint, and the minimum and maximum size it has when it is handed over are
// kept within that room, however small the window becomes. A content that would be larger gets
// the room, and scrolls inside it.
class SheetOverlay : public ModalLayer
{
    Q_OBJECT

public:
    // Between the sheet's content and the window's edges.
    static constexpr int kMargin = 9;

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
    // Takes the parent's whole rectangle and keeps the content within the room it leaves.
    void fitParent();

    QWidget *m_content;
    qreal m_cornerRadius;
    // The content's own bounds, which the room may narrow.
    QSize m_contentMinimum;
    QSize m_contentMaximum;
};
