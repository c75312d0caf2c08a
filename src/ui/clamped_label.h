#pragma once

#include "ui/styled_label.h"

#include <QStringList>

// A wrapped plain-text label of at most a number of lines; text beyond them ends the last line
// with an ellipsis.
class ClampedLabel : public StyledLabel
{
    Q_OBJECT

public:
    ClampedLabel(const QString &text, const QFont &font, int maxLines, QWidget *parent = nullptr);

    int maxLines() const { return m_maxLines; }

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The width the text takes on one line, in whole pixels.
    int oneLineWidth() const;
    // The lines the text takes at that width, at most maxLines, the last one elided when cut.
    QStringList linesFor(int width) const;

    int m_maxLines;
};
