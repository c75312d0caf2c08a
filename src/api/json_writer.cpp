/*
 * Builds compact JSON text step by step, with keys kept in call order. A stack holds one flag per
 * open object or array that records whether it already has a member. m_afterKey marks a value that
 * follows a key, so no comma goes before it. Callers must pair each begin with its end and follow
 * each key with exactly one value or container.
 */
#include "api/json_writer.h"

#include "api/json_date_coding.h"

#include <QJsonDocument>

namespace JsonWriting {

QString uuidText(const QUuid &uuid)
{
    // Written in upper case without braces.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace JsonWriting

void JsonWriter::beforeValue()
{
    // The value that follows a key sits after its colon, so no comma is written.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasMember.empty()) {
        if (m_hasMember.back())
            m_text += ',';
        m_hasMember.back() = true;
    }
}

void JsonWriter::open(char bracket)
{
    beforeValue();
    m_text += bracket;
    m_hasMember.push_back(false);
}

void JsonWriter::close(char bracket)
{
    m_hasMember.pop_back();
    m_text += bracket;
}

void JsonWriter::beginObject()
{
    open('{');
}

void JsonWriter::endObject()
{
    close('}');
}

void JsonWriter::beginArray()
{
    open('[');
}

void JsonWriter::endArray()
{
    close(']');
}

void JsonWriter::key(const QString &key)
{
    // The key goes through value() so that it gets the comma and the string escaping, and its
    // value then follows the colon.
    value(key);
    m_text += ':';
    m_afterKey = true;
}

void JsonWriter::value(const QJsonValue &value)
{
    beforeValue();
    // Qt's own writer, for the same escapes and number forms: the value alone inside "[" and "]".
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Strips the outer "[" and "]", so "["a"]" leaves "a" with its quotes.
    m_text += QByteArrayView(wrapped).sliced(1, wrapped.size() - 2);
}

void JsonEncoding<QDateTime>::write(JsonWriter &out, const QDateTime &value)
{
    out.value(JsonDateCoding::encodeRequestDate(value));
}
