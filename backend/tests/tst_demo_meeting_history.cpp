/*
 * Seeds the demo meeting history into a throwaway workspace and checks it through the stores' own
 * queries. Workspace opens a database file in a temporary directory, connects the user directory,
 * meeting store and calendar store to it, and adds one company and one admin user, with or without
 * a name. DemoMeetingHistory then seeds meetings and calendar events for that user. The tests read
 * the history back as JSON to check speaker names, attendees and stored events, check that a fixed
 * FakeClock gives repeatable results, and check that DemoMeetingHistory::meetings places every
 * meeting before the seeding moment.
 */
#include "accounts/user_directory.h"
#include "calendar/calendar_store.h"
#include "demo/demo_meeting_history.h"
#include "meetings/meeting_store.h"
#include "storage/database.h"
#include "support/fake_clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fresh database with one demo workspace in it.
struct Workspace
{
    // A last name is set only when a first name is given, so the nullopt case leaves the user with
    // no name at all.
    explicit Workspace(const std::optional<QString> &firstName)
        : database(directory.filePath(QStringLiteral("test.sqlite")))
        , users(database)
        , meetings(database)
        , calendars(database)
    {
        companyId = users.addCompany({QStringLiteral("Tailwind Traders"), QStringLiteral("demo_sandbox"),
                                      QStringLiteral("business"), {}});
        userId = users.addUser({QStringLiteral("jane.doe@tailwind.example"), QStringLiteral("company_admin"), companyId,
                                firstName, firstName ? std::optional<QString>(QStringLiteral("Doe")) : std::nullopt,
                                std::nullopt});
    }

    QJsonArray history() const
    {
        // A missing result reads as an empty byte array, which parses to an empty JSON array.
        return QJsonDocument::fromJson(meetings.userMeetings(userId, companyId, 100, 0).value_or(QByteArray())).array();
    }

    // Declared first, so it is constructed before database, whose initialiser puts the file inside
    // it, and destroyed after database.
    QTemporaryDir directory;
    Database database;
    UserDirectory users;
    MeetingStore meetings;
    CalendarStore calendars;
    QString companyId;
    QString userId;
};

// Collects each speaker across all meetings' transcripts once, in the order first seen.
QStringList speakers(const QJsonArray &history)
{
    QStringList names;
    for (const QJsonValue &meeting : history) {
        for (const QJsonValue &line : meeting[QStringLiteral("transcript")].toArray()) {
            const QString speaker = line[QStringLiteral("speaker")].toString();
            if (!names.contains(speaker))
                names.append(speaker);
        }
    }
    return names;
}

// The history without what differs between two seedings: identifiers.
QJsonArray withoutIds(QJsonArray history)
{
    // QJsonArray::at returns a copy, so each meeting is edited and then written back by index.
    for (qsizetype index = 0; index < history.size(); ++index) {
        QJsonObject meeting = history.at(index).toObject();
        for (const char *key : {"id", "company_id", "user_id", "meeting_owner"})
            meeting.remove(QLatin1String(key));
        if (meeting.contains(QLatin1String("calendar_event"))) {
            QJsonObject event = meeting.value(QLatin1String("calendar_event")).toObject();
            event.remove(QLatin1String("event_id")); // one per user
            meeting.insert(QLatin1String("calendar_event"), event);
        }
        history[index] = meeting;
    }
    return history;
}

} // namespace

// The demo history as a new demo workspace gets it.
class TestDemoMeetingHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void anyUserGetsTheHistoryInTheirName()
    {
        FakeClock clock;
        Workspace workspace(QStringLiteral("Jane"));
        // seed writes the meetings and calendar events for this company and user.
        DemoMeetingHistory(workspace.database, workspace.meetings, workspace.calendars, workspace.users, clock).seed(workspace.companyId, workspace.userId);

        const QJsonArray history = workspace.history();
        // All kMeetingCount meetings come back in one read.
        QCOMPARE(history.size(), DemoMeetingHistory::kMeetingCount);
        // The user's lines are "You", as the live transcription writes them, never the full name.
        QVERIFY(speakers(history).contains(QStringLiteral("You")));
        QVERIFY(!speakers(history).contains(QStringLiteral("Jane Doe")));
        QVERIFY(!speakers(history).contains(QStringLiteral("Alex Morgan")));
        bool namesTheCompany = false;
        for (const QJsonValue &meeting : history) {
            for (const QJsonValue &item :
                 meeting[QStringLiteral("knowledge_analysis")][QStringLiteral("discovered_new_knowledge_items")].toArray())
                namesTheCompany |= item[QStringLiteral("content")].toString().startsWith(QLatin1String("Northwind Analytics"));
            const QJsonValue event = meeting[QStringLiteral("calendar_event")];
            if (event.isObject()) {
                bool attends = false;
                for (const QJsonValue &attendee : event[QStringLiteral("meeting_attendees")].toArray())
                    attends |= attendee[QStringLiteral("email")].toString() == QLatin1String("jane.doe@tailwind.example");
                // Every meeting with a calendar event lists the user's own address among its
                // attendees.
                QVERIFY(attends);
            }
        }
        QVERIFY(namesTheCompany);
    }

    // Every calendar event of the history is in the user's calendar (so its preparation can be
    // found), and none of them among the calendar's coming meetings, which look back a day.
    void theHistorysEventsAreInTheUsersCalendar()
    {
        FakeClock clock;
        Workspace workspace(QStringLiteral("Jane"));
        DemoMeetingHistory(workspace.database, workspace.meetings, workspace.calendars, workspace.users, clock)
            .seed(workspace.companyId, workspace.userId);
        int events = 0;
        for (const QJsonValue &meeting : workspace.history()) {
            const QJsonValue wire = meeting[QStringLiteral("calendar_event")];
            if (!wire.isObject())
                continue;
            ++events;
            const QString eventId = wire[QStringLiteral("event_id")].toString();
            // The event id taken from the meeting's JSON must find the stored event for this user
            // and company.
            const auto kept = workspace.calendars.event(workspace.userId, workspace.companyId, eventId);
            QVERIFY2(kept, qPrintable(eventId));
            QCOMPARE(kept->title, wire[QStringLiteral("event_title")].toString());
            // Each event has at least one attendee domain outside the user's company domain.
            QVERIFY(!kept->externalDomains({QStringLiteral("tailwind.example")}).isEmpty());
        }
        QVERIFY(events >= 30);
        const qint64 nowMs = clock.now().toMSecsSinceEpoch();
        // Nothing falls between a day before now and 1 ms after it, so no seeded event appears
        // among the coming meetings.
        QVERIFY(workspace.calendars.events(workspace.userId, workspace.companyId, nowMs - 24 * 3600 * 1000, nowMs + 1).isEmpty());

        // A second user of the same database gets events of their own.
        const QString john = workspace.users.addUser({QStringLiteral("john.roe@tailwind.example"), QStringLiteral("company_user"),
                                                      workspace.companyId, QStringLiteral("John"), QStringLiteral("Roe"), std::nullopt});
        DemoMeetingHistory(workspace.database, workspace.meetings, workspace.calendars, workspace.users, clock)
            .seed(workspace.companyId, john);
        // Seeding for a second user adds the same number of events under that user and leaves the
        // first user's count unchanged.
        QCOMPARE(workspace.calendars.events(john, workspace.companyId, 0, nowMs).size(), events);
        QCOMPARE(workspace.calendars.events(workspace.userId, workspace.companyId, 0, nowMs).size(), events);
    }

    void aUserWithoutANameIsYou()
    {
        FakeClock clock;
        Workspace workspace(std::nullopt);
        DemoMeetingHistory(workspace.database, workspace.meetings, workspace.calendars, workspace.users, clock).seed(workspace.companyId, workspace.userId);
        QVERIFY(speakers(workspace.history()).contains(QStringLiteral("You")));
        // No line is written under an empty speaker name.
        QVERIFY(!speakers(workspace.history()).contains(QString()));
        // Without a name the user attends by address alone.
        for (const QJsonValue &meeting : workspace.history()) {
            for (const QJsonValue &attendee : meeting[QStringLiteral("calendar_event")][QStringLiteral("meeting_attendees")].toArray()) {
                // With no name stored, the user's attendee entry has no display_name key.
                if (attendee[QStringLiteral("email")].toString() == QLatin1String("jane.doe@tailwind.example"))
                    QVERIFY(!attendee.toObject().contains(QLatin1String("display_name")));
            }
        }
    }

    void theSameMomentGivesTheSameHistory()
    {
        FakeClock clock;
        Workspace first(QStringLiteral("Jane"));
        Workspace second(QStringLiteral("Jane"));
        // Both workspaces are seeded at the same FakeClock moment.
        DemoMeetingHistory(first.database, first.meetings, first.calendars, first.users, clock).seed(first.companyId, first.userId);
        DemoMeetingHistory(second.database, second.meetings, second.calendars, second.users, clock).seed(second.companyId, second.userId);
        // Ids differ between the two databases, so only what is left after withoutIds has to
        // match.
        QCOMPARE(withoutIds(second.history()), withoutIds(first.history()));

        // Seeded a day later, every meeting moves by a day.
        const auto earlier = DemoMeetingHistory::meetings({}, clock.now().toMSecsSinceEpoch());
        const auto later = DemoMeetingHistory::meetings({}, clock.now().addDays(1).toMSecsSinceEpoch());
        for (qsizetype index = 0; index < earlier.size(); ++index) {
            if (index == 0)
                continue; // the newest may move to keep ending before now
            // Every other meeting starts exactly 86,400,000 ms later.
            QCOMPARE(later.at(index).startMs - earlier.at(index).startMs, qint64(24 * 3600 * 1000));
        }
    }

    void everyMeetingEndsBeforeTheMomentOfSeeding_data()
    {
        QTest::addColumn<int>("hour");
        // Seeding hours spread over the day, with rows named in the form 07:00 UTC.
        for (int hour : {0, 7, 9, 13, 23})
            QTest::addRow("%02d:00 UTC", hour) << hour;
    }

    void everyMeetingEndsBeforeTheMomentOfSeeding()
    {
        QFETCH(int, hour);
        const qint64 nowMs = QDateTime(QDate(2027, 1, 1), QTime(hour, 0), Qt::UTC).toMSecsSinceEpoch();
        const auto history = DemoMeetingHistory::meetings({}, nowMs);
        // Starting previousStart at now makes the first meeting also start strictly before now.
        qint64 previousStart = nowMs;
        for (const MeetingStore::NewMeeting &meeting : history) {
            QVERIFY(meeting.endMs <= nowMs);
            // Starts fall strictly from first to last, so the list runs newest first and no two
            // meetings start together.
            QVERIFY(meeting.startMs < previousStart);
            previousStart = meeting.startMs;
        }
        // Seeded on New Year's Day, the history reaches well into the year before last.
        QVERIFY(QDateTime::fromMSecsSinceEpoch(history.back().startMs, Qt::UTC).date().year() <= 2025);
    }
};

// Runs the slots with only a core application; the .moc include carries the meta-object code for
// the Q_OBJECT class.
QTEST_GUILESS_MAIN(TestDemoMeetingHistory)
#include "tst_demo_meeting_history.moc"
