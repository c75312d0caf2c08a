#include "clock.h"
#include "database.h"
#include "demo_meeting_history.h"
#include "meeting_store.h"
#include "user_directory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fresh database with one demo workspace in it.
struct Workspace
{
    explicit Workspace(const std::optional<QString> &firstName)
        : database(directory.filePath(QStringLiteral("test.sqlite")))
        , users(database)
        , meetings(database)
    {
        companyId = users.addCompany({QStringLiteral("Tailwind Traders"), QStringLiteral("demo_sandbox"),
                                      QStringLiteral("business"), {}});
        userId = users.addUser({QStringLiteral("jane.doe@tailwind.example"), QStringLiteral("company_admin"), companyId,
                                firstName, firstName ? std::optional<QString>(QStringLiteral("Doe")) : std::nullopt,
                                std::nullopt});
    }

    QJsonArray history() const { return QJsonDocument::fromJson(meetings.userMeetings(userId, companyId, 100, 0)).array(); }

    QTemporaryDir directory;
    Database database;
    UserDirectory users;
    MeetingStore meetings;
    QString companyId;
    QString userId;
};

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
    for (qsizetype index = 0; index < history.size(); ++index) {
        QJsonObject meeting = history.at(index).toObject();
        for (const char *key : {"id", "company_id", "user_id", "meeting_owner"})
            meeting.remove(QLatin1String(key));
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
        DemoMeetingHistory(workspace.database, workspace.meetings, workspace.users, clock).seed(workspace.companyId, workspace.userId);

        const QJsonArray history = workspace.history();
        QCOMPARE(history.size(), DemoMeetingHistory::kMeetingCount);
        QVERIFY(speakers(history).contains(QStringLiteral("Jane Doe")));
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
                QVERIFY(attends);
            }
        }
        QVERIFY(namesTheCompany);
    }

    void aUserWithoutANameIsYou()
    {
        FakeClock clock;
        Workspace workspace(std::nullopt);
        DemoMeetingHistory(workspace.database, workspace.meetings, workspace.users, clock).seed(workspace.companyId, workspace.userId);
        QVERIFY(speakers(workspace.history()).contains(QStringLiteral("You")));
        QVERIFY(!speakers(workspace.history()).contains(QString()));
    }

    void theSameMomentGivesTheSameHistory()
    {
        FakeClock clock;
        Workspace first(QStringLiteral("Jane"));
        Workspace second(QStringLiteral("Jane"));
        DemoMeetingHistory(first.database, first.meetings, first.users, clock).seed(first.companyId, first.userId);
        DemoMeetingHistory(second.database, second.meetings, second.users, clock).seed(second.companyId, second.userId);
        QCOMPARE(withoutIds(second.history()), withoutIds(first.history()));

        // Seeded a day later, every meeting moves by a day.
        const auto earlier = DemoMeetingHistory::meetings({}, clock.now().toMSecsSinceEpoch());
        const auto later = DemoMeetingHistory::meetings({}, clock.now().addDays(1).toMSecsSinceEpoch());
        for (qsizetype index = 0; index < earlier.size(); ++index) {
            if (index == 0)
                continue; // the newest may move to keep ending before now
            QCOMPARE(later.at(index).startMs - earlier.at(index).startMs, qint64(24 * 3600 * 1000));
        }
    }

    void everyMeetingEndsBeforeTheMomentOfSeeding_data()
    {
        QTest::addColumn<int>("hour");
        for (int hour : {0, 7, 9, 13, 23})
            QTest::addRow("%02d:00 UTC", hour) << hour;
    }

    void everyMeetingEndsBeforeTheMomentOfSeeding()
    {
        QFETCH(int, hour);
        const qint64 nowMs = QDateTime(QDate(2027, 1, 1), QTime(hour, 0), Qt::UTC).toMSecsSinceEpoch();
        const auto history = DemoMeetingHistory::meetings({}, nowMs);
        qint64 previousStart = nowMs;
        for (const MeetingStore::NewMeeting &meeting : history) {
            QVERIFY(meeting.endMs <= nowMs);
            QVERIFY(meeting.startMs < previousStart);
            previousStart = meeting.startMs;
        }
        // Seeded on New Year's Day, the history reaches well into the year before last.
        QVERIFY(QDateTime::fromMSecsSinceEpoch(history.back().startMs, Qt::UTC).date().year() <= 2025);
    }
};

QTEST_GUILESS_MAIN(TestDemoMeetingHistory)
#include "tst_demo_meeting_history.moc"
