/*
 * Tests the meeting-preparation endpoint against a TestBackend running the seeded demo data. The
 * first GET of /meeting-prep/<event id> creates a preparation and returns it at once with
 * is_being_created true. A background step then completes it, and every later request, including
 * one after a restart, returns that same stored record. Helpers near the top find upcoming events
 * by title and fetch or take apart preparations, while completedPrep polls until completion. Most
 * tests shorten the backend's preparation delay through a BackendOptions hook, then check
 * refusals, history, knowledge quoting and how research is assembled from the records.
 */
#include "support/expectations.h"
#include "support/knowledge_requests.h"
#include "support/test_backend.h"

#include <QTest>
#include <QUuid>

namespace {

// Preparation delay given to the backend in most tests, short enough that completion shows up
// within a few polls.
constexpr int kShortDelayMs = 20;
// Upper bound in milliseconds for every QTRY poll here: the condition is retried until it holds or
// this time passes, and then the test fails.
constexpr int kPollTimeoutMs = 10000;

// Options hook handed to the TestBackend constructor; it changes only meetingPrepDelay.
void shortDelay(BackendOptions &options)
{
    options.meetingPrepDelay = kShortDelayMs;
}

// Each call issues a fresh GET of the upcoming-meetings list and returns the first event whose
// title matches exactly, or an empty object when none does. Callers then read event_id from the
// result.
QJsonObject eventTitled(TestBackend &backend, const QString &accessToken, const QString &title)
{
    for (const QJsonValue &event : backend.http().get(QStringLiteral("/calendar/upcoming-meetings"), accessToken).array()) {
        if (jsonText(event, "event_title") == title)
            return event.toObject();
    }
    return {};
}

// The reply is returned whatever its status, so callers check it themselves. As the tests below
// show, the first successful GET for an event also creates its preparation.
HttpReply prepOf(TestBackend &backend, const QString &accessToken, const QString &eventId)
{
    return backend.http().get(QStringLiteral("/meeting-prep/") + eventId, accessToken);
}

// QJsonValue::toArray gives an empty array when the field is missing, which is the case while a
// preparation is still being created.
QJsonArray researchIn(const QJsonObject &prep)
{
    return prep.value(QLatin1String("company_specific_research_results")).toArray();
}

// Matches participant_name exactly and returns the first hit, or an empty object, so later field
// checks on a miss fail instead of crashing.
QJsonObject participantNamed(const QJsonObject &research, const QString &name)
{
    for (const QJsonValue &participant : research.value(QLatin1String("participant_research")).toArray()) {
        if (jsonText(participant, "participant_name") == name)
            return participant.toObject();
    }
    return {};
}

// Title of the seeded external event used throughout. It contains an en dash, and lookups compare
// titles exactly, so that character must match.
const QString kKickOff = QStringLiteral("Acme Logistics – pilot kick-off");

} // namespace

// Meeting preparations: made on the first request for an external event, completed in the
// background, then kept; research written from the directory and the team's own records.
class TestBackendMeetingPrep : public QObject
{
    Q_OBJECT

private:
    // Asks for the preparation until the backend reports it complete; fails after the poll time-out.
    static QJsonObject completedPrep(TestBackend &backend, const QString &accessToken, const QString &eventId)
    {
        // Captured by reference so that the last reply the poll saw is what gets returned.
        QJsonObject prep;
        const auto isComplete = [&] {
            const HttpReply reply = prepOf(backend, accessToken, eventId);
            prep = reply.object();
            // Completion needs both status 200 and is_being_created equal to JSON false. A missing
            // field does not compare equal to false, so polling goes on.
            return reply.status == 200 && prep.value(QLatin1String("is_being_created")) == QJsonValue(false);
        };
        // QTRY_VERIFY_WITH_TIMEOUT returns from the enclosing function on failure, so it needs a
        // void body. The immediately invoked lambda provides one, letting completedPrep still
        // return a value. On time-out the test is marked failed and prep holds the last reply.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(isComplete(), kPollTimeoutMs); }();
        return prep;
    }

    // The research of the demo admin's meeting with the title, completed.
    static QJsonObject researchFor(const QString &title, const QString &domain)
    {
        // Each call starts its own backend, so the research reflects only the seeded data and no
        // earlier test.
        TestBackend backend(shortDelay);
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const QJsonObject prep =
            completedPrep(backend, admin.accessToken, jsonText(eventTitled(backend, admin.accessToken, title), "event_id"));
        // A preparation may research several companies; this picks the entry for the given domain
        // and returns an empty object when there is none.
        for (const QJsonValue &company : researchIn(prep)) {
            if (jsonText(company, "company_domain") == domain)
                return company.toObject();
        }
        return {};
    }

private Q_SLOTS:
    // Follows one preparation through its lifecycle. The creating reply carries ownership fields
    // and metadata copied from the calendar event, but no research. The completed record keeps the
    // same id and metadata.
    void preparationIsCreatedThenCompletedThenKept()
    {
        TestBackend backend(shortDelay);
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const QJsonObject user = admin.reply.value(QLatin1String("user")).toObject();
        const QJsonObject event = eventTitled(backend, admin.accessToken, kKickOff);
        const QString eventId = jsonText(event, "event_id");

        const HttpReply first = prepOf(backend, admin.accessToken, eventId);
        QCOMPARE(first.status, 200);
        const QJsonObject creating = first.object();
        QCOMPARE(creating.value(QLatin1String("is_being_created")), QJsonValue(true));
        // QUuid::fromString gives a null UUID for text that is not one, so this checks that the id
        // parses.
        QVERIFY(!QUuid::fromString(jsonText(creating, "id")).isNull());
        QCOMPARE(jsonText(creating, "company_id"), jsonText(user, "company_id"));
        QCOMPARE(jsonText(creating, "user_id"), jsonText(user, "id"));
        QCOMPARE(jsonText(creating, "calendar_event_id"), eventId);
        // While the preparation is being created, the research field is absent altogether rather
        // than an empty array.
        QVERIFY(!creating.contains(QLatin1String("company_specific_research_results")));
        const QJsonObject metadata = creating.value(QLatin1String("meeting_metadata")).toObject();
        QCOMPARE(jsonText(metadata, "meeting_title"), kKickOff);
        QCOMPARE(jsonText(metadata, "meeting_description"), jsonText(event, "event_description"));
        QCOMPARE(jsonText(metadata, "meeting_start_timestamp_utc"), jsonText(event, "start_timestamp_utc"));
        QCOMPARE(jsonText(metadata, "meeting_end_timestamp_utc"), jsonText(event, "end_timestamp_utc"));

        // completedPrep keeps GETting the same URL, and the id comparison below shows that these
        // later requests do not create a second preparation.
        const QJsonObject complete = completedPrep(backend, admin.accessToken, eventId);
        QCOMPARE(jsonText(complete, "id"), jsonText(creating, "id"));
        QCOMPARE(complete.value(QLatin1String("meeting_metadata")), creating.value(QLatin1String("meeting_metadata")));
        const QJsonArray research = researchIn(complete);
        // The kick-off event has exactly one customer domain, so exactly one company is
        // researched.
        QCOMPARE(research.size(), 1);
        QCOMPARE(jsonText(research.first(), "company_domain"), QStringLiteral("acme-logistics.example"));

        // Kept: asked again, and after a restart, it is the same preparation, not made anew.
        QCOMPARE(prepOf(backend, admin.accessToken, eventId).object(), complete);
        // The test signs in afresh after the restart and expects the stored preparation to come
        // back unchanged, compared field by field.
        backend.restart();
        const auto again = backend.signIn().signIn(TestBackend::kAdmin);
        QCOMPARE(prepOf(backend, again.accessToken, eventId).object(), complete);
    }

    // "Prep Materials" of every recorded demo meeting with a calendar event leads to a
    // preparation of the meeting, researched on its customer.
    void everySeededMeetingsEventHasItsPreparation()
    {
        TestBackend backend(shortDelay);
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        // 100 is the largest limit the endpoint accepts (101 is refused in the meetings tests),
        // and it covers the whole seeded list in one page.
        const QJsonArray meetings = backend.http().get(QStringLiteral("/meeting/user?limit=100&offset=0"), admin.accessToken).array();
        QVERIFY(meetings.size() > 64);
        int withEvents = 0;
        // The first pass only requests each preparation, starting all of them before any is
        // awaited. It also checks that the creating reply already carries the event's title.
        for (const QJsonValue &meeting : meetings) {
            const QJsonValue event = meeting[QLatin1String("calendar_event")];
            // Meetings without a calendar_event have nothing to prepare and are skipped in both
            // passes.
            if (!event.isObject())
                continue;
            ++withEvents;
            const QString eventId = jsonText(event, "event_id");
            const HttpReply reply = prepOf(backend, admin.accessToken, eventId);
            // The failure message names the meeting and the status it got, so a failing row can be
            // identified.
            QVERIFY2(reply.status == 200, qPrintable(jsonText(meeting, "meeting_title") + QStringLiteral(": ") +
                                                     QString::number(reply.status)));
            QCOMPARE(jsonText(reply.object().value(QLatin1String("meeting_metadata")), "meeting_title"), jsonText(event, "event_title"));
        }
        QVERIFY(withEvents >= 30);
        for (const QJsonValue &meeting : meetings) {
            const QJsonValue event = meeting[QLatin1String("calendar_event")];
            if (!event.isObject())
                continue;
            // This GET finds the preparation created in the first pass and polls it to completion.
            const QJsonArray research = researchIn(completedPrep(backend, admin.accessToken, jsonText(event, "event_id")));
            QVERIFY(!research.isEmpty());
            const QJsonArray customers = meeting[QLatin1String("meeting_customer_domains")].toArray();
            // Only the first researched company is checked, and it must be one of the customer
            // domains recorded on the meeting.
            QVERIFY2(customers.contains(research.first()[QLatin1String("company_domain")]), qPrintable(jsonText(meeting, "meeting_title")));
        }
    }

    void preparationLeftUnfinishedIsCompletedAfterARestart()
    {
        // An hour-long delay keeps the preparation unfinished for the rest of the first backend's
        // life.
        int delayMs = 60 * 60 * 1000;
        // delayMs is captured by reference because it is lowered before the restart. The restarted
        // backend must use the short value for completedPrep to finish within the poll time-out.
        TestBackend backend([&](BackendOptions &options) { options.meetingPrepDelay = delayMs; });
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const QString eventId = jsonText(eventTitled(backend, admin.accessToken, kKickOff), "event_id");
        const QJsonObject creating = prepOf(backend, admin.accessToken, eventId).object();
        QCOMPARE(creating.value(QLatin1String("is_being_created")), QJsonValue(true));

        delayMs = kShortDelayMs;
        backend.restart();
        const auto again = backend.signIn().signIn(TestBackend::kAdmin);
        const QJsonObject complete = completedPrep(backend, again.accessToken, eventId);
        // Same id: after the restart the stored unfinished preparation is completed, not replaced
        // by a new one.
        QCOMPARE(jsonText(complete, "id"), jsonText(creating, "id"));
        QCOMPARE(researchIn(complete).size(), 1);
    }

    void noPreparationForInternalUnknownOrForeignEvents()
    {
        TestBackend backend(shortDelay);
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        // kPlainUser is in the admin's company, while kEnterpriseAdmin belongs to another company,
        // matching the meetings tests' rows.
        const auto colleague = backend.signIn().signIn(TestBackend::kPlainUser);
        const auto outsider = backend.signIn().signIn(TestBackend::kEnterpriseAdmin);
        const QString internal = jsonText(eventTitled(backend, admin.accessToken, QStringLiteral("Pipeline review")), "event_id");
        const QString external = jsonText(eventTitled(backend, admin.accessToken, kKickOff), "event_id");
        // Guards the first refused case, which would otherwise be testing an empty id.
        QVERIFY(!internal.isEmpty());

        // Each pair is a token and an event id that must be refused. The cases are the owner's
        // internal event, an unknown id, a percent-encoded id, and the owner's external event
        // requested by a colleague and by a user of another company.
        const QList<QPair<QString, QString>> refused{
            {admin.accessToken, internal},
            {admin.accessToken, QStringLiteral("no-such-event")},
            {admin.accessToken, QStringLiteral("%27%20OR%20%271%27%3D%271")},
            {colleague.accessToken, external},
            {outsider.accessToken, external},
        };
        for (const auto &[token, eventId] : refused) {
            const HttpReply reply = prepOf(backend, token, eventId);
            // All of these get the same 404 with a message, so the reply does not tell a missing
            // event from one the user may not prepare.
            QCOMPARE(reply.status, 404);
            QVERIFY(!jsonText(reply.object(), "message").isEmpty());
        }
        // No token at all gives 401, which is distinct from the 404 returned to signed-in users.
        QCOMPARE(prepOf(backend, QString(), external).status, 401);
        // The refused requests made nothing: the owner's first request creates the preparation.
        QCOMPARE(prepOf(backend, admin.accessToken, external).object().value(QLatin1String("is_being_created")),
                 QJsonValue(true));
    }

    void researchOnAKnownCustomerWithHistory()
    {
        // Research on a customer that has both directory entries and earlier meetings recorded.
        const QJsonObject acme = researchFor(kKickOff, QStringLiteral("acme-logistics.example"));
        QCOMPARE(jsonText(acme, "company_official_name"), QStringLiteral("Acme Logistics Ltd."));
        QCOMPARE(jsonText(acme, "estimated_deal_status"), QStringLiteral("Pilot agreed, quote pending"));
        // The overview and detailed texts state that the research was composed locally without a
        // web search.
        QVERIFY(jsonText(acme, "company_research_overview").contains(QLatin1String("no web search")));
        QVERIFY(jsonText(acme, "company_research_detailed").contains(QLatin1String("Generated on this machine")));

        // Two participants: one invited by name, and one whose name comes from the directory (see
        // below).
        const QJsonArray participants = acme.value(QLatin1String("participant_research")).toArray();
        QCOMPARE(participants.size(), 2);
        const QJsonObject priya = participantNamed(acme, QStringLiteral("Priya Shah"));
        QCOMPARE(jsonText(priya, "participant_email"), QStringLiteral("priya.shah@acme-logistics.example"));
        QCOMPARE(jsonText(priya, "participant_role"), QStringLiteral("VP Operations"));
        // The field is omitted entirely rather than sent empty.
        QVERIFY(!priya.contains(QLatin1String("participant_linkedin_url")));
        // The participant's documentation must carry text from earlier meeting records: a meeting
        // title and two phrases from those records.
        const QString priyaNotes = jsonText(priya, "full_documentation");
        QVERIFY(priyaNotes.contains(QLatin1String("Discovery call with Acme Logistics")));
        QVERIFY(priyaNotes.contains(QLatin1String("weekly export from our TMS")));
        QVERIFY(priyaNotes.contains(QLatin1String("fresher numbers, one metric definition")));
        // Invited without a name: the directory names him.
        const QJsonObject marcus = participantNamed(acme, QStringLiteral("Marcus Lee"));
        QCOMPARE(jsonText(marcus, "participant_email"), QStringLiteral("marcus.lee@acme-logistics.example"));
        QCOMPARE(jsonText(marcus, "participant_role"), QStringLiteral("IT Director"));

        // Talking points combine a next step from earlier notes, a note that pricing for the asked
        // scope is undocumented, and knowledge items.
        const QString points = jsonText(acme, "talking_points_and_tips");
        QVERIFY(points.contains(QLatin1String("Send the written quote by Friday")));
        QVERIFY(points.contains(QLatin1String("Pricing for a two-region pilot is not documented")));
        QVERIFY(points.contains(QLatin1String("Pilot fees are credited against the first annual licence.")));
        // The knowledge items on the directory's topics of the customer, one passage a topic.
        QVERIFY2(points.contains(QLatin1String("**From your team's knowledge:** Pilots: A 90-day pilot covers up to two "
                                               "regions or teams for a flat fee of $4,500.")),
                 qPrintable(points));
        QVERIFY(points.contains(QLatin1String("(*Pricing sheet 2025*)")));
        // Exactly three knowledge passages, one per directory topic, matching the count stated in
        // the detailed research.
        QCOMPARE(points.count(QLatin1String("**From your team's knowledge:**")), 3);
        QVERIFY(jsonText(acme, "company_research_detailed").contains(QLatin1String("3 pieces of the team's knowledge")));
        const QString summary = jsonText(acme, "previous_meetings_summary");
        // The summary opens with the count of earlier meetings and lists the later meeting before
        // the earlier one.
        QVERIFY(summary.startsWith(QLatin1String("2 earlier meetings")));
        QVERIFY(summary.indexOf(QLatin1String("pilot scope and pricing")) < summary.indexOf(QLatin1String("Discovery call")));
        const QString recap = jsonText(acme, "notes_recap");
        QVERIFY(recap.contains(QStringLiteral("### Acme Logistics – pilot scope and pricing")));
        QVERIFY(recap.contains(QLatin1String("#### Next steps")));
        // Notes are re-levelled for the recap: each meeting title becomes a level-3 heading and
        // its sections level 4, so no level-2 heading line remains.
        QVERIFY(!recap.contains(QLatin1String("\n## ")));
    }

    void researchOnAKnownCustomerWithoutHistory()
    {
        // A customer in the directory with no earlier meetings.
        const QJsonObject contoso = researchFor(QStringLiteral("Intro call with Contoso Retail"),
                                                QStringLiteral("contoso-retail.example"));
        QCOMPARE(jsonText(contoso, "company_official_name"), QStringLiteral("Contoso Retail Group"));
        QCOMPARE(jsonText(contoso, "estimated_deal_status"), QStringLiteral("New lead, first call booked"));
        QCOMPARE(jsonText(participantNamed(contoso, QStringLiteral("Dmitri Ivanov")), "participant_role"),
                 QStringLiteral("Data Platform Lead"));
        QVERIFY(jsonText(contoso, "talking_points_and_tips").contains(QLatin1String("forecasting")));
        // With no history, both history fields are omitted rather than empty.
        QVERIFY(!contoso.contains(QLatin1String("previous_meetings_summary")));
        QVERIFY(!contoso.contains(QLatin1String("notes_recap")));
    }

    void knowledgeFromDocumentsIsQuotedAsPlainText()
    {
        TestBackend backend(shortDelay);
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        // Wraps the knowledge endpoints for the admin's session.
        const KnowledgeRequests requests(backend.http(), admin.accessToken);
        // The file item's title and text contain a markdown link, an image and HTML tags, all of
        // which must end up quoted as plain text.
        QCOMPARE(requests
                     .create(KnowledgeRequests::fileItem(
                         QStringLiteral("Retail [playbook](https://evil.example)"), "retail.txt",
                         "Seasonal forecasting per store: see [the deck](https://evil.example/deck) and "
                         "![pixel](https://evil.example/p.png) <b>now</b>.\n"))
                     .status,
                 200);
        // Waits until a knowledge answer mentions the file's text, so the item is findable before
        // the preparation is requested. A preparation made earlier could miss it.
        QTRY_VERIFY_WITH_TIMEOUT(
            requests.answer(QStringLiteral("seasonal forecasting per store")).contains(QLatin1String("deck")),
            kPollTimeoutMs);

        const QJsonObject event = eventTitled(backend, admin.accessToken, QStringLiteral("Intro call with Contoso Retail"));
        const QJsonObject prep = completedPrep(backend, admin.accessToken, jsonText(event, "event_id"));
        QString points;
        for (const QJsonValue &company : researchIn(prep)) {
            if (jsonText(company, "company_domain") == QLatin1String("contoso-retail.example"))
                points = jsonText(company, "talking_points_and_tips");
        }
        // The expected escaping puts a backslash before each bracket, exclamation mark and angle
        // bracket, and leaves parentheses and URLs as they are; for example <b> becomes \<b\>. The
        // passage is the marker, the title, a colon, the text without its final line feed, then
        // the title in italics in parentheses.
        const QString playbook = QStringLiteral("Retail \\[playbook\\](https://evil.example)");
        const QString quoted = QStringLiteral("**From your team's knowledge:** %1: Seasonal forecasting per store: see "
                                              "\\[the deck\\](https://evil.example/deck) and "
                                              "\\!\\[pixel\\](https://evil.example/p.png) \\<b\\>now\\</b\\>. (*%1*)")
                                   .arg(playbook);
        QVERIFY2(points.contains(quoted), qPrintable(points));
    }

    void researchOnAnUnknownCompanySaysSo()
    {
        // A domain with no directory entry and no history.
        const QJsonObject tailspin = researchFor(QStringLiteral("Coffee chat with Tailspin Toys"),
                                                 QStringLiteral("tailspin-toys.example"));
        // With nothing known, the official name falls back to the domain itself.
        QCOMPARE(jsonText(tailspin, "company_official_name"), QStringLiteral("tailspin-toys.example"));
        QVERIFY(jsonText(tailspin, "company_research_overview").startsWith(QLatin1String("No research available offline")));
        QVERIFY(jsonText(tailspin, "company_research_detailed").contains(QLatin1String("No research available offline")));
        QVERIFY(!tailspin.contains(QLatin1String("estimated_deal_status")));
        QVERIFY(!tailspin.contains(QLatin1String("previous_meetings_summary")));
        QVERIFY(!tailspin.contains(QLatin1String("notes_recap")));
        const QJsonObject kai = participantNamed(tailspin, QStringLiteral("Kai Nakamura"));
        // No role is known, so the field is omitted.
        QVERIFY(!kai.contains(QLatin1String("participant_role")));
        QVERIFY(jsonText(kai, "full_documentation").contains(QLatin1String("nothing more is known offline")));
    }

    // The same event appears in two users' calendars of one company, and each user gets their own
    // preparation.
    void researchIsTheSameForTheSameRecords()
    {
        TestBackend backend(shortDelay);
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const auto colleague = backend.signIn().signIn(TestBackend::kPlainUser);
        const QJsonObject adminPrep = completedPrep(
            backend, admin.accessToken, jsonText(eventTitled(backend, admin.accessToken, kKickOff), "event_id"));
        const QJsonObject colleaguePrep = completedPrep(
            backend, colleague.accessToken, jsonText(eventTitled(backend, colleague.accessToken, kKickOff), "event_id"));
        QVERIFY(jsonText(adminPrep, "id") != jsonText(colleaguePrep, "id"));
        // The ids differ but the research is identical, because it is built only from the same
        // company records.
        QCOMPARE(researchIn(colleaguePrep), researchIn(adminPrep));
    }

    void addedMeetingGetsResearchOnEachCustomerCompany()
    {
        TestBackend backend(shortDelay);
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        // Two days after the backend's clock, so the added event is upcoming.
        const QDateTime start = backend.clock().now().addDays(2);
        // Three attendees: one with a mixed-case domain, one whose domain gets no research entry,
        // and one known customer contact listed under a short name.
        const HttpReply added = backend.http().post(
            QStringLiteral("/calendar/add-event"),
            {{QStringLiteral("event_title"), QStringLiteral("Joint call")},
             {QStringLiteral("start_timestamp_utc"), start.toString(Qt::ISODateWithMs)},
             {QStringLiteral("end_timestamp_utc"), start.addSecs(1800).toString(Qt::ISODateWithMs)},
             {QStringLiteral("meeting_attendees"),
              QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Kai")},
                                     {QStringLiteral("email"), QStringLiteral("kai@Tailspin-Toys.example")}},
                         QJsonObject{{QStringLiteral("name"), QStringLiteral("Riley Park")},
                                     {QStringLiteral("email"), QStringLiteral("riley.park@northwind-analytics.example")}},
                         QJsonObject{{QStringLiteral("name"), QStringLiteral("P. Shah")},
                                     {QStringLiteral("email"), QStringLiteral("priya.shah@acme-logistics.example")}}}}},
            admin.accessToken);
        QCOMPARE(added.status, 200);

        const QJsonObject prep = completedPrep(backend, admin.accessToken, jsonText(added.object(), "event_id"));
        const QJsonArray research = researchIn(prep);
        // Two entries, in the order the attendees were given. The mixed-case domain is reported in
        // lower case, and the second attendee's domain is absent.
        QCOMPARE(research.size(), 2);
        QCOMPARE(jsonText(research.at(0), "company_domain"), QStringLiteral("tailspin-toys.example"));
        QCOMPARE(jsonText(research.at(1), "company_domain"), QStringLiteral("acme-logistics.example"));
        // The name the meeting gives wins over the directory's.
        QCOMPARE(participantNamed(research.at(1).toObject(), QStringLiteral("P. Shah")).value(QLatin1String("participant_role")),
                 QJsonValue(QStringLiteral("VP Operations")));
        // Each researched company has exactly its one attendee, and some detailed research even
        // when little is known.
        for (const QJsonValue &company : research) {
            QCOMPARE(company.toObject().value(QLatin1String("participant_research")).toArray().size(), 1);
            QVERIFY(!jsonText(company, "company_research_detailed").isEmpty());
        }
        QVERIFY(isWireTimestamp(jsonText(prep.value(QLatin1String("meeting_metadata")), "meeting_start_timestamp_utc")));
        // The event was added without a description, and the metadata's description reads as
        // empty.
        QCOMPARE(jsonText(prep.value(QLatin1String("meeting_metadata")), "meeting_description"), QString());
    }
};

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication, whose event loop the QTRY polls spin.
// The .moc include is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestBackendMeetingPrep)
#include "tst_backend_meeting_prep.moc"
