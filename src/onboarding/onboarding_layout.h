#pragma once

#include "ui/scroll_area.h"

// The frame of the onboarding screens and set-up sheets: the app's background over the whole
// window and a vertically scrolling column, centred, at most 672 wide, with 32 above and below
// and 24 at the sides.
class OnboardingLayout : public ScrollArea
{
    Q_OBJECT

public:
    static constexpr int kMaximumContentWidth = 672;

    explicit OnboardingLayout(QWidget *content, QWidget *parent = nullptr);
};
