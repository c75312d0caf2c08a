/*
 * Turns Markdown into an ExtractedDocument one line at a time. read keeps three pieces of state
 * across lines: whether it is inside a code fence, the rows of a table being collected, and a
 * Paragraph that gathers lines until a blank line, heading or rule finishes it into the document.
 * Each line outside a fence loses its quote marks and is then tried in order as a table row, blank
 * line, ATX heading, setext underline, rule, list entry and finally running text. inlineText
 * strips inline marks from each piece of text, and addTable writes a finished table's rows into
 * the paragraph.
 */
#include "documents/markdown_reader.h"

#include <QRegularExpression>

#include <optional>

namespace {

// Drops one leading and one trailing pipe, where a trailing \| counts as an escaped pipe and is
// kept, then splits on pipes: "| a | b |" gives [a, b].
QStringList tableCells(const QString &line)
{
    QString row = line.trimmed();
    if (row.startsWith(QLatin1Char('|')))
        row.remove(0, 1);
    if (row.endsWith(QLatin1Char('|')) && !row.endsWith(QStringLiteral("\\|")))
        row.chop(1);
    QStringList cells;
    for (const QString &cell : row.split(QLatin1Char('|')))
        cells.append(MarkdownReader::inlineText(cell));
    return cells;
}

// Matches rows of dashes with optional colons, such as |:--|--:|; the pipes at both ends are
// optional.
bool isTableSeparator(const QString &line)
{
    static const QRegularExpression kSeparator(QStringLiteral("^\\s*\\|?\\s*:?-+:?\\s*(\\|\\s*:?-+:?\\s*)*\\|?\\s*$"));
    return kSeparator.match(line).hasMatch();
}

// Collects the lines of one paragraph: running text is joined into one line, while list
// entries, table rows and code lines stay lines of their own.
class Paragraph {
public:
    explicit Paragraph(ExtractedDocument &document)
        : m_document(document)
    {
    }

    // A text line that follows another text line is joined to it with a space; after a list entry
    // or code line, it starts a new line.
    void addText(const QString &text)
    {
        if (m_lines.isEmpty() || !m_lastIsText)
            m_lines.append(text);
        else
            m_lines.last() += QLatin1Char(' ') + text;
        m_lastIsText = true;
    }

    void addLine(const QString &line)
    {
        m_lines.append(line);
        m_lastIsText = false;
    }

    // The paragraph so far when it is a single line of running text (a setext heading's text).
    std::optional<QString> singleTextLine() const
    {
        // Only a paragraph made of exactly one running-text line qualifies, so an underline
        // beneath a list entry or a code line is not taken as a heading.
        if (m_lines.size() == 1 && m_lastIsText)
            return m_lines.constFirst();
        return std::nullopt;
    }

    void discard()
    {
        m_lines.clear();
        m_lastIsText = false;
    }

    void finish()
    {
        // finish runs on every blank line, so it also passes an empty string when nothing was
        // collected.
        m_document.addParagraph(m_lines.join(QLatin1Char('\n')));
        discard();
    }

private:
    ExtractedDocument &m_document;
    QStringList m_lines;
    bool m_lastIsText = false;
};

// A table's rows, written out when the table ends: with a header row, each data row names
// its columns.
void addTable(Paragraph &paragraph, const QList<QStringList> &rows, bool hasHeader)
{
    // Without a header, each cell stands alone. With a header [Plan, Price], the row [Business,
    // $1,150] becomes "Plan: Business; Price: $1,150". Empty cells are skipped, and a cell beyond
    // the header's width or under an empty header name is written bare.
    const QStringList header = hasHeader ? rows.constFirst() : QStringList();
    for (qsizetype index = hasHeader ? 1 : 0; index < rows.size(); ++index) {
        const QStringList &cells = rows.at(index);
        QStringList parts;
        for (qsizetype column = 0; column < cells.size(); ++column) {
            if (cells.at(column).isEmpty())
                continue;
            const QString name = column < header.size() ? header.at(column) : QString();
            parts.append(name.isEmpty() ? cells.at(column) : name + QStringLiteral(": ") + cells.at(column));
        }
        // A row whose cells are all empty adds no line.
        if (!parts.isEmpty())
            paragraph.addLine(parts.join(QStringLiteral("; ")));
    }
}

} // namespace

QString MarkdownReader::inlineText(const QString &line)
{
    static const QRegularExpression kImage(QStringLiteral("!\\[([^\\]]*)\\]\\([^)]*\\)"));
    static const QRegularExpression kLink(QStringLiteral("\\[([^\\]]*)\\]\\([^)]*\\)"));
    static const QRegularExpression kAutolink(QStringLiteral("<((?:https?|mailto):[^>\\s]*)>"));
    static const QRegularExpression kTag(QStringLiteral("</?[A-Za-z][^>]*>"));
    static const QRegularExpression kEmphasis(QStringLiteral("(\\*{1,3}|~~|`+|(?<![\\w])_{1,3}|_{1,3}(?![\\w]))"));
    // An escaped character stands for itself: it is set aside as a private-use character
    // while the marks are removed.
    constexpr char16_t kEscapedBase = 0xF000;
    // First pass: each backslash-escaped ASCII punctuation character becomes 0xF000 plus its code,
    // so \* becomes U+F02A and survives the mark removal below.
    QString text;
    text.reserve(line.size());
    for (qsizetype index = 0; index < line.size(); ++index) {
        const QChar c = line.at(index);
        const QChar next = index + 1 < line.size() ? line.at(index + 1) : QChar();
        if (c == QLatin1Char('\\') && next.unicode() < 0x80 && next.isPunct()) {
            text += QChar(char16_t(kEscapedBase + next.unicode()));
            ++index;
        } else {
            text += c;
        }
    }
    // Images are handled before links, because the link pattern would otherwise match the bracket
    // part of an image and leave the "!" behind.
    text.replace(kImage, QStringLiteral("\\1"));
    text.replace(kLink, QStringLiteral("\\1"));
    text.replace(kAutolink, QStringLiteral("\\1"));
    text.replace(kTag, QString());
    // Removes runs of *, ~~ and backticks, and underscores only at the edge of a word, so names
    // like snake_case keep their underscores.
    text.replace(kEmphasis, QString());
    // Turns the set-aside characters back into the punctuation they stand for.
    for (QChar &c : text) {
        if (c.unicode() >= kEscapedBase && c.unicode() < kEscapedBase + 0x80)
            c = QChar(char16_t(c.unicode() - kEscapedBase));
    }
    // Collapses the whitespace left behind where marks were removed.
    return text.simplified();
}

ExtractedDocument MarkdownReader::read(const QString &markdown)
{
    // An ATX heading has up to three spaces, one to six # characters, optional text and optional
    // closing # characters: "## Plans ##" gives "Plans".
    static const QRegularExpression kHeading(QStringLiteral("^ {0,3}(#{1,6})(?:\\s+(.*?))?(?:\\s+#+)?\\s*$"));
    static const QRegularExpression kSetextUnderline(QStringLiteral("^ {0,3}(=+|-+)\\s*$"));
    static const QRegularExpression kRule(QStringLiteral("^ {0,3}([-*_])(\\s*\\1){2,}\\s*$"));
    static const QRegularExpression kFence(QStringLiteral("^ {0,3}(```|~~~)"));
    static const QRegularExpression kListItem(
        QStringLiteral("^\\s*(?:[-*+]|\\d{1,9}[.)])\\s+(?:\\[[ xX]\\]\\s+)?(.*)$"));
    static const QRegularExpression kQuote(QStringLiteral("^\\s*(>\\s?)+"));

    ExtractedDocument document;
    Paragraph paragraph(document);
    QList<QStringList> tableRows;
    bool tableHasHeader = false;
    bool inFence = false;

    const auto endTable = [&] {
        if (!tableRows.isEmpty())
            addTable(paragraph, tableRows, tableHasHeader);
        tableRows.clear();
        tableHasHeader = false;
    };

    QString text = markdown;
    // CRLF and lone CR line endings become LF before the text is split into lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
        // A fence line toggles code mode and is itself dropped, together with any info string
        // after the fence.
        if (kFence.match(rawLine).hasMatch()) {
            inFence = !inFence;
            continue;
        }
        if (inFence) {
            // Code lines are kept trimmed, each as a line of its own, in the current paragraph.
            paragraph.addLine(rawLine.trimmed());
            continue;
        }
        QString line = rawLine;
        // Removes leading quote markers, nested ones like "> > " included, so quoted content is
        // read like any other content.
        line.remove(kQuote);
        const QString trimmed = line.trimmed();

        // A line starting with a pipe starts or continues a table; once a table has begun, any
        // line containing a pipe continues it.
        if (trimmed.startsWith(QLatin1Char('|')) || (!tableRows.isEmpty() && trimmed.contains(QLatin1Char('|')))) {
            // A separator marks a header only when it comes directly after the first row;
            // separators anywhere else are dropped.
            if (tableRows.size() == 1 && !tableHasHeader && isTableSeparator(trimmed))
                tableHasHeader = true;
            else if (!isTableSeparator(trimmed))
                tableRows.append(tableCells(trimmed));
            continue;
        }
        // Any line that is not a table row writes out the table being collected before it is
        // handled.
        endTable();

        if (trimmed.isEmpty()) {
            paragraph.finish();
            continue;
        }
        if (const auto heading = kHeading.match(line); heading.hasMatch()) {
            paragraph.finish();
            document.startSection(inlineText(heading.captured(2)));
            continue;
        }
        // Tried before the rule check, so "---" under a single text line makes a section title,
        // not a rule. When the paragraph is empty or holds list entries or code, the line falls
        // through: "---" then counts as a rule, while "===" is read as text.
        if (kSetextUnderline.match(line).hasMatch()) {
            if (const auto headingText = paragraph.singleTextLine()) {
                paragraph.discard();
                document.startSection(*headingText);
                continue;
            }
        }
        if (kRule.match(line).hasMatch()) {
            paragraph.finish();
            continue;
        }
        // Checkbox markers [ ] and [x] are dropped along with the bullet or number. Leading
        // whitespace is allowed, so nested entries come out flat.
        if (const auto item = kListItem.match(line); item.hasMatch()) {
            paragraph.addLine(inlineText(item.captured(1)));
            continue;
        }
        paragraph.addText(inlineText(trimmed));
    }
    // The last table and paragraph are flushed here, since the text need not end with a blank
    // line.
    endTable();
    paragraph.finish();
    return document;
}
