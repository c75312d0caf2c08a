#pragma once

#include "ui/rounded_panel.h"

class BusyIndicator;
class QLabel;
class QPushButton;

// One destructive action of the account settings: a symbol and title, what it does, and a
// red button that reads "Deleting..." with a small spinner while the action runs.
class DestructiveCard : public RoundedPanel
{
    Q_OBJECT

public:
    DestructiveCard(const QString &symbol, const QString &title, const QString &description, const QString &buttonText,
                    QWidget *parent = nullptr);

    void setInProgress(bool inProgress);
    QPushButton *button() const { return m_button; }

Q_SIGNALS:
    void requested();

private:
    QString m_buttonText;
    QPushButton *m_button;
    BusyIndicator *m_spinner;
    QLabel *m_buttonLabel;
};
