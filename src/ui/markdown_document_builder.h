#pragma once

#include "ui/markdown_theme.h"

#include <QFontMetricsF>
#include <QTextFormat>
#include <QVariantList>

#include <optional>

class QTextCursor;
class QTextDocument;
class QTextList;
struct cmark_node;

// Turns Markdown (GitHub-flavoured: autolinks, strikethrough, tables, tag filter, task lists)
// into the content of a QTextDocument styled by a theme. Text, code and raw HTML are inserted as
// plain text; nothing is interpreted as rich text. Decorations a text document cannot draw by
// itself are left as properties for the view: the bars of block quotes and the rounded
// backgrounds of code blocks.
//
// Whatever the input, the work stays bounded: a document holds at most kMaxTableCells table cells,
// kMaxImages images and kMaxListItems list items, a block each (what goes beyond is written as
// plain text: the list items that follow as one paragraph, each after its bullet or number, which
// lays out as fast as prose), and list items are added in runs of at most kItemsPerTextList per text list, since
// adding to a text list costs as much as the list is long. Numbered lists write their numbers as
// text, so they start where the input says.
class MarkdownDocumentBuilder
{
public:
    static constexpr int kMaxTableCells = 2'000;
    static constexpr int kMaxImages = 100;
    static constexpr int kMaxListItems = 2'000;
    static constexpr int kItemsPerTextList = 64;

    enum Property {
        // On blocks inside quotes: a list of [quote id, bar x] pairs, outermost first.
        kQuoteBarsProperty = QTextFormat::UserProperty + 1,
        // On code-block frames: the rounded background's colour and corner radius.
        kRoundedBackgroundProperty,
        kCornerRadiusProperty,
    };

    MarkdownDocumentBuilder(const MarkdownTheme &theme, QTextDocument &document);

    // Replaces the document's content with the rendering of markdown.
    void build(const QString &markdown);

private:
    // Where blocks go: how far quotes and lists have moved them in, and the quotes around them.
    struct Container
    {
        qreal quoteInset = 0;
        int listIndent = 0;
        bool tightList = false;
        QVariantList quoteBars;
    };

    // A list being built. Bulleted lists go into text lists, a new one every kItemsPerTextList
    // items; numbered lists start each item with its number, measured in the item's text format
    // (the metrics of the last one kept, since items of a list mostly share it).
    struct ListState
    {
        QTextListFormat format;
        QTextList *list = nullptr;
        int itemsInList = 0;
        bool numbered = false;
        int number = 1;
        QChar delimiter = u'.';
        QTextBlockFormat::MarkerType marker = QTextBlockFormat::MarkerType::NoMarker;
        QTextCharFormat numberFormat;
        std::optional<QFontMetricsF> numberMetrics;
    };

    void buildBlocks(cmark_node *parent, const Container &container);
    void buildBlock(cmark_node *node, const Container &container);
    void buildParagraph(cmark_node *node, const Container &container);
    void buildHeading(cmark_node *node, const Container &container);
    void buildQuote(cmark_node *node, const Container &container);
    void buildList(cmark_node *node, const Container &container);
    // The items from firstItem on, as one paragraph.
    void buildListItemsAsText(cmark_node *firstItem, const ListState &list, const Container &container);
    void buildCodeBlock(cmark_node *node, const Container &container);
    void buildThematicBreak(const Container &container);
    void buildTable(cmark_node *node, const Container &container);
    void buildTableAsText(cmark_node *node, const Container &container);
    // What starts a list item's first block: its number (numbered lists), the hanging indent
    // and the text list the block joins when it is inserted (bulleted lists).
    QString prepareListItem(ListState &item, QTextBlockFormat &format, const QTextCharFormat &charFormat);
    void finishListItem(ListState &item, const QString &number, const QTextCharFormat &charFormat);
    void buildInlines(cmark_node *parent, const QTextCharFormat &format);
    void buildInline(cmark_node *node, const QTextCharFormat &format);

    // Starts a new block (or takes the empty one the document or a frame left) with the format.
    void startBlock(QTextBlockFormat format, const Container &container, const QTextCharFormat &charFormat);
    // Frames and tables need a block before them: an unused one is folded away.
    void prepareForFrame();
    void leaveFrame(int lastPosition);
    void collapseFreshBlock();
    const QTextCharFormat &textFormat() const { return m_textFormat; }
    qreal leftEdge(const Container &container) const;
    void widenMargins(int firstBlockNumber, qreal top, qreal bottom);

    const MarkdownTheme &m_theme;
    QTextDocument &m_document;
    QTextCursor *m_cursor = nullptr;
    // The body text's format, made once per build (a font lookup is not cheap).
    QTextCharFormat m_textFormat;
    // The cursor's block is empty and unused: the next block takes it over.
    bool m_blockIsFresh = false;
    int m_nextQuoteId = 0;
    // How deeply the node being built is nested.
    int m_depth = 0;
    int m_tableCells = 0;
    int m_images = 0;
    int m_listItems = 0;
    // The list whose next item is waiting for its first block.
    ListState *m_pendingItem = nullptr;
};
