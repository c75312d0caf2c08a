#pragma once

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>

inline double relativeLuminance(QRgb colour)
{
    const auto channel = [](int value) {
        const double share = value / 255.0;
        return share <= 0.03928 ? share / 12.92 : std::pow((share + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
}

inline double contrast(QRgb first, QRgb second)
{
    const double one = relativeLuminance(first);
    const double other = relativeLuminance(second);
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

// How the drawn text of `part` (a label or a button inside `view`) stands out from what is drawn
// around it: the contrast of the strongest pixel in `area` (part's own rectangle shrunk by
// `inset`) with the pixel at that area's top left corner (no letter there).
inline double drawnContrast(QWidget &view, const QWidget &part, int inset = 0)
{
    const QImage drawn = view.grab().toImage();
    const QRect area = QRect(part.mapTo(&view, QPoint(0, 0)), part.size()).adjusted(inset, inset, -inset, -inset);
    const QRgb background = drawn.pixel(area.topLeft());
    double strongest = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = std::max(strongest, contrast(drawn.pixel(x, y), background));
    }
    return strongest;
}
