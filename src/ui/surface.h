#pragma once

#include "ui/drop_shadow.h"
#include "ui/dynamic_color.h"

#include <QWidget>

#include <optional>

class CardStyle;
class QVariantAnimation;

// A rounded shape filled with a colour token behind its children, optionally outlined and
// given a card's edge and shadows, or a shadow of its own. With shadows its contents margins leave
// room for them. A change of fill can be animated. Paints with the current scheme, so it follows a
// change of the scheme by itself.
//
//     auto *banner = (new Surface(Color::cardBackground(), 16))
//                        ->withCardStyle(CardStyle::shadowMedium())
//                        ->withOutline(Color::accentPrimary().withOpacity(0.2), 1);
class Surface : public QWidget
{
    Q_OBJECT

public:
    Surface(const DynamicColor &fill, qreal radius, QWidget *parent = nullptr);

    Surface *withOutline(const DynamicColor &color, qreal width);
    Surface *withCardStyle(const CardStyle &style);
    // Where the contents margins leave room for a shadow of withShadow.
    enum class ShadowRoom {
        // The shape keeps the full width its column gives it, in line with the cards beside it;
        // the shadow's soft sides fall within the shape's own width.
        aboveAndBelow,
        // A shape that stands alone: its shadow shows on every side.
        allSides,
    };

    // A shadow under the shape, with room for it in the contents margins.
    Surface *withShadow(const DropShadow &shadow, ShadowRoom room = ShadowRoom::aboveAndBelow);

    // The fill from now on, blended over the duration with the ease-in-out curve (at once for 0).
    void setFill(const DynamicColor &fill, int milliseconds = 0);
    const DynamicColor &fill() const { return m_fill; }

    // The shape's rectangle: the widget less the room for the shadows.
    QRectF shapeRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void leaveRoomFor(const QMarginsF &reach);

    DynamicColor m_fill;
    std::optional<DynamicColor> m_previousFill; // while a change of fill runs
    qreal m_radius;
    std::optional<DynamicColor> m_outline;
    qreal m_outlineWidth = 0;
    const CardStyle *m_cardStyle = nullptr;
    std::optional<DropShadow> m_shadow;
    QVariantAnimation *m_fillAnimation = nullptr;
};
