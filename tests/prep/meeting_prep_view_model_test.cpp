/*
 * Drives MeetingPrepViewModel through a fake client whose calls the tests answer or fail by hand
 * and a fake timer source whose timers they fire, checking the view state published at each step.
 * A load starts one fetch and a slow-request timer; a reply that comes before the timer fires goes
 * straight to loaded, while a fired timer first shows creating. A reply still being made keeps
 * creating and arms a poll timer, and each firing of that timer starts one more fetch. Other tests
 * cover which failures end the poll, the replies dropped after cancelTasks(), after a newer load
 * or after the view model's destruction, and how view states compare.
 */
#include "api/api_error.h"
#include "platform/clock/timer.h"
#include "prep/meeting_prep_view_model.h"
#include "prep/prep_samples.h"
#include "support/fake_meeting_prep_client.h"

#include <QTest>

#include <memory>

namespace {

using Kind = MeetingPrepViewModel::ViewState::Kind;

// A refused connection, used as the transient failure and for its description.
APIError networkFailure()
{
    return APIError::networkError(std::make_shared<NetworkFailure>(QNetworkReply::ConnectionRefusedError, QStringLiteral("Connection refused")));
}

// The view model with its fake client and timers; timer 0 is the first load's slow-request timer.
struct Harness
{
    // Declared before viewModel, so they are built before it and destroyed after it, and still
    // exist when a test resets the view model.
    FakeMeetingPrepClient client;
    FakeTimerSource timers;
    // Held by pointer so that a test can destroy the view model while a fetch is still unanswered.
    std::unique_ptr<MeetingPrepViewModel> viewModel = std::make_unique<MeetingPrepViewModel>(client, timers);
    // Each published kind, in the order in which viewStateChanged was emitted.
    QList<Kind> published;

    Harness()
    {
        // The view model is also the connection's context, so the connection ends with it and a
        // destroyed view model records nothing more.
        QObject::connect(viewModel.get(), &MeetingPrepViewModel::viewStateChanged, viewModel.get(),
                         [this] { published.append(viewModel->viewState().kind); });
    }

    // The newest running timer with that interval, or null.
    FakeTimer *runningTimer(std::chrono::milliseconds interval) const
    {
        // Searches from the last timer made back to the first and skips null and stopped ones, so
        // a null result means that no timer with that interval is running.
        for (int index = timers.count() - 1; index >= 0; --index) {
            FakeTimer *timer = timers.timer(index);
            if (timer && timer->isActive() && timer->interval() == interval)
                return timer;
        }
        return nullptr;
    }
    FakeTimer *pollTimer() const { return runningTimer(MeetingPrepViewModel::kPollingInterval); }
    FakeTimer *slowTimer() const { return runningTimer(MeetingPrepViewModel::kSlowRequestThreshold); }

    // Loads and answers that the preparation is still being made: the poll runs.
    void loadIntoPolling()
    {
        // The last call is the one that this load started; prep(true) marks the answer as still
        // being made, which arms the poll.
        viewModel->loadMeetingPrep(QStringLiteral("evt-1"));
        client.calls.last().reply.answer(PrepSamples::prep(true));
        QVERIFY(pollTimer());
    }
};

} // namespace

class MeetingPrepViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The reply comes before the slow-request timer fires, so creating is never published and the
    // timer is stopped.
    void aQuickCompleteReplyNeverShowsCreating()
    {
        Harness h;
        QCOMPARE(h.viewModel->viewState().kind, Kind::idle);
        h.viewModel->loadMeetingPrep(QStringLiteral("evt-1"));
        QCOMPARE(h.viewModel->viewState().kind, Kind::loading);
        QVERIFY(h.slowTimer());
        const MeetingPrepData prep = PrepSamples::prep();
        h.client.calls[0].reply.answer(prep);

        QCOMPARE(h.published, (QList<Kind>{Kind::loading, Kind::loaded}));
        QVERIFY(h.viewModel->viewState() == MeetingPrepViewModel::ViewState::loaded(prep));
        QCOMPARE(h.viewModel->prep(), std::optional(prep));
        QVERIFY(!h.slowTimer());
        QVERIFY(!h.viewModel->isPolling());
    }

    void aSlowReplyShowsCreatingThenLoaded()
    {
        Harness h;
        h.viewModel->loadMeetingPrep(QStringLiteral("evt-1"));
        // Firing the slow-request timer before any reply turns loading into creating.
        h.slowTimer()->fire();
        QCOMPARE(h.viewModel->viewState().kind, Kind::creating);
        QVERIFY(!h.viewModel->prep()); // the first load has nothing to show yet
        h.client.calls[0].reply.answer(PrepSamples::prep());
        QCOMPARE(h.published, (QList<Kind>{Kind::loading, Kind::creating, Kind::loaded}));
    }

    void aReplyStillBeingMadeIsPolledUntilComplete()
    {
        Harness h;
        h.loadIntoPolling();
        QCOMPARE(h.viewModel->viewState().kind, Kind::creating);
        QVERIFY(h.viewModel->prep()->isBeingCreated);
        QCOMPARE(h.client.calls.size(), 1); // nothing before the first 5 seconds

        // Each firing starts exactly one fetch, for the same event.
        h.pollTimer()->fire();
        QCOMPARE(h.client.calls.size(), 2);
        QCOMPARE(h.client.calls[1].calendarEventId, QStringLiteral("evt-1"));
        QVERIFY(!h.pollTimer()); // one fetch at a time
        const MeetingPrepData stillMaking = PrepSamples::prep(true);
        // A reply still being made keeps creating and arms the timer for the next poll.
        h.client.calls[1].reply.answer(stillMaking);
        QCOMPARE(h.viewModel->viewState().kind, Kind::creating);
        QCOMPARE(h.viewModel->prep()->id, stillMaking.id); // replaced by the newer reply

        h.pollTimer()->fire();
        // The third fetch answers complete, so polling ends and no timer is left running.
        h.client.calls[2].reply.answer(PrepSamples::prep());
        QCOMPARE(h.viewModel->viewState().kind, Kind::loaded);
        QVERIFY(!h.viewModel->isPolling());
        QVERIFY(!h.pollTimer());
    }

    // Transient failures keep polling; answers that asking again cannot change end it with their error.
    void pollFailures_data()
    {
        // An index into the failures list built in pollFailures; message is the error expected
        // when the poll ends.
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("keepsPolling");
        QTest::addColumn<QString>("message");
        QTest::newRow("network") << 0 << true << QString();
        QTest::newRow("server error") << 1 << true << QString();
        // A 404 shows this fixed text rather than the error's own description.
        QTest::newRow("gone (404)") << 2 << false << QStringLiteral("No meeting prep found for this event.");
        QTest::newRow("gone (410)") << 3 << false << APIError::clientError(410, QStringLiteral("Gone")).description();
        QTest::newRow("signed out") << 4 << false << APIError::unauthorized().description();
    }

    void pollFailures()
    {
        QFETCH(int, failure);
        QFETCH(bool, keepsPolling);
        QFETCH(QString, message);
        // The order must match the row indices 0 to 4.
        const QList<APIError> failures{networkFailure(), APIError::serverError(503, QStringLiteral("Busy")),
                                       APIError::clientError(404, QStringLiteral("Not found")),
                                       APIError::clientError(410, QStringLiteral("Gone")), APIError::unauthorized()};
        Harness h;
        h.loadIntoPolling();
        const MeetingPrepData before = *h.viewModel->prep();
        h.pollTimer()->fire();
        h.client.calls[1].reply.fail(failures.at(failure));

        QCOMPARE(h.viewModel->isPolling(), keepsPolling);
        QCOMPARE(h.pollTimer() != nullptr, keepsPolling);
        // A failure that keeps the poll going leaves the earlier preparation and state in place
        // and arms the timer for one more fetch.
        if (keepsPolling) {
            QCOMPARE(h.viewModel->viewState().kind, Kind::creating);
            QCOMPARE(h.viewModel->prep()->id, before.id);
            h.pollTimer()->fire();
            QCOMPARE(h.client.calls.size(), 3);
        } else {
            // A failure that ends the poll clears the preparation and shows its message.
            QVERIFY(h.viewModel->viewState() == MeetingPrepViewModel::ViewState::error(message));
            QVERIFY(!h.viewModel->prep());
        }
    }

    void incompleteOrFailedLoads_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        // Rows 0 to 2 answer with a sample preparation that lacks research results, has empty
        // ones, or lacks metadata; the rest fail the call.
        QTest::newRow("no research") << 0 << QStringLiteral("Unable to generate meeting prep");
        QTest::newRow("empty research") << 1 << QStringLiteral("Unable to generate meeting prep");
        QTest::newRow("no metadata") << 2 << QStringLiteral("Unable to generate meeting prep");
        // The 404 gives the fixed text whatever the server said, here "Calendar event not found".
        QTest::newRow("404") << 3 << QStringLiteral("No meeting prep found for this event.");
        QTest::newRow("400") << 4 << APIError::clientError(400, QStringLiteral("Bad")).description();
        QTest::newRow("network") << 5 << networkFailure().description();
    }

    void incompleteOrFailedLoads()
    {
        QFETCH(int, outcome);
        QFETCH(QString, message);
        Harness h;
        h.viewModel->loadMeetingPrep(QStringLiteral("evt-1"));
        MeetingPrepData prep = PrepSamples::prep();
        // Outcomes 3 to 5 leave the sample as it is, and it goes unused for them.
        switch (outcome) {
        case 0: prep.companySpecificResearchResults.reset(); break;
        case 1: prep.companySpecificResearchResults->clear(); break;
        case 2: prep.meetingMetadata.reset(); break;
        }
        if (outcome <= 2)
            h.client.calls[0].reply.answer(prep);
        else if (outcome == 3)
            h.client.calls[0].reply.fail(APIError::clientError(404, QStringLiteral("Calendar event not found")));
        else if (outcome == 4)
            h.client.calls[0].reply.fail(APIError::clientError(400, QStringLiteral("Bad")));
        else
            h.client.calls[0].reply.fail(networkFailure());
        QVERIFY(h.viewModel->viewState() == MeetingPrepViewModel::ViewState::error(message));
        QVERIFY(!h.viewModel->prep());
        // None of these outcomes starts polling.
        QVERIFY(!h.viewModel->isPolling());
    }

    // The first load's fetch is still waiting, so the load of evt-2 starts no call and publishes
    // nothing.
    void aSecondLoadWhileTheFirstWaitsChangesNothing()
    {
        Harness h;
        h.viewModel->loadMeetingPrep(QStringLiteral("evt-1"));
        h.viewModel->loadMeetingPrep(QStringLiteral("evt-2"));
        QCOMPARE(h.client.calls.size(), 1);
        QCOMPARE(h.published, (QList<Kind>{Kind::loading}));
    }

    void loadingAgainKeepsTheEarlierPreparationUntilTheReply()
    {
        Harness h;
        h.viewModel->loadMeetingPrep(QStringLiteral("evt-1"));
        const MeetingPrepData first = PrepSamples::prep();
        h.client.calls[0].reply.answer(first);
        // The second load publishes loading but keeps the first preparation readable until its own
        // reply.
        h.viewModel->loadMeetingPrep(QStringLiteral("evt-1"));
        QCOMPARE(h.viewModel->viewState().kind, Kind::loading);
        QCOMPARE(h.viewModel->prep()->id, first.id);
    }

    // A poll reply that cancelTasks() or a newer load overtook is dropped.
    void supersededPollRepliesWriteNothing()
    {
        Harness h;
        h.loadIntoPolling();
        h.pollTimer()->fire();
        // The poll's fetch is still out when tasks are cancelled, so its complete reply must not
        // turn creating into loaded.
        h.viewModel->cancelTasks();
        h.client.calls[1].reply.answer(PrepSamples::prep());
        QCOMPARE(h.viewModel->viewState().kind, Kind::creating);
        QVERIFY(h.viewModel->prep()->isBeingCreated);
        QVERIFY(!h.pollTimer());

        Harness again;
        again.loadIntoPolling();
        again.pollTimer()->fire();
        // The new load starts calls[2] while the poll's calls[1] is still out; answering calls[1]
        // as complete leaves the state at loading.
        again.viewModel->loadMeetingPrep(QStringLiteral("evt-1"));
        again.client.calls[1].reply.answer(PrepSamples::prep()); // the old poll's reply
        QCOMPARE(again.viewModel->viewState().kind, Kind::loading);
        const MeetingPrepData fresh = PrepSamples::prep();
        again.client.calls[2].reply.answer(fresh);
        QVERIFY(again.viewModel->viewState() == MeetingPrepViewModel::ViewState::loaded(fresh));
    }

    void cancelTasksStopsTheTimerAndThePollButKeepsTheState()
    {
        Harness h;
        h.viewModel->loadMeetingPrep(QStringLiteral("evt-1"));
        // The slow-request timer stops, but the state stays at loading rather than going back to
        // idle.
        h.viewModel->cancelTasks();
        QVERIFY(!h.slowTimer());
        QCOMPARE(h.viewModel->viewState().kind, Kind::loading);

        Harness polling;
        polling.loadIntoPolling();
        polling.viewModel->cancelTasks();
        QVERIFY(!polling.pollTimer());
        QCOMPARE(polling.viewModel->viewState().kind, Kind::creating);
    }

    void theViewModelGoneDuringAFetchIsLeftAlone()
    {
        Harness h;
        h.loadIntoPolling();
        h.pollTimer()->fire();
        // The reply comes after the view model is gone, so only the loading and creating published
        // by loadIntoPolling remain.
        h.viewModel.reset();
        h.client.calls[1].reply.answer(PrepSamples::prep()); // must not touch the destroyed view model
        QVERIFY(h.published.size() == 2);

        Harness loading;
        loading.viewModel->loadMeetingPrep(QStringLiteral("evt-1"));
        // Here the first load's fetch is still out; its failure adds nothing after loading.
        loading.viewModel.reset();
        loading.client.calls[0].reply.fail(networkFailure());
        QCOMPARE(loading.published, (QList<Kind>{Kind::loading}));
    }

    void loadedStatesAreEqualByThePreparationsId()
    {
        // Same id with different companies gives equal loaded states; error states differ by their
        // message, and states of different kinds differ.
        const QUuid id = QUuid::createUuid();
        MeetingPrepData other = PrepSamples::prep(false, {}, id);
        QVERIFY(MeetingPrepViewModel::ViewState::loaded(PrepSamples::prep(false, {PrepSamples::company("A", "a.example")}, id))
                == MeetingPrepViewModel::ViewState::loaded(other));
        QVERIFY(!(MeetingPrepViewModel::ViewState::error("a") == MeetingPrepViewModel::ViewState::error("b")));
        QVERIFY(!(MeetingPrepViewModel::ViewState::of(Kind::idle) == MeetingPrepViewModel::ViewState::of(Kind::loading)));
    }
};

// Runs without a GUI application.
QTEST_GUILESS_MAIN(MeetingPrepViewModelTest)
#include "meeting_prep_view_model_test.moc"
