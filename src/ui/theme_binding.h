#pragma once

#include "platform/appearance/color_scheme.h"
#include "ui/dynamic_color.h"

#include <QList>
#include <QPalette>
#include <QString>

#include <functional>
#include <initializer_list>

class QAbstractButton;
class QObject;
class QWidget;

// Keeps what a widget shows in the colours of the current scheme without making it anew, so a
// change of the scheme keeps typed text, scroll positions, open sheets and running work.
//
// A binding resolves its tokens now and again after every change of the colour scheme, for as
// long as its object lives. Bindings are named per object: binding a name again replaces the
// earlier binding (a label that turns red on error simply binds its colour again).
//
//     ThemeBinding::bindPalette(this, QPalette::Window, Color::appBackground());
//     ThemeBinding::bindStyleSheet(button, "QPushButton { color: %1; border: 1px solid %2; }",
//                                  {Color::textPrimary(), Color::borderPrimary()});
//     ThemeBinding::bind(label, "pixmap", [label](ColorScheme scheme) {
//         label->setPixmap(SymbolIcon::pixmap("gear", 16, Color::textSecondary().resolve(scheme)));
//     });
//
// Widgets that paint themselves need no binding: they resolve tokens while painting
// (`token.current()`), and every window is painted again after a change (Appearance).
// Bindings follow the app's appearance (Appearance::shared()) as it is when they are made.
namespace ThemeBinding {

using Apply = std::function<void(ColorScheme)>;

// The general form: apply runs now and after every change of the scheme.
void bind(QObject *object, const QString &name, Apply apply);

// The widget's palette role in the token's colour; the other roles stay as they are.
void bindPalette(QWidget *widget, QPalette::ColorRole role, const DynamicColor &token);
void bindPalette(QWidget *widget, std::initializer_list<QPalette::ColorRole> roles, const DynamicColor &token);

// The widget's style sheet, with %1, %2, ... replaced by the tokens' colours (#AARRGGBB), in
// order. Other placeholders are filled before binding: .arg(pixelSize) leaves %2 for a token.
void bindStyleSheet(QWidget *widget, const QString &styleSheet, const QList<DynamicColor> &tokens);

// The button's icon: the symbol at the pixel size in the token's colour.
void bindIcon(QAbstractButton *button, const QString &symbolName, int pixelSize, const DynamicColor &token);

} // namespace ThemeBinding
