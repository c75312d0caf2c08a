/*
 * Turns HTML into an ExtractedDocument with one forward scan that needs no well-formed markup.
 * read walks the text, hands the runs between tags to TextCollector after decoding entities, and
 * lets each tag's name decide what happens: raw content skipped, a title taken, a link collected,
 * or a heading, paragraph, line or cell boundary. TextCollector keeps the line being built, the
 * finished lines of the current paragraph and a heading buffer, and writes paragraphs and sections
 * into the document; depth counters for headings and hidden elements absorb nesting and stray end
 * tags.
 */
#include "documents/html_reader.h"

#include <QHash>
#include <QSet>

namespace {

// Elements whose content is not text at all: skipped up to their end tag.
const QSet<QString> kRawElements{QStringLiteral("script"), QStringLiteral("style"), QStringLiteral("noscript"),
                                 QStringLiteral("template"), QStringLiteral("textarea")};
// Elements whose text is page furniture rather than content; their links still count.
const QSet<QString> kHiddenElements{QStringLiteral("nav"),    QStringLiteral("footer"), QStringLiteral("aside"),
                                    QStringLiteral("svg"),    QStringLiteral("math"),   QStringLiteral("select"),
                                    QStringLiteral("button"), QStringLiteral("form"),   QStringLiteral("iframe"),
                                    QStringLiteral("object")};
// Opening and closing tags alike end the current paragraph; h5 and h6 are here, so only h1 to h4
// start sections.
const QSet<QString> kParagraphElements{
    QStringLiteral("p"),      QStringLiteral("div"),     QStringLiteral("section"),   QStringLiteral("article"),
    QStringLiteral("main"),   QStringLiteral("header"),  QStringLiteral("ul"),        QStringLiteral("ol"),
    QStringLiteral("dl"),     QStringLiteral("table"),   QStringLiteral("pre"),       QStringLiteral("blockquote"),
    QStringLiteral("figure"), QStringLiteral("address"), QStringLiteral("details"),   QStringLiteral("body"),
    QStringLiteral("hr"),     QStringLiteral("caption"), QStringLiteral("fieldset"),  QStringLiteral("h5"),
    QStringLiteral("h6"),     QStringLiteral("summary"), QStringLiteral("figcaption")};
// These end the current line only; a paragraph's lines are joined with newlines, so list items and
// table rows stay separate items.
const QSet<QString> kLineElements{QStringLiteral("br"), QStringLiteral("li"), QStringLiteral("tr"),
                                  QStringLiteral("dt"), QStringLiteral("dd")};
const QSet<QString> kCellElements{QStringLiteral("td"), QStringLiteral("th")};
const QSet<QString> kHeadingElements{QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
                                     QStringLiteral("h4")};
// Built once on first call. Lookup is case-sensitive and needs the trailing semicolon; shy, zwj
// and zwnj decode to nothing so they vanish from words.
const QHash<QString, QString> &namedEntities()
{
    static const QHash<QString, QString> kEntities{
        {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("ndash"), QStringLiteral("–")},
        {QStringLiteral("mdash"), QStringLiteral("—")},
        {QStringLiteral("hellip"), QStringLiteral("…")},
        {QStringLiteral("lsquo"), QStringLiteral("‘")},
        {QStringLiteral("rsquo"), QStringLiteral("’")},
        {QStringLiteral("ldquo"), QStringLiteral("“")},
        {QStringLiteral("rdquo"), QStringLiteral("”")},
        {QStringLiteral("bull"), QStringLiteral("•")},
        {QStringLiteral("middot"), QStringLiteral("·")},
        {QStringLiteral("copy"), QStringLiteral("©")},
        {QStringLiteral("reg"), QStringLiteral("®")},
        {QStringLiteral("trade"), QStringLiteral("™")},
        {QStringLiteral("euro"), QStringLiteral("€")},
        {QStringLiteral("pound"), QStringLiteral("£")},
        {QStringLiteral("yen"), QStringLiteral("¥")},
        {QStringLiteral("cent"), QStringLiteral("¢")},
        {QStringLiteral("sect"), QStringLiteral("§")},
        {QStringLiteral("deg"), QStringLiteral("°")},
        {QStringLiteral("times"), QStringLiteral("×")},
        {QStringLiteral("divide"), QStringLiteral("÷")},
        {QStringLiteral("plusmn"), QStringLiteral("±")},
        {QStringLiteral("laquo"), QStringLiteral("«")},
        {QStringLiteral("raquo"), QStringLiteral("»")},
        {QStringLiteral("shy"), QString()},
        {QStringLiteral("zwj"), QString()},
        {QStringLiteral("zwnj"), QString()},
    };
    return kEntities;
}

struct Tag {
    QString name; // lower case
    bool closing = false;
    // Set only when a slash is the last thing before '>' (spaces aside), as in <br/> or <br />.
    bool selfClosing = false;
    QHash<QString, QString> attributes;
};

// Reads one tag starting at text[position] == '<'; position ends after its '>'.
Tag readTag(const QString &text, qsizetype &position)
{
    Tag tag;
    qsizetype index = position + 1;
    if (index < text.size() && text.at(index) == QLatin1Char('/')) {
        tag.closing = true;
        ++index;
    }
    const qsizetype nameStart = index;
    // A name runs over letters, digits and hyphens; "</ >" gives an empty name, which matches no
    // element list.
    while (index < text.size() && (text.at(index).isLetterOrNumber() || text.at(index) == QLatin1Char('-')))
        ++index;
    tag.name = text.mid(nameStart, index - nameStart).toLower();
    for (;;) {
        while (index < text.size() && (text.at(index).isSpace() || text.at(index) == QLatin1Char('/'))) {
            if (text.at(index) == QLatin1Char('/'))
                tag.selfClosing = true;
            ++index;
        }
        if (index >= text.size() || text.at(index) == QLatin1Char('>'))
            break;
        // A slash followed by an attribute was not the tag's end, so <a / href=x> is not
        // self-closing.
        tag.selfClosing = false;
        const qsizetype attributeStart = index;
        // Here the next character is neither space, slash nor '>', so an empty name can only mean
        // '=' comes next, which the value step consumes: each pass advances.
        while (index < text.size() && !text.at(index).isSpace() && text.at(index) != QLatin1Char('=') &&
               text.at(index) != QLatin1Char('>') && text.at(index) != QLatin1Char('/'))
            ++index;
        const QString name = text.mid(attributeStart, index - attributeStart).toLower();
        QString value;
        while (index < text.size() && text.at(index).isSpace())
            ++index;
        if (index < text.size() && text.at(index) == QLatin1Char('=')) {
            ++index;
            while (index < text.size() && text.at(index).isSpace())
                ++index;
            if (index < text.size() && (text.at(index) == QLatin1Char('"') || text.at(index) == QLatin1Char('\''))) {
                const QChar quote = text.at(index++);
                // A quoted value runs to the matching quote even across '>' or line breaks;
                // without one it takes the rest of the text and the tag ends there.
                const qsizetype end = text.indexOf(quote, index);
                const qsizetype stop = end < 0 ? text.size() : end;
                value = text.mid(index, stop - index);
                index = end < 0 ? text.size() : end + 1;
            } else {
                const qsizetype valueStart = index;
                // Unquoted values stop at whitespace or '>' but not '/', so href=/docs/ keeps its
                // slashes.
                while (index < text.size() && !text.at(index).isSpace() && text.at(index) != QLatin1Char('>'))
                    ++index;
                value = text.mid(valueStart, index - valueStart);
            }
        }
        // The first of repeated attributes wins, and values have their entities decoded, so
        // href="?a=1&amp;b=2" yields "?a=1&b=2".
        if (!name.isEmpty() && !tag.attributes.contains(name))
            tag.attributes.insert(name, HtmlReader::decodeEntities(value));
    }
    // A tag left unclosed ends the scan.
    position = index < text.size() ? index + 1 : text.size();
    return tag;
}

// Gathers the text of the page paragraph by paragraph.
class TextCollector {
public:
    explicit TextCollector(ExtractedDocument &document)
        : m_document(document)
    {
    }

    void addText(const QString &text)
    {
        // Text inside hidden elements is dropped; text inside a heading is kept apart until the
        // heading closes.
        if (m_hiddenDepth > 0)
            return;
        QString &target = m_headingDepth > 0 ? m_heading : m_line;
        target += text;
    }

    // Cells of a table row are kept apart by "; ".
    void startCell()
    {
        // No separator before the first cell or after a cell holding only whitespace, so
        // <td>a<td>b gives "a; b".
        if (m_hiddenDepth == 0 && m_headingDepth == 0 && !m_line.trimmed().isEmpty())
            m_line += QStringLiteral("; ");
    }

    void endLine()
    {
        // simplified() collapses the source's line breaks and runs of spaces, so markup layout
        // does not split text; blank lines are dropped.
        const QString line = m_line.simplified();
        if (!line.isEmpty())
            m_lines.append(line);
        m_line.clear();
    }

    void endParagraph()
    {
        endLine();
        // An empty paragraph joins to an empty string that addParagraph skips, so consecutive
        // block tags add nothing.
        m_document.addParagraph(m_lines.join(QLatin1Char('\n')));
        m_lines.clear();
    }

    void startHeading()
    {
        if (m_hiddenDepth > 0)
            return;
        // Text before a heading is closed off first so it stays in the preceding section.
        endParagraph();
        ++m_headingDepth;
    }

    void endHeading()
    {
        if (m_headingDepth == 0 || m_hiddenDepth > 0)
            return;
        // Only the outermost heading's end starts the section, so nested heading tags give one
        // heading.
        if (--m_headingDepth == 0) {
            m_document.startSection(m_heading);
            m_heading.clear();
        }
    }

    void enterHidden() { ++m_hiddenDepth; }
    void leaveHidden()
    {
        // Unmatched closing tags cannot drive the depth below zero and so cannot hide the text
        // that follows.
        if (m_hiddenDepth > 0)
            --m_hiddenDepth;
    }

private:
    ExtractedDocument &m_document;
    QString m_line;
    QStringList m_lines;
    QString m_heading;
    int m_headingDepth = 0;
    int m_hiddenDepth = 0;
};

} // namespace

QString HtmlReader::decodeEntities(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString decoded;
    decoded.reserve(text.size());
    qsizetype index = 0;
    while (index < text.size()) {
        const QChar c = text.at(index);
        const qsizetype end = c == QLatin1Char('&') ? text.indexOf(QLatin1Char(';'), index + 1) : -1;
        // Only a semicolon within ten characters of the '&' can end an entity: "&#x1F600;" spans 8
        // and is decoded, while a longer span leaves the '&' as text.
        if (end < 0 || end - index > 10) {
            decoded += c;
            ++index;
            continue;
        }
        const QString name = text.mid(index + 1, end - index - 1);
        bool known = false;
        if (name.startsWith(QLatin1Char('#'))) {
            const bool hex = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
            const uint code = name.mid(hex ? 2 : 1).toUInt(&known, hex ? 16 : 10);
            // Zero, values past U+10FFFF and surrogate halves are not characters, so "&#0;" or
            // "&#xD800;" stay as written.
            known = known && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
            if (known) {
                const char32_t character = code;
                decoded += QString::fromUcs4(&character, 1);
            }
        } else if (const auto found = namedEntities().constFind(name); found != namedEntities().constEnd()) {
            decoded += found.value();
            known = true;
        }
        if (known) {
            index = end + 1;
        } else {
            // Unknown or invalid: only the '&' is copied and scanning resumes right after it, so
            // the rest passes through as plain text.
            decoded += c;
            ++index;
        }
    }
    return decoded;
}

ExtractedDocument HtmlReader::read(const QString &html, const QUrl &pageAddress)
{
    ExtractedDocument document;
    TextCollector collector(document);
    // Links are compared after their fragments are removed, so page#a and page#b count once.
    QSet<QUrl> seenLinks;
    qsizetype position = 0;
    while (position < html.size()) {
        const qsizetype open = html.indexOf(QLatin1Char('<'), position);
        const qsizetype textEnd = open < 0 ? html.size() : open;
        if (textEnd > position)
            collector.addText(decodeEntities(html.mid(position, textEnd - position)));
        if (open < 0)
            break;
        position = open;

        // Comments are skipped whole; an unterminated one hides the rest of the page.
        if (html.mid(position, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), position + 4);
            position = end < 0 ? html.size() : end + 3;
            continue;
        }
        const QChar next = position + 1 < html.size() ? html.at(position + 1) : QChar();
        // Doctypes, processing instructions and CDATA end at the first '>'.
        if (next == QLatin1Char('!') || next == QLatin1Char('?')) {
            const qsizetype end = html.indexOf(QLatin1Char('>'), position);
            position = end < 0 ? html.size() : end + 1;
            continue;
        }
        // A '<' that starts no tag, as in "a < b", stays in the text.
        if (!next.isLetter() && next != QLatin1Char('/')) {
            collector.addText(QStringLiteral("<"));
            ++position;
            continue;
        }

        const Tag tag = readTag(html, position);
        if (tag.name == QLatin1String("title") && !tag.closing) {
            // Title text is taken raw up to its end tag, markup included, and only the first title
            // is kept; it never enters the body text.
            const qsizetype end = html.indexOf(QLatin1String("</title"), position, Qt::CaseInsensitive);
            const qsizetype stop = end < 0 ? html.size() : end;
            if (document.title().isEmpty())
                document.setTitle(decodeEntities(html.mid(position, stop - position)));
            position = stop;
            continue;
        }
        if (kRawElements.contains(tag.name) && !tag.closing) {
            // Raw content is skipped to its end tag, found regardless of case; that end tag is
            // read on the next pass and matches no list, and without one the rest of the page is
            // skipped.
            const qsizetype end = html.indexOf(QLatin1String("</") + tag.name, position, Qt::CaseInsensitive);
            position = end < 0 ? html.size() : end;
            continue;
        }
        if (tag.name == QLatin1String("a") && !tag.closing) {
            const QUrl link = pageAddress.resolved(QUrl(tag.attributes.value(QStringLiteral("href")).trimmed()))
                                  .adjusted(QUrl::RemoveFragment);
            // Only absolute http or https links with a host are kept, so mailto: and javascript:
            // links are dropped.
            if (link.isValid() && !link.host().isEmpty() &&
                (link.scheme() == QLatin1String("http") || link.scheme() == QLatin1String("https")) &&
                !seenLinks.contains(link)) {
                seenLinks.insert(link);
                document.addLink(link);
            }
        }
        // A self-closing hidden tag such as <svg/> never enters hidden mode, since no end tag
        // would leave it.
        if (kHiddenElements.contains(tag.name)) {
            if (tag.closing)
                collector.leaveHidden();
            else if (!tag.selfClosing)
                collector.enterHidden();
        } else if (kHeadingElements.contains(tag.name)) {
            if (tag.closing)
                collector.endHeading();
            else
                collector.startHeading();
        } else if (kParagraphElements.contains(tag.name)) {
            collector.endParagraph();
        } else if (kLineElements.contains(tag.name)) {
            collector.endLine();
        } else if (kCellElements.contains(tag.name) && !tag.closing) {
            collector.startCell();
        } else if (tag.name == QLatin1String("img") && tag.attributes.contains(QStringLiteral("alt"))) {
            collector.addText(QLatin1Char(' ') + tag.attributes.value(QStringLiteral("alt")) + QLatin1Char(' '));
        }
    }
    // Closes one open heading level and flushes the last line and paragraph, so text at the very
    // end of a page is not lost.
    collector.endHeading();
    collector.endParagraph();
    return document;
}
