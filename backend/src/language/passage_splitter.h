#pragma once

#include "documents/extracted_document.h"

// Cuts a document into passages of a few sentences, the pieces that are searched and quoted:
// paragraphs of one section are gathered up to about kTargetLength characters, and a longer
// paragraph is cut between sentences (or, failing those, between words).
class PassageSplitter {
public:
    struct Passage {
        QString section;
        QString body;
    };

    static constexpr qsizetype kTargetLength = 700;

    static QList<Passage> split(const ExtractedDocument &document);

    // The sentences of a text: cut after ".", "!" or "?" followed by a blank, and at line ends.
    static QStringList sentences(const QString &text);
};
