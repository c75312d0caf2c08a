/*
 * Builds PDF files in memory for the document-reading tests. pdfFile numbers the given object
 * bodies from 1, records each one's byte offset and appends a classic cross-reference table and a
 * trailer whose root is object 1; testPdf and nestedFormPdf lay out their objects for it.
 * claimedEntriesPdf and longOpeningPdf write their bytes by hand instead: the first so that its
 * table's declared size can differ from the rows it lists, the second because its catalog sits in
 * a compressed object stream, which only a cross-reference stream can point to.
 */
#include "support/test_pdf.h"

#include <QList>

namespace {

QByteArray pdfString(const QString &line)
{
    // Characters outside Latin-1 become '?'. Backslashes are escaped first; if they were escaped
    // after the parentheses, the backslashes added for those would be doubled. "a(b)" becomes
    // "(a\(b\))".
    QByteArray escaped = line.toLatin1();
    escaped.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    return '(' + escaped + ')';
}

// The objects (numbered from 1 in order) as a whole file with its cross-reference table.
QByteArray pdfFile(const QList<QByteArray> &objects)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype index = 0; index < objects.size(); ++index) {
        // The offset of the "N 0 obj" line, which the table must give to the byte.
        offsets.append(pdf.size());
        pdf += QByteArray::number(index + 1) + " 0 obj\n" + objects.at(index) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Entry 0 is the head of the free list, and the count and /Size include it, so three objects
    // give 4.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // /Root 1 0 R requires the catalog to be the first object given.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

QByteArray testPdf(const QList<QStringList> &pages)
{
    // Objects: 1 catalog, 2 page tree, 3 font, then a page and its content stream per page.
    QList<QByteArray> objects;
    QByteArray kids;
    for (qsizetype page = 0; page < pages.size(); ++page)
        kids += QByteArray::number(4 + 2 * page) + " 0 R ";
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append("<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(pages.size()) + " >>");
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (qsizetype page = 0; page < pages.size(); ++page) {
        // Text in font F1 at 12 points with 14 points between lines, starting at 72, 720; each Tj
        // draws one line and T* moves down to the next.
        QByteArray stream = "BT /F1 12 Tf 14 TL 72 720 Td\n";
        for (const QString &line : pages.at(page))
            stream += pdfString(line) + " Tj T*\n";
        stream += "ET\n";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                       "/Contents " +
                       QByteArray::number(5 + 2 * page) + " 0 R >>");
        // Length counts the stream bytes up to endstream, the closing newline of ET included.
        objects.append("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "endstream");
    }

    return pdfFile(objects);
}

QByteArray nestedFormPdf(int levels, int fanOut, const QString &word)
{
    // Objects: 1 catalog, 2 page tree, 3 font, 4 the page, 5 its content, then one form per level.
    const auto form = [](int level) { return QByteArray::number(6 + level) + " 0 R"; };
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /X " + form(0)
            + " >> >> /Contents 5 0 R >>",
    };
    const QByteArray draw = "/X Do\n";
    objects.append("<< /Length " + QByteArray::number(draw.size()) + " >>\nstream\n" + draw + "endstream");
    for (int level = 0; level < levels; ++level) {
        const bool last = level == levels - 1;
        // Every level but the last draws its child fanOut times, each inside q … Q; the last draws
        // the word once. Three levels with fan-out 10 draw it 100 times.
        const QByteArray stream = last ? ("BT /F1 12 Tf 72 720 Td " + pdfString(word) + " Tj ET\n")
                                       : QByteArray("q /X Do Q\n").repeated(fanOut);
        const QByteArray resources =
            last ? "<< /Font << /F1 3 0 R >> >>" : "<< /XObject << /X " + form(level + 1) + " >> >>";
        objects.append("<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources " + resources + " /Length "
                       + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "endstream");
    }
    return pdfFile(objects);
}

QByteArray claimedEntriesPdf(int entries)
{
    QByteArray pdf = "%PDF-1.4\n";
    const qsizetype catalog = pdf.size();
    pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    const qsizetype pages = pdf.size();
    pdf += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    const qsizetype xref = pdf.size();
    // The subsection header and /Size both give entries, while only three rows follow: the free
    // head and the two objects.
    pdf += "xref\n0 " + QByteArray::number(entries) + "\n0000000000 65535 f \n";
    for (qsizetype offset : {catalog, pages})
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(entries) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QByteArray longOpeningPdf(qint64 expandedBytes)
{
    // Run lengths: a byte n up to 127 copies the n + 1 bytes after it, a byte 257 - n repeats
    // the byte after it n times (at most 128), 128 ends the data.
    const QByteArray object = "<< /Type /Catalog /Pages 2 0 R >>";
    // Whole runs of 128 spaces: 1 GiB gives 8,388,608 runs, and a remainder under 128 bytes is
    // dropped.
    const qint64 runs = expandedBytes / 128;
    const QByteArray runLengths =
        char(3) + QByteArray("1 0 ") + QByteArray("\x81 ").repeated(runs) + char(object.size() - 1) + object + '\x80';
    const QByteArray compressed = qCompress(runLengths, 9).mid(4); // without Qt's length prefix
    QByteArray pdf = "%PDF-1.5\n";
    // Index 0 stands for the free entry, so offsets.at(k) is the position of object k + 1.
    QList<qsizetype> offsets{0};
    offsets.append(pdf.size());
    pdf += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    offsets.append(pdf.size());
    // /First is where object 1 starts in the decoded stream, after the four header bytes and all
    // the spaces. Filters are undone in array order: Flate first, then the run lengths.
    pdf += "3 0 obj\n<< /Type /ObjStm /N 1 /First " + QByteArray::number(4 + runs * 128)
        + " /Filter [/FlateDecode /RunLengthDecode] /Length " + QByteArray::number(compressed.size()) + " >>\nstream\n"
        + compressed + "\nendstream\nendobj\n";
    offsets.append(pdf.size());
    // A cross-reference stream (the only kind that places an object in an object stream), one
    // row of 1 + 4 + 2 bytes an object: object 1 in stream 3, the others at their offsets.
    const auto row = [](int type, qint64 field, int second) {
        // A type byte, the field as four big-endian bytes, then the second value as two: seven
        // bytes, matching /W [1 4 2].
        QByteArray bytes(1, char(type));
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += char((field >> shift) & 0xff);
        return bytes + char((second >> 8) & 0xff) + char(second & 0xff);
    };
    // Object 0 free with generation 65535, object 1 as entry 0 of stream object 3, objects 2 to 4
    // at their file offsets.
    const QByteArray rows = row(0, 0, 65535) + row(2, 3, 0) + row(1, offsets.at(1), 0) + row(1, offsets.at(2), 0)
        + row(1, offsets.at(3), 0);
    // /Size 5 covers objects 0 to 4, and startxref points at this cross-reference stream object
    // itself.
    pdf += "4 0 obj\n<< /Type /XRef /Size 5 /W [1 4 2] /Root 1 0 R /Length " + QByteArray::number(rows.size())
        + " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" + QByteArray::number(offsets.at(3)) + "\n%%EOF\n";
    return pdf;
}
