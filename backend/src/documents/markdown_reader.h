#pragma once

#include "documents/extracted_document.h"

// Markdown as text: headings start sections, inline marks (emphasis, code, links, images) give
// way to their text, list entries and table rows become lines of their own, and a table row
// names its columns ("Plan: Business; Price: $1,150"), so a quoted row still says what it means.
class MarkdownReader {
public:
    static ExtractedDocument read(const QString &markdown);

    // The text of one line without its inline marks.
    static QString inlineText(const QString &line);
};
