#pragma once

#include "documents/extracted_document.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

// What kind of text an uploaded file or a fetched page holds, and its text. A file is a PDF by
// its content (whether it opens is for a child reader to find out); otherwise it must be UTF-8
// text, read as Markdown or HTML by its name's ending and as plain text else. A page is read by
// its content type, sniffed when the server sends none. The name is looked at for its ending
// only.
class KnowledgeContent {
public:
    enum class Kind { PlainText, Markdown, Html, Pdf };

    // The kind of an uploaded file, or why it cannot be added.
    static std::variant<Kind, QString> ofUpload(QByteArrayView bytes, const QString &fileName);

    // The kind of a fetched page; none when it holds nothing readable (an image, an archive).
    static std::optional<Kind> ofPage(const QByteArray &contentType, const QByteArray &bytes);

    // The text of the content; pageAddress resolves an HTML page's links. contentType (as a
    // server sent it) names the character set of text; UTF-8 when it names none.
    static ExtractedDocument read(Kind kind, const QByteArray &bytes, const QByteArray &contentType = {},
                                  const QUrl &pageAddress = {});
};
