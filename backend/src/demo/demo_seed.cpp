/*
 * Populates the demo database in one transaction. It creates the Northwind Analytics company with
 * an admin and a second user, seeds the admin's generated history through DemoMeetingHistory, and
 * creates a second company, Globex Industrial, with its admin. It then adds five hand-written
 * meetings. The helpers in the anonymous namespace turn compact literals into the JSON the meeting
 * store takes: transcript lines with offsets, instant-answer timestamps, a knowledge analysis and
 * a calendar event. Each meeting passes through one local add step that stores it and hands it to
 * SeededCalendarEvents, and the transaction is committed only after the last meeting.
 */
#include "demo/demo_seed.h"

#include "accounts/user_directory.h"
#include "clock.h"
#include "demo/demo_meeting_history.h"
#include "demo/seeded_calendar_events.h"
#include "meetings/meeting_store.h"
#include "storage/database.h"
#include "wire/wire_format.h"

#include <QJsonArray>
#include <QJsonObject>

#include <initializer_list>
#include <utility>

namespace {

// Dates are cut at multiples of kDayMs since the epoch, so days begin at UTC midnight.
constexpr qint64 kMinuteMs = 60 * 1000;
constexpr qint64 kDayMs = 24 * 60 * kMinuteMs;

// One transcript line as a literal: the speaker name as shown, an offset in seconds and the text.
struct Line
{
    // Written into the transcript exactly as given; "You" marks the user's own lines.
    const char *speaker;
    int second; // from the start of the meeting
    const char *text;
};

// One discovered knowledge item; category, content and quote become the item's JSON fields.
struct Discovery
{
    const char *category;
    const char *content;
    const char *quote;
};

// Each timestamp is the start plus the line's offset. Multiplying by 1000LL keeps the arithmetic
// in 64 bits, so a line at 162 seconds lands 162000 ms after the start.
QJsonArray transcript(qint64 startMs, std::initializer_list<Line> lines)
{
    QJsonArray items;
    // Lines keep the order given; their seconds are neither sorted nor checked.
    for (const Line &line : lines) {
        items.append(QJsonObject{
            {QStringLiteral("speaker"), QString::fromUtf8(line.speaker)},
            {QStringLiteral("text"), QString::fromUtf8(line.text)},
            {QStringLiteral("timestamp"), WireFormat::timestamp(startMs + line.second * 1000LL)},
        });
    }
    return items;
}

// One log per minute given, in the order given: {4, 19} yields entries 4 and 19 minutes after the
// start.
QJsonArray answerLogs(qint64 startMs, std::initializer_list<int> minutes)
{
    QJsonArray logs;
    for (int minute : minutes)
        logs.append(QJsonObject{{QStringLiteral("timestamp"), WireFormat::timestamp(startMs + minute * kMinuteMs)}});
    return logs;
}

// Both keys are always present; empty lists give empty arrays, as in the pipeline review.
QJsonObject analysis(std::initializer_list<const char *> gaps, std::initializer_list<Discovery> discoveries)
{
    QJsonArray gapList;
    for (const char *gap : gaps)
        gapList.append(QString::fromUtf8(gap));
    QJsonArray items;
    for (const Discovery &discovery : discoveries) {
        items.append(QJsonObject{
            {QStringLiteral("supporting_quote"), QString::fromUtf8(discovery.quote)},
            {QStringLiteral("category"), QString::fromUtf8(discovery.category)},
            {QStringLiteral("content"), QString::fromUtf8(discovery.content)},
        });
    }
    return {{QStringLiteral("discovered_knowledge_gaps"), gapList},
            {QStringLiteral("discovered_new_knowledge_items"), items}};
}

// The start of a meeting daysAgo days before now, at hour:minute UTC.
qint64 startOf(qint64 nowMs, int daysAgo, int hour, int minute)
{
    // startOf(now, 2, 15, 30) is 15:30 UTC two days before today's UTC midnight. Every call here
    // goes back at least one day with an hour below 24, so all starts lie in the past.
    const qint64 midnight = nowMs - nowMs % kDayMs;
    return midnight - daysAgo * kDayMs + (hour * 60 + minute) * kMinuteMs;
}

// Attendee pairs are given as name, then email. The same URL fills both the meeting link and the
// join link, and every event built here is marked external.
QJsonObject calendarEvent(const QString &eventId, const QString &title, qint64 startMs, qint64 endMs,
                          const QString &platform, const QString &url,
                          std::initializer_list<std::pair<const char *, const char *>> attendees)
{
    QJsonArray attendeeList;
    for (const auto &[name, email] : attendees) {
        // Each attendee object holds an email and a display name, both as given.
        attendeeList.append(QJsonObject{{QStringLiteral("email"), QString::fromUtf8(email)},
                                        {QStringLiteral("display_name"), QString::fromUtf8(name)}});
    }
    // The start and end timestamps are formatted by WireFormat, like every transcript and log
    // timestamp in this file.
    return {
        {QStringLiteral("event_id"), eventId},
        {QStringLiteral("event_title"), title},
        {QStringLiteral("start_timestamp_utc"), WireFormat::timestamp(startMs)},
        {QStringLiteral("end_timestamp_utc"), WireFormat::timestamp(endMs)},
        {QStringLiteral("meeting_url"), url},
        {QStringLiteral("meeting_attendees"), attendeeList},
        {QStringLiteral("meeting_app"), platform},
        {QStringLiteral("is_external_meeting"), true},
        {QStringLiteral("join_meeting_href"), url},
    };
}

} // namespace

// Takes every service by const reference and owns none of them; the DemoMeetingHistory it builds
// lives only for the seeding call.
void DemoSeed::populate(const Database &database, const UserDirectory &users, const MeetingStore &meetings,
                        const CalendarStore &calendars, const Clock &clock)
{
    // Every hand-written meeting takes the same two steps as the generated history: it is stored,
    // then passed to SeededCalendarEvents with its calendar event, if any.
    const auto add = [&](const MeetingStore::NewMeeting &meeting) {
        meetings.add(meeting);
        SeededCalendarEvents::keep(calendars, meeting);
    };
    // Read once, so every hand-written meeting is dated against the same moment; the generated
    // history reads the clock again on its own.
    const qint64 now = clock.now().toMSecsSinceEpoch();
    // Opened before the first company is added, so companies, users and meetings share the one
    // commit at the end.
    Database::Transaction transaction(database);

    // The returned identifier ties the users and meetings below to this company.
    const QString northwind = users.addCompany({QStringLiteral("Northwind Analytics"), QStringLiteral("organization"),
                                                QStringLiteral("business"), {QStringLiteral("multiple_products")}});
    // Alex is the company admin and owns most meetings below; Sam has the company_user role and
    // owns one meeting.
    const QString alex = users.addUser({QStringLiteral("alex.morgan@northwind-analytics.example"),
                                        QStringLiteral("company_admin"), northwind, QStringLiteral("Alex"),
                                        QStringLiteral("Morgan"), QStringLiteral("Account Executive")});
    const QString sam = users.addUser({QStringLiteral("sam.taylor@northwind-analytics.example"),
                                       QStringLiteral("company_user"), northwind, QStringLiteral("Sam"),
                                       QStringLiteral("Taylor"), QStringLiteral("Sales Development Representative")});
    // Runs after Alex is added, because seeding reads Alex's name and email from the user
    // directory for the history's calendar attendees.
    DemoMeetingHistory(database, meetings, calendars, users, clock).seed(northwind, alex);
    // This company gets no generated history, only the renewal meeting below.
    const QString globex = users.addCompany(
        {QStringLiteral("Globex Industrial"), QStringLiteral("organization"), QStringLiteral("enterprise"), {}});
    const QString dana = users.addUser({QStringLiteral("dana.reed@globex-industrial.example"),
                                        QStringLiteral("company_admin"), globex, QStringLiteral("Dana"),
                                        QStringLiteral("Reed"), QStringLiteral("Head of Sales")});

    // Eight days back at 14:00 UTC and 42 minutes long, with a customer domain, transcript, two
    // instant answers, notes and analysis, but no calendar event.
    const qint64 discoveryStart = startOf(now, 8, 14, 0);
    // The brace list fills NewMeeting's fields in declaration order, so these values must follow
    // the order of that struct.
    add({
        northwind,
        alex,
        QStringLiteral("Discovery call with Acme Logistics"),
        QStringLiteral("google_meet"),
        discoveryStart,
        discoveryStart + 42 * kMinuteMs,
        {QStringLiteral("acme-logistics.example")},
        transcript(discoveryStart,
                   {
                       {"You", 5, "Thanks for making the time, Priya. I'd love to hear how your team reports on delivery performance today."},
                       {"Priya Shah", 21, "Honestly, it's a weekly export from our TMS into spreadsheets. By the time ops sees the numbers, they're a week old."},
                       {"You", 48, "How many people touch that report before it reaches the regional managers?"},
                       {"Priya Shah", 63, "Three analysts, about a day and a half each week. And we still argue about which on-time definition is right."},
                       {"You", 95, "That's exactly where Northwind helps: one shared metric layer, refreshed every fifteen minutes from the TMS."},
                       {"Marcus Lee", 140, "Does that mean another data warehouse? IT won't approve a new one this year."},
                       {"You", 162, "No, we connect to the Snowflake instance you already run and write nothing back to it."},
                       {"Priya Shah", 230, "Good. Budget-wise we'd be looking at next quarter; we renew our BI licences in March."},
                       {"You", 262, "Then a pilot for two regions in January would give you numbers before that renewal."},
                       {"Marcus Lee", 300, "Send over the security questionnaire and the SOC 2 report and we'll start there."},
                   }),
        answerLogs(discoveryStart, {4, 19}),
        QStringLiteral("discovery"),
        QStringLiteral(
            "## Summary\n"
            "Acme Logistics builds its delivery-performance report by hand every week: three analysts, "
            "about a day and a half each, from a TMS export into spreadsheets. Operations sees data that is "
            "a week old, and teams disagree on the definition of on-time delivery.\n\n"
            "## Pain points\n"
            "- Weekly, manual reporting (≈ 4.5 analyst-days per week)\n"
            "- No shared definition of **on-time delivery**\n"
            "- IT will not approve a new data warehouse this year\n\n"
            "## Decision process\n"
            "| Person | Role | Cares about |\n"
            "|---|---|---|\n"
            "| Priya Shah | VP Operations | fresher numbers, one metric definition |\n"
            "| Marcus Lee | IT Director | security review, no new infrastructure |\n\n"
            "## Next steps\n"
            "- [x] Send the security questionnaire and SOC 2 report\n"
            "- [ ] Propose a two-region pilot starting in January\n"
            "- [ ] Align the pilot's success criteria with the March BI renewal\n"),
        analysis({"Pricing for a two-region pilot is not documented",
                  "No reference customer in logistics with a Snowflake setup"},
                 {{"Integrations", "Northwind connects read-only to an existing Snowflake instance; no new warehouse is needed.",
                   "we connect to the Snowflake instance you already run and write nothing back to it"},
                  {"Buying process", "Logistics prospects often tie new analytics purchases to their BI licence renewal.",
                   "we renew our BI licences in March"}}),
        std::nullopt,
    });

    // Two days back at 15:30 UTC. The recording lasts 35 minutes while its calendar event spans
    // 45, and the event carries a fixed identifier rather than one derived from the user.
    const qint64 followUpStart = startOf(now, 2, 15, 30);
    add({
        northwind,
        alex,
        QStringLiteral("Acme Logistics – pilot scope and pricing"),
        QStringLiteral("zoom"),
        followUpStart,
        followUpStart + 35 * kMinuteMs,
        {QStringLiteral("acme-logistics.example")},
        transcript(followUpStart,
                   {
                       {"You", 4, "Last time we agreed on two regions. Did you settle on which ones?"},
                       {"Priya Shah", 15, "North-East and Midlands. They have the most late deliveries, so any improvement shows."},
                       {"You", 41, "Great. For a ninety-day pilot across two regions, we'd propose a flat fee that is credited against the annual licence."},
                       {"Priya Shah", 70, "That helps. What would the annual licence look like for all seven regions?"},
                       {"You", 96, "For seven regions and around forty dashboard users it lands in the business tier; I'll send a written quote."},
                       {"Priya Shah", 140, "Please include the onboarding hours. Last vendor charged us separately for every workshop."},
                       {"You", 161, "Onboarding is included: three workshops and a named success manager."},
                   }),
        answerLogs(followUpStart, {6}),
        QStringLiteral("follow_up"),
        QStringLiteral(
            "## Summary\n"
            "Pilot scope agreed: **North-East** and **Midlands**, 90 days. Priya asked for an annual quote "
            "for all seven regions with onboarding included.\n\n"
            "## Commercials\n"
            "- Pilot fee credited against the annual licence\n"
            "- Business tier, ~40 dashboard users\n"
            "- Onboarding included: three workshops and a named success manager\n\n"
            "## Next steps\n"
            "- [ ] Send the written quote by Friday\n"
            "- [ ] Book the pilot kick-off with Marcus's data team\n"),
        analysis({"The pilot-credit policy is not in the knowledge base"},
                 {{"Pricing", "Pilot fees are credited against the first annual licence.",
                   "a flat fee that is credited against the annual licence"},
                  {"Onboarding", "Every business-tier plan includes three onboarding workshops and a named success manager.",
                   "Onboarding is included: three workshops and a named success manager."}}),
        calendarEvent(QStringLiteral("demo-acme-pilot-scope"), QStringLiteral("Acme Logistics – pilot scope and pricing"),
                      followUpStart, followUpStart + 45 * kMinuteMs, QStringLiteral("zoom"),
                      QStringLiteral("https://zoom.us/j/5550100200"),
                      {{"Priya Shah", "priya.shah@acme-logistics.example"},
                       {"Alex Morgan", "alex.morgan@northwind-analytics.example"}}),
    });

    // Yesterday at 09:00 UTC: an internal meeting with no customer domain, no instant answers, an
    // empty analysis and no calendar event.
    const qint64 reviewStart = startOf(now, 1, 9, 0);
    add({
        northwind,
        alex,
        QStringLiteral("Weekly pipeline review"),
        QStringLiteral("other"),
        reviewStart,
        reviewStart + 25 * kMinuteMs,
        {},
        transcript(reviewStart,
                   {
                       {"You", 3, "Acme is moving to a pilot; quote goes out this week."},
                       {"Sam Taylor", 20, "Brightwave booked a second call with their CFO for next Tuesday."},
                       {"You", 44, "Good. Let's prepare the ROI sheet for that one together."},
                   }),
        {},
        QStringLiteral("internal"),
        QStringLiteral("## Pipeline\n"
                       "- **Acme Logistics**: pilot agreed, quote this week\n"
                       "- **Brightwave Health**: CFO call next Tuesday, ROI sheet needed\n"),
        analysis({}, {}),
        std::nullopt,
    });

    // Five days back at 11:00 UTC and owned by Sam rather than Alex.
    const qint64 introStart = startOf(now, 5, 11, 0);
    add({
        northwind,
        sam,
        QStringLiteral("Intro call with Brightwave Health"),
        QStringLiteral("microsoft_teams"),
        introStart,
        introStart + 28 * kMinuteMs,
        {QStringLiteral("brightwave-health.example")},
        transcript(introStart,
                   {
                       {"Sam Taylor", 6, "Jordan, you mentioned your clinics track appointment no-shows by hand?"},
                       {"Jordan Kim", 18, "Each clinic manager keeps their own sheet. We have twenty-two clinics, so nobody sees the whole picture."},
                       {"Sam Taylor", 47, "Where does the scheduling data live today?"},
                       {"Jordan Kim", 59, "In our EHR. Anything patient-related has to stay in our own cloud account."},
                       {"Sam Taylor", 84, "Understood. Our private deployment runs inside your own cloud account, so patient data never leaves it."},
                       {"Jordan Kim", 120, "Then I'd like our CFO to hear this. She owns the budget for clinic operations."},
                   }),
        answerLogs(introStart, {2}),
        QStringLiteral("discovery"),
        QStringLiteral("## Summary\n"
                       "Brightwave Health runs 22 clinics; no-shows are tracked in separate spreadsheets per clinic. "
                       "Patient data must stay in Brightwave's own cloud account.\n\n"
                       "## Next steps\n"
                       "- [ ] Second call with the CFO next Tuesday\n"
                       "- [ ] Prepare an ROI estimate for reducing no-shows by 10 %\n"),
        analysis({"No healthcare case study for no-show analytics"},
                 {{"Deployment", "Healthcare prospects require a private deployment inside their own cloud account.",
                   "Anything patient-related has to stay in our own cloud account."}}),
        std::nullopt,
    });

    // Three days back at 16:00 UTC, in the Globex company under Dana; its only analysis entry is a
    // knowledge gap.
    const qint64 renewalStart = startOf(now, 3, 16, 0);
    add({
        globex,
        dana,
        QStringLiteral("Renewal check-in with Initech"),
        QStringLiteral("google_meet"),
        renewalStart,
        renewalStart + 30 * kMinuteMs,
        {QStringLiteral("initech.example")},
        transcript(renewalStart,
                   {
                       {"Dana Reed", 5, "Bill, the renewal is coming up in February. How has adoption been on your side?"},
                       {"Bill Lumbergh", 22, "Usage is up in finance; the plant managers still prefer their printouts."},
                       {"Dana Reed", 51, "We could run a session on the floor dashboards for the plant managers before renewal."},
                   }),
        {},
        QStringLiteral("renewal"),
        QStringLiteral("## Summary\n"
                       "Renewal in February. Finance uses the product daily; plant managers lag behind.\n\n"
                       "## Next steps\n"
                       "- [ ] Offer an on-site dashboard session for plant managers\n"),
        analysis({"No training material for shop-floor dashboards"}, {}),
        std::nullopt,
    });

    // Reached only after every add call; nothing above is committed before this.
    transaction.commit();
}
