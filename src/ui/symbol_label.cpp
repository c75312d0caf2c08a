#include "ui/symbol_label.h"

#include "ui/symbol_icon.h"
#include "ui/theme_binding.h"

SymbolLabel::SymbolLabel(const QString &symbolName, int pixelSize, const DynamicColor &color, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(symbolName);
    ThemeBinding::bind(this, QStringLiteral("pixmap"), [this, symbolName, pixelSize, color](ColorScheme scheme) {
        setPixmap(SymbolIcon::pixmap(symbolName, pixelSize, color.resolve(scheme), devicePixelRatioF()));
    });
    setFixedSize(pixelSize, pixelSize);
}
