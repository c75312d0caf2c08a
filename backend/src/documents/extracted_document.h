#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The readable text of a file or web page: its title, its sections (a heading and paragraphs;
// a paragraph's lines are separate items such as list entries or table rows) and, for a web
// page, the addresses it links to. The text kept is capped so that no upload or page can grow
// the index without bound; a document that lost text to a cap says so. It travels from the
// process that read it as JSON.
class ExtractedDocument {
public:
    struct Section {
        QString heading;
        QStringList paragraphs;
    };

    static constexpr qsizetype kMaximumCharacters = 2'000'000;

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title.simplified(); }

    // Starts a new section; paragraphs added before any section go to one without heading.
    void startSection(const QString &heading);
    // Adds a paragraph to the current section; blank text is skipped, and nothing is added once
    // the cap is reached (the document is cut then).
    void addParagraph(const QString &text);
    // Appends the sections of another document, each heading prefixed with prefix.
    void append(const ExtractedDocument &other, const QString &prefix);

    const QList<Section> &sections() const { return m_sections; }
    bool isEmpty() const { return m_characters == 0; }

    QList<QUrl> links() const { return m_links; }
    void addLink(const QUrl &link) { m_links.append(link); }

    // Whether text was left out for a cap (of characters, or a reader's own, such as pages).
    bool isCut() const { return m_cut; }
    void markCut() { m_cut = true; }

    QByteArray toJson() const;
    // The document that toJson() wrote; none for anything else. The cap applies again.
    static std::optional<ExtractedDocument> fromJson(const QByteArray &json);

private:
    QString m_title;
    QList<Section> m_sections;
    QList<QUrl> m_links;
    qsizetype m_characters = 0;
    bool m_cut = false;
};
