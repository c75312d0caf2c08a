/*
 * Builds the demo meeting history from nothing but a meeting's index, its owner and the moment of
 * seeding. For each index, meetingAt picks a script by cycling the kinds, a customer by stepping
 * three places through the accounts, an application, a date from daysAgo and a record state from
 * recordOf. It then fills the script's placeholders for the customer and, depending on the state,
 * adds a transcript, hand notes or notes from MeetingNotesGenerator. seed reads the user's name
 * and email and builds all kMeetingCount meetings through meetings(). Inside one database
 * transaction it stores each meeting and hands it to SeededCalendarEvents before committing.
 */
#include "demo/demo_meeting_history.h"

#include "accounts/user_directory.h"
#include "calendar/calendar_event_record.h"
#include "clock.h"
#include "demo/seeded_calendar_events.h"
#include "notes/meeting_notes_generator.h"
#include "storage/database.h"
#include "wire/wire_format.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <iterator>

namespace {

// Days are cut at multiples of kDayMs since the epoch, so every date here falls on UTC midnights,
// not local ones.
constexpr qint64 kMinuteMs = 60 * 1000;
constexpr qint64 kDayMs = 24 * 60 * kMinuteMs;
// How far back the calendar lists events among the coming meetings.
constexpr qint64 kCalendarLookBackMs = kDayMs;
// The namespace of the history's calendar event identifiers, one per user and meeting.
const QUuid kEventNamespace(QStringLiteral("6b1f3c9e-2a4d-5e8f-9b0c-1d2e3f4a5b6c"));

// The company whose product the demo meetings sell, and the colleagues who join its internal
// meetings; they speak for the user's side.
const char *const kCompany = "Northwind Analytics";
// Colleague lines alternate between these two names by meeting index, and every name here is
// passed to the note generator as one of our own speakers.
const char *const kColleagues[] = {"Sam Taylor", "Riley Park"};

// One account of the history: its fields fill the placeholders of the scripts, its domain becomes
// the meeting's customer domain, and its two people become speakers and calendar attendees.
struct Customer
{
    const char *name;
    const char *domain;
    const char *contact;
    const char *contactEmail;
    const char *second; // a second participant, or the contact again
    const char *secondEmail;
    const char *system;    // where the customer's numbers come from today
    const char *metric;    // what they want to see
    const char *warehouse; // where their data lives
    const char *units;     // what the metric is compared across
    const char *unit;
    // Fills {count}, the number of units the customer has.
    int count;
    const char *industry;
};

// Accounts of the history only: the demo calendar's prospects keep the story of their own.
const Customer kCustomers[] = {
    {"Litware Energy", "litware-energy.example", "Grace Okafor", "grace.okafor@litware-energy.example",
     "Henrik Berg", "henrik.berg@litware-energy.example", "SCADA exports", "outage response times", "Azure Synapse",
     "substations", "substation", 35, "utilities"},
    {"Coho Winery", "coho-winery.example", "Isabel Moreau", "isabel.moreau@coho-winery.example", "Isabel Moreau",
     "isabel.moreau@coho-winery.example", "ERP", "distributor sell-through", "Snowflake", "distributors",
     "distributor", 12, "wine and spirits"},
    {"Wide World Importers", "wideworld-importers.example", "Hana Sato", "hana.sato@wideworld-importers.example",
     "Luis Ortega", "luis.ortega@wideworld-importers.example", "warehouse management system", "order fill rate",
     "BigQuery", "warehouses", "warehouse", 6, "wholesale"},
    {"Adventure Works", "adventure-works.example", "Tom Becker", "tom.becker@adventure-works.example", "Tom Becker",
     "tom.becker@adventure-works.example", "web shop", "return rates", "Redshift", "product lines", "product line", 9,
     "outdoor retail"},
    {"Proseware", "proseware.example", "Aisha Rahman", "aisha.rahman@proseware.example", "Ben Carter",
     "ben.carter@proseware.example", "CRM", "customer churn", "Databricks", "product teams", "product team", 5,
     "software"},
    {"Lucerne Publishing", "lucerne-publishing.example", "Clara Weiss", "clara.weiss@lucerne-publishing.example",
     "Clara Weiss", "clara.weiss@lucerne-publishing.example", "subscription system", "subscriber retention",
     "SQL Server", "magazines", "magazine", 40, "publishing"},
    {"Trey Research", "trey-research.example", "Mei Lin", "mei.lin@trey-research.example", "Oskar Nilsson",
     "oskar.nilsson@trey-research.example", "LIMS", "sample turnaround time", "PostgreSQL", "labs", "lab", 3,
     "laboratory services"},
    {"Fourth Coffee", "fourth-coffee.example", "Nora Quinn", "nora.quinn@fourth-coffee.example", "Nora Quinn",
     "nora.quinn@fourth-coffee.example", "point-of-sale system", "waste per store", "Snowflake", "cafés", "café", 60,
     "food service"},
};

// Who speaks a line; speakerOf turns it into a name for the transcript.
enum class Role { Us, Contact, Second, Colleague };

// One line of a script. Lines that answer a customer question may have two more forms: one
// that puts the answer off and one that talks past the question.
struct Line
{
    Role role;
    const char *text;
    // Both alternatives are optional: a null one makes transcriptOf fall back to text for that
    // variant.
    const char *promised = nullptr;
    const char *unanswered = nullptr;
};

// Each kind has exactly one script in scripts(); Internal is the only kind whose meetings never
// get a customer domain or a calendar event.
enum class Kind { Discovery, Demo, SecurityReview, Pricing, CheckIn, Onboarding, Internal };

struct Script
{
    Kind kind;
    const char *type; // the meeting type of notes taken by hand
    const char *title;
    // Lines in speaking order; their position also sets their timestamp.
    QList<Line> lines;
};

// Held in a function-local static, so the QList is built once, on first use, rather than at static
// initialisation.
const QList<Script> &scripts()
{
    static const QList<Script> kScripts{
        {Kind::Discovery,
         "discovery",
         "Discovery call with {customer}",
         {
             {Role::Us, "Thanks for joining, {contact}. Could you walk me through how your team tracks {metric} today?"},
             {Role::Contact, "Today it's a manual export from our {system} into spreadsheets. By the time the numbers "
                             "reach the managers, they're two weeks old."},
             {Role::Us, "How many people work on that report each month?"},
             {Role::Contact, "Two analysts, roughly three days each. And the {count} {units} all calculate {metric} "
                             "slightly differently."},
             {Role::Us, "That's the pattern we see most often: one shared definition of {metric}, refreshed every "
                        "fifteen minutes, fixes most of it."},
             {Role::Second, "Would we need to move our data out of {warehouse}?"},
             {Role::Us, "No, {company} connects read-only to {warehouse} and never copies the raw data elsewhere.",
              "I'm not sure how that works with your {warehouse} setup, I'll check with our solutions engineer and "
              "get back to you.",
              "Let me first show you what the dashboards look like for a team like yours."},
             {Role::Contact, "Budget is set for next quarter, and any new tool has to pass our security review first."},
             {Role::Us, "Understood. I'll send you a short summary and two customer stories from similar teams."},
             {Role::Contact, "Great, let's book a demo with the wider team next week."},
         }},
        {Kind::Demo,
         "demo",
         "{customer} – product demo",
         {
             {Role::Us, "Today I'd like to show you the {metric} dashboard, built on a sample of your {system} data."},
             {Role::Us, "Let me share my screen and walk you through it."},
             {Role::Contact, "Sounds good. The {unit} managers are the main audience for this."},
             {Role::Us, "Here you can see all {count} {units} side by side, with the trend for the last twelve weeks."},
             {Role::Contact, "Can managers set their own alerts when {metric} gets worse?"},
             {Role::Us, "Yes, every manager can set alerts per {unit}, by e-mail or in Microsoft Teams.",
              "Good question, I need to check whether alerts can go to Teams, I'll come back to you on that.",
              "We'll get to the rollout plan in a minute."},
             {Role::Second, "How long does a typical rollout take?"},
             {Role::Us, "Usually about six weeks from kick-off to the first dashboards in production."},
             {Role::Contact, "This is much clearer than the spreadsheets we pass around now."},
             {Role::Us, "Let's schedule a session with your IT team to plan the data connection."},
         }},
        {Kind::SecurityReview,
         "security_review",
         "{customer} security review",
         {
             {Role::Us, "Thanks for making time for the security review, {contact}."},
             {Role::Contact, "Our checklist starts with certifications. Do you have a current SOC 2 Type II report?"},
             {Role::Us, "Yes, our SOC 2 Type II report is renewed every year, and I can share it under NDA."},
             {Role::Contact, "Where is the data stored, and is it encrypted at rest?"},
             {Role::Us, "All data stays in the EU region you choose and is encrypted at rest with AES-256.",
              "I don't know the exact key rotation policy, I'll confirm with our security team.",
              "Our deployment guide covers most of the infrastructure questions."},
             {Role::Second, "Do you support single sign-on with Okta?"},
             {Role::Us, "Yes, we support SAML single sign-on with Okta and Azure AD."},
             {Role::Contact, "Please send the completed questionnaire by Friday so legal can start the review."},
             {Role::Us, "Will do, I'll send it together with the penetration test summary."},
         }},
        {Kind::Pricing,
         "pricing",
         "{customer} – pricing and proposal",
         {
             {Role::Us, "As promised, let's go through the proposal for all {count} {units}."},
             {Role::Contact, "Thanks. What's included in the business tier?"},
             {Role::Us, "The business tier includes unlimited dashboards, alerts and a named success manager."},
             {Role::Second, "Is there a discount for a three-year contract?"},
             {Role::Us, "Yes, a three-year contract comes with a twelve percent discount on the annual licence.",
              "I'd have to check with our finance team on multi-year discounts.",
              "Most customers start with a single year and extend later."},
             {Role::Contact, "Our procurement process needs a written quote and the standard contract before the end "
                             "of the quarter."},
             {Role::Us, "I'll send the written quote and the contract by Thursday."},
             {Role::Contact, "Then let's aim to sign before the quarter closes."},
         }},
        {Kind::CheckIn,
         "renewal",
         "{customer} quarterly check-in",
         {
             {Role::Us, "Your renewal is coming up in two months. How has adoption been across the {units}?"},
             {Role::Contact, "Usage is strong at head office, but some {unit} managers still prefer their old reports."},
             {Role::Us, "That's common in the first year; a short training usually changes it."},
             {Role::Contact, "Can you send me usage numbers per {unit} for the last quarter?"},
             {Role::Us, "Sure, I'll pull the usage report and send it this week."},
             {Role::Second, "Are there any price changes for the renewal?"},
             {Role::Us, "No, your price stays the same for the next twelve months.",
              "I'm not sure yet, our pricing team will confirm the renewal terms next week.",
              "Let's look at the usage numbers first."},
             {Role::Us, "Let's set up a training session for the {unit} managers next month."},
         }},
        {Kind::Onboarding,
         "onboarding",
         "{customer} onboarding kick-off",
         {
             {Role::Us, "Welcome aboard! Today's kick-off covers the rollout plan and the data connection."},
             {Role::Contact, "Great. Our IT team has set up read access to {warehouse} for you."},
             {Role::Us, "Perfect. Our onboarding includes three workshops and a named success manager."},
             {Role::Second, "Who should attend the first training workshop?"},
             {Role::Us, "The first training workshop is for the {unit} managers and one analyst who owns the {metric} "
                        "definition."},
             {Role::Contact, "When do we get the first dashboards?"},
             {Role::Us, "About two weeks after the data connection is live."},
             {Role::Us, "I'll send the workshop invitations for next Monday."},
             {Role::Contact, "Please include our data protection officer in the first session."},
         }},
        {Kind::Internal,
         "internal",
         "Deal review: {customer}",
         {
             {Role::Us, "Let's go through the open deals for this week, starting with {customer}."},
             {Role::Colleague, "{customer} is moving to a pilot; the quote goes out on Thursday."},
             {Role::Us, "Good. What's the risk on the timing?"},
             {Role::Colleague, "Their budget approval slipped to next quarter, so I'd move it out of this month's "
                               "forecast."},
             {Role::Us, "Agreed. Let's prepare a business case for their finance team before the end of the month."},
             {Role::Colleague, "I'll draft it and share it with you on Wednesday."},
         }},
    };
    return kScripts;
}

// The kinds in the order the history cycles through them.
const Kind kKindCycle[] = {Kind::Discovery, Kind::Demo,    Kind::Internal,   Kind::SecurityReview,
                           Kind::Pricing,   Kind::CheckIn, Kind::Onboarding, Kind::Discovery,
                           Kind::Internal,  Kind::Demo,    Kind::Pricing};

// Meetings and their calendar events take kApplications[index % 4], so consecutive meetings rotate
// through all four.
const char *const kApplications[] = {"google_meet", "zoom", "microsoft_teams", "other"};

// A linear search; every Kind has a script, so the fallback to the first (Discovery) script is not
// reached for the kinds the cycle uses.
const Script &scriptOf(Kind kind)
{
    for (const Script &script : scripts()) {
        if (script.kind == kind)
            return script;
    }
    return scripts().front();
}

// How far back meeting number index lies: a few in the last week, a dozen in the month
// before, then one every ten days or so for well over a year.
int daysAgo(int index)
{
    // 22 entries, never decreasing, so a larger index never lies later than a smaller one.
    static const int kRecent[] = {0, 1, 1, 2, 3, 4, 4, 5, 6, 6, 8, 9, 11, 13, 15, 16, 18, 20, 22, 24, 27, 29};
    constexpr int kRecentCount = int(std::size(kRecent));
    if (index < kRecentCount)
        return kRecent[index];
    // Past the table, each step adds ten days plus 0 to 4. Index 22 lies 33 days back, index 23
    // lies 33 + 10 + 2 = 45, and the last index, 63, lies 33 + 410 + 2 = 445 days back.
    const int step = index - kRecentCount;
    return 33 + step * 10 + (step * 7) % 5;
}

// How much of a meeting exists: a transcript awaiting notes, full notes, hand notes, nothing at
// all, or notes without a transcript.
enum class Record { Processed, Waiting, ByHand, Nothing, ProcessedWithoutTranscript };

Record recordOf(int index)
{
    if (index == 0 || index == 6)
        return Record::Waiting; // the newest one is still being processed
    // The tests run in order, so the first match wins. Within 64 meetings this gives Nothing at 20
    // and 49, ProcessedWithoutTranscript at 17, 40 and 63, and ByHand at 9, 22, 35, 48 and 61.
    if (index % 29 == 20)
        return Record::Nothing;
    if (index % 23 == 17)
        return Record::ProcessedWithoutTranscript;
    if (index % 13 == 9)
        return Record::ByHand;
    return Record::Processed;
}

// Replaces each placeholder everywhere in text; {contact} becomes only the first word of the
// contact's name, so "Grace Okafor" reads as "Grace". Placeholders not listed here stay as
// written.
QString filled(QString text, const Customer &customer)
{
    text.replace(QStringLiteral("{company}"), QString::fromUtf8(kCompany));
    text.replace(QStringLiteral("{customer}"), QString::fromUtf8(customer.name));
    text.replace(QStringLiteral("{contact}"), QString::fromUtf8(customer.contact).section(u' ', 0, 0));
    text.replace(QStringLiteral("{system}"), QString::fromUtf8(customer.system));
    text.replace(QStringLiteral("{metric}"), QString::fromUtf8(customer.metric));
    text.replace(QStringLiteral("{warehouse}"), QString::fromUtf8(customer.warehouse));
    text.replace(QStringLiteral("{units}"), QString::fromUtf8(customer.units));
    text.replace(QStringLiteral("{unit}"), QString::fromUtf8(customer.unit));
    text.replace(QStringLiteral("{count}"), QString::number(customer.count));
    return text;
}

// Customer lines of a meeting the app recorded are all attributed to "Others". Otherwise they
// carry the contact's or the second participant's name, which is the same person for customers
// whose second is the contact again. Colleague lines take kColleagues[index % 2], so one meeting
// keeps one colleague throughout.
QString speakerOf(Role role, bool recordedByTheApp, const Customer &customer, int index)
{
    if (role == Role::Us)
        return QStringLiteral("You");
    if (role == Role::Colleague)
        return QString::fromUtf8(kColleagues[index % int(std::size(kColleagues))]);
    if (recordedByTheApp)
        return QStringLiteral("Others");
    return QString::fromUtf8(role == Role::Contact ? customer.contact : customer.second);
}

QJsonArray transcriptOf(const Script &script, int index, qint64 startMs, const Customer &customer)
{
    // Indices 0–3 answer, 4–7 put off, 8–11 talk past, 12–15 answer again, and so on.
    const int variant = (index / 4) % 3; // answered, put off, talked past
    // Only external meetings with index % 5 == 2 count as recorded by the app, for example 7 and
    // 12; index 2 is an internal meeting and does not.
    const bool recordedByTheApp = script.kind != Kind::Internal && index % 5 == 2;
    QJsonArray items;
    for (int position = 0; position < script.lines.size(); ++position) {
        const Line &line = script.lines.at(position);
        const char *text = line.text;
        // A line lacking the chosen alternative keeps its first form, so only the answering lines
        // change between variants.
        if (variant == 1 && line.promised)
            text = line.promised;
        else if (variant == 2 && line.unanswered)
            text = line.unanswered;
        // Offsets grow by 40 seconds a line plus 0 to 29, so they always increase: positions 0, 1,
        // 2 and 3 speak at 0, 63, 96 and 129 seconds.
        const qint64 second = position * 40 + (position * 23) % 30;
        items.append(QJsonObject{
            {QStringLiteral("speaker"), speakerOf(line.role, recordedByTheApp, customer, index)},
            {QStringLiteral("text"), filled(QString::fromUtf8(text), customer)},
            {QStringLiteral("timestamp"), WireFormat::timestamp(startMs + second * 1000)},
        });
    }
    return items;
}

// The fixed notes of a meeting taken down by hand, filled for the customer; the text is the same
// whatever the script.
QString handNotes(const Customer &customer)
{
    return filled(QStringLiteral("## Notes\n"
                                 "Not recorded; notes taken by hand.\n\n"
                                 "- {contact} described how {metric} is reported today: manual exports from the "
                                 "{system}.\n"
                                 "- {customer} wants one view across all {count} {units}.\n\n"
                                 "## Next steps\n"
                                 "- [ ] Send a summary and two customer stories\n"),
                  customer);
}

// Builds a per-index meeting link in the pattern of each application; the Zoom number is 55501
// followed by 10000 + index, so index 5 gets 5550110005.
QString meetingUrl(const QString &application, int index)
{
    if (application == QLatin1String("google_meet"))
        return QStringLiteral("https://meet.google.com/dmo-%1-hst").arg(1000 + index);
    if (application == QLatin1String("zoom"))
        return QStringLiteral("https://zoom.us/j/55501%1").arg(10000 + index);
    if (application == QLatin1String("microsoft_teams"))
        return QStringLiteral("https://teams.microsoft.com/l/meetup-join/demo-history-%1").arg(index);
    return QStringLiteral("https://calls.example/demo-history-%1").arg(index);
}

QJsonArray answerLogs(int index, qint64 startMs)
{
    // Only indices 1, 5, 9 and so on carry instant answers, two of them, at 3 and 11 minutes into
    // the meeting.
    if (index % 4 != 1)
        return {};
    return {QJsonObject{{QStringLiteral("timestamp"), WireFormat::timestamp(startMs + 3 * kMinuteMs)}},
            QJsonObject{{QStringLiteral("timestamp"), WireFormat::timestamp(startMs + 11 * kMinuteMs)}}};
}

MeetingStore::NewMeeting meetingAt(int index, const DemoMeetingHistory::Owner &owner, qint64 nowMs)
{
    // kKindCycle has 11 entries, so index 11 starts the cycle again with Discovery.
    const Script &script = scriptOf(kKindCycle[index % int(std::size(kKindCycle))]);
    // Three and eight share no factor, so every run of eight indices meets each customer once:
    // indices 0, 1 and 2 take the 1st, 4th and 7th customers.
    const Customer &customer = kCustomers[(index * 3) % int(std::size(kCustomers))];
    const bool external = script.kind != Kind::Internal;
    const Record record = recordOf(index);

    // Between 20 and 60 minutes: index 1 lasts 20 + 13 = 33 minutes.
    const qint64 durationMs = (20 + (index * 13) % 41) * kMinuteMs;
    // The UTC midnight daysAgo days back, plus a start between 08:00 and 16:45 UTC on a quarter
    // hour; index 3 starts two days back at 14:45.
    qint64 startMs = nowMs - nowMs % kDayMs - daysAgo(index) * kDayMs
                     + ((8 + (index * 5) % 9) * 60 + (index * 15) % 60) * kMinuteMs;
    // Only index 0 lies today, so only it can end after now. Flooring to five minutes after
    // subtracting the half hour keeps it ending at least 30 minutes ago: with now at 07:02 and 20
    // minutes, it starts at 06:10.
    if (startMs + durationMs > nowMs) // today's meeting has ended half an hour ago
        startMs = (nowMs - durationMs - 30 * kMinuteMs) / (5 * kMinuteMs) * (5 * kMinuteMs);

    MeetingStore::NewMeeting meeting;
    meeting.companyId = owner.companyId;
    meeting.userId = owner.userId;
    meeting.title = filled(QString::fromUtf8(script.title), customer);
    meeting.application = QString::fromLatin1(kApplications[index % int(std::size(kApplications))]);
    meeting.startMs = startMs;
    meeting.endMs = startMs + durationMs;
    meeting.instantAnswerLogs = answerLogs(index, startMs);
    // The empty default; only ByHand meetings with an odd index and the two processed states
    // replace it.
    meeting.knowledgeAnalysis = KnowledgeAnalysis().toJson();

    // Events go only to external meetings whose index % 3 is not 1 and that ended more than
    // kCalendarLookBackMs before now.
    const bool hasEvent = external && index % 3 != 1 && meeting.endMs < nowMs - kCalendarLookBackMs;
    // A meeting with an event always gets the customer's domain; external ones without an event
    // get it only on even indices, and internal ones never.
    if (external && (hasEvent || index % 2 == 0))
        meeting.customerDomains = {QString::fromUtf8(customer.domain)};
    if (hasEvent) {
        CalendarEventRecord event;
        // A name-based UUID of the user and the index, so seeding the same user again yields the
        // same event identifiers.
        event.eventId = QUuid::createUuidV5(kEventNamespace, owner.userId + QStringLiteral("/history/") + QString::number(index))
                            .toString(QUuid::WithoutBraces);
        event.title = meeting.title;
        event.startMs = startMs;
        event.endMs = startMs + durationMs;
        event.meetingUrl = event.joinHref = meetingUrl(meeting.application, index);
        event.application = meeting.application;
        // Attendees are the two customer people and the owner, whose name is absent when the user
        // has none.
        event.attendees = {{QString::fromUtf8(customer.contactEmail), QString::fromUtf8(customer.contact)},
                           {QString::fromUtf8(customer.secondEmail), QString::fromUtf8(customer.second)},
                           {owner.email, owner.fullName.isEmpty() ? std::nullopt : std::optional<QString>(owner.fullName)}};
        meeting.calendarEvent = event.toJson(true);
    }

    switch (record) {
    // A transcript with no notes or meeting type.
    case Record::Waiting:
        meeting.transcript = transcriptOf(script, index, startMs, customer);
        break;
    case Record::Nothing:
        break;
    // No transcript. The notes and meeting type come from the fixed building blocks, and odd
    // indices also get a missing case study for the customer's industry.
    case Record::ByHand:
        meeting.notes = handNotes(customer);
        meeting.meetingType = QString::fromLatin1(script.type);
        if (index % 2 == 1) {
            KnowledgeAnalysis analysis;
            analysis.gaps.append(QStringLiteral("No case study for ") + QString::fromUtf8(customer.industry));
            meeting.knowledgeAnalysis = analysis.toJson();
        }
        break;
    case Record::Processed:
    case Record::ProcessedWithoutTranscript: {
        // ProcessedWithoutTranscript reaches the generator without this function setting any
        // transcript.
        if (record == Record::Processed)
            meeting.transcript = transcriptOf(script, index, startMs, customer);
        // The context gives the generator the meeting's times, application and customer domains,
        // our company, and our colleagues as our own speakers; the generator's notes, analysis and
        // meeting type then replace the defaults.
        MeetingContext context;
        context.application = meeting.application;
        context.startMs = meeting.startMs;
        context.endMs = meeting.endMs;
        context.customerDomains = meeting.customerDomains;
        context.companyName = QString::fromUtf8(kCompany);
        for (const char *colleague : kColleagues)
            context.ourSpeakers.append(QString::fromUtf8(colleague));
        const GeneratedNotes notes =
            MeetingNotesGenerator::generate(context, TranscriptLine::listFromJson(meeting.transcript));
        meeting.notes = notes.markdown;
        meeting.knowledgeAnalysis = notes.analysis.toJson();
        meeting.meetingType = notes.meetingType;
        break;
    }
    }
    return meeting;
}

} // namespace

DemoMeetingHistory::DemoMeetingHistory(const Database &database, const MeetingStore &meetings,
                                       const CalendarStore &calendars, const UserDirectory &users, const Clock &clock)
    : m_database(database)
    , m_meetings(meetings)
    , m_calendars(calendars)
    , m_users(users)
    , m_clock(clock)
{
}

void DemoMeetingHistory::seed(const QString &companyId, const QString &userId) const
{
    // An unknown user yields an empty object, leaving the name and email empty; a missing last
    // name leaves only the first name after trimming.
    const QJsonObject user = m_users.user(userId).value_or(QJsonObject());
    Owner owner{companyId, userId,
                QStringList{user.value(QStringLiteral("first_name")).toString(),
                            user.value(QStringLiteral("last_name")).toString()}
                    .join(u' ')
                    .trimmed(),
                user.value(QStringLiteral("email")).toString()};
    // Every meeting and its calendar event are written inside this one transaction, which is
    // committed only after the last meeting.
    Database::Transaction transaction(m_database);
    // Now is read once, so all meetings are dated against the same moment.
    for (const MeetingStore::NewMeeting &meeting : meetings(owner, m_clock.now().toMSecsSinceEpoch())) {
        m_meetings.add(meeting);
        SeededCalendarEvents::keep(m_calendars, meeting);
    }
    transaction.commit();
}

QList<MeetingStore::NewMeeting> DemoMeetingHistory::meetings(const Owner &owner, qint64 nowMs)
{
    QList<MeetingStore::NewMeeting> history;
    // Indices run from 0, today's meeting, to kMeetingCount - 1, about 445 days back; daysAgo
    // never decreases with the index.
    for (int index = 0; index < kMeetingCount; ++index)
        history.append(meetingAt(index, owner, nowMs));
    return history;
}
