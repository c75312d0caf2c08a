#pragma once

#include "ui/dynamic_color.h"

#include <QPushButton>

// Underlined text in one colour that acts as a button, with the pointing-hand pointer. It keeps
// 3 pixels above and below its text and 6 beside it for its focus ring.
class LinkButton : public QPushButton
{
    Q_OBJECT

public:
    static constexpr int kSidePadding = 6;

    LinkButton(const QString &text, const DynamicColor &color, int pixelSize, QWidget *parent = nullptr);

    // The room beside the text; in running text, punctuation that follows a link sits closer
    // than a word does (still clear of the ring's width).
    void setSidePadding(int leading, int trailing);

private:
    DynamicColor m_color;
    int m_pixelSize;
};
