/*
 * Parses a multipart/form-data body. boundaryOf takes the boundary from the Content-Type value,
 * parsed by HeaderValue. parse then walks the body once from its start: afterDelimiter reads what
 * follows each delimiter, partFrom reads a part's header block, and a search for the next
 * CRLF-prefixed delimiter finds where the part's content ends. Every check throws a Failure
 * through refuse, and parse catches it in its single try block and returns the reason as text, so
 * the helpers need no error returns. Part bodies are views into the form's own copy of the bytes.
 */
#include "wire/multipart_form.h"

#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace {

const QByteArray kCrLf("\r\n");

// Thrown only by refuse and caught only in MultipartForm::parse.
struct Failure {
    QString reason;
};

[[noreturn]] void refuse(const char *reason)
{
    throw Failure{QString::fromLatin1(reason)};
}

bool isTokenCharacter(char c)
{
    // The characters an HTTP token may hold.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// RFC 2046: the characters a boundary may hold; a space only inside.
bool isBoundaryCharacter(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // A space is allowed here; boundaryOf refuses a boundary that ends with one.
    return QByteArrayView("'()+_,-./:=? ").contains(c);
}

// Control characters other than horizontal tab, which no header line may hold.
bool hasControlCharacter(QByteArrayView line)
{
    for (char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
            return true;
    }
    return false;
}

QString utf8(const QByteArray &bytes, const char *reason)
{
    // Any malformed UTF-8 sets hasError, so the part is refused instead of having its name
    // replaced with replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        refuse(reason);
    return text;
}

// A header value of the form `token *( OWS ";" OWS name "=" ( token / quoted-string ) )`.
// Parameter names come back in lower case; a name given twice is refused.
class HeaderValue {
public:
    explicit HeaderValue(QByteArrayView text)
        : m_text(text)
    {
        skipWhitespace();
        // Lower-casing the first value lets callers compare it with "multipart/form-data" or
        // "form-data" whatever case was sent.
        m_first = token(true).toLower();
        if (m_first.isEmpty())
            refuse("a part header has no value");
        for (;;) {
            skipWhitespace();
            if (atEnd())
                break;
            // Only ";"-separated parameters may follow the first value: "form-data; name=a" is
            // read, "form-data x" is refused.
            if (m_text.at(m_position) != ';')
                refuse("a part header has text after its value");
            ++m_position;
            skipWhitespace();
            const QByteArray name = token(false).toLower();
            if (name.isEmpty() || atEnd() || m_text.at(m_position) != '=')
                refuse("a header parameter has no name or no value");
            ++m_position;
            // A value is quoted when it starts with '"' and is a token otherwise. "name=;" gives
            // an empty value, which boundaryOf and partFrom refuse themselves.
            QByteArray value = !atEnd() && m_text.at(m_position) == '"' ? quoted() : token(false);
            for (const auto &[existing, unused] : std::as_const(m_parameters)) {
                if (existing == name)
                    refuse("a header parameter is given twice");
            }
            m_parameters.append({name, std::move(value)});
        }
    }

    QByteArray first() const { return m_first; }

    std::optional<QByteArray> parameter(const QByteArray &name) const
    {
        for (const auto &[key, value] : m_parameters) {
            if (key == name)
                return value;
        }
        return std::nullopt;
    }

private:
    bool atEnd() const { return m_position >= m_text.size(); }

    void skipWhitespace()
    {
        while (!atEnd() && (m_text.at(m_position) == ' ' || m_text.at(m_position) == '\t'))
            ++m_position;
    }

    // A token; a media type ("multipart/form-data") also takes the slash.
    QByteArray token(bool mediaType)
    {
        const qsizetype start = m_position;
        while (!atEnd() && (isTokenCharacter(m_text.at(m_position)) || (mediaType && m_text.at(m_position) == '/')))
            ++m_position;
        return m_text.sliced(start, m_position - start).toByteArray();
    }

    // A quoted string; a backslash takes the next character as it is.
    QByteArray quoted()
    {
        QByteArray value;
        // Called only when the current character is the opening quote.
        ++m_position; // the opening quote
        for (;;) {
            if (atEnd())
                refuse("a quoted header parameter is not closed");
            const char c = m_text.at(m_position++);
            if (c == '"')
                return value;
            if (c == '\\') {
                if (atEnd())
                    refuse("a quoted header parameter is not closed");
                // The escaped character is taken as it is: "a\"b" reads as a"b.
                value.append(m_text.at(m_position++));
            } else {
                value.append(c);
            }
        }
    }

    QByteArrayView m_text;
    qsizetype m_position = 0;
    QByteArray m_first;
    QList<std::pair<QByteArray, QByteArray>> m_parameters;
};

QByteArray boundaryOf(const QByteArray &contentType)
{
    // Control characters are refused before parsing, so HeaderValue never has to handle them.
    if (hasControlCharacter(contentType))
        refuse("the Content-Type header holds control characters");
    const HeaderValue value(contentType);
    if (value.first() != "multipart/form-data")
        refuse("the body must be multipart/form-data");
    const auto boundary = value.parameter("boundary");
    // A boundary must be 1 to kMaximumBoundaryLength characters long and must not end with a
    // space.
    if (!boundary || boundary->isEmpty() || boundary->size() > MultipartForm::kMaximumBoundaryLength ||
        boundary->endsWith(' '))
        refuse("the multipart boundary is missing or not valid");
    for (char c : *boundary) {
        if (!isBoundaryCharacter(c))
            refuse("the multipart boundary is missing or not valid");
    }
    return *boundary;
}

// The CRLF-separated lines of a header block; none for an empty block.
QList<QByteArrayView> lines(QByteArrayView block)
{
    // "A: 1\r\nB: 2" gives two lines. The header block passed in excludes its closing CRLFCRLF, so
    // no empty line is added at the end.
    QList<QByteArrayView> found;
    qsizetype start = 0;
    while (start < block.size()) {
        qsizetype end = block.indexOf(kCrLf, start);
        if (end < 0)
            end = block.size();
        found.append(block.sliced(start, end - start));
        start = end + kCrLf.size();
    }
    return found;
}

MultipartForm::Part partFrom(QByteArrayView headerBlock)
{
    MultipartForm::Part part;
    std::optional<HeaderValue> disposition;
    bool hasContentType = false;
    for (QByteArrayView line : lines(headerBlock)) {
        if (line.contains('\r') || line.contains('\n') || hasControlCharacter(line))
            refuse("a part header holds a line break or a control character");
        if (line.startsWith(' ') || line.startsWith('\t'))
            refuse("a part header is folded over two lines");
        const qsizetype colon = line.indexOf(':');
        // A colon at index 0 (an empty name) and no colon at all (-1) are both refused.
        if (colon <= 0)
            refuse("a part header has no name");
        const QByteArrayView name = line.first(colon);
        for (char c : name) {
            if (!isTokenCharacter(c))
                refuse("a part header has no name");
        }
        const QByteArrayView value = line.sliced(colon + 1);
        // Headers other than these two are checked for syntax and otherwise ignored.
        if (name.compare("Content-Disposition", Qt::CaseInsensitive) == 0) {
            if (disposition)
                refuse("a part has two Content-Disposition headers");
            // The value is parsed here, so a malformed Content-Disposition is refused even before
            // the part's name is read.
            disposition.emplace(value);
        } else if (name.compare("Content-Type", Qt::CaseInsensitive) == 0) {
            if (hasContentType)
                refuse("a part has two Content-Type headers");
            hasContentType = true;
            // Content-Type is kept as trimmed bytes and not parsed.
            part.contentType = value.trimmed().toByteArray();
        }
    }
    if (!disposition)
        refuse("a part has no Content-Disposition header");
    if (disposition->first() != "form-data")
        refuse("a part is not form-data");
    const auto name = disposition->parameter("name");
    if (!name || name->isEmpty())
        refuse("a part has no name");
    part.name = utf8(*name, "a part name is not UTF-8 text");
    if (const auto fileName = disposition->parameter("filename"))
        part.fileName = utf8(*fileName, "a file name is not UTF-8 text");
    return part;
}

// Reads from just after a delimiter: the closing "--", or optional blanks and CRLF.
// True when the body is closed.
bool afterDelimiter(QByteArrayView body, qsizetype &position)
{
    // A "--" right after the delimiter closes the body. Nothing after it is read.
    if (body.sliced(position).startsWith("--"))
        return true;
    // Blanks between the boundary and the CRLF are allowed.
    while (position < body.size() && (body.at(position) == ' ' || body.at(position) == '\t'))
        ++position;
    if (!body.sliced(position).startsWith(kCrLf))
        refuse("a boundary line has text after the boundary");
    position += kCrLf.size();
    return false;
}

} // namespace

std::variant<MultipartForm, QString> MultipartForm::parse(const QByteArray &contentType, const QByteArray &bytes)
{
    try {
        // Inner delimiters include the CRLF in front of them, so that CRLF is not part of the
        // previous part's body.
        const QByteArray delimiter = "--" + boundaryOf(contentType);
        const QByteArray innerDelimiter = kCrLf + delimiter;
        MultipartForm form;
        form.m_body = bytes;
        const QByteArrayView body(form.m_body);
        qsizetype position = 0;
        // The body may begin with the delimiter itself. Otherwise the text before the first
        // CRLF+delimiter is skipped. Example: with boundary "xyz", a body starting "--xyz\r\n"
        // starts reading at position 5.
        if (body.startsWith(delimiter)) {
            position = delimiter.size();
        } else {
            const qsizetype first = body.indexOf(innerDelimiter);
            if (first < 0)
                refuse("the body holds no multipart boundary");
            position = first + innerDelimiter.size();
        }

        while (!afterDelimiter(body, position)) {
            // Checked before a new part is read, so the part after the 200th is refused.
            if (form.m_parts.size() == kMaximumParts)
                refuse("the body has too many parts");
            qsizetype contentStart = 0;
            QByteArrayView headerBlock;
            // A CRLF right after the delimiter means the part has no headers. headerBlock then
            // stays empty, and partFrom refuses the part because it has no Content-Disposition.
            if (body.sliced(position).startsWith(kCrLf)) {
                contentStart = position + kCrLf.size();
            } else {
                // The header block is searched for within its limit only.
                const QByteArrayView window =
                    body.sliced(position).first(std::min<qsizetype>(body.size() - position, kMaximumHeaderBytes + 4));
                const qsizetype headerEnd = window.indexOf("\r\n\r\n");
                if (headerEnd < 0)
                    refuse("the headers of a part are not closed or too long");
                headerBlock = window.first(headerEnd);
                contentStart = position + headerEnd + 4;
            }
            Part part = partFrom(headerBlock);
            // A part ends only at CRLF followed by the delimiter. The boundary text without a CRLF
            // in front of it can appear inside the content.
            const qsizetype next = body.indexOf(innerDelimiter, contentStart);
            if (next < 0)
                refuse("the closing boundary is missing");
            part.body = body.sliced(contentStart, next - contentStart);
            form.m_parts.append(std::move(part));
            // Moves just past the delimiter. On the next loop, afterDelimiter requires either "--"
            // or CRLF there.
            position = next + innerDelimiter.size();
        }
        return form;
    } catch (const Failure &failure) {
        return QStringLiteral("Malformed multipart body: ") + failure.reason;
    }
}

// The pointers are into m_parts and are valid only as long as the form exists.
QList<const MultipartForm::Part *> MultipartForm::named(const QString &name) const
{
    QList<const Part *> found;
    for (const Part &part : m_parts) {
        if (part.name == name)
            found.append(&part);
    }
    return found;
}
