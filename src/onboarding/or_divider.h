#pragma once

#include <QWidget>

// "OR" in a small pill between two thin lines: the cards above and below are alternatives.
class OrDivider : public QWidget
{
    Q_OBJECT

public:
    explicit OrDivider(QWidget *parent = nullptr);
};
