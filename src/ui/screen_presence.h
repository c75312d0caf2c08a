#pragma once

class QWidget;

// A page that works only while it is on screen (a refresh, a clock, a poll). The window's
// closing into the tray takes its pages off the screen; showing the window again puts them back,
// and each page then starts afresh. Both calls are idempotent.
class ScreenPresence
{
public:
    virtual void appear() = 0;
    virtual void disappear() = 0;

    // Every such page inside root (root included) comes on screen / leaves it.
    static void appearWithin(const QWidget &root);
    static void disappearWithin(const QWidget &root);

protected:
    ~ScreenPresence() = default;
};
