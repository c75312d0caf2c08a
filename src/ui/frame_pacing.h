#pragma once

class QVariantAnimation;
class QWidget;

// Keeps a running animation's clock in step with the frames its canvas puts on the screen: it never
// runs further than one step past the last frame drawn (its start counting as one), so however
// long the first frame takes to come (a large page laid out and pictured anew on a busy machine) it
// shows little of the change, and a change always shows at least kLeastFrames steps, also when a
// frame takes longer than the change itself. Then it takes longer than its duration. A canvas out
// of sight lets the clock run on its own.
class FramePacing
{
public:
    static constexpr int kLeastFrames = 6;

    // Neither is owned; both outlive the pacing.
    FramePacing(QVariantAnimation &animation, const QWidget &canvas);

    // The canvas draws the animation's current time now (called from its paint event).
    void frameDrawn();
    // Called first when the animation's value changed: a clock that ran too far is set back to
    // one step past the last frame drawn (which changes the value again, to that step's), and then
    // this gives true: the value that came is not to be shown.
    bool holdBack();

private:
    // Whether the canvas is drawn in a window on the screen: some of it unobscured, or, while it
    // has no height yet, its place (a line) in the visible part of its parent.
    bool isOnScreen() const;

    QVariantAnimation &m_animation;
    const QWidget &m_canvas;
    int m_shownTime = 0; // the clock's time at the last frame drawn
};
