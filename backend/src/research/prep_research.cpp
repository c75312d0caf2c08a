/*
 * Builds the research object for one external company of a meeting from the Input the researcher
 * gathered, using the customer directory entry for the domain when one exists. From the event's
 * attendees, the earlier meetings with their notes, transcripts and knowledge analysis, and the
 * knowledge snippets, it derives participant profiles, talking points, a summary and recap of
 * earlier meetings, and a detailed Markdown write-up. The code treats the last meeting of the list
 * as the latest and walks the list backwards, so each cap keeps the most recent items. Participant
 * objects are built first because the detailed write-up reads their names, e-mails and roles back
 * out of them. No network or model call is made, so the same input always gives the same text.
 */
#include "research/prep_research.h"

#include "knowledge/answer_composer.h"
#include "research/customer_directory.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

using Attendee = CalendarEventRecord::Attendee;
using Meeting = ResearchSources::EarlierMeeting;

// Caps on how many meetings are summarised or recapped, how many follow-ups, gaps and discoveries
// are listed, and how many characters a quoted line may keep.
constexpr int kMeetingsSummarised = 10;
constexpr int kMeetingsRecapped = 5;
constexpr int kFollowUps = 6;
constexpr int kGaps = 4;
constexpr int kDiscoveries = 4;
constexpr int kQuoteLength = 220;

QString dateOf(qint64 ms)
{
    // Uses the C locale and UTC, so the result does not depend on the host's language or time
    // zone: a day without a leading zero, an English month abbreviation, then the four-digit year.
    return QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).date(), QStringLiteral("d MMM yyyy"));
}

// "follow_up" gives "Follow Up"; an empty type gives "Meeting".
QString typeLabel(const QString &type)
{
    QStringList words;
    // SkipEmptyParts lets "__" or "" yield no words; only the first letter of each word is raised,
    // and the rest keeps its case.
    for (const QString &word : type.split(QLatin1Char('_'), Qt::SkipEmptyParts))
        words.append(word.left(1).toUpper() + word.mid(1));
    return words.isEmpty() ? QStringLiteral("Meeting") : words.join(QLatin1Char(' '));
}

QString plural(qsizetype count, const QString &one, const QString &many)
{
    // plural(1, ...) gives "1 earlier meeting", while plural(0, ...) gives "0 earlier meetings".
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

QString shortened(const QString &text, int length)
{
    const QString simple = text.simplified();
    // Whitespace is collapsed first; longer text keeps length - 1 characters plus an ellipsis,
    // e.g. 300 characters at length 220 become at most 219 characters and the ellipsis.
    return simple.size() <= length ? simple : simple.left(length - 1).trimmed() + QStringLiteral("…");
}

// The lines under the Markdown heading "## <heading>" (letter case ignored) up to the next
// heading of that level or above.
QString section(const QString &notes, const QString &heading)
{
    const QStringList lines = notes.split(QLatin1Char('\n'));
    QStringList found;
    bool inside = false;
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        // Only "# " and "## " count as headings here; deeper headings stay inside the section as
        // content.
        if (trimmed.startsWith(QLatin1String("# ")) || trimmed.startsWith(QLatin1String("## "))) {
            // Any such heading after the matching one ends the scan, so only the first matching
            // section is returned.
            if (inside)
                break;
            // The heading text is whatever follows its first space, trimmed.
            inside = trimmed.mid(trimmed.indexOf(QLatin1Char(' ')) + 1).trimmed().compare(heading, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inside)
            found.append(line);
    }
    return found.join(QLatin1Char('\n')).trimmed();
}

// The first paragraph of the notes' summary, else of the notes' first text that is no heading.
QString gist(const QString &notes)
{
    QString text = section(notes, QStringLiteral("Summary"));
    // Without a Summary section, all lines that do not start with '#' are kept, at any heading
    // level.
    if (text.isEmpty()) {
        QStringList lines;
        for (const QString &line : notes.split(QLatin1Char('\n'))) {
            if (!line.trimmed().startsWith(QLatin1Char('#')))
                lines.append(line);
        }
        text = lines.join(QLatin1Char('\n')).trimmed();
    }
    // Only the text before the first "\n\n" is kept, with its whitespace collapsed; a blank line
    // that holds spaces does not split paragraphs.
    return text.section(QStringLiteral("\n\n"), 0, 0).simplified();
}

// The unchecked tasks ("- [ ] ...") of the notes.
QStringList openTasks(const QString &notes)
{
    // Accepts "-" or "*" bullets with an empty box; checked "[x]" items never match.
    // MultilineOption lets ^ and $ match at every line.
    static const QRegularExpression kOpenTask(QStringLiteral("^\\s*[-*] \\[ \\]\\s+(.+)$"),
                                              QRegularExpression::MultilineOption);
    QStringList tasks;
    QRegularExpressionMatchIterator matches = kOpenTask.globalMatch(notes);
    while (matches.hasNext())
        tasks.append(matches.next().captured(1).trimmed());
    return tasks;
}

// The body rows of the Markdown tables of the notes, as their cells.
QList<QStringList> tableRows(const QString &notes)
{
    // A row made only of pipes, colons, dashes and spaces marks the end of a table header.
    static const QRegularExpression kSeparator(QStringLiteral("^\\|?[\\s:|-]+\\|?$"));
    const QStringList lines = notes.split(QLatin1Char('\n'));
    QList<QStringList> rows;
    bool inBody = false;
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        // Any line that does not start with '|' ends the table, so the next table needs its own
        // separator row before its body counts.
        if (!trimmed.startsWith(QLatin1Char('|'))) {
            inBody = false;
            continue;
        }
        if (kSeparator.match(trimmed).hasMatch()) {
            inBody = true;
            continue;
        }
        if (!inBody)
            continue;
        // The leading pipe and, when present, the trailing one are dropped before splitting, e.g.
        // "| A | B |" gives the cells "A" and "B".
        QStringList cells = trimmed.mid(1, trimmed.endsWith(QLatin1Char('|')) ? trimmed.size() - 2 : -1)
                                .split(QLatin1Char('|'));
        for (QString &cell : cells)
            cell = cell.trimmed();
        rows.append(cells);
    }
    return rows;
}

// One table row about a person: the second cell is the role, the third (empty when missing) is
// what they care about, and the title of the meeting it came from.
struct PersonInNotes
{
    QString role;
    QString caresAbout;
    QString meetingTitle;
};

// What the tables of the notes say about a person: the latest row whose first cell is the name.
std::optional<PersonInNotes> personInNotes(const QList<Meeting> &meetings, const QString &name)
{
    // Newest meeting first, so the latest row wins; a row needs at least a name cell and a role
    // cell.
    for (auto meeting = meetings.crbegin(); meeting != meetings.crend(); ++meeting) {
        for (const QStringList &cells : tableRows(meeting->notes)) {
            if (cells.size() >= 2 && cells.at(0).compare(name, Qt::CaseInsensitive) == 0)
                return PersonInNotes{cells.at(1), cells.value(2), meeting->title};
        }
    }
    return std::nullopt;
}

// The name under which an earlier meeting's calendar event listed the address, if any.
QString nameInEarlierInvitations(const QList<Meeting> &meetings, const QString &email)
{
    // Newest first, and entries with an empty display_name are skipped, so an older invitation can
    // still supply the name.
    for (auto meeting = meetings.crbegin(); meeting != meetings.crend(); ++meeting) {
        for (const QJsonValue &value : meeting->attendees) {
            const QJsonObject attendee = value.toObject();
            const QString name = attendee.value(QLatin1String("display_name")).toString();
            if (!name.isEmpty() && attendee.value(QLatin1String("email")).toString().compare(email, Qt::CaseInsensitive) == 0)
                return name;
        }
    }
    return {};
}

bool wasInvited(const Meeting &meeting, const QString &email)
{
    return std::any_of(meeting.attendees.cbegin(), meeting.attendees.cend(), [&](const QJsonValue &value) {
        return value.toObject().value(QLatin1String("email")).toString().compare(email, Qt::CaseInsensitive) == 0;
    });
}

// The longest line said in the meeting under one of the names (the earliest of equally long ones).
QString longestLine(const Meeting &meeting, const QStringList &names)
{
    QString longest;
    for (const QJsonValue &value : meeting.transcript) {
        const QJsonObject line = value.toObject();
        const QString text = line.value(QLatin1String("text")).toString();
        // Speakers are compared with the names ignoring case, and the strict > keeps the first of
        // equally long lines.
        if (names.contains(line.value(QLatin1String("speaker")).toString(), Qt::CaseInsensitive) &&
            text.size() > longest.size())
            longest = text;
    }
    return longest;
}

// Builds one attendee's participant_research object: name, e-mail, an optional role, and Markdown
// made of the directory role, what the notes say they care about, and a newest-first history of
// earlier meetings.
QJsonObject participant(const PrepResearch::Input &input, const CustomerDirectory::Entry *entry,
                        const Attendee &attendee)
{
    const QString email = attendee.email.value_or(QString());
    const CustomerDirectory::Contact *contact = entry ? CustomerDirectory::contact(*entry, email) : nullptr;
    // Every name the person is known by, the meeting's own first.
    QStringList names;
    // The order decides the displayed name: the invitation's own display name, then the
    // directory's, then one from an earlier invitation; empty names and duplicates are dropped.
    for (const QString &known : {attendee.displayName.value_or(QString()), contact ? contact->name : QString(),
                                 nameInEarlierInvitations(input.meetings, email)}) {
        if (!known.isEmpty() && !names.contains(known))
            names.append(known);
    }
    // With no known name the e-mail address is shown instead, and it is empty too when the
    // attendee has no address.
    const QString name = names.isEmpty() ? email : names.constFirst();
    std::optional<PersonInNotes> inNotes;
    // The first name that has a notes row wins, so the meeting's own spelling is tried first.
    for (const QString &known : names) {
        if (!inNotes)
            inNotes = personInNotes(input.meetings, known);
    }
    const QString companyName = entry ? entry->officialName : input.domain;

    QStringList paragraphs;
    if (contact)
        paragraphs.append(QStringLiteral("%1 at %2, according to the company directory.").arg(contact->role, companyName));
    if (inNotes && !inNotes->caresAbout.isEmpty())
        paragraphs.append(QStringLiteral("Cares about: %1 (from the notes of *%2*).").arg(inNotes->caresAbout, inNotes->meetingTitle));

    QStringList history;
    // Each earlier meeting adds at most one line, their longest quote or else a note that they
    // were invited but silent; meetings with neither are left out.
    for (auto meeting = input.meetings.crbegin(); meeting != input.meetings.crend(); ++meeting) {
        const QString quote = longestLine(*meeting, names);
        if (!quote.isEmpty()) {
            history.append(QStringLiteral("- *%1* (%2): said “%3”")
                               .arg(meeting->title, dateOf(meeting->startMs), shortened(quote, kQuoteLength)));
        } else if (wasInvited(*meeting, email)) {
            history.append(QStringLiteral("- *%1* (%2): invited; no words of theirs are in the transcript")
                               .arg(meeting->title, dateOf(meeting->startMs)));
        }
    }
    if (!history.isEmpty())
        paragraphs.append(QStringLiteral("**In earlier meetings**\n\n") + history.join(QLatin1Char('\n')));
    else
        paragraphs.append(QStringLiteral("No earlier meeting with %1 is recorded.").arg(name));
    // The offline note is added only when neither the directory nor any notes table knows the
    // person.
    if (!contact && !inNotes) {
        paragraphs.append(QStringLiteral("The company directory on this machine does not list this person, and no web "
                                         "search is made, so nothing more is known offline."));
    }

    QJsonObject research{
        {QStringLiteral("participant_name"), name},
        {QStringLiteral("participant_email"), email},
        {QStringLiteral("full_documentation"), paragraphs.join(QStringLiteral("\n\n"))},
    };
    // The directory role takes precedence over one from the notes, and no participant_role key is
    // written when both are empty.
    const QString role = contact ? contact->role : inNotes ? inNotes->role : QString();
    if (!role.isEmpty())
        research.insert(QStringLiteral("participant_role"), role);
    return research;
}

// Items are added only while the list is below the limit and does not already hold them, so the
// order of the calls decides which items are kept.
void appendOnce(QStringList &list, const QString &item, qsizetype limit)
{
    if (list.size() < limit && !list.contains(item))
        list.append(item);
}

QStringList discoveries(const QList<Meeting> &meetings)
{
    QStringList items;
    for (auto meeting = meetings.crbegin(); meeting != meetings.crend(); ++meeting) {
        // Newest meetings first, so the cap of four keeps the latest discovered items.
        const QJsonArray found = meeting->knowledgeAnalysis.value(QLatin1String("discovered_new_knowledge_items")).toArray();
        for (const QJsonValue &item : found)
            appendOnce(items, item.toObject().value(QLatin1String("content")).toString(), kDiscoveries);
    }
    return items;
}

QStringList knowledgeGaps(const QList<Meeting> &meetings)
{
    QStringList gaps;
    for (auto meeting = meetings.crbegin(); meeting != meetings.crend(); ++meeting) {
        const QJsonArray found = meeting->knowledgeAnalysis.value(QLatin1String("discovered_knowledge_gaps")).toArray();
        for (const QJsonValue &gap : found)
            appendOnce(gaps, gap.toString(), kGaps);
    }
    return gaps;
}

std::optional<QString> talkingPoints(const PrepResearch::Input &input, const CustomerDirectory::Entry *entry)
{
    QStringList points;
    QStringList followUps;
    // An open task repeated across meetings is listed once and dated by the newest meeting that
    // still lists it, with at most six follow-ups.
    for (auto meeting = input.meetings.crbegin(); meeting != input.meetings.crend(); ++meeting) {
        for (const QString &task : openTasks(meeting->notes)) {
            if (followUps.size() < kFollowUps && !followUps.contains(task)) {
                followUps.append(task);
                points.append(QStringLiteral("- **Follow up:** %1 (open since *%2*, %3)")
                                  .arg(task, meeting->title, dateOf(meeting->startMs)));
            }
        }
    }
    for (const QString &gap : knowledgeGaps(input.meetings))
        points.append(QStringLiteral("- **Be ready to answer:** %1").arg(gap));
    for (const QString &item : discoveries(input.meetings))
        points.append(QStringLiteral("- **Remember:** %1").arg(item));
    // Passages of the team's documents are quoted as plain text: nothing in them becomes markup.
    for (const ResearchSources::KnowledgeSnippet &snippet : input.knowledge) {
        points.append(QStringLiteral("- **From your team's knowledge:** %1: %2 (*%3*)")
                          .arg(AnswerComposer::escaped(snippet.title), AnswerComposer::escaped(snippet.text),
                               AnswerComposer::escaped(snippet.source)));
    }
    // Directory interests are listed only for known companies.
    if (entry)
        points.append(QStringLiteral("- **Likely topics:** %1").arg(entry->interests.join(QStringLiteral(", "))));
    // With no points at all the talking_points_and_tips key is left out instead of being empty.
    if (points.isEmpty())
        return std::nullopt;
    return points.join(QLatin1Char('\n'));
}

std::optional<QString> previousMeetingsSummary(const PrepResearch::Input &input, const QString &companyName)
{
    if (input.meetings.isEmpty())
        return std::nullopt;
    // The empty second string makes join put a blank line between the count sentence and the list;
    // three meetings give "3 earlier meetings with ...".
    QStringList lines{QStringLiteral("%1 with %2 recorded by %3, the latest on %4.")
                          .arg(plural(input.meetings.size(), QStringLiteral("earlier meeting"), QStringLiteral("earlier meetings")),
                               companyName, input.ownCompanyName, dateOf(input.meetings.constLast().startMs)),
                      QString()};
    int count = 0;
    // At most ten meetings, newest first; a meeting without notes still counts toward the limit
    // and gets a line without a gist.
    for (auto meeting = input.meetings.crbegin(); meeting != input.meetings.crend() && count < kMeetingsSummarised;
         ++meeting, ++count) {
        const QString text = gist(meeting->notes);
        lines.append(QStringLiteral("- **%1** · %2 · %3%4")
                         .arg(meeting->title, dateOf(meeting->startMs), typeLabel(meeting->meetingType),
                              text.isEmpty() ? QString() : QStringLiteral(": ") + text));
    }
    return lines.join(QLatin1Char('\n'));
}

// The notes of the latest earlier meetings, their headings moved below the meeting's own.
std::optional<QString> notesRecap(const PrepResearch::Input &input)
{
    static const QRegularExpression kHeading(QStringLiteral("^#{1,6} "), QRegularExpression::MultilineOption);
    QStringList parts;
    int count = 0;
    for (auto meeting = input.meetings.crbegin(); meeting != input.meetings.crend() && count < kMeetingsRecapped;
         ++meeting, ++count) {
        QString notes = meeting->notes.trimmed();
        // Every heading from level 1 to 6 at a line start becomes level 4, so the notes nest under
        // the ### meeting title, e.g. "## Summary" becomes "#### Summary".
        notes.replace(kHeading, QStringLiteral("#### "));
        parts.append(QStringLiteral("### %1 (%2)\n\n%3")
                         .arg(meeting->title, dateOf(meeting->startMs),
                              notes.isEmpty() ? QStringLiteral("No notes were written for this meeting.") : notes));
    }
    // parts is empty only when there are no earlier meetings.
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral("\n\n"));
}

QStringList peopleMetBefore(const QList<Meeting> &meetings, const QList<QJsonObject> &participants)
{
    QStringList people;
    for (const QJsonObject &participant : participants) {
        const QString name = participant.value(QLatin1String("participant_name")).toString();
        const QString email = participant.value(QLatin1String("participant_email")).toString();
        // A participant counts as met when any earlier meeting invited their address or has a
        // transcript line under their chosen name; their other names are not checked here.
        const bool met = std::any_of(meetings.cbegin(), meetings.cend(), [&](const Meeting &meeting) {
            return wasInvited(meeting, email) || !longestLine(meeting, {name}).isEmpty();
        });
        if (met)
            people.append(name);
    }
    return people;
}

QString detailedResearch(const PrepResearch::Input &input, const CustomerDirectory::Entry *entry,
                         const QList<QJsonObject> &participants)
{
    QStringList parts;
    if (entry) {
        // The two spaces before each newline make Markdown line breaks, so the four fields sit on
        // separate lines of one paragraph.
        parts.append(QStringLiteral("## %1\n\n**Domain:** %2  \n**Industry:** %3  \n**Deal status:** %4\n\n%5")
                         .arg(entry->officialName, input.domain, entry->industry, entry->dealStatus, entry->overview));
    } else {
        // Both %1 markers receive the domain, because arg replaces every occurrence of the lowest
        // marker.
        parts.append(QStringLiteral("## %1\n\nNo research available offline: this backend makes no web searches, and "
                                    "the company directory on this machine has no entry for %1. What follows is what "
                                    "the records of %2 hold.")
                         .arg(input.domain, input.ownCompanyName));
    }

    QStringList people;
    for (const QJsonObject &participant : participants) {
        const QString role = participant.value(QLatin1String("participant_role")).toString();
        people.append(QStringLiteral("- %1, %2: %3")
                          .arg(participant.value(QLatin1String("participant_name")).toString(),
                               role.isEmpty() ? QStringLiteral("role not known") : role,
                               participant.value(QLatin1String("participant_email")).toString()));
    }
    if (!people.isEmpty())
        parts.append(QStringLiteral("### People in this meeting\n\n") + people.join(QLatin1Char('\n')));

    QStringList recorded;
    // With no earlier meetings the met-before and gap lines are skipped, since both would be
    // empty.
    if (input.meetings.isEmpty()) {
        recorded.append(QStringLiteral("- No earlier meetings are recorded."));
    } else {
        recorded.append(QStringLiteral("- %1, the first on %2, the latest on %3")
                            .arg(plural(input.meetings.size(), QStringLiteral("earlier meeting"), QStringLiteral("earlier meetings")),
                                 dateOf(input.meetings.constFirst().startMs), dateOf(input.meetings.constLast().startMs)));
        const QStringList met = peopleMetBefore(input.meetings, participants);
        if (!met.isEmpty())
            recorded.append(QStringLiteral("- Met before: ") + met.join(QStringLiteral(", ")));
        const QStringList gaps = knowledgeGaps(input.meetings);
        if (!gaps.isEmpty())
            recorded.append(QStringLiteral("- Questions your knowledge base could not answer: ") +
                            gaps.join(QStringLiteral("; ")));
    }
    parts.append(QStringLiteral("### What %1 has recorded\n\n").arg(input.ownCompanyName) + recorded.join(QLatin1Char('\n')));

    QStringList sources;
    if (entry)
        sources.append(QStringLiteral("the company directory on this machine"));
    sources.append(QStringLiteral("%1 in the meeting history of %2")
                       .arg(plural(input.meetings.size(), QStringLiteral("earlier meeting"), QStringLiteral("earlier meetings")),
                            input.ownCompanyName));
    // The knowledge snippets are only counted here; talkingPoints quotes their text.
    sources.append(plural(input.knowledge.size(), QStringLiteral("piece of the team's knowledge"),
                          QStringLiteral("pieces of the team's knowledge")));
    parts.append(QStringLiteral("### Sources\n\nGenerated on this machine by the local backend from %1. No web search "
                                "and no language model were used; the same records always give the same text.")
                     .arg(sources.join(QStringLiteral(", "))));
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace

// A known domain searches by its directory interests; otherwise up to eight distinct words of five
// or more letters, digits, underscores or hyphens from the title are used, e.g. "Quarterly review
// with finance" gives "Quarterly", "review" and "finance".
QStringList PrepResearch::knowledgeTerms(const QString &domain, const QString &meetingTitle)
{
    if (const CustomerDirectory::Entry *entry = CustomerDirectory::find(domain))
        return entry->interests;
    static const QRegularExpression kWord(QStringLiteral("[\\w-]{5,}"));
    QStringList terms;
    QRegularExpressionMatchIterator words = kWord.globalMatch(meetingTitle);
    while (words.hasNext())
        appendOnce(terms, words.next().captured(0), 8);
    return terms;
}

QJsonObject PrepResearch::forCompany(const Input &input)
{
    const CustomerDirectory::Entry *entry = CustomerDirectory::find(input.domain);
    QList<QJsonObject> participants;
    QJsonArray participantArray;
    // Each participant is kept both as an object, which detailedResearch reads, and in the JSON
    // array of the reply.
    for (const Attendee &attendee : input.attendees) {
        participants.append(participant(input, entry, attendee));
        participantArray.append(participants.constLast());
    }
    const QString companyName = entry ? entry->officialName : input.domain;

    QJsonObject research{
        {QStringLiteral("company_domain"), input.domain},
        {QStringLiteral("company_official_name"), companyName},
        {QStringLiteral("participant_research"), participantArray},
        {QStringLiteral("company_research_detailed"), detailedResearch(input, entry, participants)},
    };
    // A directory entry supplies the overview and deal status directly.
    if (entry) {
        research.insert(QStringLiteral("company_research_overview"),
                        entry->overview + QStringLiteral(" Compiled on this machine from the company directory and the "
                                                         "records of %1; no web search was made.")
                                              .arg(input.ownCompanyName));
        research.insert(QStringLiteral("estimated_deal_status"), entry->dealStatus);
    } else {
        research.insert(QStringLiteral("company_research_overview"),
                        QStringLiteral("No research available offline for %1: this backend makes no web searches and its "
                                       "company directory does not know the company. %2")
                            .arg(input.domain,
                                 input.meetings.isEmpty()
                                     ? QStringLiteral("The records of %1 hold no earlier meetings with it.").arg(input.ownCompanyName)
                                     : QStringLiteral("The records of %1 hold %2 with it.")
                                           .arg(input.ownCompanyName,
                                                plural(input.meetings.size(), QStringLiteral("earlier meeting"),
                                                       QStringLiteral("earlier meetings")))));
        // Without an entry, a deal status is worded only from earlier meetings, e.g. "In contact:
        // 2 earlier meetings, the latest a follow up meeting on ..."; with none, the key is
        // absent.
        if (!input.meetings.isEmpty()) {
            const Meeting &latest = input.meetings.constLast();
            research.insert(QStringLiteral("estimated_deal_status"),
                            QStringLiteral("In contact: %1, the latest a %2 meeting on %3")
                                .arg(plural(input.meetings.size(), QStringLiteral("earlier meeting"), QStringLiteral("earlier meetings")),
                                     typeLabel(latest.meetingType).toLower(), dateOf(latest.startMs)));
        }
    }
    // The optional sections are inserted only when they have content, so their keys may be missing
    // from the reply.
    if (const auto points = talkingPoints(input, entry))
        research.insert(QStringLiteral("talking_points_and_tips"), *points);
    if (const auto summary = previousMeetingsSummary(input, companyName))
        research.insert(QStringLiteral("previous_meetings_summary"), *summary);
    if (const auto recap = notesRecap(input))
        research.insert(QStringLiteral("notes_recap"), *recap);
    return research;
}
