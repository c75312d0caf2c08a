#pragma once

#include <QWidget>

class QVBoxLayout;

// The frame of a detail page's loading and error views: on the app background, a top row with
// the page's back button, and the view's centre block in the middle of the remaining height.
// The block spans the page's width, so that wrapped text in it is measured at the width it is
// drawn at; the block centres its own parts.
class StatePage : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of both.
    StatePage(QWidget *backButton, QWidget *centreBlock, QWidget *parent = nullptr);

    // A centre block: a column without margins whose parts stand `spacing` apart; `column` is
    // set to its layout.
    static QWidget *centreBlock(int spacing, QVBoxLayout *&column);
};
