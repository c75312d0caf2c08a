#pragma once

#include <QWidget>

class QVariantAnimation;

// The tutorial's page dots: one capsule 8 high per page, the current one 24 wide in the accent
// colour, the others 8 wide in the tertiary text colour at 0.3. A change of page moves the width
// and the colour from the old dot to the new one on a spring.
class PageDots : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 8;
    static constexpr int kCurrentWidth = 24;
    static constexpr int kSpacing = 6;

    explicit PageDots(QWidget *parent = nullptr);

    // At once, without animation.
    void setPages(int count, int current);
    // Animated from the page shown now.
    void moveTo(int current);

    int current() const { return m_current; }
    // Where the dot of that page is drawn now.
    QRectF dotRect(int page) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // How far the dot of that page is from a plain dot (0) towards the current one (1).
    qreal emphasis(int page) const;

    int m_count = 0;
    int m_current = 0;
    int m_previous = 0;
    QVariantAnimation *m_animation;
};
