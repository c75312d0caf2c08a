/*
 * Builds the view once from a MeetingKnowledgeAnalysis: a title, then up to two boxes from
 * analysisBox(), which differ only in tint, symbol, title and the rows passed in. Each gap becomes
 * a bulleted line that wraps. Each discovered item becomes a card with a category capsule, its
 * content and an optional quote. hasContent() uses the same two emptiness tests as the
 * constructor, so a view built only when it returns true always shows at least one box.
 */
#include "meetings/knowledge_analysis_view.h"

#include "ui/color.h"
#include "ui/font.h"
#include "ui/rounded_panel.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The item's category on a capsule in the subtle accent, drawn also when the category is empty.
class CategoryChip : public QWidget
{
public:
    explicit CategoryChip(const QString &category)
    {
        setObjectName(QStringLiteral("category"));
        // The chip itself carries the category as its accessible name, not only its child label.
        setAccessibleName(category);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 4, 8, 4);
        layout->addWidget((new StyledLabel(category, Font::labelTiny()))->color(Color::accentPrimary()));
        // Fixed in both directions, so the capsule hugs its label instead of stretching across the
        // card.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color::accentSubtle().current());
        // A radius of half the height makes fully round ends: a chip 22 pixels high gets radius
        // 11.
        const qreal radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
};

// A box of the analysis: a header with a symbol and a title over its rows, on a tinted panel.
RoundedPanel *analysisBox(const QString &objectName, const DynamicColor &tint, const QString &symbolName,
                          const QString &title, QVBoxLayout *rows)
{
    // The panel's fill is the tint at 5% opacity, and the same tint colours the header's symbol,
    // giving each box one colour.
    auto *box = new RoundedPanel(tint.withOpacity(0.05), 8);
    box->setObjectName(objectName);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SymbolLabel(symbolName, 16, tint), 0, Qt::AlignVCenter);
    header->addWidget((new StyledLabel(title, Font::subheading()))->color(Color::textPrimary()), 0, Qt::AlignVCenter);
    header->addStretch();
    column->addLayout(header);
    // The caller builds the rows layout, and the box takes it over here.
    column->addLayout(rows);
    return box;
}

QWidget *gapsBox(const QList<QString> &gaps)
{
    auto *rows = new QVBoxLayout;
    rows->setSpacing(8);
    for (const QString &gap : gaps) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        // The bullet is a separate label aligned to the top, so it stays beside the first line
        // when the text wraps onto several lines.
        row->addWidget((new StyledLabel(QStringLiteral("•"), Font::bodyMedium()))->color(Color::textSecondary()), 0, Qt::AlignTop);
        auto *text = (new StyledLabel(gap, Font::bodyMedium()))->color(Color::textPrimary())->wrapped();
        text->setObjectName(QStringLiteral("gap"));
        // Stretch 1 gives the text the rest of the row's width to wrap within.
        row->addWidget(text, 1, Qt::AlignTop);
        rows->addLayout(row);
    }
    return analysisBox(QStringLiteral("knowledgeGaps"), Color::warning(), QStringLiteral("questionmark.circle.fill"),
                       QStringLiteral("Knowledge Gaps"), rows);
}

QWidget *itemCard(const DiscoveredKnowledgeItem &item)
{
    auto *card = new RoundedPanel(Color::cardBackground(), 8);
    card->setObjectName(QStringLiteral("knowledgeItem"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(new CategoryChip(item.category), 0, Qt::AlignLeft);
    auto *content = (new StyledLabel(item.content, Font::bodyMedium()))->color(Color::textPrimary())->wrapped();
    content->setObjectName(QStringLiteral("content"));
    column->addWidget(content);
    // An empty quote adds no label at all, rather than a pair of empty quotation marks.
    if (!item.supportingQuote.isEmpty()) {
        QFont italic = Font::bodySmall();
        italic.setItalic(true);
        auto *quote = (new StyledLabel(QLatin1Char('"') + item.supportingQuote + QLatin1Char('"'), italic))
                          ->color(Color::textSecondary())
                          ->wrapped();
        quote->setObjectName(QStringLiteral("quote"));
        // The 12-pixel left margin sets the quote in from the content above it.
        quote->setContentsMargins(12, 0, 0, 0);
        column->addWidget(quote);
    }
    return card;
}

QWidget *discoveredBox(const QList<DiscoveredKnowledgeItem> &items)
{
    auto *rows = new QVBoxLayout;
    rows->setSpacing(12);
    for (const DiscoveredKnowledgeItem &item : items)
        rows->addWidget(itemCard(item));
    return analysisBox(QStringLiteral("discoveredKnowledge"), Color::success(), QStringLiteral("lightbulb.fill"),
                       QStringLiteral("Discovered Knowledge"), rows);
}

} // namespace

KnowledgeAnalysisView::KnowledgeAnalysisView(const MeetingKnowledgeAnalysis &analysis, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("knowledgeAnalysis"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *title = (new StyledLabel(QStringLiteral("Knowledge Analysis"), Font::heading3()))->color(Color::textPrimary());
    title->setObjectName(QStringLiteral("knowledgeAnalysisTitle"));
    column->addWidget(title);
    // Each box is added only when its list has entries, with the gaps first.
    if (!analysis.discoveredKnowledgeGaps.isEmpty())
        column->addWidget(gapsBox(analysis.discoveredKnowledgeGaps));
    if (!analysis.discoveredNewKnowledgeItems.isEmpty())
        column->addWidget(discoveredBox(analysis.discoveredNewKnowledgeItems));
}

bool KnowledgeAnalysisView::hasContent(const MeetingKnowledgeAnalysis &analysis)
{
    // True when either list has at least one entry, the same tests the constructor uses to add a
    // box.
    return !analysis.discoveredKnowledgeGaps.isEmpty() || !analysis.discoveredNewKnowledgeItems.isEmpty();
}
