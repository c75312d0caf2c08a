#pragma once

#include "documents/extracted_document.h"

// Plain text: paragraphs are separated by blank lines; the lines of one paragraph are joined,
// since plain text is usually wrapped by hand.
class PlainTextReader {
public:
    static ExtractedDocument read(const QString &text);
};
