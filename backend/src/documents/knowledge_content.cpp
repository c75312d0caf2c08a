/*
 * Works out what kind of document an upload or a fetched page holds, and hands its bytes to the
 * matching reader. ofUpload checks content before the name: first a PDF header, then UTF-8
 * validity, and only then the name's ending to pick Markdown or HTML. ofPage trusts a known media
 * type and sniffs the bytes only when the type is missing or application/octet-stream. read turns
 * the bytes into text using the character set named in the content type. For HTML it falls back to
 * a meta element, and it uses UTF-8 when no set is named or the name is unknown.
 */
#include "documents/knowledge_content.h"

#include "documents/html_reader.h"
#include "documents/markdown_reader.h"
#include "documents/pdf_reader.h"
#include "documents/plain_text_reader.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

// The media type without its parameters, lowercased: "Text/HTML; charset=UTF-8" gives "text/html",
// and an empty header gives an empty array.
QByteArray mediaType(const QByteArray &contentType)
{
    return contentType.split(';').constFirst().trimmed().toLower();
}

// The value of the charset parameter, or empty when none is named; quotes around it are skipped,
// so charset="iso-8859-1" gives iso-8859-1.
QByteArray charsetOf(const QByteArray &contentType)
{
    static const QRegularExpression kCharset(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9._:-]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    return kCharset.match(QString::fromLatin1(contentType)).captured(1).toLatin1();
}

// The character set an HTML page names in a meta element near its start.
QByteArray declaredCharset(const QByteArray &html)
{
    static const QRegularExpression kMeta(QStringLiteral("<meta[^>]+charset\\s*=\\s*[\"']?([A-Za-z0-9._:-]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Only the first 4096 bytes are searched, read as Latin-1 so that every byte maps to one
    // character whatever the page's real encoding is.
    return kMeta.match(QString::fromLatin1(html.left(4096))).captured(1).toLatin1();
}

QString decode(const QByteArray &bytes, const QByteArray &charset)
{
    // An empty charset name, or one the decoder does not know, falls back to UTF-8 instead of
    // failing.
    QStringDecoder decoder(charset.isEmpty() ? QByteArray("UTF-8") : charset);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

// Checked a piece at a time, each ending before the lead byte of a character, so that a large
// upload is never held decoded as a whole.
bool isUtf8Text(QByteArrayView bytes)
{
    constexpr qsizetype kPiece = 64 * 1024;
    const auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    // A NUL byte marks the data as binary, even though it is valid UTF-8.
    if (bytes.contains('\0'))
        return false;
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = std::min(bytes.size(), start + kPiece);
        // Steps back over continuation bytes so a piece does not split a multibyte character. For
        // example, when a three-byte character starts one byte before the 64 KiB mark, end moves
        // back to its lead byte. The end > start + 1 bound keeps every piece non-empty.
        while (end < bytes.size() && end > start + 1 && isContinuation(bytes.at(end)))
            --end;
        // The stateless decoder keeps nothing between pieces, so each piece is judged on its own
        // bytes.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(bytes.sliced(start, end - start));
        Q_UNUSED(text);
        if (decoder.hasError())
            return false;
        start = end;
    }
    return true;
}

QString endingOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
}

} // namespace

std::variant<KnowledgeContent::Kind, QString> KnowledgeContent::ofUpload(QByteArrayView bytes, const QString &fileName)
{
    if (bytes.isEmpty())
        return QStringLiteral("The file is empty");
    const QString ending = endingOf(fileName);
    // The header is checked before the name, so a PDF is accepted whatever it is called, while a
    // file named .pdf that lacks the header is refused.
    if (PdfReader::looksLikePdf(bytes))
        return Kind::Pdf;
    if (ending == QLatin1String("pdf"))
        return QStringLiteral("The file is not a PDF document");
    if (!isUtf8Text(bytes))
        return QStringLiteral("Only plain text, Markdown and PDF files can be added; text must be UTF-8");
    // Valid UTF-8 text is classified by its ending only; any other ending, or none at all, gives
    // plain text.
    if (ending == QLatin1String("md") || ending == QLatin1String("markdown") || ending == QLatin1String("mdown") ||
        ending == QLatin1String("mkd"))
        return Kind::Markdown;
    if (ending == QLatin1String("html") || ending == QLatin1String("htm"))
        return Kind::Html;
    return Kind::PlainText;
}

std::optional<KnowledgeContent::Kind> KnowledgeContent::ofPage(const QByteArray &contentType, const QByteArray &bytes)
{
    const QByteArray type = mediaType(contentType);
    if (type == "text/html" || type == "application/xhtml+xml")
        return Kind::Html;
    if (type == "text/markdown" || type == "text/x-markdown")
        return Kind::Markdown;
    if (type == "text/plain")
        return Kind::PlainText;
    if (type == "application/pdf")
        return Kind::Pdf;
    // A named type outside the known ones, an image for example, is not readable; only a missing
    // type or the generic binary type goes on to sniffing.
    if (!type.isEmpty() && type != "application/octet-stream")
        return std::nullopt;
    if (PdfReader::looksLikePdf(bytes))
        return Kind::Pdf;
    static const QRegularExpression kHtmlStart(QStringLiteral("^\\s*<(!doctype\\s+html|html|head|body)"),
                                               QRegularExpression::CaseInsensitiveOption);
    // Looks for a doctype, html, head or body tag, after optional whitespace, in the first 512
    // bytes.
    if (kHtmlStart.match(QString::fromLatin1(bytes.left(512))).hasMatch())
        return Kind::Html;
    return std::nullopt;
}

ExtractedDocument KnowledgeContent::read(Kind kind, const QByteArray &bytes, const QByteArray &contentType,
                                         const QUrl &pageAddress)
{
    switch (kind) {
    case Kind::Pdf:
        return PdfReader::read(bytes);
    case Kind::Markdown:
        return MarkdownReader::read(decode(bytes, charsetOf(contentType)));
    case Kind::PlainText:
        return PlainTextReader::read(decode(bytes, charsetOf(contentType)));
    case Kind::Html: {
        // The server's content type takes precedence over the page's own meta declaration.
        QByteArray charset = charsetOf(contentType);
        if (charset.isEmpty())
            charset = declaredCharset(bytes);
        return HtmlReader::read(decode(bytes, charset), pageAddress);
    }
    }
    // Reached only with a value outside the enumeration, and gives an empty document.
    return {};
}
