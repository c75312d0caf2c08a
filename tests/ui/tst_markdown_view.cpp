/*
 * Tests MarkdownView by building views from markdown strings and checking the QTextDocument each
 * one produces. The checks cover block and character formats under a forced light or dark scheme,
 * restyling when the scheme changes, link clicks routed to a recording URL opener, and image
 * requests through a registered MarkdownImageLoader. They also cover the builder's limits on table
 * cells, images and list items, the numbering of lists, and how the view sizes itself. The helpers
 * in the anonymous namespace find the first block or fragment containing a piece of text, so each
 * search text must appear once, or first where the test expects it. cleanup clears the forced
 * scheme after every test function, so no test inherits the scheme of the one before.
 */
#include "core/shared_instance.h"
#include "support/fake_appearance.h"
#include "support/metatypes.h"
#include "support/recording_network.h"
#include "support/recording_url_opener.h"
#include "support/shared_image_loader.h"
#include "ui/appearance.h"
#include "ui/focus_ring.h"
#include "ui/markdown_document_builder.h"
#include "ui/markdown_image_loader.h"
#include "ui/markdown_view.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QFontMetricsF>
#include <QNetworkAccessManager>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace {

// One example of each construct the theme test looks up by its words: six heading levels, inline
// emphasis, strong, strikethrough and code, a bare www autolink, a quote, a fenced code block, a
// table whose second column is right-aligned by its ":" delimiter, and a two-item task list.
const char kDocument[] = R"(# Title one
Plain *emphasis* and **strong** and ~~gone~~ and `code` here.
See www.example.com now.

## Title two
### Title three
#### Title four
##### Title five
###### Title six

> Quoted words

```
let x = 1
```

| Name | Count |
|------|------:|
| Alpha | 2 |

- [x] done item
- [ ] open item
)";

// Walks the blocks in document order and returns the first whose text contains the search text, so
// an earlier match wins. If no block matches, it returns a default QTextBlock, which is invalid;
// callers check isValid() or let later comparisons fail.
QTextBlock blockContaining(const QTextDocument &document, const QString &text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.text().contains(text))
            return block;
    }
    return {};
}

// The character format of the fragment holding the text.
QTextCharFormat formatOf(const QTextDocument &document, const QString &text)
{
    // The text must lie inside a single fragment. A search that spans two differently formatted
    // runs finds nothing, and the default, empty format is returned.
    const QTextBlock block = blockContaining(document, text);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().text().contains(text))
            return it.fragment().charFormat();
    }
    return {};
}

int pixelSize(const QTextCharFormat &format)
{
    // Reads the pixel size the builder sets; a format that sets no pixel size reads as 0 here.
    return format.intProperty(QTextFormat::FontPixelSize);
}

QString colourOf(const QBrush &brush)
{
    // QColor::name() gives lowercase "#rrggbb" without alpha, so it is upper-cased to match the
    // expected strings in the test data.
    return brush.color().name().toUpper();
}

// Where the text starts, in viewport coordinates.
QPoint pointAt(MarkdownView &view, const QString &text)
{
    // Places the cursor one character into the text rather than at its start. That way the centre
    // of the cursor rectangle falls between the first and second characters, inside the searched
    // text, and not on the boundary with whatever precedes it.
    const QTextBlock block = blockContaining(*view.document(), text);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + int(block.text().indexOf(text)) + 1);
    return view.cursorRect(cursor).center();
}

} // namespace

// Each private slot is a Qt Test function run in declaration order, with a matching _data slot
// supplying rows where one exists.
class TestMarkdownView : public QObject
{
    Q_OBJECT

private:
    // What the views share in the app: the appearance and an image loader (fetching nothing here).
    FakeAppearance m_appearance;
    SharedImageLoader m_images;

private Q_SLOTS:
    // Runs after every test function, so a scheme forced by one test never reaches the next.
    void cleanup() { Appearance::shared()->setForcedScheme(std::nullopt); }

    // Each row gives the forced scheme and the expected upper-case hex colours for body text,
    // links, the inline code foreground and background, and the quote bar.
    void rendersWithTheTheme_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("codeForeground");
        QTest::addColumn<QString>("codeBackground");
        QTest::addColumn<QString>("quoteBar");
        // clang-format off
        QTest::newRow("light") << ColorScheme::light << "#141112" << "#6F00FF" << "#868685" << "#F2F2F2" << "#717171";
        QTest::newRow("dark") << ColorScheme::dark << "#F9F2ED" << "#8B5CF6" << "#83828A" << "#2F2F2F" << "#4C4C4C";
        // clang-format on
    }

    // Builds the view once for kDocument and checks every construct's formats against the row's
    // scheme. Sizes, weights and margins are the same in both rows; only the colours vary.
    void rendersWithTheTheme()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, text);
        QFETCH(QString, link);
        QFETCH(QString, codeForeground);
        QFETCH(QString, codeBackground);
        QFETCH(QString, quoteBar);
        Appearance::shared()->setForcedScheme(scheme);
        MarkdownView view(QString::fromUtf8(kDocument));
        const QTextDocument &document = *view.document();

        // Expected values for one heading: level, font pixel size, weight, and top and bottom
        // block margins. Only levels 1 to 3 get their own sizes.
        struct Heading
        {
            const char *text;
            int level;
            int pixelSize;
            int weight;
            qreal top;
            qreal bottom;
        };
        // Level 1 is 24 px bold with 16/8 margins. Levels 2 and 3 share DemiBold and 12/6 margins,
        // and differ only in size, 20 against 18.
        for (const Heading &heading :
             {Heading{"Title one", 1, 24, QFont::Bold, 16, 8}, Heading{"Title two", 2, 20, QFont::DemiBold, 12, 6},
              Heading{"Title three", 3, 18, QFont::DemiBold, 12, 6}}) {
            const QTextBlock block = blockContaining(document, QString::fromLatin1(heading.text));
            QVERIFY2(block.isValid(), heading.text);
            QCOMPARE(block.blockFormat().headingLevel(), heading.level);
            QCOMPARE(block.blockFormat().topMargin(), heading.top);
            QCOMPARE(block.blockFormat().bottomMargin(), heading.bottom);
            const QTextCharFormat format = formatOf(document, QString::fromLatin1(heading.text));
            QCOMPARE(pixelSize(format), heading.pixelSize);
            QCOMPARE(format.fontWeight(), heading.weight);
            QCOMPARE(colourOf(format.foreground()), text);
        }

        // Deeper headings are body text: the size, weight and colour of a paragraph.
        const QTextCharFormat body = formatOf(document, QStringLiteral("Plain"));
        // Levels 4 to 6 keep their heading level in the block format, but their characters must
        // match the paragraph's size, weight and colour.
        for (const auto &[title, level] :
             {std::pair{"Title four", 4}, std::pair{"Title five", 5}, std::pair{"Title six", 6}}) {
            const QTextCharFormat deep = formatOf(document, QString::fromLatin1(title));
            QCOMPARE(pixelSize(deep), pixelSize(body));
            QCOMPARE(deep.fontWeight(), body.fontWeight());
            QCOMPARE(colourOf(deep.foreground()), colourOf(body.foreground()));
            QCOMPARE(blockContaining(document, QString::fromLatin1(title)).blockFormat().headingLevel(), level);
        }

        const QTextBlock paragraph = blockContaining(document, QStringLiteral("Plain"));
        // A paragraph has a 12-pixel bottom margin and a LineDistanceHeight line height of 2.8.
        // Under that type, Qt adds the value between lines. The comparison allows 0.01 because the
        // value is a qreal.
        QCOMPARE(paragraph.blockFormat().bottomMargin(), 12.0);
        QCOMPARE(paragraph.blockFormat().lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
        QVERIFY(qAbs(paragraph.blockFormat().lineHeight() - 2.8) < 0.01);
        QCOMPARE(colourOf(formatOf(document, QStringLiteral("Plain")).foreground()), text);
        QCOMPARE(pixelSize(formatOf(document, QStringLiteral("Plain"))), 14);
        QVERIFY(formatOf(document, QStringLiteral("emphasis")).fontItalic());
        // Strong text uses DemiBold, the same weight as levels 2 and 3, while level 1 uses Bold.
        QCOMPARE(formatOf(document, QStringLiteral("strong")).fontWeight(), int(QFont::DemiBold));
        QVERIFY(formatOf(document, QStringLiteral("gone")).fontStrikeOut());
        QVERIFY(!formatOf(document, QStringLiteral("Plain")).fontStrikeOut());

        // Inline code is fixed-pitch at 13 px, one pixel under the 14-pixel body. It takes its
        // foreground and background from the scheme.
        const QTextCharFormat code = formatOf(document, QStringLiteral("code"));
        QVERIFY(code.fontFixedPitch());
        QCOMPARE(pixelSize(code), 13);
        QCOMPARE(colourOf(code.foreground()), codeForeground);
        QCOMPARE(colourOf(code.background()), codeBackground);

        const QTextCharFormat autolink = formatOf(document, QStringLiteral("www.example.com"));
        QVERIFY(autolink.isAnchor());
        QCOMPARE(autolink.anchorHref(), QStringLiteral("http://www.example.com"));
        QCOMPARE(colourOf(autolink.foreground()), link);

        const QTextBlock quote = blockContaining(document, QStringLiteral("Quoted words"));
        // A quote is indented 12 pixels and carries a custom list property; this single-level
        // quote has one entry in it. The bar's colour is not stored in the document but in the
        // view palette's Dark role, checked below, while the quoted text keeps the body colour.
        QCOMPARE(quote.blockFormat().leftMargin(), 12.0);
        QCOMPARE(quote.blockFormat().property(MarkdownDocumentBuilder::kQuoteBarsProperty).toList().size(), 1);
        QCOMPARE(colourOf(formatOf(document, QStringLiteral("Quoted words")).foreground()), text);
        QCOMPARE(view.palette().color(QPalette::Dark).name().toUpper(), quoteBar);

        const QTextBlock codeLine = blockContaining(document, QStringLiteral("let x = 1"));
        // The fenced block's line sits in a child frame, not the root frame. The frame stores its
        // rounded background colour and corner radius in custom properties. Its background equals
        // the inline code background, and its text is 12 px in the body colour.
        QTextFrame *codeFrame = QTextCursor(codeLine).currentFrame();
        QVERIFY(codeFrame != document.rootFrame());
        const QTextFrameFormat frameFormat = codeFrame->frameFormat();
        QCOMPARE(frameFormat.padding(), 12.0);
        QCOMPARE(frameFormat.topMargin(), 8.0);
        QCOMPARE(frameFormat.bottomMargin(), 8.0);
        QCOMPARE(frameFormat.colorProperty(MarkdownDocumentBuilder::kRoundedBackgroundProperty).name().toUpper(),
                 codeBackground);
        QCOMPARE(frameFormat.doubleProperty(MarkdownDocumentBuilder::kCornerRadiusProperty), 8.0);
        const QTextCharFormat codeBlock = formatOf(document, QStringLiteral("let x = 1"));
        QVERIFY(codeBlock.fontFixedPitch());
        QCOMPARE(pixelSize(codeBlock), 12);
        QCOMPARE(colourOf(codeBlock.foreground()), text);

        auto *table =
            qobject_cast<QTextTable *>(QTextCursor(blockContaining(document, QStringLiteral("Alpha"))).currentFrame());
        QVERIFY(table);
        QCOMPARE(table->rows(), 2);
        QCOMPARE(table->columns(), 2);
        QCOMPARE(table->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("Name"));
        QCOMPARE(formatOf(document, QStringLiteral("Name")).fontWeight(), int(QFont::DemiBold));
        // Cell (1,1) holds "2", the right-aligned column. The mask drops any vertical alignment
        // flags before comparing.
        QCOMPARE(table->cellAt(1, 1).firstCursorPosition().block().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignRight);

        const QTextBlock done = blockContaining(document, QStringLiteral("done item"));
        const QTextBlock open = blockContaining(document, QStringLiteral("open item"));
        QVERIFY(done.textList());
        // Both task items must belong to the same QTextList, each with its own checked or
        // unchecked marker, and items are spaced by a 4-pixel top margin.
        QCOMPARE(done.textList(), open.textList());
        QCOMPARE(done.blockFormat().marker(), QTextBlockFormat::MarkerType::Checked);
        QCOMPARE(open.blockFormat().marker(), QTextBlockFormat::MarkerType::Unchecked);
        QCOMPARE(open.blockFormat().topMargin(), 4.0);
    }

    // Switching the forced scheme on a live view restyles the existing document at once. No events
    // are processed between the switch and the check, and the colour moves from the light text
    // value to the dark one.
    void restylesWhenTheSchemeChanges()
    {
        Appearance::shared()->setForcedScheme(ColorScheme::light);
        MarkdownView view(QStringLiteral("Some text"));
        QCOMPARE(colourOf(formatOf(*view.document(), QStringLiteral("Some")).foreground()), QStringLiteral("#141112"));
        Appearance::shared()->setForcedScheme(ColorScheme::dark);
        QCOMPARE(colourOf(formatOf(*view.document(), QStringLiteral("Some")).foreground()), QStringLiteral("#F9F2ED"));
    }

    void restylingKeepsTheReadersPlace()
    {
        Appearance::shared()->setForcedScheme(ColorScheme::light);
        QString longText;
        for (int i = 0; i < 60; ++i)
            longText += QStringLiteral("Line %1 of a long answer.\n\n").arg(i);
        MarkdownView view(longText, 200);
        view.resize(400, 10);
        view.show();
        QScrollBar *scrollBar = view.verticalScrollBar();
        QVERIFY(scrollBar->maximum() > 0);
        QTextCursor selection(view.document());
        selection.setPosition(blockContaining(*view.document(), QStringLiteral("Line 30")).position());
        selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        view.setTextCursor(selection);
        scrollBar->setValue(scrollBar->maximum() / 3);
        const int scrolled = scrollBar->value();
        QVERIFY(scrolled > 0);

        // After the scheme switch, the text takes the dark colour while the scroll value and the
        // exact selection are unchanged.
        Appearance::shared()->setForcedScheme(ColorScheme::dark);

        QCOMPARE(colourOf(formatOf(*view.document(), QStringLiteral("Line 30")).foreground()),
                 QStringLiteral("#F9F2ED"));
        QCOMPARE(scrollBar->value(), scrolled);
        QCOMPARE(view.textCursor().selectedText(), QStringLiteral("Line 30 of a long answer."));

        // New text starts at the top, with nothing selected.
        view.setMarkdown(longText + QStringLiteral("The end."));
        // setMarkdown, unlike a restyle, resets the scroll to the top and clears the selection.
        QCOMPARE(scrollBar->value(), 0);
        QVERIFY(!view.textCursor().hasSelection());
    }

    void richTextStaysText()
    {
        // HTML inside the markdown stays literal text. The tags and the script body both appear in
        // the plain text, and the text inside <b> keeps the normal weight.
        MarkdownView view(QStringLiteral("<b>bold?</b> <img src=x onerror=alert(1)>\n\n<script>alert(1)</script>"));
        const QString plain = view.document()->toPlainText();
        QVERIFY(plain.contains(QStringLiteral("<b>bold?</b>")));
        QVERIFY(plain.contains(QStringLiteral("alert(1)")));
        QCOMPARE(formatOf(*view.document(), QStringLiteral("bold?")).fontWeight(), int(QFont::Normal));
    }

    // Only https and mailto targets reach the opener; javascript, file and relative targets are
    // dropped.
    void linksOpenOnlyThroughThePolicy_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.com/page" << true;
        QTest::newRow("mailto") << "mailto:someone@example.com" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("relative") << "notes/today" << false;
    }

    void linksOpenOnlyThroughThePolicy()
    {
        QFETCH(QString, target);
        QFETCH(bool, opened);
        RecordingUrlOpener opener;
        // The RecordingUrlOpener lives for the whole test and records each URL it is asked to
        // open. Clicking the middle of the link text must record exactly the target or nothing.
        MarkdownView view(QStringLiteral("Before [the link](%1) after").arg(target));
        view.resize(400, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const QPoint point = pointAt(view, QStringLiteral("the link"));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, point);
        QCOMPARE(opener.opened(), opened ? QList<QUrl>{QUrl(target)} : QList<QUrl>{});
        // An empty source() shows the click did not load the target into the view itself.
        QCOMPARE(view.source(), QUrl());
    }

    // The network answers with a 4x4 blue PNG written into its body. Of the three images (https,
    // http and file), only the https one may be requested, and its decoded picture ends up as the
    // document's image resource for that URL.
    void imagesLoadOverHttpsOnly()
    {
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        RecordingNetwork network;
        QBuffer buffer(&network.body);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        MarkdownImageLoader loader(network);
        // Registers this loader as the shared instance for as long as the registration object
        // lives, so the view built below fetches through it.
        const SharedInstance<MarkdownImageLoader>::Registration registration(loader);
        const QUrl secure(QStringLiteral("https://images.example.com/chart.png"));

        MarkdownView view(QStringLiteral("![chart](%1) ![plain](http://images.example.com/x.png) "
                                         "![local](file:///etc/hosts)")
                              .arg(secure.toString()));
        view.resize(300, 100);
        view.show();
        QSignalSpy loaded(&loader, &MarkdownImageLoader::imageLoaded);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Checks the count first, since imageLoaded may already have been emitted before the spy
        // waits; otherwise it waits up to 5 seconds.
        QVERIFY(loaded.count() > 0 || loaded.wait(5000));
        QCOMPARE(network.requested, QList<QUrl>{secure});
        QCOMPARE(view.document()->resource(QTextDocument::ImageResource, secure).value<QImage>().size(), QSize(4, 4));
    }

    // Each row is an odd or extreme markdown shape paired with words that must survive in the
    // plain text. The deep rows nest 100000 quotes or list markers, or 50000 emphasis pairs, whose
    // stars are expected to vanish and leave "a a deep a a".
    void unusualShapesKeepTheirText_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("only a code block") << "```\nfirst\nsecond\n```" << QStringList{"first", "second"};
        QTest::newRow("only a table") << "| a | b |\n|---|---|\n| 1 | 2 |" << QStringList{"a", "2"};
        QTest::newRow("code block then table")
            << "```\ncode\n```\n| h |\n|---|\n| v |" << QStringList{"code", "h", "v"};
        QTest::newRow("nested quotes with a list and code")
            << "> outer\n>> inner\n>> - item\n>>\n>> ```\n>> x\n>> ```" << QStringList{"outer", "inner", "item", "x"};
        QTest::newRow("item that starts with code") << "- ```\n  code\n  ```\n- next" << QStringList{"code", "next"};
        QTest::newRow("list right inside a list") << "- - deep" << QStringList{"deep"};
        QTest::newRow("empty item") << "-\n- full" << QStringList{"full"};
        QTest::newRow("unclosed constructs") << "**bold `code [link](" << QStringList{"bold", "code"};
        QTest::newRow("loose list") << "1. one\n\n2. two\n\nafter" << QStringList{"one", "two", "after"};
        QTest::newRow("hard break") << "line one  \nline two" << QStringList{"line one", "line two"};
        QTest::newRow("very deep quotes") << QString(100000, QLatin1Char('>')) + "deep" << QStringList{"deep"};
        QTest::newRow("very deep lists") << QString("- ").repeated(100000) + "deep" << QStringList{"deep"};
        QTest::newRow("very deep emphasis")
            << QString("*a ").repeated(50000) + "deep" + QString(" a*").repeated(50000) << QStringList{"a a deep a a"};
    }

    // Passes as long as building and showing the view finishes, the listed texts are present and
    // the height is not negative.
    void unusualShapesKeepTheirText()
    {
        QFETCH(QString, markdown);
        QFETCH(QStringList, texts);
        MarkdownView view(markdown);
        view.resize(300, 100);
        view.show();
        const QString plain = view.document()->toPlainText();
        for (const QString &text : texts)
            QVERIFY2(plain.contains(text), qPrintable(plain));
        QVERIFY(view.height() >= 0);
    }

    // Inputs that made a document of hundreds of thousands of objects: what the document holds
    // stays within the builder's limits, and no text is lost.
    void largeInputsStayBounded_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("texts");
        QString wideHeader;
        QString delimiter;
        // Builds a 400-column header with its delimiter row. The 400 plain lines after it follow
        // the table, so the words "c0 | c1" are expected to appear joined by " | " in the plain
        // text.
        for (int column = 0; column < 400; ++column) {
            wideHeader += QStringLiteral("| c%1 ").arg(column);
            delimiter += QStringLiteral("|-");
        }
        // clang-format off
        QTest::newRow("wide table over plain lines") << wideHeader + "|\n" + delimiter + "|\n" + QStringLiteral("row\n").repeated(400) + "last row\n" << QStringList{"c0 | c1", "c399", "last row"};
        // Six hundred 2x2 tables, 2400 cells in all, followed by a one-column table whose header
        // "end" must survive.
        QTest::newRow("many small tables") << QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n\n").repeated(600) + "| end |\n|---|\n" << QStringList{"end"};
        QTest::newRow("many images") << QStringLiteral("![alt](https://a.example/b.png)").repeated(300) << QStringList{"alt"};
        QTest::newRow("long bulleted list") << QStringLiteral("- item\n").repeated(1000) + "- final\n" << QStringList{"final"};
        QTest::newRow("long task list") << QStringLiteral("- [x] item\n").repeated(1000) << QStringList{"item"};
        // clang-format on
    }

    // Walks every block, counting the cells of each table, the image characters and the distinct
    // text lists, then compares each against the builder's constants.
    void largeInputsStayBounded()
    {
        QFETCH(QString, markdown);
        QFETCH(QStringList, texts);
        MarkdownView view(markdown);
        const QTextDocument &document = *view.document();
        int cells = 0;
        int images = 0;
        QSet<QTextList *> lists;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            // A table is counted only at the block at its first position, so its other cells'
            // blocks do not add its rows times columns again.
            if (auto *table = qobject_cast<QTextTable *>(QTextCursor(block).currentFrame());
                table && QTextCursor(block).position() == table->firstPosition())
                cells += table->rows() * table->columns();
            if (block.textList())
                lists.insert(block.textList());
            for (auto it = block.begin(); !it.atEnd(); ++it)
                images += it.fragment().charFormat().isImageFormat() ? it.fragment().length() : 0;
        }
        QVERIFY2(cells <= MarkdownDocumentBuilder::kMaxTableCells, qPrintable(QString::number(cells)));
        // The expected image count is the number of "![" in the input, capped at kMaxImages; for
        // 300 images that gives min(300, kMaxImages).
        QCOMPARE(images, qMin(int(markdown.count(QStringLiteral("!["))), MarkdownDocumentBuilder::kMaxImages));
        for (QTextList *list : std::as_const(lists))
            QVERIFY(list->count() <= MarkdownDocumentBuilder::kItemsPerTextList);
        const QString plain = document.toPlainText();
        for (const QString &text : texts)
            QVERIFY2(plain.contains(text), qPrintable(text));
    }

    // Two hundred checked task items. However they are split across QTextLists, every block stays
    // in a list with the disc style and a checked marker.
    void bulletsStayAcrossLongLists()
    {
        MarkdownView view(QStringLiteral("- [x] item\n").repeated(200));
        int items = 0;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
            QVERIFY(block.textList());
            QCOMPARE(block.textList()->format().style(), QTextListFormat::ListDisc);
            QCOMPARE(block.blockFormat().marker(), QTextBlockFormat::MarkerType::Checked);
            ++items;
        }
        QCOMPARE(items, 200);
    }

    // Beyond the document's limit of list items, the items that follow are one paragraph of text,
    // each after its bullet (by its depth), number (counting on) or box.
    void listItemsBeyondTheLimitBecomeText_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("rest");
        // Each row fills the document's list-item limit, then adds items whose overflow text is
        // the expected last block.
        const int limit = MarkdownDocumentBuilder::kMaxListItems;
        const QString bullets = QStringLiteral("- item\n").repeated(limit);
        QTest::newRow("bulleted") << bullets + "- one\n- two *too*\n" << QStringLiteral("\u2022 one \u2022 two too");
        // Empty items still get their bullet: "• " plus nothing, a space, then "• " gives two
        // spaces in the middle and one at the end.
        QTest::newRow("empty items") << bullets + "-\n-\n" << QStringLiteral("\u2022  \u2022 ");
        // The numbers count on from the start: 3 plus limit items puts the first overflow item at
        // 3 + limit, so the literal 2003 ties this row to kMaxListItems.
        QTest::newRow("numbered from three") << "3. item\n" + QStringLiteral("1. item\n").repeated(limit - 1)
                + "1. one\n1. two\n" << QStringLiteral("2003. one 2004. two");
        QTest::newRow("tasks") << QStringLiteral("- [x] item\n").repeated(limit) + "- [x] one\n- [ ] two\n"
                               << QStringLiteral("\u2611 one \u2610 two");
        // Likewise 2001) is limit + 1. The ")" delimiter is kept, and the box glyph follows the
        // number.
        QTest::newRow("numbered tasks") << QStringLiteral("1) [ ] item\n").repeated(limit) + "1) [x] one\n"
                                        << QStringLiteral("2001) \u2611 one");
        // The limit is for the whole document, so a later, separate list is also plain text once
        // it is used up.
        QTest::newRow("a later list") << bullets + "\nbetween\n\n1. one\n" << QStringLiteral("1. one");
        // The nested item is the first past the limit and takes the second-depth bullet ◦. The row
        // after it shows the outer list's next item returning to •.
        QTest::newRow("nested") << QStringLiteral("- item\n").repeated(limit - 1) + "- one\n  - inner\n"
                                << QStringLiteral("\u25E6 inner");
        QTest::newRow("nested, then the outer list") << QStringLiteral("- item\n").repeated(limit - 1)
                + "- one\n  - inner\n- two\n" << QStringLiteral("\u2022 two");
    }

    // Counts as items the blocks in a text list and the blocks with a negative text indent, the
    // numbered ones. Exactly kMaxListItems must be counted, and the overflow paragraph must be the
    // last block.
    void listItemsBeyondTheLimitBecomeText()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, rest);
        MarkdownView view(markdown);
        int items = 0;
        QStringList texts;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
            // Items are in text lists, or numbered in text before a hanging indent.
            if (block.textList() || block.blockFormat().textIndent() < 0)
                ++items;
            texts.append(block.text());
        }
        QCOMPARE(items, MarkdownDocumentBuilder::kMaxListItems);
        QCOMPARE(texts.last(), rest);
    }

    // The numbers start at the first item's number and count on whatever later items say, so "0.
    // 0." gives 0 and 1. The delimiter is kept, and the task box follows the number.
    void numberedListsKeepTheirNumbers_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("blocks");
        QTest::newRow("from one") << "1. one\n1. two" << QStringList{"1. one", "2. two"};
        QTest::newRow("from a later number") << "3. three\n4. four" << QStringList{"3. three", "4. four"};
        QTest::newRow("from zero") << "0. zero\n0. one" << QStringList{"0. zero", "1. one"};
        QTest::newRow("with parentheses") << "7) seven\n8) eight" << QStringList{"7) seven", "8) eight"};
        QTest::newRow("with tasks") << "2. [x] done\n3. [ ] open" << QStringList{"2. \u2611 done", "3. \u2610 open"};
        QTest::newRow("loose, around a nested list")
            << "5. five\n\n   - inner\n\n6. six" << QStringList{"5. five", "inner", "6. six"};
    }

    void numberedListsKeepTheirNumbers()
    {
        QFETCH(QString, markdown);
        QFETCH(QStringList, blocks);
        MarkdownView view(markdown);
        view.resize(400, 100);
        QStringList texts;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
            // Skips empty blocks, such as spacing in loose lists. Bulleted blocks stay in text
            // lists and skip the indent check.
            if (block.text().isEmpty())
                continue;
            texts.append(block.text());
            if (block.textList())
                continue;
            // The number hangs left of the item's text, which lines up with its wrapped lines.
            QVERIFY(block.blockFormat().textIndent() < 0);
            // Every item's text here is one word after its number (and box).
            const QString number = block.text().left(block.text().lastIndexOf(u' ') + 1);
            const QFontMetricsF metrics(block.begin().fragment().charFormat().font());
            QCOMPARE(block.blockFormat().textIndent(), -metrics.horizontalAdvance(number));
        }
        QCOMPARE(texts, blocks);
    }

    // Mouse selection is enabled, and selecting all yields both blocks' text. The paragraph
    // separator (U+2029) between them is removed before comparing.
    void textIsSelectable()
    {
        MarkdownView view(QStringLiteral("# Heading\n\nA paragraph."));
        QVERIFY(view.textInteractionFlags() & Qt::TextSelectableByMouse);
        view.selectAll();
        QCOMPARE(view.textCursor().selectedText().remove(QChar::ParagraphSeparator),
                 QStringLiteral("HeadingA paragraph."));
    }

    // Without a cap, the view grows to fit its text whatever size it was given: the ceiling of the
    // document height plus the focus ring clearance on both sides, with nothing to scroll.
    void heightFollowsTheTextUnlessCapped()
    {
        QString longText;
        for (int i = 0; i < 60; ++i)
            longText += QStringLiteral("Line %1 of a long answer.\n\n").arg(i);

        MarkdownView grown(longText);
        grown.resize(400, 10);
        grown.show();
        // The text and the margin its focus ring takes around it.
        QCOMPARE(grown.height(), int(std::ceil(grown.document()->size().height())) + 2 * FocusRing::kClearance);
        QVERIFY(grown.height() > 300);
        QCOMPARE(grown.verticalScrollBar()->maximum(), 0);

        // A cap is a maximum height. Long text stops at 300 pixels with a visible scroll bar,
        // while short text stays well under it.
        MarkdownView capped(longText, 300);
        capped.resize(400, 10);
        capped.show();
        QCOMPARE(capped.height(), 300);
        QVERIFY(capped.verticalScrollBar()->maximum() > 0);
        QVERIFY(capped.verticalScrollBar()->isVisible());

        MarkdownView shortCapped(QStringLiteral("Short."), 300);
        shortCapped.resize(400, 10);
        shortCapped.show();
        QVERIFY(shortCapped.height() < 60);
    }
};

// QTEST_MAIN supplies main() and runs the slots. The .moc include provides the meta-object code
// that Q_OBJECT needs for a class declared in a .cpp file.
QTEST_MAIN(TestMarkdownView)
#include "tst_markdown_view.moc"
