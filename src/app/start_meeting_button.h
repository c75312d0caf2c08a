#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// "Start Meeting": white text on an accent-coloured rounded rectangle that brightens and grows
// slightly under the pointer.
class StartMeetingButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit StartMeetingButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    bool isHovered() const { return m_isHovered; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont labelFont() const;
    void setHovered(bool hovered);

    bool m_isHovered = false;
    // 0 at rest, 1 fully hovered; eases between the two.
    qreal m_hoverProgress = 0;
    QVariantAnimation *m_hoverAnimation;
};
