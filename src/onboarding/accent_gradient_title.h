#pragma once

#include "ui/styled_label.h"

class QTextLayout;

// A bold title filled with the accent colour fading to 80 % of it from its leading edge to its
// trailing one, wrapped and centred, its lines 10 points further apart than the font sets them.
class AccentGradientTitle final : public StyledLabel
{
    Q_OBJECT

public:
    static constexpr int kLineSpacing = 10;

    AccentGradientTitle(const QString &text, int pixelSize, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out in centred lines of that width; gives the height they take.
    int layOut(QTextLayout &layout, int width) const;
};
