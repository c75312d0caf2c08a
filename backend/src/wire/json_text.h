#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

// Writes JSON text straight into bytes, so that a reply can carry JSON that is stored as text
// without parsing it and writing it again. Commas are placed by the writer:
//
//     JsonText json;
//     json.beginObject().key("id").string(id).key("transcript").raw(storedTranscript).endObject();
//     QByteArray body = json.take();
class JsonText
{
public:
    JsonText &beginObject();
    JsonText &endObject();
    JsonText &beginArray();
    JsonText &endArray();
    JsonText &key(QByteArrayView name); // a name without characters to escape
    JsonText &string(QStringView text);
    JsonText &string(QByteArrayView utf8);
    // A value that is JSON text already (compact, valid); copied as it is.
    JsonText &raw(QByteArrayView json);

    // The bytes written so far.
    qsizetype size() const { return m_out.size(); }
    // The text, its buffer cut to its size (a reply of 98 MB grew it to 128 MiB).
    QByteArray take();

private:
    JsonText &open(char bracket);
    JsonText &close(char bracket);
    void separate();

    QByteArray m_out;
    bool m_afterValue = false;
};
