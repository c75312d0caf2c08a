#pragma once

#include "ui/dynamic_color.h"

#include <QWidget>

#include <optional>

class QTimer;

// A circular activity indicator: a turning arc in the given colour while it is visible, in the
// palette's text colour until one is given.
class BusyIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit BusyIndicator(int diameter, QWidget *parent = nullptr);

    void setColor(const DynamicColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *m_timer;
    std::optional<DynamicColor> m_color;
    int m_angle = 0;
};
