#pragma once

#include <QWidget>

#include <functional>

class QVBoxLayout;

// Holds one screen at a time. Showing a screen of another kind destroys the current one, which
// fades out as the new one fades in (a cross-fade of their pictures); asking again for the kind
// on screen keeps it as it is. The focus that went with the old screen moves to the new one's
// first control.
class ScreenSwitcher : public QWidget
{
    Q_OBJECT

public:
    using Factory = std::function<QWidget *(QWidget *parent)>;

    // A duration of 0 switches without animation.
    explicit ScreenSwitcher(int fadeMilliseconds, QWidget *parent = nullptr);

    void showScreen(int kind, const Factory &factory);

    int currentKind() const { return m_kind; }
    QWidget *currentScreen() const { return m_screen; }

private:
    void focusNewScreen();

    int m_fadeMilliseconds;
    QVBoxLayout *m_layout;
    QWidget *m_screen = nullptr;
    int m_kind = -1;
};
