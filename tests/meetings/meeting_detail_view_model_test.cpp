/*
 * Tests MeetingDetailViewModel against FakeMeetingsClient, which records each request in
 * meetingCalls or previousMeetingCalls so a test can answer or fail that reply when it chooses.
 * Calling loadMeeting sends one meeting request. If the answered meeting has customer domains, a
 * second request asks for the previous meetings of the first domain, and isLoading stays true
 * until that second reply arrives. The cases cover a meeting without domains, route ids in either
 * case, a failed related fetch that is only logged through DiagnosticCapture, a failed load
 * followed by a retry, and a view model destroyed while a reply is still pending.
 */
#include "meetings/meeting_detail_view_model.h"

#include "support/diagnostic_capture.h"
#include "support/fake_meetings_client.h"

#include <QPointer>
#include <QTest>

namespace {

// The same id in two forms: as a QUuid, and as upper-case route text without braces. The route
// text is compared with the id the client was asked for, and kShown marks the shown meeting when
// it turns up among the related notes.
const QUuid kShown = QUuid::fromString(QStringLiteral("{6F1C2A54-0B7D-4E21-9C3A-5D8E7F901234}"));
const QString kShownText = QStringLiteral("6F1C2A54-0B7D-4E21-9C3A-5D8E7F901234");

// Every meeting built here carries id kShown, so any note given kShown counts as the meeting
// itself.
Meeting meetingWithDomains(const QStringList &domains)
{
    Meeting meeting;
    meeting.id = kShown;
    meeting.meetingTitle = QStringLiteral("Renewal call");
    meeting.meetingCustomerDomains = domains;
    return meeting;
}

// The default argument gives each note a fresh random id, so only notes passed kShown match the
// shown meeting.
PreviousMeetingNote note(const QString &title, QUuid id = QUuid::createUuid())
{
    PreviousMeetingNote value;
    value.meetingId = id;
    value.meetingTitle = title;
    return value;
}

// Keeps the notes' order, so comparisons also check that the view model keeps the order it
// received.
QStringList titles(const QList<PreviousMeetingNote> &notes)
{
    QStringList result;
    for (const PreviousMeetingNote &item : notes)
        result.append(item.meetingTitle);
    return result;
}

} // namespace

class MeetingDetailViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aMeetingWithoutCustomerDomainAsksForNoRelatedMeetings()
    {
        FakeMeetingsClient client;
        MeetingDetailViewModel viewModel(kShownText, client);
        // isLoading is already true on a freshly built view model, with no request sent yet.
        QVERIFY(viewModel.isLoading()); // before the load starts, too
        viewModel.loadMeeting();
        QCOMPARE(client.meetingCalls.size(), 1);
        QCOMPARE(client.meetingCalls[0].meetingId, kShownText);
        // The fake answers synchronously, so the checks below see the settled state. An empty
        // domain list must not start a previous-meetings request.
        client.meetingCalls[0].reply.answer(meetingWithDomains({}));

        QVERIFY(!viewModel.isLoading());
        QVERIFY(!viewModel.errorMessage());
        QCOMPARE(viewModel.meeting()->meetingTitle, QStringLiteral("Renewal call"));
        QVERIFY(client.previousMeetingCalls.isEmpty());
        QVERIFY(viewModel.relatedMeetings().isEmpty());
    }

    // The route's text may be written in any case: the meeting itself is still left out.
    void relatedMeetingsOfTheFirstDomainWithoutTheMeetingItself_data()
    {
        QTest::addColumn<QString>("routeId");
        QTest::newRow("upper case") << kShownText;
        // The lower-cased text still has to match kShown when the shown meeting is filtered out of
        // the related notes.
        QTest::newRow("lower case") << kShownText.toLower();
    }

    void relatedMeetingsOfTheFirstDomainWithoutTheMeetingItself()
    {
        QFETCH(QString, routeId);
        FakeMeetingsClient client;
        MeetingDetailViewModel viewModel(routeId, client);
        viewModel.loadMeeting();
        // Two domains are given so the test can show that only the first, acme.example, is
        // queried.
        client.meetingCalls[0].reply.answer(meetingWithDomains({QStringLiteral("acme.example"), QStringLiteral("other.example")}));

        // The page keeps loading until the related meetings are in.
        QVERIFY(viewModel.isLoading());
        QCOMPARE(client.previousMeetingCalls.size(), 1);
        QCOMPARE(client.previousMeetingCalls[0].companyDomain, QStringLiteral("acme.example"));
        // Three notes where the middle one carries kShown: the expected result drops it and keeps
        // the rest in order, Kick-off then Pricing.
        client.previousMeetingCalls[0].reply.answer({note(QStringLiteral("Kick-off")), note(QStringLiteral("This one"), kShown),
                                                     note(QStringLiteral("Pricing"))});

        QVERIFY(!viewModel.isLoading());
        QCOMPARE(titles(viewModel.relatedMeetings()), (QStringList{QStringLiteral("Kick-off"), QStringLiteral("Pricing")}));
    }

    void aFailedRelatedFetchIsOnlyPrinted()
    {
        DiagnosticCapture diagnostics;
        FakeMeetingsClient client;
        MeetingDetailViewModel viewModel(kShownText, client);
        viewModel.loadMeeting();
        client.meetingCalls[0].reply.answer(meetingWithDomains({QStringLiteral("acme.example")}));
        // The meeting has already loaded when the related fetch fails, so errorMessage stays empty
        // and the failure only shows up as one diagnostic line.
        client.previousMeetingCalls[0].reply.fail(APIError::forbidden());

        QVERIFY(!viewModel.isLoading());
        QVERIFY(!viewModel.errorMessage());
        QVERIFY(viewModel.meeting());
        QVERIFY(viewModel.relatedMeetings().isEmpty());
        QCOMPARE(diagnostics.lines(), QStringList{QStringLiteral("Failed to load related meetings: Access forbidden")});
    }

    void aFailedLoadShowsTheErrorAndTryingAgainLoadsEverythingAgain()
    {
        FakeMeetingsClient client;
        MeetingDetailViewModel viewModel(kShownText, client);
        viewModel.loadMeeting();
        // The first load fails before any meeting is known, so errorMessage is set and meeting()
        // stays empty.
        client.meetingCalls[0].reply.fail(APIError::unauthorized());
        QVERIFY(!viewModel.isLoading());
        QCOMPARE(viewModel.errorMessage(), std::optional(QStringLiteral("Failed to load meeting: Authentication required or token expired")));
        QVERIFY(!viewModel.meeting());

        // Retrying clears the error and sets loading at once. The new request is meetingCalls[1],
        // and the related request is previousMeetingCalls[0] because the failed first load never
        // got that far.
        viewModel.loadMeeting();
        QVERIFY(viewModel.isLoading());
        QVERIFY(!viewModel.errorMessage());
        client.meetingCalls[1].reply.answer(meetingWithDomains({QStringLiteral("acme.example")}));
        client.previousMeetingCalls[0].reply.answer({note(QStringLiteral("Kick-off"))});
        QVERIFY(!viewModel.isLoading());
        QCOMPARE(titles(viewModel.relatedMeetings()), QStringList{QStringLiteral("Kick-off")});

        // A later failure keeps the meeting and its related meetings.
        viewModel.loadMeeting();
        // The third load fails after a successful one, so the error is shown while the earlier
        // meeting and its single related note stay in place.
        client.meetingCalls[2].reply.fail(APIError::serverError(503, QStringLiteral("down")));
        QCOMPARE(viewModel.errorMessage(), std::optional(QStringLiteral("Failed to load meeting: Server error (503): down")));
        QVERIFY(viewModel.meeting());
        QCOMPARE(viewModel.relatedMeetings().size(), 1);
    }

    // Four rows: whether the meeting reply or the related reply is pending at deletion, and
    // whether that reply then succeeds or fails.
    void aLoadOutlivingItsViewModelEndsQuietly_data()
    {
        QTest::addColumn<bool>("whileRelated");
        QTest::addColumn<bool>("fails");
        QTest::newRow("meeting answered") << false << false;
        QTest::newRow("meeting failed") << false << true;
        QTest::newRow("related answered") << true << false;
        QTest::newRow("related failed") << true << true;
    }

    void aLoadOutlivingItsViewModelEndsQuietly()
    {
        QFETCH(bool, whileRelated);
        QFETCH(bool, fails);
        FakeMeetingsClient client;
        QPointer<MeetingDetailViewModel> viewModel = new MeetingDetailViewModel(kShownText, client);
        viewModel->loadMeeting();
        if (whileRelated)
            client.meetingCalls[0].reply.answer(meetingWithDomains({QStringLiteral("acme.example")}));
        // The view model is deleted while a reply is still pending. The replies below then arrive
        // with no view model left to receive them.
        delete viewModel;

        if (whileRelated && fails)
            client.previousMeetingCalls[0].reply.fail(APIError::forbidden());
        else if (whileRelated)
            client.previousMeetingCalls[0].reply.answer({note(QStringLiteral("Kick-off"))});
        else if (fails)
            client.meetingCalls[0].reply.fail(APIError::unauthorized());
        else
            client.meetingCalls[0].reply.answer(meetingWithDomains({QStringLiteral("acme.example")}));
        // When only the meeting reply was pending, answering it with a domain after deletion must
        // not start a related request.
        QVERIFY(client.previousMeetingCalls.size() == (whileRelated ? 1 : 0));
    }
};

QTEST_GUILESS_MAIN(MeetingDetailViewModelTest)
#include "meeting_detail_view_model_test.moc"
