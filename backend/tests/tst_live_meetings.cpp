/*
 * Tests the live meetings backend on a real database in a temporary directory: creating a meeting
 * with or without a linked calendar event, processing it once a delay on a fake clock has passed,
 * picking up due processing after a restart, and treating colleagues as the user's side in the
 * notes. It also tests the command-line parsing of the live meeting options. Fixture builds the
 * database, background writer, user directory, meeting store and live meeting store, then a
 * LiveMeetings on top of them; restart builds a fresh LiveMeetings on the same data. Tests move
 * time only through the fake clock. They then call processDue or restart, which wait on
 * whenProcessed, before reading the stored meeting JSON.
 */
#include "accounts/user_directory.h"
#include "backend_options.h"
#include "calendar/linked_calendar_events.h"
#include "meetings/live_meeting_store.h"
#include "meetings/live_meetings.h"
#include "meetings/meeting_store.h"
#include "storage/background_writer.h"
#include "storage/database.h"
#include "support/fake_clock.h"
#include "wire/wire_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The processing delay handed to LiveMeetings; tests advance the fake clock by exactly this
// amount, or by one millisecond less, to land on or just before the due point.
constexpr qint64 kDelayMs = 5000;

// A calendar with one event of one user, which records what it was asked for.
class OneEventCalendar final : public LinkedCalendarEvents
{
public:
    // Only this user and company can get a match; the fixture passes the admin user and company it
    // created.
    OneEventCalendar(QString userId, QString companyId)
        : m_userId(std::move(userId))
        , m_companyId(std::move(companyId))
    {
    }

    // Only the id "evt-acme" for the stored user and company yields an event, with a title, the
    // event id, a meeting app and one customer domain. Any other combination gives nullopt, which
    // the tests use as an unlinked meeting.
    std::optional<Linked> find(const QString &userId, const QString &companyId, const QString &eventId) const override
    {
        // Recorded before the match check, so lookups that find nothing show up in asked too.
        asked.append(QStringList{userId, companyId, eventId});
        if (userId != m_userId || companyId != m_companyId || eventId != QLatin1String("evt-acme"))
            return std::nullopt;
        return Linked{QJsonObject{{QStringLiteral("event_id"), eventId},
                                  {QStringLiteral("event_title"), QStringLiteral("Acme Logistics – weekly sync")},
                                  {QStringLiteral("meeting_app"), QStringLiteral("zoom")}},
                      {QStringLiteral("acme-logistics.example")}};
    }

    // Mutable because find is const; tests compare it to see how often, and with which ids, create
    // asked.
    mutable QList<QStringList> asked;

private:
    QString m_userId;
    QString m_companyId;
};

// A database with one company of two people, and the live meetings on it.
class Fixture
{
public:
    // Members are initialised in declaration order: the temporary directory supplies the database
    // path, the writer takes the database's file path, and store takes meetings. Reordering the
    // fields would hand an unbuilt object to the next one.
    Fixture()
        : database(std::make_unique<Database>(directory.filePath(QStringLiteral("test.sqlite"))))
        , writer(std::make_unique<BackgroundWriter>(database->filePath()))
        , users(*database)
        , meetings(*database)
        , store(*database, meetings)
    {
        // The company and its users must exist before any meeting is created with their ids.
        companyId = users.addCompany({QStringLiteral("Northwind Analytics"), QStringLiteral("organization"),
                                      QStringLiteral("business"), {}});
        userId = users.addUser({QStringLiteral("alex.morgan@northwind-analytics.example"),
                                QStringLiteral("company_admin"), companyId, QStringLiteral("Alex"),
                                QStringLiteral("Morgan"), std::nullopt});
        // A second person of the same company; the colleagues test expects this user's lines, by
        // full name or by first name alone, to count as the user's side.
        users.addUser({QStringLiteral("sam.taylor@northwind-analytics.example"), QStringLiteral("company_user"),
                       companyId, QStringLiteral("Sam"), QStringLiteral("Taylor"), std::nullopt});
        // Built after userId and companyId are known, because the calendar matches only those ids.
        calendar = std::make_unique<OneEventCalendar>(userId, companyId);
        // The first start goes through restart as well, so it also waits for anything processed at
        // start.
        restart();
    }

    // The live meetings as a backend that starts again on the same data sees them.
    void restart()
    {
        // The old instance is gone before the new one is built, so the new one sees only what was
        // stored.
        live.reset();
        // The constructor works from stored state. The restart test relies on this to run
        // processing that became due while no instance existed.
        live = std::make_unique<LiveMeetings>(store, meetings, *calendar, *writer, clock, kDelayMs);
        // Waits for anything that the start itself found due.
        waitForProcessing();
    }

    // Processes what is due and waits until it has been stored.
    void processDue()
    {
        // processDue only starts the work; writes go through the background writer, so tests read
        // the meeting only after the wait.
        live->processDue();
        waitForProcessing();
    }

    void waitForProcessing()
    {
        bool processed = false;
        // The predicate accepts every Due entry, so the wait does not single out one meeting.
        live->whenProcessed([](const LiveMeetingStore::Due &) { return true; }, [&processed] { processed = true; });
        // QTRY spins the event loop until the flag is set, and fails the test after 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(processed, 30'000);
    }

    QJsonObject meeting(const QString &id) const
    {
        // A missing meeting gives an empty byte array, which parses to an empty object, so callers
        // can check for absent keys without a null check.
        return QJsonDocument::fromJson(meetings.meeting(id, companyId).value_or(QByteArray())).object();
    }

    // Builds transcript items in the wire format with timestamps 15 s apart from the fake clock's
    // now; two lines get now + 15000 and now + 30000 ms.
    QJsonArray transcript(const QList<QPair<QString, QString>> &lines) const
    {
        QJsonArray items;
        qint64 at = clock.now().toMSecsSinceEpoch();
        for (const auto &[speaker, text] : lines) {
            items.append(QJsonObject{{QStringLiteral("speaker"), speaker},
                                     {QStringLiteral("text"), text},
                                     {QStringLiteral("timestamp"), WireFormat::timestamp(at += 15'000)}});
        }
        return items;
    }

    QTemporaryDir directory;
    std::unique_ptr<Database> database;
    std::unique_ptr<BackgroundWriter> writer;
    UserDirectory users;
    MeetingStore meetings;
    LiveMeetingStore store;
    FakeClock clock;
    std::unique_ptr<OneEventCalendar> calendar;
    std::unique_ptr<LiveMeetings> live;
    QString companyId;
    QString userId;
};

// The start time is the fake clock's current time in milliseconds, and the meeting app is a fixed
// string; empty optionals leave the event and title unset.
LiveMeetings::Start start(const Fixture &fixture, std::optional<QString> eventId, std::optional<QString> title)
{
    return {std::move(eventId), fixture.clock.now().toMSecsSinceEpoch(), QStringLiteral("zoom"), std::move(title)};
}

} // namespace

// Live meetings on their own: the linked calendar event, processing across a restart, and who
// speaks for the user's side.
class TestLiveMeetings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A matching event id replaces the given title with the event's, stores the event and its
    // customer domains. An unmatched id keeps the given title, stores no event and an empty domain
    // list. After processing, the notes and knowledge items name the customer from the stored
    // domain.
    void aLinkedEventGivesTitleEventAndCustomerDomains()
    {
        Fixture fixture;
        const QString id = fixture.live->create(fixture.userId, fixture.companyId,
                                                start(fixture, QStringLiteral("evt-acme"), QStringLiteral("Zoom Meeting")));
        // create asks the calendar exactly once, with the user's, company's and event's ids.
        QCOMPARE(fixture.calendar->asked, (QList<QStringList>{{fixture.userId, fixture.companyId, "evt-acme"}}));
        const QJsonObject linked = fixture.meeting(id);
        QCOMPARE(linked.value(QLatin1String("meeting_title")).toString(), QStringLiteral("Acme Logistics – weekly sync"));
        QCOMPARE(linked.value(QLatin1String("calendar_event")).toObject().value(QLatin1String("event_id")).toString(),
                 QStringLiteral("evt-acme"));
        QCOMPARE(linked.value(QLatin1String("meeting_customer_domains")).toArray(),
                 QJsonArray{QStringLiteral("acme-logistics.example")});

        const QString unlinked = fixture.live->create(fixture.userId, fixture.companyId,
                                                      start(fixture, QStringLiteral("evt-other"), QStringLiteral("Zoom Meeting")));
        QCOMPARE(fixture.meeting(unlinked).value(QLatin1String("meeting_title")).toString(), QStringLiteral("Zoom Meeting"));
        QVERIFY(!fixture.meeting(unlinked).contains(QLatin1String("calendar_event")));
        QCOMPARE(fixture.meeting(unlinked).value(QLatin1String("meeting_customer_domains")).toArray(), QJsonArray());

        // The notes name the customer that the domains say.
        QCOMPARE(fixture.live->update(
                     fixture.userId, fixture.companyId, id,
                     fixture.transcript({{"Priya Shah", "We renew our BI licences in March every year."}}), {}),
                 LiveMeetings::Update::Done);
        // Processing becomes due kDelayMs after the request, so advancing by exactly that much
        // lets processDue run it.
        fixture.live->requestProcessing(fixture.userId, fixture.companyId, id);
        fixture.clock.advance(kDelayMs);
        fixture.processDue();
        const QJsonObject processed = fixture.meeting(id);
        QVERIFY(processed.value(QLatin1String("meeting_notes")).toString().contains(
            QLatin1String("Zoom call with Priya Shah (acme-logistics.example).")));
        // The knowledge item turns the customer's "our" into an organisation name taken from the
        // linked domain.
        QCOMPARE(processed.value(QLatin1String("knowledge_analysis"))
                     .toObject()
                     .value(QLatin1String("discovered_new_knowledge_items"))
                     .toArray()
                     .first()
                     .toObject()
                     .value(QLatin1String("content"))
                     .toString(),
                 QStringLiteral("Acme Logistics renew their BI licences in March every year."));
    }

    // A request that falls due while no instance runs is processed at the next start, but not
    // before it is due.
    void processingDueWhileStoppedRunsAtTheNextStart()
    {
        Fixture fixture;
        const QString id = fixture.live->create(fixture.userId, fixture.companyId, start(fixture, {}, {}));
        QCOMPARE(fixture.live->update(
                     fixture.userId, fixture.companyId, id,
                     fixture.transcript({{"Others", "Can it export to Excel?"}, {"You", "Yes, to Excel and CSV."}}),
                     {}),
                 LiveMeetings::Update::Done);
        // Right after the request, the meeting reports Processing.
        QCOMPARE(fixture.live->requestProcessing(fixture.userId, fixture.companyId, id), LiveMeetings::Status::Processing);

        fixture.live.reset(); // stopped before the processing was due
        // One millisecond short of due: the restart must leave the notes empty.
        fixture.clock.advance(kDelayMs - 1);
        fixture.restart();
        // Missing notes read as an empty string, which compares equal to a null QString.
        QCOMPARE(fixture.meeting(id).value(QLatin1String("meeting_notes")).toString(), QString());
        fixture.live.reset();
        // The last millisecond makes it due, so this restart processes it from stored state alone.
        fixture.clock.advance(1);
        fixture.restart();
        // The reply of the app's own speaker counts as the answer to the other side's question.
        QVERIFY(fixture.meeting(id).value(QLatin1String("meeting_notes")).toString().contains(
            QLatin1String("Answered: Yes, to Excel and CSV.")));
        // A request made after processing has finished reports Processed.
        QCOMPARE(fixture.live->requestProcessing(fixture.userId, fixture.companyId, id), LiveMeetings::Status::Processed);
    }

    // A question from the company's second user is not listed as a customer question. That user's
    // later reply under a first name alone answers the customer's question, which gives one
    // question, one answered.
    void colleaguesSpeakForTheUsersSide()
    {
        Fixture fixture;
        const QString id = fixture.live->create(fixture.userId, fixture.companyId, start(fixture, {}, {}));
        fixture.live->update(fixture.userId, fixture.companyId, id,
                             fixture.transcript({{"Sam Taylor", "Which dashboards does your team use most?"},
                                                 {"Priya Shah", "Does the pilot include training?"},
                                                 {"Sam", "Yes, the pilot includes two training sessions."}}),
                             {});
        fixture.live->requestProcessing(fixture.userId, fixture.companyId, id);
        fixture.clock.advance(kDelayMs);
        fixture.processDue();
        const QString notes = fixture.meeting(id).value(QLatin1String("meeting_notes")).toString();
        QVERIFY2(notes.contains(QLatin1String("- **Priya Shah:** Does the pilot include training?\n"
                                              "  - Answered: Yes, the pilot includes two training sessions.\n")),
                 qPrintable(notes));
        QVERIFY(!notes.contains(QLatin1String("**Sam Taylor:** Which dashboards")));
        QVERIFY(notes.contains(QLatin1String("- Customer questions: 1, 1 answered\n")));
    }

    // Each row gives the arguments after the program name, the expected processing delay, the
    // create failure's status and times (0 when there is none), and the process reply delay.
    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<qint64>("processingDelayMs");
        QTest::addColumn<int>("createStatus");
        QTest::addColumn<int>("createTimes");
        QTest::addColumn<qint64>("processReplyDelayMs");
        // clang-format off
        QTest::newRow("defaults") << QStringList() << qint64(3000) << 0 << 0 << qint64(0);
        // "create=503:2" is a status followed by a count of times; "process=1500" is a reply delay
        // in milliseconds.
        QTest::newRow("every knob") << QStringList{"--processing-delay", "0", "--fail-live-meeting", "create=503:2", "--slow-live-meeting", "process=1500"} << qint64(0) << 503 << 2 << qint64(1500);
        // Without a count the times stay 0. When one operation is given twice, the later status
        // replaces the earlier.
        QTest::newRow("failing always, the last of one operation wins") << QStringList{"--fail-live-meeting", "create=500", "--fail-live-meeting", "create=401"} << qint64(3000) << 401 << 0 << qint64(0);
        // clang-format on
    }

    void options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(qint64, processingDelayMs);
        QFETCH(int, createStatus);
        QFETCH(int, createTimes);
        QFETCH(qint64, processReplyDelayMs);
        // parse takes the whole argument list, program name first; valid input yields
        // BackendOptions, and a usage error yields a Message.
        const auto parsed = BackendOptions::parse(QStringList{"verbalo-backend"} + arguments);
        QVERIFY(std::holds_alternative<BackendOptions>(parsed));
        const LiveMeetingOptions &options = std::get<BackendOptions>(parsed).liveMeetings;
        QCOMPARE(options.processingDelayMs, processingDelayMs);
        // A missing entry reads as status and times of 0, so the defaults row needs no special
        // case.
        const auto failure = options.failures.find(LiveMeetingOptions::Operation::Create);
        QCOMPARE(failure == options.failures.end() ? 0 : failure->second.status, createStatus);
        QCOMPARE(failure == options.failures.end() ? 0 : failure->second.times, createTimes);
        const auto delay = options.replyDelaysMs.find(LiveMeetingOptions::Operation::Process);
        QCOMPARE(delay == options.replyDelaysMs.end() ? 0 : delay->second, processReplyDelayMs);
    }

    // Every row must be rejected: a negative or non-numeric delay, an unknown operation, a success
    // status, a missing status, a zero count, and reply delays that are too long or negative.
    void badOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("negative delay") << QStringList{"--processing-delay", "-1"};
        QTest::newRow("delay not a number") << QStringList{"--processing-delay", "soon"};
        QTest::newRow("unknown operation") << QStringList{"--fail-live-meeting", "delete=500"};
        QTest::newRow("success is no failure") << QStringList{"--fail-live-meeting", "create=200"};
        QTest::newRow("no status") << QStringList{"--fail-live-meeting", "create"};
        QTest::newRow("zero times") << QStringList{"--fail-live-meeting", "update=500:0"};
        QTest::newRow("reply delay too long") << QStringList{"--slow-live-meeting", "create=600001"};
        QTest::newRow("reply delay negative") << QStringList{"--slow-live-meeting", "update=-5"};
    }

    void badOptions()
    {
        QFETCH(QStringList, arguments);
        const auto parsed = BackendOptions::parse(QStringList{"verbalo-backend"} + arguments);
        // A rejection is a Message with exit code 2 and some text, never partial options.
        QVERIFY(std::holds_alternative<BackendOptions::Message>(parsed));
        QCOMPARE(std::get<BackendOptions::Message>(parsed).exitCode, 2);
        QVERIFY(!std::get<BackendOptions::Message>(parsed).text.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLiveMeetings)
#include "tst_live_meetings.moc"
