#pragma once

#include "ui/dynamic_color.h"

#include <QFont>
#include <QMargins>
#include <QWidget>

// A short text on a rounded fill (a badge, a count): one line, drawn in colour tokens.
class PillLabel : public QWidget
{
    Q_OBJECT

public:
    PillLabel(const QString &text, const QFont &font, const DynamicColor &foreground, const DynamicColor &fill,
              const QMargins &padding, qreal cornerRadius, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QFont m_font;
    DynamicColor m_foreground;
    DynamicColor m_fill;
    QMargins m_padding;
    qreal m_cornerRadius;
};
