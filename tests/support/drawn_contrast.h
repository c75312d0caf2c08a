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

// The pixel of `part`'s drawn text (a label or a button inside `view`) that stands out most from
// what is drawn around it: of the pixels in `area` (part's own rectangle shrunk by `inset`), the
// one of the strongest contrast with the pixel at that area's top left corner (no letter there).
// For text drawn in one colour that is the colour itself, where a stroke covers whole pixels.
struct DrawnInk
{
    QRgb ink;
    QRgb background;
    double contrast() const { return ::contrast(ink, background); }
};

inline DrawnInk strongestInk(QWidget &view, const QWidget &part, int inset = 0)
{
    const QImage drawn = view.grab().toImage();
    const QRect area = QRect(part.mapTo(&view, QPoint(0, 0)), part.size()).adjusted(inset, inset, -inset, -inset);
    DrawnInk found{drawn.pixel(area.topLeft()), drawn.pixel(area.topLeft())};
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (contrast(drawn.pixel(x, y), found.background) > found.contrast())
                found.ink = drawn.pixel(x, y);
        }
    }
    return found;
}

// How the drawn text of `part` stands out from what is drawn around it (see strongestInk).
inline double drawnContrast(QWidget &view, const QWidget &part, int inset = 0)
{
    return strongestInk(view, part, inset).contrast();
}
