/*
 * Feeds multipart/form-data bodies to MultipartForm::parse and checks what comes back. A
 * successful parse gives a form whose parts carry a name, an optional file name, a content type
 * and body bytes; a failed one gives a refusal text. Bodies are either built with MultipartBody,
 * whose contentType() must go with the bytes from finish(), or written out by hand to reach cases
 * the builder never produces. Each data-driven slot takes its rows from the matching _data slot.
 * The local parsed() helper unwraps results that must succeed, while the refusal slot inspects the
 * variant itself.
 */
#include "support/multipart_body.h"

#include "wire/multipart_form.h"

#include <QTest>

namespace {

// Boundary XyZ: hand-written bodies below use --XyZ to open each part and --XyZ-- to close the
// body.
const QByteArray kType = "multipart/form-data; boundary=XyZ";

// Unwraps a parse that must succeed. A refusal aborts the whole test process through qFatal and
// prints the reason, so the std::get below only ever sees the MultipartForm alternative.
MultipartForm parsed(const QByteArray &contentType, const QByteArray &body)
{
    auto result = MultipartForm::parse(contentType, body);
    if (const auto *reason = std::get_if<QString>(&result))
        qFatal("refused: %s", qPrintable(*reason));
    return std::get<MultipartForm>(std::move(result));
}

} // namespace

// The strict reading of multipart/form-data bodies.
class TestBackendMultipart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Round trip through MultipartBody: text must come back as its UTF-8 bytes, and the file bytes
    // must come back unchanged. Only this body's own boundary may end a part.
    void textAndFilePartsAreReadExactly()
    {
        // A file whose bytes hold CR LF, a line like a boundary of another body and every byte value.
        QByteArray bytes("line one\r\n--Boundary-other\r\n\r\n");
        // Appends each of the 256 byte values once, so NUL, CR, LF and high bytes all sit inside
        // the file body.
        for (int value = 0; value < 256; ++value)
            bytes.append(char(value));
        MultipartBody body;
        body.text(QStringLiteral("name"), QStringLiteral("Pricing – 2025"))
            .text(QStringLiteral("description"), QString())
            .file("price\\\"list\\\\.pdf", bytes);
        const MultipartForm form = parsed(body.contentType(), body.finish());

        QCOMPARE(form.parts().size(), 3);
        QCOMPARE(form.parts().at(0).name, QStringLiteral("name"));
        QCOMPARE(form.parts().at(0).body, QStringLiteral("Pricing – 2025").toUtf8());
        // A text part has no filename parameter, so fileName stays unset.
        QVERIFY(!form.parts().at(0).fileName);
        // An empty field is still a part, just with zero body bytes.
        QCOMPARE(form.parts().at(1).body, QByteArray());
        const MultipartForm::Part &file = form.parts().at(2);
        // MultipartBody::file gives its part the field name file.
        QCOMPARE(file.name, QStringLiteral("file"));
        QCOMPARE(*file.fileName, QStringLiteral("price\"list\\.pdf"));
        // File parts built by MultipartBody::file come back typed application/octet-stream.
        QCOMPARE(file.contentType, QByteArray("application/octet-stream"));
        QCOMPARE(file.body, bytes);
        // named() finds the field even though its body is empty, and finds it once.
        QCOMPARE(form.named(QStringLiteral("description")).size(), 1);
    }

    // Each row gives the file name as written inside the header's quotes, and the text the parser
    // must return. Path pieces, would-be parameters and encoded line breaks stay inside the file
    // name. Nothing is stripped or decoded beyond the quote escapes.
    void hostileFileNamesAreKeptAsData_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("parent directories") << QByteArray("../../../etc/passwd") << "../../../etc/passwd";
        QTest::newRow("absolute path") << QByteArray("/tmp/x") << "/tmp/x";
        // The escaped quotes keep the whole run inside one quoted value, so the text ; name= never
        // becomes a second name parameter.
        QTest::newRow("escaped quote") << QByteArray("a\\\"; name=\\\"evil.txt") << "a\"; name=\"evil.txt";
        // Percent escapes are not decoded: the text stays exactly as sent.
        QTest::newRow("percent-encoded line break")
            << QByteArray("a%0D%0AX-Injected: 1.txt") << "a%0D%0AX-Injected: 1.txt";
        // Raw UTF-8 bytes in the header must decode to the same text that fromUtf8 gives.
        QTest::newRow("UTF-8") << QByteArray("Prix d\xC3\xA9taill\xC3\xA9s \xE2\x82\xAC.md")
                               << QString::fromUtf8("Prix détaillés €.md");
        // An empty quoted name must give a set but empty fileName, because the test dereferences
        // it.
        QTest::newRow("empty") << QByteArray() << "";
    }

    void hostileFileNamesAreKeptAsData()
    {
        QFETCH(QByteArray, header);
        QFETCH(QString, fileName);
        MultipartBody body;
        body.file(header, "x");
        const MultipartForm form = parsed(body.contentType(), body.finish());
        QCOMPARE(form.parts().size(), 1);
        // In the escaped-quote row, the name text inside the file name must not replace the field
        // name.
        QCOMPARE(form.parts().constFirst().name, QStringLiteral("file"));
        QCOMPARE(*form.parts().constFirst().fileName, fileName);
    }

    // Bodies a strict reader could stumble on, though the grammar allows them. They cover letter
    // case in the type, parameter and disposition names; a blank before the semicolon; a quoted
    // boundary; text before the first delimiter and after the closing one; blanks after a
    // delimiter; an unquoted name; no space after a header colon; and an unknown header.
    void lenientWhereTheStandardAllowsIt_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("quoted boundary, preamble and epilogue")
            << QByteArray("Multipart/Form-Data ; boundary=\"XyZ\"")
            << QByteArray("ignored preamble\r\n--XyZ\r\ncontent-disposition: FORM-DATA; "
                          "NAME=a\r\n\r\nv\r\n--XyZ--\r\nepilogue");
        QTest::newRow("blanks after a delimiter, unknown headers")
            << kType
            << QByteArray("--XyZ \t\r\nContent-Disposition:form-data;name=\"a\"\r\nX-Note: y\r\n\r\nv\r\n--XyZ--");
    }

    void lenientWhereTheStandardAllowsIt()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        const MultipartForm form = parsed(contentType, body);
        // Both rows must yield the single part a with body v, so the preamble, epilogue and
        // unknown header add nothing.
        QCOMPARE(form.parts().size(), 1);
        QCOMPARE(form.parts().constFirst().name, QStringLiteral("a"));
        QCOMPARE(form.parts().constFirst().body, QByteArray("v"));
    }

    // Each row pairs a body with a fragment of the expected refusal. The test only checks that the
    // reason contains this fragment after the common prefix, so reworded messages must keep these
    // fragments.
    void malformedBodiesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        // One well-formed part without a closing delimiter, reused by several rows. part.mid(7)
        // drops its first 7 bytes, the --XyZ CR LF line.
        const QByteArray part = "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nv\r\n";
        QTest::newRow("not multipart") << QByteArray("application/json") << QByteArray(part + "--XyZ--")
                                       << QStringLiteral("must be multipart/form-data");
        QTest::newRow("no boundary") << QByteArray("multipart/form-data") << QByteArray(part + "--XyZ--")
                                     << QStringLiteral("boundary is missing or not valid");
        // An empty boundary parameter is refused as a boundary, whatever the body holds.
        QTest::newRow("empty boundary") << QByteArray("multipart/form-data; boundary=") << QByteArray("----")
                                        << QStringLiteral("boundary is missing or not valid");
        // A boundary of 71 characters, one more than the 70 that multipart boundaries may have.
        QTest::newRow("boundary too long") << QByteArray("multipart/form-data; boundary=" + QByteArray(71, 'b'))
                                           << QByteArray() << QStringLiteral("boundary is missing or not valid");
        // The quoted value holds an escaped quote, a character no boundary may contain.
        QTest::newRow("boundary with a bad character")
            << QByteArray("multipart/form-data; boundary=\"a\\\"b\"") << QByteArray()
            << QStringLiteral("boundary is missing or not valid");
        QTest::newRow("no delimiter at all")
            << kType << QByteArray("hello") << QStringLiteral("holds no multipart boundary");
        // The part ends with CR LF, but no --XyZ-- ever follows.
        QTest::newRow("closing delimiter missing") << kType << part << QStringLiteral("closing boundary is missing");
        QTest::newRow("truncated in a part")
            << kType << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nv")
            << QStringLiteral("closing boundary is missing");
        // Text right after --XyZ that is neither blanks nor the closing -- is refused rather than
        // skipped.
        QTest::newRow("text after a delimiter") << kType << QByteArray("--XyZjunk\r\n" + part.mid(7) + "--XyZ--")
                                                << QStringLiteral("text after the boundary");
        // --XyZmore at the start of a line inside the body is taken as a bad delimiter, not as
        // data.
        QTest::newRow("boundary inside a part")
            << kType << QByteArray(part + "--XyZmore\r\n--XyZ--") << QStringLiteral("text after the boundary");
        // A lone LF inside a quoted header value is refused rather than taken as a line end or
        // kept.
        QTest::newRow("bare LF in a header")
            << kType << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"a\nb\"\r\n\r\nv\r\n--XyZ--")
            << QStringLiteral("line break or a control character");
        // A lone CR is refused too, so it can never start a header of its own.
        QTest::newRow("bare CR in a header")
            << kType << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"a\rX-Evil: 1\"\r\n\r\nv\r\n--XyZ--")
            << QStringLiteral("line break or a control character");
        // The explicit length keeps the bytes after the NUL, which the one-argument constructor
        // would cut off.
        QTest::newRow("NUL in a file name")
            << kType
            << QByteArray(
                   "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a\0b\"\r\n\r\nv\r\n--XyZ--", 79)
            << QStringLiteral("line break or a control character");
        // A header line that starts with a blank would continue the previous line; such folding is
        // refused rather than joined.
        QTest::newRow("folded header")
            << kType
            << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n filename=\"b\"\r\n\r\nv\r\n--XyZ--")
            << QStringLiteral("folded");
        // Every part needs a Content-Disposition header, also when it has no headers at all.
        QTest::newRow("no Content-Disposition")
            << kType << QByteArray("--XyZ\r\nContent-Type: text/plain\r\n\r\nv\r\n--XyZ--")
            << QStringLiteral("no Content-Disposition");
        QTest::newRow("no headers at all")
            << kType << QByteArray("--XyZ\r\n\r\nv\r\n--XyZ--") << QStringLiteral("no Content-Disposition");
        QTest::newRow("not form-data")
            << kType << QByteArray("--XyZ\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nv\r\n--XyZ--")
            << QStringLiteral("not form-data");
        QTest::newRow("no name") << kType
                                 << QByteArray(
                                        "--XyZ\r\nContent-Disposition: form-data; filename=\"a\"\r\n\r\nv\r\n--XyZ--")
                                 << QStringLiteral("has no name");
        // Repeated parameters and repeated Content-Disposition headers are refused, not resolved
        // to the first or last one.
        QTest::newRow("name twice")
            << kType << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=a; name=b\r\n\r\nv\r\n--XyZ--")
            << QStringLiteral("given twice");
        QTest::newRow("two dispositions")
            << kType
            << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=a\r\nContent-Disposition: form-data; "
                          "name=b\r\n\r\nv\r\n--XyZ--")
            << QStringLiteral("two Content-Disposition");
        // The opening quote is still open when the line ends.
        QTest::newRow("quote not closed")
            << kType << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"a\r\n\r\nv\r\n--XyZ--")
            << QStringLiteral("not closed");
        QTest::newRow("file name not UTF-8")
            << kType
            << QByteArray(
                   "--XyZ\r\nContent-Disposition: form-data; name=file; filename=\"\xFF\xFE\"\r\n\r\nv\r\n--XyZ--")
            << QStringLiteral("not UTF-8");
        // A single 9000-byte header line must exceed the header block's limit. It gets the same
        // refusal as a block that never ends.
        QTest::newRow("header block never ends")
            << kType
            << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=a\r\nX: " + QByteArray(9000, 'x') +
                          "\r\n\r\nv\r\n--XyZ--")
            << QStringLiteral("not closed or too long");
        QByteArray many;
        // index runs from 0 through kMaximumParts inclusive, giving kMaximumParts + 1 parts, one
        // over the limit.
        for (int index = 0; index <= MultipartForm::kMaximumParts; ++index)
            many += part;
        QTest::newRow("too many parts") << kType << QByteArray(many + "--XyZ--") << QStringLiteral("too many parts");
    }

    void malformedBodiesAreRefused()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        // Calls parse directly rather than parsed(), because here a refusal is the expected
        // result.
        const auto result = MultipartForm::parse(contentType, body);
        const auto *refusal = std::get_if<QString>(&result);
        QVERIFY(refusal);
        // The refusal text is printed on failure, so a changed message shows in the log.
        QVERIFY2(refusal->startsWith(QLatin1String("Malformed multipart body: ")) && refusal->contains(reason),
                 qPrintable(*refusal));
    }

    // A form of the most parts, a large file last, is read where it lies: no part's bytes, and no
    // rest of the body after a part, are copied.
    void partsAreReadInPlace()
    {
        MultipartBody body;
        // kMaximumParts - 1 text parts plus one file give exactly the limit, which must still be
        // accepted.
        for (int index = 0; index < MultipartForm::kMaximumParts - 1; ++index)
            body.text(QStringLiteral("note"), QString::number(index));
        // The 4 MiB file comes last, so the bulk of the body follows every earlier part.
        body.file("large.txt", QByteArray(4 * 1024 * 1024, 'a'));
        const QByteArray bytes = body.finish();
        const MultipartForm form = parsed(body.contentType(), bytes);

        QCOMPARE(form.parts().size(), MultipartForm::kMaximumParts);
        // [start, end) is the buffer handed to parse. A body whose bytes lie inside it is a view
        // of the input; a copied QByteArray would have storage of its own elsewhere.
        const char *const start = bytes.constData();
        const char *const end = start + bytes.size();
        for (qsizetype index = 0; index < form.parts().size(); ++index) {
            const MultipartForm::Part &part = form.parts().at(index);
            QVERIFY(part.body.constData() >= start && part.body.constData() + part.body.size() <= end);
            // The text part at position index holds index's decimal digits, so for example part 10
            // has 2 bytes. The file part has 4 MiB.
            QCOMPARE(qsizetype(part.body.size()), part.fileName ? 4 * 1024 * 1024 : QString::number(index).size());
        }
    }
};

QTEST_GUILESS_MAIN(TestBackendMultipart)
#include "tst_backend_multipart.moc"
