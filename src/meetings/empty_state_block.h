#pragma once

#include <QWidget>

// The placeholder of a meeting tab without content: a large symbol, a title and a centred message.
class EmptyStateBlock : public QWidget
{
    Q_OBJECT

public:
    EmptyStateBlock(const QString &symbolName, const QString &title, const QString &message, QWidget *parent = nullptr);
};
