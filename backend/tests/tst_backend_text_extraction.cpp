/*
 * Each test feeds a fixed input through one reader or helper and compares the result with a
 * hand-written expectation. The document readers turn Markdown, HTML, PDF or plain text into an
 * ExtractedDocument of headed sections. The local outline helper flattens that document into one
 * line per section, so whole documents can be compared as string lists. The later tests follow the
 * document onward: KnowledgeContent picks a reader, PassageSplitter cuts passages,
 * ExtractedDocument caps its size and travels as JSON, QuestionFinder and SearchTerms pick what to
 * look up, and AnswerComposer escapes and quotes passages for display.
 */
#include "support/test_pdf.h"

#include "documents/html_reader.h"
#include "documents/knowledge_content.h"
#include "documents/markdown_reader.h"
#include "documents/pdf_reader.h"
#include "documents/plain_text_reader.h"
#include "knowledge/answer_composer.h"
#include "language/passage_splitter.h"
#include "language/question_finder.h"
#include "language/search_terms.h"

#include <QTest>

namespace {

// Each section as "heading: paragraph | paragraph".
QStringList outline(const ExtractedDocument &document)
{
    QStringList lines;
    // A section with no heading still gives a line, one that starts with ": ", which the plain
    // text and page checks below rely on.
    for (const ExtractedDocument::Section &section : document.sections())
        lines.append(section.heading + QStringLiteral(": ") + section.paragraphs.join(QStringLiteral(" | ")));
    return lines;
}

} // namespace

// Reading text out of Markdown, HTML, PDF and plain text, cutting it into passages, finding
// questions in speech and writing answers that show passages as they are.
class TestBackendTextExtraction : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void markdownKeepsTheTextAndNamesTableColumns()
    {
        const ExtractedDocument document = MarkdownReader::read(QStringLiteral(
            "# Pricing\r\n"
            "Our **plans** are billed\nannually; see [the terms](https://example.com/terms) and ![logo](x.png).\n"
            "\n"
            "| Plan | Price |\n"
            "|---|---:|\n"
            "| Business | $1,450 per month |\n"
            "| Enterprise | custom |\n"
            "\n"
            "Setup\n"
            "=====\n"
            "- [x] Connect the warehouse\n"
            "2. Define `on_time_rate` metrics\n"
            "```\n"
            "SELECT 1\n"
            "```\n"
            "> Quoted \\*text\\*\n"));
        // CRLF and single line breaks inside a paragraph become spaces, and inline markup is
        // dropped, keeping the link and image text. Each table row becomes "column: value" pairs
        // joined by "; ", with rows on separate lines. The underlined "Setup" starts a second
        // section, and within it the task box, list number, code fence markers and quote sign are
        // dropped while their text is kept.
        QCOMPARE(
            outline(document),
            QStringList({QStringLiteral("Pricing: Our plans are billed annually; see the terms and logo. | "
                                        "Plan: Business; Price: $1,450 per month\nPlan: Enterprise; Price: custom"),
                         QStringLiteral("Setup: Connect the warehouse\nDefine on_time_rate metrics\nSELECT 1\n"
                                        "Quoted *text*")}));
    }

    void htmlGivesTitleSectionsTextAndLinks()
    {
        const ExtractedDocument document = HtmlReader::read(
            QStringLiteral(
                "<!DOCTYPE html><html><head><title>Acme &amp; Co &#8211; Docs</title>"
                "<style>p { color: red }</style><script>var x = '<p>not text</p>';</script></head>"
                "<body><nav><a href=\"/pricing#plans\">Pricing</a> <a href='https://other.example/x'>Other</a></nav>"
                "<h1>Getting <em>started</em></h1><p>Connect your <b>warehouse</b>&nbsp;first.<br>Then invite "
                "people.</p><!-- hidden --><ul><li>One</li><li>Two &lt;3</li></ul>"
                "<table><tr><th>Plan</th><th>Price</th></tr><tr><td>Business</td><td>$1,450</td></tr></table>"
                "<h2>Security</h2><p>SOC 2 Type II</p><a href=\"/pricing\">again</a> <a href=\"mailto:x@y\">mail</a>"
                "<footer>© 2025</footer></body></html>"),
            QUrl(QStringLiteral("https://docs.acme.example/start/")));
        // Entities in the title are decoded, so "&amp;" and "&#8211;" come out as "&" and the
        // dash.
        QCOMPARE(document.title(), QStringLiteral("Acme & Co – Docs"));
        // Text in style, script, nav and footer elements and in comments is left out. A br becomes
        // a line break, list items and table rows go one per line, table cells are joined by "; ",
        // and each h1 or h2 opens a section.
        QCOMPARE(outline(document),
                 QStringList({QStringLiteral("Getting started: Connect your warehouse first.\nThen invite people. | "
                                             "One\nTwo <3 | Plan; Price\nBusiness; $1,450"),
                              QStringLiteral("Security: SOC 2 Type II | again mail")}));
        // The nav's relative link is resolved against the page URL and loses its fragment. The
        // second "/pricing" link is not listed again, and the mailto link is left out, so only two
        // links remain, in order of first appearance.
        QCOMPARE(document.links(),
                 QList<QUrl>({QUrl(QStringLiteral("https://docs.acme.example/pricing")),
                              QUrl(QStringLiteral("https://other.example/x"))}));
    }

    void pdfTextIsReadPageByPage()
    {
        // testPdf takes one string list per page. The empty string separates paragraphs, and the
        // line ending in "cre-" checks that a word hyphenated across lines is joined back as
        // "credentials".
        const QByteArray pdf =
            testPdf({{QStringLiteral("Northwind Pulse keeps every customer's warehouse cre-"),
                      QStringLiteral("dentials in a vault."), QString(), QStringLiteral("Second paragraph.")},
                     {QStringLiteral("Page two says (hello).")}});
        QVERIFY(PdfReader::looksLikePdf(pdf));
        QCOMPARE(PdfReader::problem(pdf), std::nullopt);
        // Bytes that start like a PDF but hold no readable structure give this exact reason
        // instead of no problem.
        QCOMPARE(PdfReader::problem("%PDF-1.4\ngarbage").value_or(QString()),
                 QStringLiteral("The PDF file is damaged and cannot be read"));
        // Each page becomes a section headed "Page N", and the parentheses in the page text come
        // through unchanged.
        QCOMPARE(outline(PdfReader::read(pdf)),
                 QStringList({QStringLiteral("Page 1: Northwind Pulse keeps every customer's warehouse credentials in "
                                             "a vault. | Second paragraph."),
                              QStringLiteral("Page 2: Page two says (hello).")}));
    }

    void uploadsAreClassifiedByContentThenName_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fileName");
        // A reason only has to start with the expected text, so these rows can name just its
        // opening words.
        QTest::addColumn<QString>("expected"); // the kind, or the start of the reason
        const QByteArray pdf = testPdf({{QStringLiteral("x")}});
        // The PDF content wins over the ".bin" name, which is what "by content, then name" means.
        QTest::newRow("pdf by content, any name") << pdf << "scan.bin"
                                                  << "pdf";
        // The upper-case ".MD" ending still gives Markdown, so the ending is matched without
        // regard to case.
        QTest::newRow("markdown") << QByteArray("# Title") << "notes.MD"
                                  << "markdown";
        QTest::newRow("html") << QByteArray("<p>x</p>") << "page.htm"
                              << "html";
        // A name with no ending falls back to plain text.
        QTest::newRow("text without ending") << QByteArray("plain") << "README"
                                             << "text";
        // The name only picks a kind; a name shaped like a path still gives plain text and is
        // never treated as a location.
        QTest::newRow("path-like name is only a name") << QByteArray("plain") << "../../etc/passwd"
                                                       << "text";
        QTest::newRow("empty") << QByteArray() << "a.txt"
                               << "The file is empty";
        // A ".pdf" name with content that is not a PDF is refused instead of being read as text.
        QTest::newRow("pdf name, other content") << QByteArray("hello") << "a.pdf"
                                                 << "The file is not a PDF";
        // Whether it opens is found out by a child reader (DocumentReader::check).
        QTest::newRow("damaged pdf") << QByteArray("%PDF-1.4\ngarbage") << "a.pdf"
                                     << "pdf";
        // Bytes that are not valid text under a name the reader does not take are refused with the
        // plain-text reason.
        QTest::newRow("binary") << QByteArray("PK\x03\x04\x00\x01", 6) << "deck.pptx"
                                << "Only plain text";
        QTest::newRow("not UTF-8") << QByteArray("caf\xE9") << "a.txt"
                                   << "Only plain text";
        // Large text is checked in pieces: characters across their ends.
        // clang-format off
        QTest::newRow("UTF-8 across pieces") << QByteArray(65535, 'a') + QByteArray("\xE2\x82\xAC").repeated(30000) << "a.txt" << "text";
        // The input ends in the middle of a multi-byte sequence, so the last piece is incomplete
        // and the whole upload is refused.
        QTest::newRow("cut character at the end") << QByteArray(70000, 'a') + "\xE2\x82" << "a.txt" << "Only plain text";
        // clang-format on
        const QByteArray stray = QByteArray(65536, 'a') + QByteArray(4, '\x82') + 'b';
        // Continuation bytes with no lead byte before them fall just past the long run of 'a's and
        // must still be refused, not accepted as part of a character started in the previous
        // piece.
        QTest::newRow("stray continuation at a piece's end") << stray << "a.txt"
                                                             << "Only plain text";
    }

    void uploadsAreClassifiedByContentThenName()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileName);
        QFETCH(QString, expected);
        // ofUpload returns either a QString reason for refusal or a Kind, so the two outcomes are
        // checked in separate branches.
        const auto result = KnowledgeContent::ofUpload(bytes, fileName);
        if (const auto *problem = std::get_if<QString>(&result)) {
            QVERIFY2(problem->startsWith(expected), qPrintable(*problem));
            return;
        }
        // Maps each kind to the name used in the data rows. A kind missing here would give an
        // empty string and fail the comparison.
        static const QHash<KnowledgeContent::Kind, QString> kNames{
            {KnowledgeContent::Kind::Pdf, QStringLiteral("pdf")},
            {KnowledgeContent::Kind::Markdown, QStringLiteral("markdown")},
            {KnowledgeContent::Kind::Html, QStringLiteral("html")},
            {KnowledgeContent::Kind::PlainText, QStringLiteral("text")}};
        QCOMPARE(kNames.value(std::get<KnowledgeContent::Kind>(result)), expected);
    }

    void pagesAreReadByTheirContentType()
    {
        // Parameters after the content type, such as the charset, do not change which reader is
        // picked.
        QCOMPARE(KnowledgeContent::ofPage("text/html; charset=utf-8", "x"), KnowledgeContent::Kind::Html);
        QCOMPARE(KnowledgeContent::ofPage("application/pdf", "x"), KnowledgeContent::Kind::Pdf);
        // With no content type, the body is examined: leading spaces are skipped and a doctype
        // marks it as HTML.
        QCOMPARE(KnowledgeContent::ofPage("", "  <!DOCTYPE html><p>x"), KnowledgeContent::Kind::Html);
        // An image type gives no kind at all, so the page is not read.
        QCOMPARE(KnowledgeContent::ofPage("image/png", "\x89PNG"), std::nullopt);
        // The charset in the content type decodes the Latin-1 bytes, which gives the accented
        // words.
        const ExtractedDocument latin1 = KnowledgeContent::read(KnowledgeContent::Kind::PlainText, "Caf\xE9 cr\xE8me",
                                                                "text/plain; charset=ISO-8859-1");
        QCOMPARE(outline(latin1), QStringList{QStringLiteral(": Café crème")});
        // Here the header names no charset, so the meta tag in the page decides the decoding, and
        // the two bytes come out as the curly quotes expected.
        const ExtractedDocument declared = KnowledgeContent::read(
            KnowledgeContent::Kind::Html, "<meta charset=\"windows-1252\"><p>\x93quoted\x94</p>", "text/html");
        QCOMPARE(outline(declared), QStringList{QStringLiteral(": “quoted”")});
    }

    void plainTextParagraphsAreJoinedLines()
    {
        // Lines are joined with a space, and a line holding only a space counts as blank and ends
        // the paragraph.
        QCOMPARE(outline(PlainTextReader::read(QStringLiteral("one\r\ntwo\n \nthree"))),
                 QStringList{QStringLiteral(": one two | three")});
    }

    void passagesStayNearTheTargetLengthAndCutBetweenSentences()
    {
        ExtractedDocument document;
        document.startSection(QStringLiteral("Long"));
        QStringList sentences;
        // Forty sentences of 54 or 55 characters, joined by spaces, make a paragraph of about
        // 2,200 characters, which the splitter has to cut.
        for (int index = 0; index < 40; ++index)
            sentences.append(QStringLiteral("Sentence number %1 talks about warehouse refresh rates.").arg(index));
        document.addParagraph(sentences.join(QLatin1Char(' ')));
        document.addParagraph(QStringLiteral("Short tail."));
        document.startSection(QStringLiteral("Other"));
        // A single 2000-character run with no sentence end, so the length check has no sentence
        // boundary to rely on.
        document.addParagraph(QString(2000, QLatin1Char('x')));

        const QList<PassageSplitter::Passage> passages = PassageSplitter::split(document);
        QString rejoined;
        for (const PassageSplitter::Passage &passage : passages) {
            // No passage may go over the target length, wherever it was cut.
            QVERIFY2(passage.body.size() <= PassageSplitter::kTargetLength, qPrintable(passage.body));
            if (passage.section == QLatin1String("Long")) {
                // Every passage in "Long" starts at a sentence, so cuts fall only between
                // sentences, and "Short tail." is allowed to start a passage of its own.
                QVERIFY(passage.body.startsWith(QLatin1String("Sentence")) ||
                        passage.body.startsWith(QLatin1String("Short")));
                rejoined += passage.body + QLatin1Char(' ');
            }
        }
        // Putting the passages back together gives the original text with no sentence lost or
        // repeated.
        QCOMPARE(rejoined.simplified(), (sentences.join(QLatin1Char(' ')) + QStringLiteral(" Short tail.")));
        QCOMPARE(passages.constLast().section, QStringLiteral("Other"));
    }

    void documentTextIsCapped()
    {
        ExtractedDocument document;
        // Five paragraphs of a million characters each, which together pass the cap.
        const QString block(1'000'000, QLatin1Char('a'));
        for (int index = 0; index < 5; ++index)
            document.addParagraph(block);
        qsizetype total = 0;
        // Without startSection the paragraphs go into one first section, which is the only one
        // summed here.
        for (const QString &paragraph : document.sections().constFirst().paragraphs)
            total += paragraph.size();
        // What is kept adds up to exactly the cap: the paragraphs are cut down to fit, not dropped
        // whole.
        QCOMPARE(total, ExtractedDocument::kMaximumCharacters);
        QVERIFY(document.isCut());

        ExtractedDocument fitting;
        fitting.addParagraph(QString(ExtractedDocument::kMaximumCharacters, QLatin1Char('a')));
        // Text exactly at the cap is not marked as cut, so the limit itself is allowed.
        QVERIFY(!fitting.isCut());
    }

    // The text travels from the reading process as JSON and arrives whole, cut mark included.
    void documentsTravelAsJson()
    {
        ExtractedDocument document;
        document.setTitle(QStringLiteral("Guide"));
        // A paragraph added before any heading opens a section of its own, which is why two
        // sections come back.
        document.addParagraph(QStringLiteral("Before any heading"));
        document.startSection(QStringLiteral("Setup"));
        document.addParagraph(QStringLiteral("Install the agent."));
        document.addParagraph(QStringLiteral("Line one\nline two"));
        document.addLink(QUrl(QStringLiteral("https://example.com/a%20b")));
        // The cut mark is set by hand here, with nothing over the cap, to show that the flag
        // itself travels in the JSON.
        document.markCut();
        const auto read = ExtractedDocument::fromJson(document.toJson());
        QVERIFY(read);
        QCOMPARE(read->title(), document.title());
        QCOMPARE(read->sections().size(), 2);
        QCOMPARE(read->sections().at(1).heading, QStringLiteral("Setup"));
        QCOMPARE(read->sections().at(1).paragraphs, document.sections().at(1).paragraphs);
        QCOMPARE(read->sections().at(0).paragraphs, QStringList{QStringLiteral("Before any heading")});
        QCOMPARE(read->links(), document.links());
        QVERIFY(read->isCut());
        // Text that is not JSON gives an empty optional instead of an empty document.
        QVERIFY(!ExtractedDocument::fromJson("Killed").has_value());
    }

    void pdfPagesBeyondTheCapAreLeftOutAndMarked()
    {
        // One page more than the cap, with a different last page, so a kept last page would show
        // up as a difference.
        QList<QStringList> pages(PdfReader::kMaximumPages + 1, QStringList{QStringLiteral("Page text")});
        pages.last() = QStringList{QStringLiteral("The very last page")};
        const ExtractedDocument document = PdfReader::read(testPdf(pages));
        // Only kMaximumPages sections are kept, so the extra page is left out and the document is
        // marked cut, while a single page is not.
        QCOMPARE(document.sections().size(), PdfReader::kMaximumPages);
        QVERIFY(document.isCut());
        QVERIFY(!PdfReader::read(testPdf({{QStringLiteral("One page")}})).isCut());
    }

    void questionsAreFoundInSpeech_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("question");
        QTest::newRow("punctuated") << "Thanks for that. What does the Business plan cost?"
                                    << "What does the Business plan cost?";
        // Of two questions, the last one is returned. A leading "And" is dropped and the first
        // letter is capitalised.
        QTest::newRow("the last of two") << "Is it encrypted? And where is it hosted?"
                                         << "Where is it hosted?";
        // Without punctuation, text starting with a question word after fillers counts as a
        // question, and the fillers are dropped.
        QTest::newRow("no punctuation, fillers first") << "okay so um how long does the rollout take"
                                                       << "How long does the rollout take";
        // A question mark on its own is enough, even with no question word.
        QTest::newRow("question mark only") << "The pilot covers two regions?"
                                            << "The pilot covers two regions?";
        QTest::newRow("contraction") << "So what's included in onboarding"
                                     << "What's included in onboarding";
        QTest::newRow("statement") << "We renew our licences in March."
                                   << "";
        // A question word at the start does not help when the sentence ends in a full stop.
        QTest::newRow("question word first, closed as a statement") << "How we price it is per seat."
                                                                    << "";
        // A question word later in the sentence is not enough.
        QTest::newRow("question word late") << "I wonder how it works."
                                            << "";
        QTest::newRow("nothing") << ""
                                 << "";
    }

    void questionsAreFoundInSpeech()
    {
        QFETCH(QString, text);
        QFETCH(QString, question);
        QCOMPARE(QuestionFinder::lastQuestionIn(text), question);
    }

    void theQuestionToAnswerFallsBackToTheHistory()
    {
        const QStringList history{QStringLiteral("Do you support SSO?"),
                                  QStringLiteral("Which regions do you host in?"),
                                  QStringLiteral("Let me check with IT.")};
        // A question in the current text is used as it is, whatever the history holds.
        QCOMPARE(QuestionFinder::questionToAnswer(QStringLiteral("Is data encrypted?"), history),
                 QStringLiteral("Is data encrypted?"));
        // With no question in the current text, the latest question in the history is used. The
        // history's last line is a statement, so the second line is picked.
        QCOMPARE(QuestionFinder::questionToAnswer(QStringLiteral("That sounds good."), history),
                 QStringLiteral("Which regions do you host in?"));
        // With no question anywhere, the current text itself is used, trimmed and with inner runs
        // of spaces collapsed.
        QCOMPARE(QuestionFinder::questionToAnswer(QStringLiteral("  Tell me  about pricing "), {}),
                 QStringLiteral("Tell me about pricing"));
        // Case and the closing question mark do not count when comparing two questions.
        QVERIFY(
            QuestionFinder::sameQuestion(QStringLiteral("Is data encrypted?"), QStringLiteral("is DATA encrypted")));
    }

    void termsLeaveOutCommonWordsAndMatchByStem()
    {
        // Terms come out lower-case and without punctuation. Common words such as "so", "what",
        // "does", "the" and "per" are dropped, and the repeated "month" appears once, in
        // first-seen order.
        QCOMPARE(SearchTerms::of(QStringLiteral("So, what does the \"Business\" plan cost per month, per month?")),
                 QStringList({QStringLiteral("business"), QStringLiteral("plan"), QStringLiteral("cost"),
                              QStringLiteral("month")}));
        // Each term is put in double quotes, with any quote inside doubled, and the terms are
        // joined with " OR ".
        QCOMPARE(SearchTerms::anyOf({QStringLiteral("soc"), QStringLiteral("a\"b")}),
                 QStringLiteral("\"soc\" OR \"a\"\"b\""));
        const QStringList terms{QStringLiteral("encrypted"), QStringLiteral("integrations"), QStringLiteral("pricing")};
        // "Encryption" matches "encrypted" and "integration" matches "integrations" by shared
        // stem, while "pricing" finds nothing, which gives 2.
        QCOMPARE(SearchTerms::matchedIn(QStringLiteral("Encryption of every integration"), terms), 2);
        QCOMPARE(SearchTerms::matchedIn(QStringLiteral("Nothing relevant here"), terms), 0);
    }

    void answersShowPassageTextAsItIs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("markdown");
        QTest::newRow("link") << "[click](javascript:alert(1))"
                              << "\\[click\\](javascript:alert(1))";
        QTest::newRow("image") << "![x](http://tracker.example/p.png)"
                               << "\\!\\[x\\](http://tracker.example/p.png)";
        QTest::newRow("html") << "<img src=x onerror=alert(1)>"
                              << "\\<img src=x onerror=alert(1)\\>";
        QTest::newRow("emphasis and code") << "*a* _b_ `c`"
                                           << "\\*a\\* \\_b\\_ \\`c\\`";
        QTest::newRow("entity") << "&copy; AT&T"
                                << "\\&copy; AT\\&T";
        QTest::newRow("list start") << "- item"
                                    << "\\- item";
        QTest::newRow("numbered start") << "12. item"
                                        << "12\\. item";
        QTest::newRow("heading and table") << "# a | b"
                                           << "\\# a \\| b";
        QTest::newRow("line breaks") << "one\n\n> two"
                                     << "one \\> two";
    }

    void answersShowPassageTextAsItIs()
    {
        QFETCH(QString, text);
        QFETCH(QString, markdown);
        QCOMPARE(AnswerComposer::escaped(text), markdown);
    }

    void quotesCentreOnTheBestSentence()
    {
        const QString passage = QStringLiteral(
            "Intro sentence one. Support is by e-mail on business days. The Business plan costs $1,450 per month. "
            "It is billed annually. An unrelated closing remark that is long enough to be left out of a short quote "
            "because the quote has a length limit of a few hundred characters and this sentence would push it past "
            "that limit by a wide margin, since it goes on and on about nothing in particular, adding clause after "
            "clause, remark after remark, until it is far longer than any quote may be.");
        // The terms from "Business plan cost" match the third sentence best, so the quote is built
        // around it.
        const QString quote = AnswerComposer::quote(passage, SearchTerms::of(QStringLiteral("Business plan cost")));
        QVERIFY2(quote.contains(QLatin1String("The Business plan costs $1,450 per month. It is billed annually.")),
                 qPrintable(quote));
        // The long closing sentence would push the quote past kMaximumQuoteLength, so it is left
        // out even though it follows the chosen sentence.
        QVERIFY(!quote.contains(QLatin1String("unrelated")));
        QVERIFY(quote.size() <= AnswerComposer::kMaximumQuoteLength);
    }
};

// The tests need no windows, so a GUI-less Qt main runs them.
QTEST_GUILESS_MAIN(TestBackendTextExtraction)
#include "tst_backend_text_extraction.moc"
