#pragma once

#include "language/transcript_text.h"
#include "notes/knowledge_discovery.h"

// What is known of a meeting besides its transcript.
struct MeetingContext
{
    QString application; // "google_meet", "zoom", "microsoft_teams" or "other"
    qint64 startMs = 0;
    qint64 endMs = 0;
    QStringList customerDomains;
    QString companyName;     // the user's company
    QStringList ourSpeakers; // names that speak for the user's side besides "You"
};

// The processed form of a meeting: Markdown notes, knowledge analysis and meeting type.
struct GeneratedNotes
{
    QString markdown;
    KnowledgeAnalysis analysis;
    QString meetingType;
};

// Turns a transcript into meeting notes by deterministic text processing on this machine:
// a summary of the key sentences, the customer's questions and whether they were answered,
// the next steps, and facts about the conversation. Text from the transcript is escaped so
// that it reads as written, never as Markdown.
class MeetingNotesGenerator
{
public:
    static GeneratedNotes generate(const MeetingContext &context, const QList<TranscriptLine> &transcript);

    // The name of a meeting application for text ("Zoom"); empty for "other".
    static QString applicationName(const QString &application);
    // The organisation behind a domain, for text: "acme-logistics.example" gives "Acme Logistics".
    static QString organisationName(const QString &domain);
    // Text with every character that Markdown could read as markup escaped.
    static QString escapeMarkdown(const QString &text);
};
