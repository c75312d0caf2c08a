#pragma once

#include "documents/extracted_document.h"

// An HTML page as text: its title, its headings (h1 to h4) as sections, its paragraphs, list
// entries and table rows, without scripts, styles, navigation or other markup, with character
// references decoded; and the addresses of its links, resolved against the page's address.
class HtmlReader {
public:
    static ExtractedDocument read(const QString &html, const QUrl &pageAddress);

    // Text with its character references (&amp;, &#8217;, &#x20AC;, ...) decoded.
    static QString decodeEntities(const QString &text);
};
