/*
 * Builds a document's capped text section by section and carries it between processes as compact
 * JSON. append and fromJson rebuild content only through startSection and addParagraph, so merged
 * or decoded documents get the same treatment: simplified headings, blank paragraphs dropped,
 * sections without paragraphs merged, and the character cap counted over the whole result.
 */
#include "documents/extracted_document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Keys shared by toJson and fromJson; renaming one changes what both write and read.
const QString kTitle = QStringLiteral("title");
const QString kSections = QStringLiteral("sections");
const QString kHeading = QStringLiteral("heading");
const QString kParagraphs = QStringLiteral("paragraphs");
const QString kLinks = QStringLiteral("links");
const QString kCut = QStringLiteral("cut");

} // namespace

void ExtractedDocument::startSection(const QString &heading)
{
    const QString simplified = heading.simplified();
    // A section that got no paragraph is reused, not left empty, so startSection("A") then
    // startSection("B") with no paragraph between yields one section headed "B".
    if (!m_sections.isEmpty() && m_sections.constLast().paragraphs.isEmpty())
        m_sections.last().heading = simplified;
    else
        m_sections.append(Section{simplified, {}});
}

void ExtractedDocument::addParagraph(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    // The flag is set before the early return so a paragraph dropped whole still marks the
    // document; with 1,999,990 characters kept, a 30-character paragraph sets it, keeps its first
    // 10 characters and brings the count to exactly the cap, and each later paragraph is then
    // dropped.
    if (m_characters + trimmed.size() > kMaximumCharacters)
        m_cut = true;
    if (m_characters >= kMaximumCharacters)
        return;
    if (m_sections.isEmpty())
        m_sections.append(Section{});
    const QString kept = trimmed.left(kMaximumCharacters - m_characters);
    m_sections.last().paragraphs.append(kept);
    m_characters += kept.size();
}

void ExtractedDocument::append(const ExtractedDocument &other, const QString &prefix)
{
    for (const Section &section : other.m_sections) {
        // Paragraphs go through addParagraph, so the cap counts this document's text plus the
        // other's and may cut the appended part.
        if (prefix.isEmpty() || section.heading.isEmpty())
            startSection(prefix.isEmpty() ? section.heading : prefix);
        else
            startSection(prefix + QStringLiteral(" – ") + section.heading);
        for (const QString &paragraph : section.paragraphs)
            addParagraph(paragraph);
    }
    if (other.m_cut)
        m_cut = true;
}

QByteArray ExtractedDocument::toJson() const
{
    QJsonArray sections;
    for (const Section &section : m_sections) {
        sections.append(
            QJsonObject{{kHeading, section.heading}, {kParagraphs, QJsonArray::fromStringList(section.paragraphs)}});
    }
    QJsonArray links;
    for (const QUrl &link : m_links)
        links.append(link.toString(QUrl::FullyEncoded));
    return QJsonDocument(QJsonObject{{kTitle, m_title}, {kSections, sections}, {kLinks, links}, {kCut, m_cut}})
        .toJson(QJsonDocument::Compact);
}

std::optional<ExtractedDocument> ExtractedDocument::fromJson(const QByteArray &json)
{
    const QJsonDocument parsed = QJsonDocument::fromJson(json);
    if (!parsed.isObject())
        return std::nullopt;
    const QJsonObject object = parsed.object();
    ExtractedDocument document;
    document.setTitle(object.value(kTitle).toString());
    for (const QJsonValue &section : object.value(kSections).toArray()) {
        document.startSection(section.toObject().value(kHeading).toString());
        for (const QJsonValue &paragraph : section.toObject().value(kParagraphs).toArray())
            document.addParagraph(paragraph.toString());
    }
    for (const QJsonValue &link : object.value(kLinks).toArray())
        document.addLink(QUrl(link.toString(), QUrl::StrictMode));
    if (object.value(kCut).toBool())
        document.markCut();
    return document;
}
