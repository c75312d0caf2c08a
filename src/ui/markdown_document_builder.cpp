/*
 * Parses Markdown with cmark-gfm and its table, task-list, strikethrough, autolink and tag-filter
 * extensions. It then walks the tree, writing blocks, list items, code frames and tables into a
 * QTextDocument through one cursor. State shared across the walk includes m_cursor (redirected
 * into table cells), m_blockIsFresh (the cursor's block is empty and waits to be reused by the
 * next block), m_pendingItem (a list item whose first block is not yet started) and the depth
 * counter. Budgets for nesting, table cells, images and list items switch deeper or further
 * content to plain text. build resets everything, so one builder can run repeatedly.
 */
#include "ui/markdown_document_builder.h"

#include "ui/font.h"
#include "ui/markdown_image_loader.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstring>
#include <memory>

namespace {

// A name that is not registered is skipped, and parsing goes on without that extension.
constexpr const char *kExtensions[] = {"autolink", "strikethrough", "table", "tagfilter", "tasklist"};
// One list level's indent in pixels. leftEdge uses it too, so frames and tables line up with list
// text.
constexpr qreal kIndentWidth = 28;
// Quotes, lists and inline styles nested deeper than this are drawn as their plain text.
constexpr int kMaxNesting = 32;

struct ParserDeleter
{
    void operator()(cmark_parser *parser) const { cmark_parser_free(parser); }
};

struct NodeDeleter
{
    void operator()(cmark_node *node) const { cmark_node_free(node); }
};

// The extensions must be registered before they can be found by name. The parser is freed on
// return, and the returned document tree outlives it under the caller's ownership.
std::unique_ptr<cmark_node, NodeDeleter> parse(const QString &markdown)
{
    cmark_gfm_core_extensions_ensure_registered();
    std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(CMARK_OPT_DEFAULT));
    for (const char *name : kExtensions) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    }
    const QByteArray utf8 = markdown.toUtf8();
    cmark_parser_feed(parser.get(), utf8.constData(), size_t(utf8.size()));
    return std::unique_ptr<cmark_node, NodeDeleter>(cmark_parser_finish(parser.get()));
}

// Extension nodes such as tables, strikethrough and task items have no fixed enum value, so they
// are told apart by their type name.
bool isType(cmark_node *node, const char *typeName)
{
    return std::strcmp(cmark_node_get_type_string(node), typeName) == 0;
}

QString literal(cmark_node *node)
{
    return QString::fromUtf8(cmark_node_get_literal(node));
}

// A code block's or an HTML block's text without its final line break.
QString blockLiteral(cmark_node *node)
{
    QString text = literal(node);
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// The text of a subtree without its structure: paragraphs, headings and code blocks end in a
// line separator. Walks the tree iteratively, so no depth of nesting can exhaust the stack.
QString flatText(cmark_node *root)
{
    QString text;
    cmark_iter *iterator = cmark_iter_new(root);
    // Text is added on entry events. Exit events only close paragraphs and headings with a
    // separator, so "a", blank line, "b" becomes "a", separator, "b" once the trailing separator
    // is chopped.
    for (cmark_event_type event = cmark_iter_next(iterator); event != CMARK_EVENT_DONE;
         event = cmark_iter_next(iterator)) {
        cmark_node *node = cmark_iter_get_node(iterator);
        const cmark_node_type type = cmark_node_get_type(node);
        if (event == CMARK_EVENT_EXIT) {
            if (type == CMARK_NODE_PARAGRAPH || type == CMARK_NODE_HEADING)
                text += QChar::LineSeparator;
            continue;
        }
        switch (type) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE:
        case CMARK_NODE_HTML_INLINE:
            text += literal(node);
            break;
        case CMARK_NODE_CODE_BLOCK:
        case CMARK_NODE_HTML_BLOCK:
            text += blockLiteral(node) + QChar::LineSeparator;
            break;
        case CMARK_NODE_SOFTBREAK:
            text += u' ';
            break;
        case CMARK_NODE_LINEBREAK:
            text += QChar::LineSeparator;
            break;
        default:
            break;
        }
    }
    // The iterator is not owned by any wrapper and must be freed here.
    cmark_iter_free(iterator);
    if (text.endsWith(QChar::LineSeparator))
        text.chop(1);
    return text;
}

// Counts one level of nesting for as long as it lives.
class NestingLevel
{
public:
    // Used as a local, the counter is restored on every return path out of the recursive builders.
    explicit NestingLevel(int &depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~NestingLevel() { --m_depth; }
    NestingLevel(const NestingLevel &) = delete;
    NestingLevel &operator=(const NestingLevel &) = delete;

private:
    int &m_depth;
};

int pixelSizeOf(const QTextCharFormat &format)
{
    // Reads 0 when the format sets no pixel size.
    return format.intProperty(QTextFormat::FontPixelSize);
}

QTextListFormat::Style bulletFor(int depth)
{
    static constexpr QTextListFormat::Style kBullets[] = {QTextListFormat::ListDisc, QTextListFormat::ListCircle,
                                                          QTextListFormat::ListSquare};
    // Bullets cycle by depth: depth 0 is a disc, 1 a circle, 2 a square, and 4 a circle again.
    return kBullets[depth % 3];
}

// What stands for a task item's box in text.
QString taskBoxText(QTextBlockFormat::MarkerType marker)
{
    switch (marker) {
    case QTextBlockFormat::MarkerType::Checked:
        return QStringLiteral("\u2611 ");
    case QTextBlockFormat::MarkerType::Unchecked:
        return QStringLiteral("\u2610 ");
    default:
        return {};
    }
}

QTextBlockFormat::MarkerType taskMarker(cmark_node *item)
{
    // Only task-list items carry a box. Every other item gets NoMarker.
    if (!isType(item, "tasklist"))
        return QTextBlockFormat::MarkerType::NoMarker;
    return cmark_gfm_extensions_get_tasklist_item_checked(item) ? QTextBlockFormat::MarkerType::Checked
                                                                : QTextBlockFormat::MarkerType::Unchecked;
}

// A bullet of the style as text.
QChar bulletText(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListCircle:
        return u'\u25E6';
    case QTextListFormat::ListSquare:
        return u'\u25AA';
    default:
        return u'\u2022';
    }
}

Qt::Alignment cellAlignment(uint8_t alignment)
{
    // The table extension stores one byte per column. 'c' and 'r' pick centre and right, and
    // anything else, including 0 for an unaligned column, is left.
    switch (alignment) {
    case 'c':
        return Qt::AlignHCenter;
    case 'r':
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

} // namespace

MarkdownDocumentBuilder::MarkdownDocumentBuilder(const MarkdownTheme &theme, QTextDocument &document)
    : m_theme(theme)
    , m_document(document)
{
}

void MarkdownDocumentBuilder::build(const QString &markdown)
{
    // The base character format is rebuilt on every build, so a changed theme takes effect.
    m_textFormat = QTextCharFormat();
    m_textFormat.setFont(Font::system(m_theme.textPixelSize));
    m_textFormat.setForeground(m_theme.text);
    m_document.clear();
    m_document.setDocumentMargin(0);
    m_document.setIndentWidth(kIndentWidth);
    m_document.setDefaultFont(textFormat().font());
    QTextCursor cursor(&m_document);
    // One edit: the document is laid out (and says it changed) once, when it is complete, not
    // after every block.
    cursor.beginEditBlock();
    // The builders write through this pointer. It is cleared at the end so it never outlives the
    // local cursor.
    m_cursor = &cursor;
    // An empty document's single block is fresh, so the first block written reuses it.
    m_blockIsFresh = true;
    m_pendingItem = nullptr;
    m_nextQuoteId = 0;
    m_depth = 0;
    m_tableCells = 0;
    m_images = 0;
    m_listItems = 0;

    const auto root = parse(markdown);
    buildBlocks(root.get(), Container());
    // A trailing empty block, for example after a final code block or table, is squeezed to no
    // height. A document with only one block is left as it is.
    if (m_blockIsFresh && m_document.blockCount() > 1)
        collapseFreshBlock();
    cursor.endEditBlock();
    m_cursor = nullptr;
}

void MarkdownDocumentBuilder::buildBlocks(cmark_node *parent, const Container &container)
{
    // Past the nesting limit, the whole subtree becomes one plain block, and no further recursion
    // happens.
    if (m_depth >= kMaxNesting) {
        startBlock(QTextBlockFormat(), container, textFormat());
        m_cursor->insertText(flatText(parent), textFormat());
        return;
    }
    const NestingLevel level(m_depth);
    for (cmark_node *child = cmark_node_first_child(parent); child; child = cmark_node_next(child))
        buildBlock(child, container);
}

void MarkdownDocumentBuilder::buildBlock(cmark_node *node, const Container &container)
{
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_PARAGRAPH:
        buildParagraph(node, container);
        return;
    case CMARK_NODE_HEADING:
        buildHeading(node, container);
        return;
    case CMARK_NODE_BLOCK_QUOTE:
        buildQuote(node, container);
        return;
    case CMARK_NODE_LIST:
        buildList(node, container);
        return;
    case CMARK_NODE_CODE_BLOCK:
        buildCodeBlock(node, container);
        return;
    case CMARK_NODE_THEMATIC_BREAK:
        buildThematicBreak(container);
        return;
    case CMARK_NODE_HTML_BLOCK: {
        QTextBlockFormat format;
        format.setBottomMargin(m_theme.paragraphMarginBottom);
        startBlock(format, container, textFormat());
        m_cursor->insertText(blockLiteral(node), textFormat());
        return;
    }
    default:
        break;
    }
    // Other nodes, such as list items and the document itself, have no block of their own, and
    // their children are built in place.
    if (isType(node, "table"))
        buildTable(node, container);
    else
        buildBlocks(node, container);
}

void MarkdownDocumentBuilder::buildParagraph(cmark_node *node, const Container &container)
{
    QTextBlockFormat format;
    format.setTopMargin(0);
    // Items of a tight list sit without paragraph spacing.
    format.setBottomMargin(container.tightList ? 0 : m_theme.paragraphMarginBottom);
    // The factor times the text size is passed as a LineDistanceHeight value. For example, 1.5 at
    // 14 pixels gives 21.
    format.setLineHeight(m_theme.paragraphLineSpacing * m_theme.textPixelSize, QTextBlockFormat::LineDistanceHeight);
    startBlock(format, container, textFormat());
    buildInlines(node, textFormat());
}

void MarkdownDocumentBuilder::buildHeading(cmark_node *node, const Container &container)
{
    const int level = cmark_node_get_heading_level(node);
    // The theme styles only three heading levels, so headings[level - 1] is indexed only for
    // levels 1 to 3.
    if (level > 3) {
        // Body text: a paragraph that keeps its level for what reads the document's structure.
        buildParagraph(node, container);
        // Merges into the block the paragraph just started, since its inline content adds no new
        // blocks.
        m_cursor->mergeBlockFormat([level] {
            QTextBlockFormat format;
            format.setHeadingLevel(level);
            return format;
        }());
        return;
    }
    const MarkdownTheme::Heading &heading = m_theme.headings[level - 1];
    QTextBlockFormat format;
    format.setHeadingLevel(level);
    format.setTopMargin(heading.marginTop);
    format.setBottomMargin(heading.marginBottom);
    QTextCharFormat charFormat = textFormat();
    charFormat.setFont(Font::system(heading.pixelSize, heading.weight));
    startBlock(format, container, charFormat);
    buildInlines(node, charFormat);
}

void MarkdownDocumentBuilder::buildQuote(cmark_node *node, const Container &container)
{
    Container inner = container;
    // Each bar records a unique id and its x position at the outer container's left edge. Every
    // block inside the quote carries the whole list of enclosing bars.
    inner.quoteBars.append(QVariant(QVariantList{m_nextQuoteId++, leftEdge(container)}));
    inner.quoteInset += m_theme.quotePadding;
    // A fresh block is reused by the first block of the quote, so its number is the current one.
    // Otherwise a new block will follow the current one.
    const int firstBlock = m_cursor->blockNumber() + (m_blockIsFresh ? 0 : 1);
    buildBlocks(node, inner);
    // Only the quote's first block gains the top margin and its last block the bottom margin, so
    // inner blocks keep their spacing.
    widenMargins(firstBlock, m_theme.quoteMargin, m_theme.quoteMargin);
}

void MarkdownDocumentBuilder::buildList(cmark_node *node, const Container &container)
{
    ListState state;
    // listIndent counts enclosing lists, so it serves as the depth for the bullet style and as the
    // indent of this list's items.
    const int depth = container.listIndent;
    state.numbered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
    state.number = cmark_node_get_list_start(node);
    state.delimiter = cmark_node_get_list_delim(node) == CMARK_PAREN_DELIM ? u')' : u'.';
    state.format.setStyle(bulletFor(depth));
    state.format.setIndent(depth + 1);
    Container inner = container;
    inner.listIndent = depth + 1;
    inner.tightList = cmark_node_get_list_tight(node) != 0;

    for (cmark_node *item = cmark_node_first_child(node); item; item = cmark_node_next(item)) {
        // The item budget is shared by all lists in the document. Once it is reached, this and all
        // later items of this list go into one text block.
        if (m_listItems == kMaxListItems) {
            buildListItemsAsText(item, state, inner);
            break;
        }
        ++m_listItems;
        state.marker = taskMarker(item);
        // The first block the item starts picks up its marker or number through this pointer.
        m_pendingItem = &state;
        buildBlocks(item, inner);
        // An item with no blocks still gets an empty block, so its bullet or number shows.
        if (m_pendingItem == &state)
            startBlock(QTextBlockFormat(), inner, textFormat());
        ++state.number;
    }
    // In a loose or top-level list, the last block gets at least the paragraph spacing below it.
    if (!container.tightList)
        widenMargins(m_cursor->blockNumber(), 0, m_theme.paragraphMarginBottom);
}

void MarkdownDocumentBuilder::buildListItemsAsText(cmark_node *firstItem, const ListState &list,
                                                   const Container &container)
{
    QString text;
    int number = list.number;
    // Numbering continues from the list's current number. With number 3 and two items, the text
    // reads "3. foo 4. bar".
    for (cmark_node *item = firstItem; item; item = cmark_node_next(item), ++number) {
        if (item != firstItem)
            text += u' ';
        const QTextBlockFormat::MarkerType marker = taskMarker(item);
        if (list.numbered)
            text += QString::number(number) + list.delimiter + u' ';
        else if (marker == QTextBlockFormat::MarkerType::NoMarker)
            text += bulletText(list.format.style()) + u' ';
        text += taskBoxText(marker) + flatText(item);
    }
    // The joined text goes into a plain block at the item indent and is not formatted as a list
    // item.
    m_pendingItem = nullptr;
    startBlock(QTextBlockFormat(), container, textFormat());
    m_cursor->insertText(text, textFormat());
}

void MarkdownDocumentBuilder::buildCodeBlock(cmark_node *node, const Container &container)
{
    QTextFrameFormat frameFormat;
    frameFormat.setBorder(0);
    frameFormat.setPadding(m_theme.codeBlockPadding);
    frameFormat.setTopMargin(m_theme.codeBlockMargin);
    frameFormat.setBottomMargin(m_theme.codeBlockMargin);
    frameFormat.setLeftMargin(leftEdge(container));
    // These custom properties carry the rounded background to whatever paints the frame. Qt's own
    // frame drawing does not read them.
    frameFormat.setProperty(kRoundedBackgroundProperty, m_theme.codeBlockBackground);
    frameFormat.setProperty(kCornerRadiusProperty, m_theme.codeBlockCornerRadius);
    // Must come before insertFrame. A pending list item cannot start inside a frame, and an unused
    // empty block before the frame would otherwise show as a blank line.
    prepareForFrame();
    QTextFrame *frame = m_cursor->insertFrame(frameFormat);

    QTextCharFormat charFormat;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(m_theme.codeBlockPixelSize);
    charFormat.setFont(font);
    charFormat.setFontFixedPitch(true);
    charFormat.setForeground(m_theme.codeBlockForeground);
    QTextBlockFormat blockFormat;
    // The frame's block carries the quote bars, so bars continue through a code block inside a
    // quote.
    blockFormat.setProperty(kQuoteBarsProperty, container.quoteBars);
    m_cursor->setBlockFormat(blockFormat);
    m_cursor->setBlockCharFormat(charFormat);
    m_cursor->insertText(blockLiteral(node), charFormat);
    // After insertText the cursor is inside the frame, so it has to be moved out explicitly.
    leaveFrame(frame->lastPosition());
}

void MarkdownDocumentBuilder::buildThematicBreak(const Container &container)
{
    QTextBlockFormat format;
    format.setBottomMargin(m_theme.paragraphMarginBottom);
    format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    startBlock(format, container, textFormat());
}

void MarkdownDocumentBuilder::buildTable(cmark_node *node, const Container &container)
{
    const int columns = cmark_gfm_extensions_get_table_columns(node);
    int rows = 0;
    for (cmark_node *row = cmark_node_first_child(node); row; row = cmark_node_next(row))
        ++rows;
    // A table with no rows or no columns produces nothing.
    if (rows == 0 || columns == 0)
        return;
    // The product is taken in 64 bits, so a huge table cannot overflow int. The right side is the
    // budget still left.
    if (qint64(rows) * columns > kMaxTableCells - m_tableCells) {
        buildTableAsText(node, container);
        return;
    }
    m_tableCells += rows * columns;
    const uint8_t *alignments = cmark_gfm_extensions_get_table_alignments(node);

    QTextTableFormat tableFormat;
    tableFormat.setBorder(1);
    tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tableFormat.setBorderBrush(m_theme.tableBorder);
    tableFormat.setBorderCollapse(true);
    tableFormat.setCellSpacing(0);
    tableFormat.setCellPadding(m_theme.tableCellPadding);
    tableFormat.setLeftMargin(leftEdge(container));
    tableFormat.setBottomMargin(m_theme.paragraphMarginBottom);
    prepareForFrame();
    QTextTable *table = m_cursor->insertTable(rows, columns, tableFormat);

    QTextCursor *outer = m_cursor;
    int rowIndex = 0;
    for (cmark_node *row = cmark_node_first_child(node); row; row = cmark_node_next(row), ++rowIndex) {
        QTextCharFormat charFormat = textFormat();
        if (isType(row, "table_header"))
            charFormat.setFontWeight(QFont::DemiBold);
        int columnIndex = 0;
        // Cells beyond the column count are ignored. Rows with fewer cells leave the rest empty.
        for (cmark_node *cell = cmark_node_first_child(row); cell && columnIndex < columns;
             cell = cmark_node_next(cell), ++columnIndex) {
            QTextCursor cellCursor = table->cellAt(rowIndex, columnIndex).firstCursorPosition();
            QTextBlockFormat blockFormat;
            // The alignments array may be null, and then every column is left-aligned.
            blockFormat.setAlignment(cellAlignment(alignments ? alignments[columnIndex] : 0));
            blockFormat.setProperty(kQuoteBarsProperty, container.quoteBars);
            cellCursor.setBlockFormat(blockFormat);
            cellCursor.setBlockCharFormat(charFormat);
            // The inline builders write through m_cursor, so it points into the cell while the
            // cell is filled and is reset to the outer cursor afterwards.
            m_cursor = &cellCursor;
            buildInlines(cell, charFormat);
        }
    }
    m_cursor = outer;
    // Moves the cursor past the table, as leaveFrame does for code blocks.
    leaveFrame(table->lastPosition());
}

void MarkdownDocumentBuilder::buildTableAsText(cmark_node *node, const Container &container)
{
    for (cmark_node *row = cmark_node_first_child(node); row; row = cmark_node_next(row)) {
        QStringList cells;
        for (cmark_node *cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell))
            cells.append(flatText(cell));
        // Trailing empty cells are dropped, so a row "a | b | (empty)" reads "a | b".
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        QTextBlockFormat format;
        // Rows sit tight, and only the last one has paragraph spacing below it.
        format.setBottomMargin(cmark_node_next(row) ? 0 : m_theme.paragraphMarginBottom);
        QTextCharFormat charFormat = textFormat();
        if (isType(row, "table_header"))
            charFormat.setFontWeight(QFont::DemiBold);
        startBlock(format, container, charFormat);
        m_cursor->insertText(cells.join(QStringLiteral(" | ")), charFormat);
    }
}

void MarkdownDocumentBuilder::buildInlines(cmark_node *parent, const QTextCharFormat &format)
{
    // Past the nesting limit, the rest of the inline subtree is inserted as text in the current
    // format.
    if (m_depth >= kMaxNesting) {
        m_cursor->insertText(flatText(parent), format);
        return;
    }
    const NestingLevel level(m_depth);
    for (cmark_node *child = cmark_node_first_child(parent); child; child = cmark_node_next(child))
        buildInline(child, format);
}

void MarkdownDocumentBuilder::buildInline(cmark_node *node, const QTextCharFormat &format)
{
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_TEXT:
    case CMARK_NODE_HTML_INLINE:
        m_cursor->insertText(literal(node), format);
        return;
    case CMARK_NODE_SOFTBREAK:
        m_cursor->insertText(QStringLiteral(" "), format);
        return;
    case CMARK_NODE_LINEBREAK:
        m_cursor->insertText(QString(QChar::LineSeparator), format);
        return;
    case CMARK_NODE_CODE: {
        QTextCharFormat code = format;
        code.setFontFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
        code.setFontFixedPitch(true);
        // Inline code is scaled from the surrounding size. 14 pixels at a scale of 0.9 gives 12.6,
        // rounded to 13.
        code.setProperty(QTextFormat::FontPixelSize, qRound(pixelSizeOf(format) * m_theme.inlineCodeScale));
        code.setForeground(m_theme.inlineCodeForeground);
        code.setBackground(m_theme.inlineCodeBackground);
        m_cursor->insertText(literal(node), code);
        return;
    }
    case CMARK_NODE_EMPH: {
        QTextCharFormat emphasis = format;
        emphasis.setFontItalic(true);
        buildInlines(node, emphasis);
        return;
    }
    case CMARK_NODE_STRONG: {
        QTextCharFormat strong = format;
        strong.setFontWeight(QFont::DemiBold);
        buildInlines(node, strong);
        return;
    }
    case CMARK_NODE_LINK: {
        QTextCharFormat link = format;
        link.setAnchor(true);
        link.setAnchorHref(QString::fromUtf8(cmark_node_get_url(node)));
        link.setForeground(m_theme.link);
        buildInlines(node, link);
        return;
    }
    case CMARK_NODE_IMAGE: {
        const QUrl url(QString::fromUtf8(cmark_node_get_url(node)));
        // An image whose URL the loader does not accept is dropped entirely, alt text included.
        if (!MarkdownImageLoader::isLoadable(url))
            return;
        // Once the image budget is used up, the image's alt text stands in its place.
        if (m_images == kMaxImages) {
            m_cursor->insertText(flatText(node), format);
            return;
        }
        ++m_images;
        QTextImageFormat image;
        image.setName(url.toString());
        m_cursor->insertImage(image);
        return;
    }
    default:
        break;
    }
    if (isType(node, "strikethrough")) {
        QTextCharFormat struck = format;
        struck.setFontStrikeOut(true);
        buildInlines(node, struck);
        return;
    }
    // Other inline nodes, autolinks among them, contribute only their children.
    buildInlines(node, format);
}

void MarkdownDocumentBuilder::startBlock(QTextBlockFormat format, const Container &container,
                                         const QTextCharFormat &charFormat)
{
    // Every block starts at the sum of the enclosing quote insets. The list indent is applied
    // separately, as an indent level.
    format.setLeftMargin(container.quoteInset);
    if (!container.quoteBars.isEmpty())
        format.setProperty(kQuoteBarsProperty, container.quoteBars);
    // The pending item is consumed exactly once, by the first block of the item. Later blocks of
    // the same item get the plain list indent.
    ListState *item = m_pendingItem;
    m_pendingItem = nullptr;
    QString number;
    if (item)
        number = prepareListItem(*item, format, charFormat);
    else
        format.setIndent(container.listIndent);

    // A fresh block is reused instead of inserting a new one. This avoids an empty block at the
    // document start and after frames.
    if (m_blockIsFresh) {
        // Setting a block's format keeps the text list it is in (none): it joins one by adding.
        m_cursor->setBlockFormat(format);
        m_cursor->setBlockCharFormat(charFormat);
        m_blockIsFresh = false;
        // A non-negative object index means prepareListItem joined this block to an existing
        // bullet list.
        if (format.objectIndex() >= 0)
            item->list->add(m_cursor->block());
    } else {
        m_cursor->insertBlock(format, charFormat);
    }

    // Runs after the block exists: it inserts an ordered item's number text, or creates or counts
    // the bullet list.
    if (item)
        finishListItem(*item, number, charFormat);
}

QString MarkdownDocumentBuilder::prepareListItem(ListState &item, QTextBlockFormat &format,
                                                 const QTextCharFormat &charFormat)
{
    format.setTopMargin(m_theme.listItemMarginTop);
    // Bullet items use QTextList, while ordered items are drawn as number text with a hanging
    // indent.
    if (!item.numbered) {
        format.setMarker(item.marker);
        // A block inserted with the list's object index is in the list at once; adding it later
        // would change its format a second time.
        if (item.list && item.itemsInList < kItemsPerTextList)
            format.setObjectIndex(item.list->objectIndex());
        return {};
    }
    const QString number = QString::number(item.number) + item.delimiter + u' ' + taskBoxText(item.marker);
    // The metrics are rebuilt only when the character format changes, so the items of one list
    // share them.
    if (!item.numberMetrics || item.numberFormat != charFormat) {
        item.numberFormat = charFormat;
        item.numberMetrics.emplace(charFormat.font());
    }
    // The number hangs before the text's left edge, where a list would draw it. Measured a
    // character at a time, since shaping each number as a whole costs as much as laying out
    // its block.
    qreal width = 0;
    for (const QChar character : std::as_const(number))
        width += item.numberMetrics->horizontalAdvance(character);
    format.setIndent(item.format.indent());
    // A negative first-line indent hangs the number. For example, "12. " measuring 25 pixels
    // starts 25 pixels left of the text edge.
    format.setTextIndent(-width);
    return number;
}

void MarkdownDocumentBuilder::finishListItem(ListState &item, const QString &number, const QTextCharFormat &charFormat)
{
    if (item.numbered) {
        m_cursor->insertText(number, charFormat);
        return;
    }
    // The block is not in a list: either this is the first bullet item, or the current list is
    // full.
    if (m_cursor->blockFormat().objectIndex() < 0) {
        item.list = m_cursor->createList(item.format);
        item.itemsInList = 0;
    }
    ++item.itemsInList;
}

void MarkdownDocumentBuilder::prepareForFrame()
{
    // A frame cannot be a list item, so a pending item is dropped here and gets no marker.
    m_pendingItem = nullptr;
    if (m_blockIsFresh)
        collapseFreshBlock();
}

void MarkdownDocumentBuilder::leaveFrame(int lastPosition)
{
    m_cursor->setPosition(lastPosition);
    // lastPosition is still inside the frame. NextBlock reaches the block Qt keeps after it, which
    // becomes the fresh block for what follows.
    m_cursor->movePosition(QTextCursor::NextBlock);
    m_blockIsFresh = true;
}

void MarkdownDocumentBuilder::collapseFreshBlock()
{
    QTextBlockFormat format;
    // A zero fixed line height plus a 1-pixel font keeps the empty block from taking any space.
    format.setLineHeight(0, QTextBlockFormat::FixedHeight);
    m_cursor->setBlockFormat(format);
    QTextCharFormat tiny;
    tiny.setProperty(QTextFormat::FontPixelSize, 1);
    m_cursor->setBlockCharFormat(tiny);
}

qreal MarkdownDocumentBuilder::leftEdge(const Container &container) const
{
    // For example, a quote inset of 16 plus two list levels gives 16 + 2 × 28 = 72 pixels.
    return container.quoteInset + container.listIndent * kIndentWidth;
}

void MarkdownDocumentBuilder::widenMargins(int firstBlockNumber, qreal top, qreal bottom)
{
    const QTextBlock first = m_document.findBlockByNumber(firstBlockNumber);
    // A fresh current block has not been written yet, so the last built block is the one before
    // it.
    const QTextBlock last = m_blockIsFresh ? m_cursor->block().previous() : m_cursor->block();
    // Nothing was written since firstBlockNumber, so there is no block to widen.
    if (!first.isValid() || first.blockNumber() > last.blockNumber())
        return;
    QTextCursor editor(first);
    QTextBlockFormat format = first.blockFormat();
    // qMax keeps any larger margin a block already has.
    format.setTopMargin(qMax(format.topMargin(), top));
    editor.setBlockFormat(format);
    editor = QTextCursor(last);
    format = last.blockFormat();
    format.setBottomMargin(qMax(format.bottomMargin(), bottom));
    editor.setBlockFormat(format);
}
