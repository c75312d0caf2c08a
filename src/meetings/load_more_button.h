#pragma once

#include "ui/plain_button.h"

class BusyIndicator;
class StyledLabel;

// "Load more" under the meetings list: while a load runs it shows a progress indicator and
// "Loading..." and takes no clicks. Its fill turns elevated while the pointer is over it.
class LoadMoreButton : public PlainButton
{
    Q_OBJECT

public:
    explicit LoadMoreButton(QWidget *parent = nullptr);

    // Also sets the button's text() to what it shows.
    void setLoading(bool loading);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    BusyIndicator *m_progress;
    StyledLabel *m_label;
    bool m_hovered = false;
};
