#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// A glass button in one of three tints. It looks pressed from the moment the pointer goes down
// on it until the pointer is released, wherever that happens; a click (release on the button)
// emits clicked(). Pressing deepens the tint, shrinks the button to 0.98 and, for the primary
// kind, tightens its accent glow, animated with an ease-out of 0.15 seconds. The contents
// margins leave room for the glow; the button itself is buttonRect().
class LiquidGlassButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(bool isPressed READ isPressed NOTIFY isPressedChanged)

public:
    enum class Kind { primary, destructive, neutral };

    static constexpr int kAnimationMilliseconds = 150;

    LiquidGlassButton(Kind kind, const QString &text, const QString &symbolName = {}, qreal cornerRadius = 12,
                      QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    qreal cornerRadius() const { return m_cornerRadius; }
    const QString &symbolName() const { return m_symbolName; }
    bool isPressed() const { return m_isPressed; }

    // What is drawn now, following the press animation.
    QColor tint() const;
    qreal tintOpacity() const;
    qreal scale() const;
    // The glow under the button: the accent colour at 0.25 for the primary kind, clear otherwise.
    QColor glowColor() const;
    qreal glowRadius() const;

    QRectF buttonRect() const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void isPressedChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void setPressed(bool pressed);
    qreal pressProgress() const;

    Kind m_kind;
    QString m_symbolName;
    qreal m_cornerRadius;
    bool m_isPressed = false;
    QVariantAnimation *m_pressAnimation;
};
