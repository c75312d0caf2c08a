#pragma once

#include "documents/extracted_document.h"

#include <QByteArray>

#include <optional>

// The text of a PDF file through poppler, one section per page ("Page 3"): lines are joined
// into paragraphs and words broken at a line end are mended. Safe to use from worker threads,
// one document per call.
class PdfReader {
public:
    static constexpr int kMaximumPages = 2000;

    static bool looksLikePdf(QByteArrayView bytes);

    // Why the file cannot be read (not a PDF, damaged, protected by a password); none when it
    // opens. It reads the document's structure, not its pages, which a file made for it can
    // still make take long: only a child reader calls it.
    static std::optional<QString> problem(const QByteArray &bytes);

    // The document's text; empty when it cannot be read.
    static ExtractedDocument read(const QByteArray &bytes);
};
