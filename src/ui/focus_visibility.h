#pragma once

#include <QObject>

// Whether the app shows where the keyboard focus is, one answer for every control, as desktop
// toolkits decide it: a press of the pointer hides the focus rings (the user sees what they
// clicked), a key press shows them again (the user is on the keyboard and needs to see where it
// is). Before any key is pressed they are hidden: at launch the user has not taken up the
// keyboard, and a ring on the control that happens to hold the focus would only distract.
class FocusVisibility : public QObject
{
    Q_OBJECT

public:
    // The app's one answer, watching the application's input from the first call on.
    static FocusVisibility &instance();

    bool isShown() const { return m_shown; }

Q_SIGNALS:
    void shownChanged(bool shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FocusVisibility();
    void setShown(bool shown);

    bool m_shown = false;
};
