/*
 * Builds and paints the rounded card for one knowledge section: a header with symbol, title,
 * subtitle and an item-count pill, a divider, the column titles, another divider, then the
 * caller's row widgets with dividers between them. The count is taken from the number of rows
 * passed, so it is fixed when the card is built. paintEvent fills the card, repaints the header's
 * band in the app background and strokes the border, reading m_header's geometry as the layout has
 * placed it.
 */
#include "knowledge/knowledge_section_card.h"

#include "knowledge/knowledge_column_grid.h"
#include "ui/color.h"
#include "ui/divider.h"
#include "ui/pill_label.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"
#include "ui/system_text_style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr qreal kRadius = 12;

StyledLabel *columnTitle(const QString &text, Qt::Alignment alignment)
{
    auto *title = (new StyledLabel(text, SystemTextStyle::subheadline(QFont::DemiBold)))->color(Color::textSecondary());
    title->setAlignment(alignment | Qt::AlignVCenter);
    return title;
}

QWidget *sectionHeader(const QString &symbol, const DynamicColor &symbolColor, const QString &title, const QString &subtitle,
                       qsizetype count)
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("sectionHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(24, 16, 24, 16);
    row->setSpacing(12);
    row->addWidget(new SymbolLabel(symbol, 18, symbolColor));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = (new StyledLabel(title, SystemTextStyle::headline()))->color(Color::textPrimary());
    titleLabel->setObjectName(QStringLiteral("sectionTitle"));
    texts->addWidget(titleLabel);
    texts->addWidget((new StyledLabel(subtitle, SystemTextStyle::caption()))->color(Color::textSecondary()));
    row->addLayout(texts);
    row->addStretch();
    auto *countLabel = new PillLabel(KnowledgeSectionCard::itemCountText(count), SystemTextStyle::caption(), Color::textTertiary(),
                                     Color::secondaryBackground().withOpacity(0.5), QMargins(8, 4, 8, 4), 4);
    countLabel->setObjectName(QStringLiteral("itemCount"));
    row->addWidget(countLabel);
    return header;
}

QWidget *tableHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("tableHeader"));
    // The titles go through the same KnowledgeColumnGrid::row as each item row, so they align with
    // the columns below; only Actions is right-aligned, matching the row buttons that a stretch
    // pushes to the right.
    QHBoxLayout *columns = KnowledgeColumnGrid::row(columnTitle(QStringLiteral("Name"), Qt::AlignLeft),
                                                    columnTitle(QStringLiteral("Type"), Qt::AlignLeft),
                                                    columnTitle(QStringLiteral("Created"), Qt::AlignLeft),
                                                    columnTitle(QStringLiteral("Actions"), Qt::AlignRight));
    columns->setContentsMargins(0, 12, 0, 12);
    header->setLayout(columns);
    return header;
}
} // namespace

KnowledgeSectionCard::KnowledgeSectionCard(const QString &symbol, const DynamicColor &symbolColor, const QString &title,
                                           const QString &subtitle, const QList<QWidget *> &rows, QWidget *parent)
    : QWidget(parent)
    , m_header(sectionHeader(symbol, symbolColor, title, subtitle, rows.size()))
{
    // The card's object name is its title, so a section's card can be found by its title.
    setObjectName(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(new Divider);
    column->addWidget(tableHeader());
    column->addWidget(new Divider);
    // Dividers go only between rows, never after the last one; with no rows the card shows just
    // its headers and a count of "0 items".
    for (qsizetype index = 0; index < rows.size(); ++index) {
        column->addWidget(rows.at(index));
        if (index + 1 < rows.size())
            column->addWidget(new Divider);
    }
}

QString KnowledgeSectionCard::itemCountText(qsizetype count)
{
    // Only a count of exactly 1 drops the plural: 1 gives "1 item", while 0 and 2 give "0 items"
    // and "2 items".
    return QString::number(count) + QStringLiteral(" item") + (count == 1 ? QString() : QStringLiteral("s"));
}

void KnowledgeSectionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the 1-pixel border stroked along this path inside the widget, so
    // its edges are not clipped.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(shape, Color::secondaryBackground().current());
    QPainterPath headerBand;
    // Intersecting the header's rectangle with the rounded shape keeps the top corners rounded
    // when the band is filled; the border is drawn last, over both fills.
    headerBand.addRect(QRectF(m_header->geometry()));
    painter.fillPath(shape.intersected(headerBand), Color::appBackground().current());
    painter.setPen(QPen(Color::borderSecondary().current(), 1));
    painter.drawPath(shape);
}
