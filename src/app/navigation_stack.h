#pragma once

#include <QWidget>

class QShortcut;
class QStackedLayout;

// A stack of pages: the root and the pages pushed on it. Only the top page is shown; pushed
// pages carry a "Back" link that pops them, as do Escape and Alt+Left while the keyboard is on
// the stack (the innermost stack that can go back takes them). A popped page is destroyed.
class NavigationStack : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of the root page.
    explicit NavigationStack(QWidget *root, QWidget *parent = nullptr);

    // Takes ownership of the page.
    void push(QWidget *page);
    void pop();

    int depth() const;
    QWidget *top() const;

private:
    // Pops the innermost stack around the focused widget that can go back.
    static void goBackFromFocus();
    void refreshBackKeys();

    QStackedLayout *m_stack;
    QList<QShortcut *> m_backKeys;
};
