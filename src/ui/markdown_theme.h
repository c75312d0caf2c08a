#pragma once

#include "platform/appearance/color_scheme.h"

#include <QColor>
#include <QFont>

// How Markdown is styled, in the light or the dark scheme. Sizes and margins are pixels.
struct MarkdownTheme
{
    struct Heading
    {
        int pixelSize;
        QFont::Weight weight;
        qreal marginTop;
        qreal marginBottom;
    };

    static MarkdownTheme forScheme(ColorScheme scheme);

    // All text.
    QColor text;
    int textPixelSize = 14;

    // Inline code, relative to the text around it.
    qreal inlineCodeScale = 0.9;
    QColor inlineCodeForeground;
    QColor inlineCodeBackground;

    QColor link;

    // Levels 1 to 3; deeper headings are body text.
    Heading headings[3] = {{24, QFont::Bold, 16, 8}, {20, QFont::DemiBold, 12, 6}, {18, QFont::DemiBold, 12, 6}};

    // Extra space between the lines of a paragraph, relative to its font size.
    qreal paragraphLineSpacing = 0.2;
    qreal paragraphMarginBottom = 12;

    QColor quoteBar;
    qreal quoteBarWidth = 3;
    qreal quotePadding = 12;
    qreal quoteMargin = 8;

    int codeBlockPixelSize = 12;
    QColor codeBlockForeground;
    QColor codeBlockBackground;
    qreal codeBlockPadding = 12;
    qreal codeBlockCornerRadius = 8;
    qreal codeBlockMargin = 8;

    qreal listItemMarginTop = 4;

    QColor tableBorder;
    qreal tableCellPadding = 6;
};
