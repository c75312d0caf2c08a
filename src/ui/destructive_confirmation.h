#pragma once

#include <QString>

class QMessageBox;
class QPushButton;
class QWidget;

// The question before something that cannot be undone: the title, the message (plain text),
// "Cancel" and the confirming button. Cancel is the default and the escape button, and has the
// focus, so neither Enter nor Escape ever confirms. Opened over `parent`, deleted when closed.
class DestructiveConfirmation
{
public:
    DestructiveConfirmation(const QString &title, const QString &message, const QString &confirmText, QWidget *parent);

    QMessageBox *box() const { return m_box; }
    QPushButton *confirmButton() const { return m_confirm; }
    // Shows it; `finished` of the box tells the answer (confirmed when confirmButton was clicked).
    void open();

private:
    QMessageBox *m_box;
    QPushButton *m_confirm;
};
