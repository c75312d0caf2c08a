#pragma once

#include <QPushButton>

// One of the sidebar's account actions: a symbol and a text across the whole row.
class AccountActionButton : public QPushButton
{
    Q_OBJECT

public:
    AccountActionButton(const QString &symbol, const QString &text, QWidget *parent = nullptr);
};
