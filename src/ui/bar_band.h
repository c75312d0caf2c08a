#pragma once

#include <QWidget>

// The band behind a detail page's bars (its tab bar, its picker): the secondary background
// across the whole width, with a faint line of gray along the bottom edge.
class BarBand : public QWidget
{
    Q_OBJECT

public:
    explicit BarBand(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
