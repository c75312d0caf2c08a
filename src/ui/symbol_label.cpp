#include "ui/symbol_label.h"

#include "ui/symbol_icon.h"

SymbolLabel::SymbolLabel(const QString &symbolName, int pixelSize, const QColor &color, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(symbolName);
    setPixmap(SymbolIcon::pixmap(symbolName, pixelSize, color, devicePixelRatioF()));
    setFixedSize(pixelSize, pixelSize);
}

#include "moc_symbol_label.cpp"
