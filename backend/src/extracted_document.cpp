/*
 * Collects a document's text as headed sections of paragraphs, capped at kMaximumCharacters in
 * all.
 */
#include "extracted_document.h"

void ExtractedDocument::startSection(const QString &heading)
{
    const QString simplified = heading.simplified();
    // A heading with no paragraphs yet is replaced, so empty sections never pile up.
    if (!m_sections.isEmpty() && m_sections.constLast().paragraphs.isEmpty())
        m_sections.last().heading = simplified;
    else
        m_sections.append(Section{simplified, {}});
}

void ExtractedDocument::addParagraph(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || m_characters >= kMaximumCharacters)
        return;
    if (m_sections.isEmpty())
        m_sections.append(Section{});
    // Past the cap text is cut: with a cap of 100 and 95 counted, a 20-character paragraph keeps 5
    // characters and later ones are dropped.
    const QString kept = trimmed.left(kMaximumCharacters - m_characters);
    m_sections.last().paragraphs.append(kept);
    m_characters += kept.size();
}

void ExtractedDocument::append(const ExtractedDocument &other, const QString &prefix)
{
    for (const Section &section : other.m_sections) {
        if (prefix.isEmpty() || section.heading.isEmpty())
            startSection(prefix.isEmpty() ? section.heading : prefix);
        else
            startSection(prefix + QStringLiteral(" – ") + section.heading);
        for (const QString &paragraph : section.paragraphs)
            addParagraph(paragraph);
    }
}
