#pragma once

#include <QAbstractButton>

// The wide, pill-shaped light button of the onboarding screens, 50 high; the same colours in
// both schemes; a darker fill and the pointing hand while the pointer is over it.
class TestModeButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TestModeButton(const QString &title, QWidget *parent = nullptr);

    bool isHovered() const { return m_isHovered; }
    // Drawn at half opacity; whether it is enabled is a matter of its own.
    void setFaded(bool faded);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovered(bool hovered);

    bool m_isHovered = false;
    bool m_isFaded = false;
};
