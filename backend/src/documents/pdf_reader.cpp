/*
 * Reads PDF data with poppler into sections of paragraphs, one section per page, each titled by
 * its page number. open is the only way in to poppler: it silences poppler's error output once per
 * process and refuses data that has no PDF header. problem gives the reason a file cannot be read,
 * while read returns an empty document in those same cases. Pages beyond kMaximumPages are
 * skipped, and the document is then marked as cut.
 */
#include "documents/pdf_reader.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// poppler reports damaged files on standard error; the server's log stays free of them.
void ignorePopplerMessage(const std::string &, void *)
{
}

std::unique_ptr<poppler::document> open(const QByteArray &bytes)
{
    // call_once installs the handler exactly once, even when several threads open files at the
    // same time.
    static std::once_flag quiet;
    std::call_once(quiet, [] { poppler::set_debug_error_function(ignorePopplerMessage, nullptr); });
    if (!PdfReader::looksLikePdf(bytes))
        return nullptr;
    return std::unique_ptr<poppler::document>(
        poppler::document::load_from_raw_data(bytes.constData(), int(bytes.size())));
}

QString fromPoppler(const poppler::ustring &text)
{
    // poppler's text reaches a QString by way of UTF-8.
    const poppler::byte_array utf8 = text.to_utf8();
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// A page's lines as paragraphs: a blank line (or a short line ending a sentence) closes one,
// and a word hyphenated at a line end is joined again.
QStringList paragraphsOf(const QString &pageText)
{
    static const QRegularExpression kHyphenatedEnd(QStringLiteral("(\\p{Ll})-$"));
    QStringList paragraphs;
    QString current;
    QString text = pageText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
        // Trims each line and collapses the whitespace inside it.
        const QString line = rawLine.simplified();
        // A blank line closes the current paragraph; the empty strings this can leave are removed
        // at the end.
        if (line.isEmpty()) {
            paragraphs.append(current);
            current.clear();
            continue;
        }
        if (current.isEmpty())
            current = line;
        else if (kHyphenatedEnd.match(current).hasMatch())
            current = current.chopped(1) + line;
        else
            current += QLatin1Char(' ') + line;
    }
    paragraphs.append(current);
    // Removes the empty strings left by consecutive blank lines or by blank lines at the start or
    // end of a page.
    paragraphs.removeAll(QString());
    return paragraphs;
}

} // namespace

bool PdfReader::looksLikePdf(QByteArrayView bytes)
{
    // The header may follow up to 1024 bytes of other data.
    const qsizetype header = bytes.first(std::min<qsizetype>(bytes.size(), 1024 + 5)).indexOf("%PDF-");
    return header >= 0;
}

std::optional<QString> PdfReader::problem(const QByteArray &bytes)
{
    if (!looksLikePdf(bytes))
        return QStringLiteral("The file is not a PDF document");
    const auto document = open(bytes);
    if (!document)
        return QStringLiteral("The PDF file is damaged and cannot be read");
    // A document that opens but is locked by a password is reported here instead of being read.
    if (document->is_locked())
        return QStringLiteral("The PDF file is protected by a password");
    return std::nullopt;
}

ExtractedDocument PdfReader::read(const QByteArray &bytes)
{
    ExtractedDocument extracted;
    const auto document = open(bytes);
    if (!document || document->is_locked())
        return extracted;
    extracted.setTitle(fromPoppler(document->get_title()));
    // At most kMaximumPages pages are read, and when the file has more, the document is marked as
    // cut.
    const int pages = std::min(document->pages(), kMaximumPages);
    if (document->pages() > kMaximumPages)
        extracted.markCut();
    for (int index = 0; index < pages; ++index) {
        const std::unique_ptr<poppler::page> page(document->create_page(index));
        // A page poppler cannot create is skipped, and later sections still take their numbers
        // from their position in the file.
        if (!page)
            continue;
        // Sections are named by their page number, counted from 1.
        extracted.startSection(QStringLiteral("Page %1").arg(index + 1));
        for (const QString &paragraph : paragraphsOf(fromPoppler(page->text())))
            extracted.addParagraph(paragraph);
    }
    return extracted;
}
