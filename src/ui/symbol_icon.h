#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

// Draws the symbols of SymbolTable from the Material Design Icons font at a pixel size and colour,
// and "sidebar.left", which the font lacks, drawn in strokes.
// A name not in the table draws nothing.
class SymbolIcon
{
public:
    // The icon font at a pixel size (the em size the glyph is drawn in).
    static QFont font(int pixelSize);
    // The glyph as text in the icon font; empty for an unknown name.
    static QString glyph(const QString &symbolName);

    static QPixmap pixmap(const QString &symbolName, int pixelSize, const QColor &color,
                          qreal devicePixelRatio = 1.0);
    // An icon with pixmaps for normal and double-density screens.
    static QIcon icon(const QString &symbolName, int pixelSize, const QColor &color);
    // Draws the glyph centred in the rectangle.
    static void paint(QPainter &painter, const QRectF &rect, const QString &symbolName, int pixelSize,
                      const QColor &color);
};
