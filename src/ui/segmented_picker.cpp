/*
 * Draws a row of equal-width text segments on a rounded track and marks the chosen one with a
 * card-coloured thumb. Clicks, arrow keys and activation keys all go through setCurrentIndex,
 * which ignores an index that is out of range or unchanged, and otherwise repaints and emits
 * currentIndexChanged.
 */
#include "ui/segmented_picker.h"

#include "ui/color.h"
#include "ui/focus_ring.h"
#include "ui/font.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kRadius = 6;
constexpr qreal kInset = 2;
constexpr int kSegmentPadding = 16;
constexpr int kHeight = 28;

QFont segmentFont()
{
    return Font::system(12, QFont::Medium);
}
} // namespace

SegmentedPicker::SegmentedPicker(QStringList segments, QWidget *parent)
    : QWidget(parent)
    , m_segments(std::move(segments))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    FocusRing::attach(this, kRadius);
}

void SegmentedPicker::setCurrentIndex(int index)
{
    // Left on the first segment asks for -1 and Right on the last for size(); both are dropped
    // here, so the arrows stop at the ends instead of wrapping.
    if (index < 0 || index >= m_segments.size() || index == m_currentIndex)
        return;
    m_currentIndex = index;
    update();
    Q_EMIT currentIndexChanged(index);
}

QSize SegmentedPicker::sizeHint() const
{
    const QFontMetrics metrics(segmentFont());
    int widest = 0;
    for (const QString &segment : m_segments)
        widest = std::max(widest, metrics.horizontalAdvance(segment));
    // Every segment is as wide as the widest label plus 16 on each side: labels 40 and 60 wide
    // give 2 × (60 + 32) = 184.
    return QSize(int(m_segments.size()) * (widest + 2 * kSegmentPadding), kHeight);
}

QRectF SegmentedPicker::segmentRect(int index) const
{
    const QRectF inner = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    // The max keeps the division defined when there are no segments.
    const qreal width = inner.width() / std::max<qsizetype>(1, m_segments.size());
    return QRectF(inner.left() + index * width, inner.top(), width, inner.height());
}

void SegmentedPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(track, Color::secondaryBackground().current());
    painter.setPen(QPen(Color::borderPrimary().withOpacity(0.5).current(), 1));
    painter.drawPath(track);

    painter.setFont(segmentFont());
    for (int index = 0; index < m_segments.size(); ++index) {
        const QRectF segment = segmentRect(index);
        const bool chosen = index == m_currentIndex;
        if (chosen) {
            QPainterPath thumb;
            // The thumb sits 2 inside the track, so its radius is 6 − 2 = 4 to stay concentric
            // with the track's corners.
            thumb.addRoundedRect(segment, kRadius - kInset, kRadius - kInset);
            painter.fillPath(thumb, Color::cardBackground().current());
        }
        painter.setPen(chosen ? Color::textPrimary().current() : Color::textSecondary().current());
        painter.drawText(segment, Qt::AlignCenter, m_segments.at(index));
    }
}

void SegmentedPicker::mouseReleaseEvent(QMouseEvent *event)
{
    for (int index = 0; index < m_segments.size(); ++index) {
        // A release on the inset border, outside every segment, chooses nothing.
        if (segmentRect(index).contains(event->position())) {
            setCurrentIndex(index);
            return;
        }
    }
}

void SegmentedPicker::keyPressEvent(QKeyEvent *event)
{
    const qsizetype count = m_segments.size();
    switch (event->key()) {
    case Qt::Key_Left:
        setCurrentIndex(m_currentIndex - 1);
        break;
    case Qt::Key_Right:
        setCurrentIndex(m_currentIndex + 1);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (count > 0)
            setCurrentIndex(int((m_currentIndex + 1) % count));
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

#include "moc_segmented_picker.cpp"
