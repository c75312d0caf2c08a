/*
 * Draws a filled circle as wide as the look's diameter, which is also the widget's fixed size,
 * with the look's symbol centred on it; both colours are resolved when it paints.
 */
#include "ui/symbol_badge.h"

#include "ui/symbol_icon.h"

#include <QPainter>

SymbolBadge::SymbolBadge(Look look, QWidget *parent)
    : QWidget(parent)
    , m_look(std::move(look))
{
    setFixedSize(m_look.diameter, m_look.diameter);
}

void SymbolBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_look.fill.current());
    painter.drawEllipse(QRectF(rect()));
    SymbolIcon::paint(painter, QRectF(rect()), m_look.symbol, m_look.symbolSize, m_look.symbolColor.current());
}

#include "moc_symbol_badge.cpp"
