#pragma once

#include <QWidget>

// The sign-in screen's backdrop: the window colour with a violet glow rising from below.
class LoginBackground : public QWidget
{
    Q_OBJECT

public:
    explicit LoginBackground(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
