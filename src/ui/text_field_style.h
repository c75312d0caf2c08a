#pragma once

#include "ui/dynamic_color.h"

#include <QFont>
#include <QString>

class QLineEdit;
class QWidget;

// The look of the app's text fields: a drawn background and border with rounded corners, the
// accent border while focused, the tertiary text colour for placeholders, everything at half
// opacity while disabled.
namespace TextFieldStyle {

// `type` is the field's class name in the style sheet ("QLineEdit", "QPlainTextEdit").
void apply(QWidget *field, const QString &type, int padding, const QFont &font,
           const DynamicColor &fill);

// A one-line field with its placeholder in that look.
QLineEdit *lineField(const QString &placeholder, int padding, const QFont &font, const DynamicColor &fill);

} // namespace TextFieldStyle
