#pragma once

#include <QAbstractButton>

// A button without any decoration of its own: what it shows is the widgets laid out inside it,
// and its whole rectangle, gaps included, takes the click. Subclasses may paint a background.
//
//     auto *row = new PlainButton;
//     auto *layout = new QHBoxLayout(row);
//     layout->addWidget(new SymbolLabel("chevron.left", 14, Color::textSecondary()));
//     connect(row, &PlainButton::clicked, ...);
class PlainButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr qreal kFocusRingRadius = 6;

    explicit PlainButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
