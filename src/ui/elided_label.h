#pragma once

#include "ui/dynamic_color.h"

#include <QFont>
#include <QWidget>

// One line of plain text in a font and colour token (its palette's window text), cut with an
// ellipsis at the end when the width is too small; the whole text is its tool tip then. It asks
// for the width of the whole text but accepts any.
class ElidedLabel : public QWidget
{
    Q_OBJECT

public:
    ElidedLabel(const QString &text, const QFont &font, const DynamicColor &color, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    // The text's opacity on top of the colour's own (1 by default).
    void setTextOpacity(qreal opacity);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateToolTip();

    QString m_text;
    qreal m_opacity = 1.0;
};
