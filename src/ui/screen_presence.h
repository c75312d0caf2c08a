#pragma once

class QWidget;

// A page that works only while it is on screen (a refresh, a clock, a poll). The window's
// closing into the tray takes its pages off the screen; showing the window again puts them back,
// and each page then starts afresh. Both calls are idempotent: the page hears only of a change.
class ScreenPresence
{
public:
    void appear();
    void disappear();

    // Every such page inside root (root included) comes on screen / leaves it.
    static void appearWithin(const QWidget &root);
    static void disappearWithin(const QWidget &root);

protected:
    ~ScreenPresence() = default;
    virtual void cameOnScreen() = 0;
    // Nothing to stop by default: a page that only loads when it comes.
    virtual void leftScreen() { }

private:
    bool m_isOnScreen = false;
};
