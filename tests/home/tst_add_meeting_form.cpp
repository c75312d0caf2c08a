// What the add-meeting form accepts and what it sends.
#include "api/json_writer.h"
#include "home/add_meeting_form.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {
// The seconds and milliseconds let the tests see that start and end carry through to the sent
// timestamps as 09:41:27.318Z.
const QDateTime kNow(QDate(2026, 6, 10), QTime(9, 41, 27, 318), Qt::UTC);

// Only name and email are set. Other members, such as the id, keep whatever AttendeeInput gives
// them by default.
AddMeetingForm::AttendeeInput row(const QString &name, const QString &email)
{
    AddMeetingForm::AttendeeInput input;
    input.name = name;
    input.email = email;
    return input;
}
} // namespace

// Registers the row-list type so that QTest data columns can carry it.
Q_DECLARE_METATYPE(QList<AddMeetingForm::AttendeeInput>)

class AddMeetingFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsNowForAnHour()
    {
        AddMeetingForm form(kNow);
        QVERIFY(form.title.isEmpty());
        QVERIFY(form.description.isEmpty());
        QCOMPARE(form.startTime, kNow);
        QCOMPARE(form.endTime, kNow.addSecs(3600));
        QVERIFY(form.attendees.isEmpty());
        QVERIFY(!form.hasTitle());
    }

    // endOffsetSeconds doubles as a code. 0 means one millisecond after the start, -1 means an end
    // equal to the start, and other values are added as seconds.
    void timeOrder_data()
    {
        QTest::addColumn<int>("endOffsetSeconds");
        QTest::addColumn<bool>("valid");
        QTest::newRow("an hour later") << 3600 << true;
        QTest::newRow("a millisecond later") << 0 << true;
        QTest::newRow("equal") << -1 << false;
        QTest::newRow("earlier") << -3600 << false;
    }

    void timeOrder()
    {
        QFETCH(int, endOffsetSeconds);
        QFETCH(bool, valid);
        AddMeetingForm form(kNow);
        // Past dates are fine: only start and end are compared.
        form.startTime = kNow.addDays(-400);
        form.endTime = endOffsetSeconds == 0 ? form.startTime.addMSecs(1)
                     : endOffsetSeconds == -1 ? form.startTime
                                              : form.startTime.addSecs(endOffsetSeconds);
        // validationError is set only when the end is not after the start. End = start gives the
        // message, while end = start + 1 ms gives none.
        QCOMPARE(form.validationError().has_value(), !valid);
        if (!valid)
            QCOMPARE(*form.validationError(), QStringLiteral("End time must be after start time"));
    }

    void bodyAsTyped_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QList<AddMeetingForm::AttendeeInput>>("rows");
        QTest::addColumn<QByteArray>("json");
        // Both times are kNow and kNow plus one hour, written with milliseconds and a Z suffix.
        const QByteArray times = R"("start_timestamp_utc":"2026-06-10T09:41:27.318Z","end_timestamp_utc":"2026-06-10T10:41:27.318Z")";
        // An empty description is left out of the body, and a row with neither name nor e-mail
        // gives an empty attendee list.
        QTest::newRow("one empty row") << "Call" << "" << QList{row({}, {})}
                                       << (R"({"event_title":"Call",)" + times + R"(,"meeting_attendees":[]})");
        // Blank-only texts are sent as typed, not trimmed. A name of one space counts as a name,
        // and that row's empty e-mail is left out.
        QTest::newRow("blanks kept") << "  " << " " << QList{row(QStringLiteral(" "), {})}
                                     << (R"({"event_title":"  ","event_description":" ",)" + times
                                         + R"(,"meeting_attendees":[{"name":" "}]})");
        // Rows are judged by name alone. A nameless row is dropped even with an e-mail, and an
        // e-mail is sent as typed without any address check.
        QTest::newRow("rows without a name dropped, e-mail and all")
            << "Call" << "Agenda"
            << QList{row({}, QStringLiteral("ghost@x.example")), row(QStringLiteral("Ana"), {}),
                     row(QStringLiteral("Bo"), QStringLiteral("not an address"))}
            << (R"({"event_title":"Call","event_description":"Agenda",)" + times
                + R"(,"meeting_attendees":[{"name":"Ana"},{"name":"Bo","email":"not an address"}]})");
    }

    void bodyAsTyped()
    {
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QList<AddMeetingForm::AttendeeInput>, rows);
        QFETCH(QByteArray, json);
        AddMeetingForm form(kNow);
        form.title = title;
        form.description = description;
        form.attendees = rows;
        // hasTitle holds for every row here, including the title of two spaces.
        QCOMPARE(form.hasTitle(), true);
        QCOMPARE(toJsonText(form.body()), json);
    }

    void rowsByIdentity()
    {
        AddMeetingForm form(kNow);
        form.addAttendee();
        // A row can be removed while another remains.
        QVERIFY(!form.canRemoveAttendee());
        // addAttendee returns the new row's id, which removeAttendee later uses to pick the row.
        const QUuid second = form.addAttendee();
        QVERIFY(form.canRemoveAttendee());
        const QUuid third = form.addAttendee();
        QCOMPARE(form.attendees.constLast().id, third);
        // Two rows with the same texts are still two rows.
        form.attendees[1].name = form.attendees[2].name = QStringLiteral("Same");
        // Removing by id takes out the middle row even though the third row has the same name. The
        // third row moves to index 1 with its text.
        form.removeAttendee(second);
        QCOMPARE(form.attendees.size(), 2);
        QCOMPARE(form.attendees.at(1).id, third);
        QCOMPARE(form.attendees.at(1).name, QStringLiteral("Same"));
        // An id that matches no row leaves the list unchanged.
        form.removeAttendee(QUuid::createUuid());
        QCOMPARE(form.attendees.size(), 2);
    }
};


// Only a core application is created, since the form is tested without any widgets.
QTEST_GUILESS_MAIN(AddMeetingFormTest)
#include "tst_add_meeting_form.moc"
