/*
 * Builds JSON text in a single byte buffer through chained calls. Each method that starts a value
 * or key first calls separate(), which writes a comma only when m_afterValue says a complete value
 * came just before. open and key clear that flag, so the first member after a bracket and the
 * value after a key get no comma; values and close set it. Strings are escaped byte by byte, raw
 * text is copied unchanged, and take hands the buffer over cut to its size.
 */
#include "wire/json_text.h"

namespace {

void appendEscaped(QByteArray &out, QByteArrayView utf8)
{
    static constexpr char kHex[] = "0123456789abcdef";
    qsizetype plainFrom = 0;
    for (qsizetype at = 0; at < utf8.size(); ++at) {
        const auto c = static_cast<unsigned char>(utf8[at]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(utf8.sliced(plainFrom, at - plainFrom));
        plainFrom = at + 1;
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        default:
            out.append("\\u00");
            out.append(kHex[c >> 4]);
            out.append(kHex[c & 0xf]);
        }
    }
    // The run after the last escaped byte, or the whole text when nothing needed escaping.
    out.append(utf8.sliced(plainFrom));
}

} // namespace

QByteArray JsonText::take()
{
    m_out.squeeze();
    return std::move(m_out);
}

JsonText &JsonText::beginObject()
{
    return open('{');
}

JsonText &JsonText::endObject()
{
    return close('}');
}

JsonText &JsonText::beginArray()
{
    return open('[');
}

JsonText &JsonText::endArray()
{
    return close(']');
}

JsonText &JsonText::key(QByteArrayView name)
{
    separate();
    // The name is not escaped, so it must not contain a quote, a backslash or a control character.
    // Clearing the flag keeps a comma from coming between the colon and the value.
    m_out.append('"').append(name).append("\":");
    m_afterValue = false;
    return *this;
}

JsonText &JsonText::string(QStringView text)
{
    return string(QByteArrayView(text.toUtf8()));
}

JsonText &JsonText::string(QByteArrayView utf8)
{
    separate();
    m_out.append('"');
    appendEscaped(m_out, utf8);
    m_out.append('"');
    m_afterValue = true;
    return *this;
}

JsonText &JsonText::raw(QByteArrayView json)
{
    separate();
    m_out.append(json);
    m_afterValue = true;
    return *this;
}

JsonText &JsonText::open(char bracket)
{
    separate();
    m_out.append(bracket);
    m_afterValue = false;
    return *this;
}

JsonText &JsonText::close(char bracket)
{
    // No separate() call here, so a comma never comes before a closing bracket. Setting the flag
    // makes the next sibling value get its comma.
    m_out.append(bracket);
    m_afterValue = true;
    return *this;
}

void JsonText::separate()
{
    if (m_afterValue)
        m_out.append(',');
}
