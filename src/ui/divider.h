#pragma once

#include <QFrame>

// A thin horizontal line between parts of a screen, in the scheme's separator colour.
class Divider : public QFrame
{
    Q_OBJECT

public:
    explicit Divider(QWidget *parent = nullptr);
};
