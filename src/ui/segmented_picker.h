#pragma once

#include <QStringList>
#include <QWidget>

// A row of mutually exclusive segments, one of them chosen, as the desktop's segmented control:
// the chosen segment raised on a card, the others plain. Clicking a segment chooses it.
class SegmentedPicker : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedPicker(QStringList segments, QWidget *parent = nullptr);

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    const QStringList &segments() const { return m_segments; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Left and Right choose the segment beside; Space, Enter and Return the next one, round.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF segmentRect(int index) const;

    QStringList m_segments;
    int m_currentIndex = 0;
};
