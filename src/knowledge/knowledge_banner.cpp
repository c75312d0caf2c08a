/*
 * Shows a symbol and wrapped text in a row over a painted rounded panel with a drop shadow. The
 * panel is inset from the widget's edges by a fixed outer space, and the layout margins include
 * that space, so the shadow falls inside the widget and the content sits on the panel.
 */
#include "knowledge/knowledge_banner.h"

#include "ui/color.h"
#include "ui/drop_shadow.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"
#include "ui/system_text_style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kRadius = 8;
constexpr int kOuterSpace = 16;

// Built once on first use and shared by every banner.
const DropShadow &shadow()
{
    static const DropShadow value(QColor(0, 0, 0, 26), 10, QPointF(0, 4));
    return value;
}
} // namespace

KnowledgeBanner::KnowledgeBanner(const QString &symbol, const DynamicColor &symbolColor, QWidget *parent)
    : QWidget(parent)
    , m_text((new StyledLabel(QString(), SystemTextStyle::subheadline()))->color(Color::textPrimary())->wrapped())
{
    m_text->setObjectName(QStringLiteral("bannerText"));
    auto *row = new QHBoxLayout(this);
    // Margins are the outer space plus the panel's padding: 16 + 16 = 32 at the sides and 16 + 12
    // = 28 at the top and bottom. This places the content 16 and 12 pixels inside the panel.
    row->setContentsMargins(QMargins(kOuterSpace + 16, kOuterSpace + 12, kOuterSpace + 16, kOuterSpace + 12));
    row->setSpacing(12);
    row->addWidget(new SymbolLabel(symbol, 16, symbolColor));
    // The stretch factor gives the text all remaining width, so it wraps while the symbol keeps
    // its size.
    row->addWidget(m_text, 1);
}

void KnowledgeBanner::setText(const QString &text)
{
    m_text->setText(text);
}

QString KnowledgeBanner::text() const
{
    return m_text->text();
}

QRectF KnowledgeBanner::panelRect() const
{
    // Leaves 16 pixels on every side for the shadow that paintEvent draws around the panel.
    return QRectF(rect()).adjusted(kOuterSpace, kOuterSpace, -kOuterSpace, -kOuterSpace);
}

void KnowledgeBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = panelRect();
    shadow().paint(painter, panel, kRadius);
    QPainterPath shape;
    shape.addRoundedRect(panel, kRadius, kRadius);
    painter.fillPath(shape, Color::secondaryBackground().current());
}
