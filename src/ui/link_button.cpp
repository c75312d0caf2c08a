#include "ui/link_button.h"

LinkButton::LinkButton(const QString &text, const QColor &color, int pixelSize, QWidget *parent)
    : QPushButton(text, parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; font-size: %1px; text-decoration: underline; color: %2; }")
                      .arg(pixelSize)
                      .arg(color.name(QColor::HexArgb)));
}

#include "moc_link_button.cpp"
