#pragma once

#include "ui/dynamic_color.h"

#include <QAbstractButton>
#include <QFont>
#include <QMargins>

#include <optional>

// A plain button drawn by the app: an optional symbol and a text in one colour token on a
// rounded fill in another, with the pointing-hand pointer. Padding and corner radius are the
// caller's. While disabled the fill shows at 60 % of its opacity; a button without a fill (an
// icon button) shows its label at 40 % instead.
//
//     auto *add = new FilledButton(QStringLiteral("Add"), SystemTextStyle::headline(),
//                                  DynamicColor::fixed(Qt::white), Color::accentPrimary());
//     add->setSymbol(QStringLiteral("plus"));
class FilledButton : public QAbstractButton
{
    Q_OBJECT

public:
    FilledButton(const QString &text, const QFont &font, const DynamicColor &foreground,
                 const std::optional<DynamicColor> &fill, QWidget *parent = nullptr);

    // A symbol before the text (or alone when the text is empty), at the font's pixel size
    // unless another is given.
    void setSymbol(const QString &symbolName, int pixelSize = 0);
    void setForeground(const DynamicColor &foreground);
    void setFill(const std::optional<DynamicColor> &fill);
    void setPadding(const QMargins &padding);
    void setCornerRadius(qreal radius);
    // Space between the symbol and the text.
    void setSpacing(int spacing);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int symbolSize() const;

    QFont m_font;
    DynamicColor m_foreground;
    std::optional<DynamicColor> m_fill;
    QString m_symbol;
    int m_symbolPixelSize = 0;
    QMargins m_padding{16, 8, 16, 8};
    qreal m_cornerRadius = 8;
    int m_spacing = 6;
};
