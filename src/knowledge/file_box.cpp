/*
 * Draws a clickable file box: a dashed rounded panel with an upload symbol above one line of text.
 * The constructor fixes the height and attaches a focus ring inside the dashes. setLine and
 * setHasError store the text, its kind and the error flag, then call update, so paintEvent redraws
 * from that state. paintEvent centres the symbol and text as one block.
 */
#include "knowledge/file_box.h"

#include "ui/color.h"
#include "ui/focus_ring.h"
#include "ui/symbol_icon.h"
#include "ui/system_text_style.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kHeight = 120;
constexpr qreal kRadius = 8;
constexpr qreal kOutlineWidth = 2;
constexpr qreal kDashLength = 6;
constexpr int kSymbolSize = 32;
constexpr int kSpacing = 12;
} // namespace

FileBox::FileBox(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("fileBox"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Return opens the file dialog as Space does. The ring lies just inside the dashes, never over
    // them nor over the symbol and the text.
    const int ringInset = int(kOutlineWidth) + 2;
    // With a 2-pixel outline the inset is 4, so the ring's radius is 8 - 4 = 4 and its corners
    // stay concentric with the dashed box.
    FocusRing::attach(this, kRadius - ringInset, QMargins(ringInset, ringInset, ringInset, ringInset));
}

void FileBox::setLine(const QString &text, bool isFileName)
{
    setText(text);
    m_isFileName = isFileName;
    update();
}

void FileBox::setHasError(bool hasError)
{
    m_hasError = hasError;
    update();
}

void FileBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The dashed box spans the whole button, its edges in line with the other fields' edges.
    const qreal inset = kOutlineWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    painter.fillPath(shape, Color::secondaryBackground().current());
    QPen outline(m_hasError ? Color::danger().current() : Color::borderPrimary().current(), kOutlineWidth);
    // Dash lengths are in units of the pen width: 6 / 2 = 3 widths, which gives 6-pixel dashes
    // with 6-pixel gaps.
    outline.setDashPattern({kDashLength / kOutlineWidth, kDashLength / kOutlineWidth});
    painter.setPen(outline);
    painter.drawPath(shape);

    const QFont font = SystemTextStyle::subheadline();
    const int lineHeight = QFontMetrics(font).height();
    // Centres symbol, spacing and text as one block. For example, a height of 120 and a line
    // height of 20 give a block of 32 + 12 + 20 = 64, so top = (120 - 64) / 2 = 28.
    const qreal top = (height() - (kSymbolSize + kSpacing + lineHeight)) / 2.0;
    SymbolIcon::paint(painter, QRectF((width() - kSymbolSize) / 2.0, top, kSymbolSize, kSymbolSize),
                      QStringLiteral("arrow.up.circle"), kSymbolSize, Color::textTertiary().current());
    painter.setFont(font);
    painter.setPen(m_isFileName ? Color::textPrimary().current() : Color::textSecondary().current());
    // The line keeps 12 pixels clear on each side, hence the width minus 24.
    const QRectF line(12, top + kSymbolSize + kSpacing, width() - 24, lineHeight);
    // Eliding in the middle keeps both the start and the end of a long file name visible within
    // the line's width.
    painter.drawText(line, Qt::AlignCenter, QFontMetrics(font).elidedText(text(), Qt::ElideMiddle, int(line.width())));
}

#include "moc_file_box.cpp"
