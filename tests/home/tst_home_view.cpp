// The home screen on the fake backend: which blocks it shows for what the view model holds,
// "Show more", the day headings, the now marker's clock, hovering, the sheets it opens, and the
// page's life.
#include "core/app_context.h"
#include "home/add_meeting_view.h"
#include "home/home_view.h"
#include "home/home_view_model.h"
#include "home/meeting_card_parts.h"
#include "home/meeting_cards.h"
#include "home_test_support.h"
#include "session/kept_speech_recovery.h"
#include "support/animations.h"
#include "support/app_fixture.h"
#include "support/diagnostic_capture.h"
#include "support/fake_appearance.h"
#include "support/fake_meetings_client.h"
#include "support/fake_timer_source.h"
#include "support/kept_speech_doubles.h"
#include "support/screenshot.h"
#include "support/session_doubles.h"
#include "support/task_runner.h"
#include "transcription/audio_keep.h"
#include "ui/motion.h"
#include "ui/symbol_text_label.h"

#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace HomeTestData;

namespace {

// The blocks of the page in their order, by name, as far as they are shown.
QStringList visibleBlocks(const HomeView &view)
{
    // While the loading view shows, the rest of the page is not inspected, so the list is that one
    // name; the first-load test relies on this to prove that nothing else, banner or error
    // included, is shown.
    if (view.findChild<QWidget *>(QStringLiteral("loadingView"))->isVisible())
        return {QStringLiteral("loadingView")};
    // The blocks are read from the content widget's layout rather than with findChildren, so the
    // names come back in the order the column lays them out from top to bottom.
    const QLayout *column = view.findChild<QScrollArea *>(QStringLiteral("homeContent"))->widget()->layout();
    QStringList names;
    for (int index = 0; index < column->count(); ++index) {
        // Layout items without a widget, such as stretches, give null and are skipped; isHidden is
        // true only for a block hidden itself, so a block counts as shown even before its window
        // is on screen.
        if (const QWidget *block = column->itemAt(index)->widget(); block && !block->isHidden())
            names.append(block->objectName());
    }
    return names;
}

// Only visible labels count, because sections being replaced can still hold labels with the same
// name; the texts keep findChildren's order, which the day-heading test compares as an ordered
// list.
QStringList visibleTexts(const QWidget &view, const QString &objectName)
{
    QStringList texts;
    // Each label with the object name, at any depth below the view, is a candidate.
    for (const QLabel *label : view.findChildren<QLabel *>(objectName)) {
        if (label->isVisible())
            texts.append(label->text());
    }
    return texts;
}

// The first visible button with the name, or null when none is; several tests check for null to
// prove that a "Show more" went away after it was used.
QPushButton *visibleButton(const QWidget &view, const QString &objectName)
{
    for (QPushButton *button : view.findChildren<QPushButton *>(objectName)) {
        if (button->isVisible())
            return button;
    }
    return nullptr;
}

// Lets the sections built last show and the replaced ones go.
void settle()
{
    // Runs the queued work that builds and shows the new sections.
    QCoreApplication::processEvents();
    // Deferred deletions are sent by hand because processEvents here does not run them; without
    // this, findChildren would still find the replaced cards and counts such as three recorded
    // cards would come out too high.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Events a minute apart, an hour from now: more than "Show more" lists at first.
QJsonArray eventsMinutesApart(int count, const QDateTime &now)
{
    // Event e<i> starts 60 + i minutes from now, so eleven events run from one hour to one hour
    // ten minutes ahead, all on the same day.
    QJsonArray events;
    for (int index = 0; index < count; ++index)
        events.append(eventJson(QStringLiteral("e%1").arg(index), now, 60 + index));
    return events;
}

// The fixture's company with only its type changed; the type decides, among other things, whether
// the demo workspace banner shows.
Company companyOfType(CompanyType type)
{
    Company company = AppFixture::company();
    company.type = type;
    return company;
}

// One home screen on the fake backend, signed in at a fixed moment (UTC).
struct HomeFixture
{
    // The app's fake services: backend, clock, timers, app state and notifications, shared by the
    // page and the test.
    AppFixture app;
    // Counts how often the authorisation header is read, which the teardown test uses to tell
    // whether a load started.
    FakeAuthorizationSource auth{QStringLiteral("Bearer t")};

    HomeFixture(CompanyType type = CompanyType::organization,
                const QString &email = QStringLiteral("alex.morgan@northwind.example"))
    {
        // The clock is fixed at noon UTC before sign-in, so the now marker reads "12:00 PM" and
        // each event's day heading stays the same from run to run.
        app.clock.set(QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC));
        User user = AppFixture::user();
        user.email = email;
        app.signIn(user, companyOfType(type));
        // The timers made so far belong to the app's services; the page's timers come after them,
        // and the index kept here is how refreshTimer and clockTimer find them.
        m_firstPageTimer = app.timers.count();
    }

    QDateTime now() const { return app.clock.now(); }
    void replyWith(bool hasAccess, const QJsonArray &events, const QJsonArray &storedMeetings)
    {
        // Sets the fake backend's replies for the status, events and stored meetings requests of
        // the next load.
        HomeTestData::replyWith(app.backend, hasAccess, events, storedMeetings);
    }
    // The page, shown, after its first load.
    std::unique_ptr<HomeView> open()
    {
        // The view is built on the fixture's context, so its requests go to the fake backend and
        // its timers to the fake timer source.
        auto view = std::make_unique<HomeView>(app.context());
        view->resize(1000, 760);
        view->show();
        // A first load that never ends only warns, so the test's own comparisons report the
        // failure with their own message.
        if (!QTest::qWaitFor([&] { return view->viewModel()->hasLoadedOnce(); }))
            qWarning("the first load did not end");
        // The first load's sections are built through posted events; settling shows them before
        // the test looks.
        settle();
        return view;
    }
    // The page makes its view model's refresh timer first, then the now marker's clock; the app's own
    // services made theirs before.
    FakeTimer *refreshTimer() const { return app.timers.timer(m_firstPageTimer); }
    // Relies on the page making the refresh timer first and the clock timer right after it; both
    // lookups give null once the page and its timers are destroyed.
    FakeTimer *clockTimer() const { return app.timers.timer(m_firstPageTimer + 1); }

private:
    // Stays 0 until the constructor sets it, after sign-in has made the app services' timers.
    int m_firstPageTimer = 0;
};

} // namespace

// Declared so CompanyType can be a data column and be read back with QFETCH in the blocks test.
Q_DECLARE_METATYPE(CompanyType)

class HomeViewTest : public QObject
{
    Q_OBJECT

private:
    // Keeps the light scheme for the whole test object unless a test sets up its own appearance,
    // as the screenshot test does.
    FakeAppearance m_appearance{ColorScheme::light};

    static void screenshot(QWidget &view, const QString &name, ColorScheme scheme)
    {
        // Without the environment variable, no file is written and the test runs the same.
        const QString directory = qEnvironmentVariable("VERBALO_SCREENSHOT_DIR");
        if (directory.isEmpty())
            return;
        // Deletes the replaced sections first so the grab shows only the current page.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The file name gets a scheme suffix: "home-empty" in the dark scheme is saved as
        // home-empty-dark.png.
        view.grab().save(QDir(directory).filePath(
            name + (scheme == ColorScheme::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // UTC and US English make the times ("12:00 PM") and headings ("TODAY", "TOMORROW") come
        // out the same on every machine.
        useTimeZone("UTC");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Registers the app's image resources, which the cards and banners load.
        Q_INIT_RESOURCE(app_images);
    }

    // Each row gives what the backend returns and the company type, and the names of the blocks
    // expected in page order.
    void blocks_data()
    {
        QTest::addColumn<bool>("hasAccess");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("recorded");
        QTest::addColumn<bool>("eventsFail");
        QTest::addColumn<CompanyType>("company");
        QTest::addColumn<QStringList>("blocks");
        // "now" starts ten minutes ago and so is ongoing; every other id starts an hour ahead.
        const QStringList ongoing{QStringLiteral("now")};
        const QStringList all{QStringLiteral("now"), QStringLiteral("later")};
        // clang-format off
        QTest::newRow("everything") << true << all << 2 << false << CompanyType::organization << QStringList{"Previous Meetings", "Ongoing Meeting", "nowMarker", "Upcoming Meetings", "addMeetingRow"};
        // The events request fails with 500, so the error box comes first and the empty state
        // still shows because no meeting was loaded.
        QTest::newRow("nothing at all, and an error") << true << QStringList{} << 0 << true << CompanyType::organization << QStringList{"errorBox", "nowMarker", "emptyState", "addMeetingRow"};
        // An ongoing meeting alone is enough to keep the empty state away, and no upcoming section
        // is built.
        QTest::newRow("only the ongoing meeting: no empty state") << true << ongoing << 0 << false << CompanyType::organization << QStringList{"Ongoing Meeting", "nowMarker", "addMeetingRow"};
        QTest::newRow("only recorded meetings") << true << QStringList{} << 1 << false << CompanyType::organization << QStringList{"Previous Meetings", "nowMarker", "addMeetingRow"};
        // Without calendar access in the demo sandbox only the banner and the not-connected block
        // show, whatever events and meetings were returned.
        QTest::newRow("no calendar access, demo workspace") << false << all << 2 << false << CompanyType::demoSandbox << QStringList{"demoWorkspaceBanner", "calendarNotConnected"};
        // The banner belongs to the demo sandbox type only; a plain demo company gets the ordinary
        // empty page.
        QTest::newRow("a demo company is no demo workspace") << true << QStringList{} << 0 << false << CompanyType::demo << QStringList{"nowMarker", "emptyState", "addMeetingRow"};
        // clang-format on
    }

    void blocks()
    {
        QFETCH(bool, hasAccess);
        QFETCH(QStringList, events);
        QFETCH(int, recorded);
        QFETCH(bool, eventsFail);
        QFETCH(CompanyType, company);
        QFETCH(QStringList, blocks);
        // The company type decides whether the demo banner appears.
        HomeFixture f(company);
        QJsonArray eventList;
        // The id "now" is placed ten minutes in the past, any other id 60 minutes ahead.
        for (const QString &id : events)
            eventList.append(eventJson(id, f.now(), id == QLatin1String("now") ? -10 : 60));
        f.replyWith(hasAccess, eventList, meetings(recorded, f.now()));
        // Set after replyWith, so this failing reply replaces the events reply that replyWith set
        // up.
        if (eventsFail)
            f.app.backend.setReply("GET", kEvents,
                                   FakeReply::json(500, QByteArray(R"({"message": "Calendar sync failed"})")));
        // Collects diagnostic output for the duration of the load, so an expected failure is
        // captured while the view loads.
        DiagnosticCapture capture;
        auto view = f.open();
        QCOMPARE(visibleBlocks(*view), blocks);
        // The error text shows the status code and the server's message.
        if (eventsFail)
            QCOMPARE(visibleTexts(*view, QStringLiteral("errorText")),
                     QStringList{"Server error (500): Calendar sync failed"});
    }

    void loadingViewOnlyOnTheFirstLoad()
    {
        // The demo sandbox type, so the page has a banner that must stay hidden while loading.
        HomeFixture f(CompanyType::demoSandbox);
        f.replyWith(true, {}, {});
        f.app.backend.setReply("GET", kEvents, FakeReply::json(500, QByteArray("{}")));
        // Holding the status request keeps the first load from ending, so the loading view can be
        // checked while it is under way.
        f.app.backend.hold("GET", kStatus);
        HomeView view(f.app.context());
        view.show();
        // Nothing else while it loads, banner and error included.
        QCOMPARE(visibleBlocks(view), QStringList{"loadingView"});
        // Waits until the held request has actually been made before releasing it.
        QVERIFY(f.app.backend.waitForRequests(1));
        QVERIFY(f.app.backend.release("GET", kStatus));
        QVERIFY(QTest::qWaitFor([&] { return view.viewModel()->hasLoadedOnce(); }));
        // Once loaded, the banner is the first block even though the events request failed.
        QCOMPARE(visibleBlocks(view).first(), QStringLiteral("demoWorkspaceBanner"));

        // A refresh keeps the page on screen.
        f.refreshTimer()->fire();
        // The held status request shows the refresh is still in flight when the blocks are
        // checked.
        QVERIFY(QTest::qWaitFor([&] { return f.app.backend.heldCount("GET", kStatus) == 1; }));
        QVERIFY(!visibleBlocks(view).contains(QStringLiteral("loadingView")));
        // Released so no request is left pending when the fixture goes.
        QVERIFY(f.app.backend.release("GET", kStatus));
    }

    // While the start adds speech an earlier run kept on disk to a past meeting, that meeting's
    // card says its transcript is being finished; the line goes when that recovery ends, and
    // the other cards never show it. At that end the meetings are read again: the card shows the
    // meeting's times as stored now.
    void aPastMeetingBeingFinishedFromItsKeepSaysSo()
    {
        HomeFixture f;
        const QJsonArray stored = meetings(2, f.now());
        // The backend's identifier, as the live meeting's creation gave it.
        const QString recoveringId = stored.at(0).toObject().value(QStringLiteral("id")).toString().toLower();
        f.replyWith(true, {}, stored);
        QTemporaryDir keeps;
        // A keep on disk under the meeting's id, standing for speech an earlier run left behind.
        AudioKeep keep(keeps.path(), recoveringId);
        // One chunk of 1600 bytes of system audio, stamped an hour ago, so recovery has speech to
        // add.
        QVERIFY(keep.append({{QByteArray(1600, 3), AudioSource::systemAudio, f.now().addSecs(-3600)}}));
        FakeMeetingsClient recoveryClient;
        FakeMeetingTrackingAPI tracking;
        KeptSpeechRecovery recovery(keeps.path(), recoveryClient, tracking, hearingOneSentence(f.now().addSecs(-3600)));
        AppContext context = f.app.context();
        // The context handed to the view carries the recovery, which is how the cards learn which
        // meeting is being finished.
        context.keptSpeechRecovery = &recovery;
        HomeView view(context);
        view.resize(1000, 760);
        view.show();
        QVERIFY(QTest::qWaitFor([&] { return view.viewModel()->hasLoadedOnce(); }));
        settle();
        // The cards whose line shows, by meeting.
        const auto finishing = [&view] {
            QStringList ids;
            for (const RecordedMeetingCard *card : view.findChildren<RecordedMeetingCard *>()) {
                for (const SymbolTextLabel *line : card->findChildren<SymbolTextLabel *>(QStringLiteral("finishing"))) {
                    if (line->isVisible()
                        && line->text() == QStringLiteral("Finishing the transcript from speech kept on disk"))
                        ids.append(card->cardId().toLower());
                }
            }
            return ids;
        };
        QCOMPARE(view.findChildren<RecordedMeetingCard *>().size(), 2);
        QCOMPARE(finishing(), QStringList());

        // The coroutine is started but not run to its end, so recovery can be observed while it is
        // under way.
        QCoro::Task<void> recovering = recovery.recoverAll();
        // Recovery has asked for the meeting's stored transcript and waits for the answer, so at
        // this point it is halfway through.
        QTRY_COMPARE(recoveryClient.meetingCalls.size(), 1); // its stored transcript awaited
        settle();
        QCOMPARE(finishing(), QStringList{recoveringId});
        saveScreenshot(&view, QStringLiteral("home-finishing"), ColorScheme::light);

        // Stored meanwhile with the kept speech: it lasted 43 minutes.
        QJsonArray finished = stored;
        // The first meeting's end is moved to 43 minutes after its start, standing for what the
        // backend stored with the recovered speech.
        QJsonObject recovered = finished.at(0).toObject();
        const QDateTime start =
            QDateTime::fromString(recovered.value(QStringLiteral("start_timestamp_utc")).toString(), Qt::ISODateWithMs);
        recovered.insert(QStringLiteral("end_timestamp_utc"), toJsonValue(start.addSecs(43 * 60)));
        finished.replace(0, recovered);
        // The next load of meetings returns the changed record, so the reload at recovery's end
        // can be told from the first one.
        f.replyWith(true, {}, finished);
        // Answering the awaited call lets recovery continue past its suspension.
        recoveryClient.meetingCalls.first().reply.answer(Meeting());
        // Runs the task to completion; finished is true only if it did not stay suspended.
        QVERIFY(TestTasks::run(std::move(recovering)).finished);
        // The view model holds the meeting with the new end only after a reload, which proves that
        // recovery's end triggered one.
        QTRY_VERIFY(std::any_of(view.viewModel()->pastMeetings().cbegin(), view.viewModel()->pastMeetings().cend(),
                                [&](const Meeting &meeting) {
                                    return meeting.id == QUuid(recoveringId)
                                        && meeting.endTimestampUtc == start.addSecs(43 * 60);
                                }));
        settle();
        QCOMPARE(finishing(), QStringList());
        // Still two cards: the reload replaced the card rather than adding a second one for the
        // same meeting.
        QCOMPARE(view.findChildren<RecordedMeetingCard *>().size(), 2);
    }

    void showMore()
    {
        HomeFixture f;
        // Eleven events and four meetings, one more of each than the page lists at first.
        f.replyWith(true, eventsMinutesApart(11, f.now()), meetings(4, f.now()));
        auto view = f.open();
        // At first three of the four recorded meetings and ten of the eleven events show.
        QCOMPARE(view->findChildren<RecordedMeetingCard *>().size(), 3);
        QCOMPARE(view->findChildren<CalendarEventCard *>().size(), 10);

        // Hovering either button underlines both.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        // A synthetic enter on one button is enough to underline both, so the hover state is
        // shared between them.
        QApplication::sendEvent(visibleButton(*view, QStringLiteral("showMorePast")), &enter);
        QVERIFY(visibleButton(*view, QStringLiteral("showMorePast"))->font().underline());
        QVERIFY(visibleButton(*view, QStringLiteral("showMoreUpcoming"))->font().underline());
        QEvent leave(QEvent::Leave);
        // The leave goes to the other button, and it still clears the underline on the first.
        QApplication::sendEvent(visibleButton(*view, QStringLiteral("showMoreUpcoming")), &leave);
        QVERIFY(!visibleButton(*view, QStringLiteral("showMorePast"))->font().underline());

        visibleButton(*view, QStringLiteral("showMorePast"))->click();
        settle();
        // One press raises the past count from 3 to 8, more than the four meetings there are, so
        // the past button is no longer shown.
        QCOMPARE(view->viewModel()->visiblePastCount(), 8);
        QVERIFY(!visibleButton(*view, QStringLiteral("showMorePast")));
        visibleButton(*view, QStringLiteral("showMoreUpcoming"))->click();
        settle();
        // The upcoming count goes from 10 to 20, covering all eleven events.
        QCOMPARE(view->viewModel()->visibleUpcomingCount(), 20);
        QVERIFY(!visibleButton(*view, QStringLiteral("showMoreUpcoming")));
        // Every stored meeting and every event now has a card.
        QCOMPARE(view->findChildren<RecordedMeetingCard *>().size(), 4);
        QCOMPARE(view->findChildren<CalendarEventCard *>().size(), 11);
    }

    void showMoreRevealsTheCardsOverAFifthOfASecond_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("previous meetings") << QStringLiteral("showMorePast");
        QTest::newRow("upcoming meetings") << QStringLiteral("showMoreUpcoming");
    }

    // The revealed card comes in over 0.2 s, ease-in-out, on a test clock: its room opens from
    // nothing to its height as its picture, hanging from the room's lower edge, fades in; the cards
    // shown before are not animated. Nothing runs before or after.
    void showMoreRevealsTheCardsOverAFifthOfASecond()
    {
        QFETCH(QString, button);
        HomeFixture f;
        f.replyWith(true, eventsMinutesApart(11, f.now()), meetings(4, f.now()));
        auto view = f.open();
        // Ends whatever the page started on its own, so the only animation left after the click is
        // the reveal.
        finishAnimations(view.get());
        settle();
        QVERIFY(activeAnimations(view.get()).isEmpty());
        const QList<HomeCard *> cards = view->findChildren<HomeCard *>();
        // The cards present before the click; the revealed card is found later as the one not in
        // this set.
        const QSet<HomeCard *> shownBefore(cards.cbegin(), cards.cend());

        visibleButton(*view, button)->click();
        // The reveal is taken through pausedAnimation, so the test moves its time by hand instead
        // of waiting for it to run.
        QVariantAnimation *reveal = pausedAnimation(view.get(), QStringLiteral("transitionAnimation"));
        QVERIFY(reveal);
        QCOMPARE(view->findChildren<QWidget *>(QStringLiteral("transitionStandIn")).size(), 1);
        QCOMPARE(reveal->duration(), 200);
        QCOMPARE(reveal->easingCurve(), Motion::easeInOut());
        QWidget *standIn = view->findChild<QWidget *>(QStringLiteral("transitionStandIn"));
        // What a widget draws itself, on nothing.
        const auto ownDrawing = [](QWidget *widget) {
            QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        QList<int> heights;
        QList<QImage> frames;
        // Samples at 50, 100 and 150 ms of the 200 ms reveal.
        for (const double fraction : {0.25, 0.5, 0.75}) {
            reveal->setCurrentTime(qRound(200 * fraction));
            settle();
            heights.append(standIn->height());
            frames.append(ownDrawing(standIn));
        }
        reveal->setCurrentTime(200);
        settle();
        QList<HomeCard *> revealed;
        for (HomeCard *card : view->findChildren<HomeCard *>()) {
            if (!shownBefore.contains(card))
                revealed.append(card);
        }
        QCOMPARE(revealed.size(), 1);
        QVERIFY(revealed.first()->isVisible());
        const QImage card = ownDrawing(revealed.first());
        const int full = revealed.first()->height();
        for (int index = 0; index < 3; ++index) {
            // Progress 0.25, 0.5 and 0.75 go through the same curve as the reveal, giving the
            // expected share of the card's height and opacity.
            const qreal eased = Motion::easeInOut().valueForProgress(0.25 * (index + 1));
            QVERIFY2(std::abs(heights.at(index) - full * eased) <= 1,
                     qPrintable(QStringLiteral("%1 of %2").arg(heights.at(index)).arg(full)));
            // Down the middle, where the card is drawn opaque, its picture shows at the eased opacity.
            const QImage &frame = frames.at(index);
            int compared = 0;
            for (int y = 0; y < frame.height(); ++y) {
                const QColor drawn = card.pixelColor(card.width() / 2, y + full - frame.height());
                // Rows where the card itself is not opaque would not show the fade, so they are
                // skipped.
                if (drawn.alpha() < 255)
                    continue;
                ++compared;
                const int alpha = frame.pixelColor(frame.width() / 2, y).alpha();
                // An opaque pixel shows at 255 times the eased value, within 3: at 0.5 that is 124
                // to 130.
                QVERIFY2(std::abs(alpha - 255 * eased) <= 3,
                         qPrintable(QStringLiteral("%1 at %2").arg(alpha).arg(eased)));
            }
            // At least one row must have been compared, otherwise the opacity check would pass
            // without checking anything.
            QVERIFY(compared > 0);
        }
        // Ends the reveal's remaining work so no animation outlives the test.
        finishAnimations(view.get());
        settle();
        QVERIFY(activeAnimations(view.get()).isEmpty());
    }

    // Tab goes down the page as it is drawn: the meetings' cards and "Show more" before "Add meeting
    // manually" at the bottom, also after "Show more" has added cards.
    void tabFollowsThePageDown()
    {
        HomeFixture f;
        f.replyWith(true, eventsMinutesApart(11, f.now()), meetings(4, f.now()));
        auto view = f.open();
        // The window must be active for focus and Tab presses to move the focus.
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        const auto order = [&] {
            QList<QWidget *> stops;
            QWidget *first = visibleButton(*view, QStringLiteral("showMorePast"));
            first->setFocus(Qt::TabFocusReason);
            // Follows Tab from the past "Show more" until a stop repeats or 60 stops have been
            // taken, so a focus chain that never closes cannot loop forever.
            for (QWidget *at = first; stops.size() < 60 && !stops.contains(at); at = QApplication::focusWidget()) {
                stops.append(at);
                QTest::keyClick(at, Qt::Key_Tab);
            }
            return stops;
        };
        for (int round = 0; round < 2; ++round) {
            const QList<QWidget *> stops = order();
            QWidget *add = visibleButton(*view, QStringLiteral("Add meeting manually"));
            // The bottom button must be reached after at least one other stop.
            const qsizetype addAt = stops.indexOf(add);
            QVERIFY(addAt > 0);
            int lastTop = -1;
            for (qsizetype index = 0; index <= addAt; ++index) {
                // Tops are mapped to the view, so stops in different sections compare on one axis;
                // equal tops pass, as for buttons side by side.
                const int top = stops.at(index)->mapTo(view.get(), QPoint()).y();
                QVERIFY2(top >= lastTop,
                         qPrintable(QStringLiteral("stop %1 (%2) above the one before")
                                        .arg(index)
                                        .arg(stops.at(index)->objectName())));
                lastTop = top;
            }
            // After it, Tab comes round to what stands above the meetings.
            const int firstTop = stops.first()->mapTo(view.get(), QPoint()).y();
            // Stops after the bottom button have wrapped round to the part of the page above the
            // first stop.
            for (qsizetype index = addAt + 1; index < stops.size(); ++index)
                QVERIFY(stops.at(index)->mapTo(view.get(), QPoint()).y() < firstTop);
            // Every meeting's control comes before it.
            int cardStops = 0;
            for (QWidget *card : view->findChildren<QWidget *>()) {
                const bool meetingCard =
                    qobject_cast<CalendarEventCard *>(card) || qobject_cast<RecordedMeetingCard *>(card);
                if (meetingCard && card->isVisible()) {
                    for (QWidget *stop : stops) {
                        // A stop belongs to a card if it is the card or lies inside it; each such
                        // stop must come before the bottom button.
                        if (stop == card || card->isAncestorOf(stop)) {
                            ++cardStops;
                            QVERIFY(stops.indexOf(stop) < addAt);
                        }
                    }
                }
            }
            // Guards against cards that take no focus at all, which would make the check above
            // empty.
            QVERIFY(cardStops > 0);
            // The second round repeats the checks after "Show more" has added event cards.
            if (round == 0) {
                visibleButton(*view, QStringLiteral("showMoreUpcoming"))->click();
                settle();
            }
        }
    }

    // The page keeps its place: a tick, a load and "Show more" leave the scroll position, the
    // keyboard focus and the cards of unchanged records as they were.
    void keepsItsPlaceAcrossTickLoadAndShowMore()
    {
        HomeFixture f;
        QJsonArray events;
        for (int index = 0; index < 14; ++index) {
            // Events 600 minutes (ten hours) apart, starting an hour ahead: the last of the 14
            // starts 7860 minutes out, so they spread over several days.
            QJsonObject event = eventJson(QStringLiteral("e%1").arg(index), f.now(), 60 + index * 10 * 60);
            event.insert(QStringLiteral("is_external_meeting"), true); // with "Prep", which takes the focus
            events.append(event);
        }
        f.replyWith(true, events, meetings(12, f.now()));
        auto view = f.open();
        // A shorter window makes the page scroll.
        view->resize(1000, 520);
        settle();
        auto *scroll = view->findChild<QScrollArea *>(QStringLiteral("homeContent"));
        QScrollBar *bar = scroll->verticalScrollBar();
        // A range of more than 400 pixels leaves room to scroll halfway and still have cards above
        // and below.
        QVERIFY(bar->maximum() > 400);
        const auto cards = [&view] {
            QList<const QWidget *> shown;
            for (const HomeCard *card : view->findChildren<HomeCard *>()) {
                if (card->isVisible())
                    shown.append(card);
            }
            return shown;
        };

        // Scrolled down, the keyboard on a card's button.
        bar->setValue(bar->maximum() / 2);
        const int position = bar->value();
        QAbstractButton *focused = nullptr;
        // The first visible event card whose top is below the viewport's top edge gives the button
        // to focus, so the focused button is in view.
        for (HomeCard *card : view->findChildren<CalendarEventCard *>()) {
            if (card->isVisible() && !focused && card->mapTo(scroll->viewport(), QPoint()).y() > 0)
                focused = card->findChild<QAbstractButton *>();
        }
        QVERIFY(focused);
        view->activateWindow();
        focused->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), focused);
        // The visible cards before the tick; the later comparisons need the same widget objects,
        // not equal copies.
        const QList<const QWidget *> before = cards();

        // A tick.
        f.app.clock.advance(60'000);
        f.clockTimer()->fire();
        settle();
        QCOMPARE(cards(), before);
        QCOMPARE(bar->value(), position);
        QCOMPARE(QApplication::focusWidget(), focused);

        // A load of the same calendar.
        QSignalSpy written(view->viewModel(), &HomeViewModel::meetingsChanged);
        f.refreshTimer()->fire();
        QVERIFY(written.wait());
        settle();
        QCOMPARE(cards(), before);
        QCOMPARE(bar->value(), position);
        QCOMPARE(QApplication::focusWidget(), focused);

        // "Show more" above the previous meetings, pressed from the keyboard: the button stays
        // where it was, focused, and the meetings it reveals come right under it, in view.
        QPushButton *more = visibleButton(*view, QStringLiteral("showMorePast"));
        // Brought into view with no margin, before focus may scroll it further.
        scroll->ensureWidgetVisible(more, 0, 0);
        // Reached by Tab, the button comes into view whole, its ring too: where it is then is where
        // it must stay.
        more->setFocus(Qt::TabFocusReason);
        settle();
        // Taken after settling, once focusing has moved the page if it needed to.
        const int atButton = bar->value();
        const QPoint buttonAt = more->mapTo(scroll->viewport(), QPoint());
        // Space presses the focused button, as a keyboard user would.
        QTest::keyClick(more, Qt::Key_Space);
        settle();
        QCOMPARE(view->viewModel()->visiblePastCount(), 8);
        QCOMPARE(bar->value(), atButton);
        QCOMPARE(more->mapTo(scroll->viewport(), QPoint()), buttonAt);
        QCOMPARE(QApplication::focusWidget(), more);
        // The topmost visible recorded card is where the revealed meetings begin, right under the
        // button.
        const QWidget *firstRevealed = nullptr;
        for (const RecordedMeetingCard *card : view->findChildren<RecordedMeetingCard *>()) {
            if (card->isVisible() && (!firstRevealed || card->y() < firstRevealed->y()))
                firstRevealed = card;
        }
        QVERIFY(firstRevealed);
        // Its top-left corner must lie inside the viewport, so the reveal is in view without
        // scrolling.
        QVERIFY(scroll->viewport()->rect().contains(firstRevealed->mapTo(scroll->viewport(), QPoint(0, 0))));
        // Earlier cards stay as the same objects after the reveal.
        for (const QWidget *card : before)
            QVERIFY(cards().contains(card));
    }

    // A "Show more" that was hovered and went is not underlined when the other one is shown.
    void showMoreHoverEndsWithItsButton()
    {
        HomeFixture f;
        f.replyWith(true, eventsMinutesApart(11, f.now()), meetings(4, f.now()));
        auto view = f.open();
        QPushButton *past = visibleButton(*view, QStringLiteral("showMorePast"));
        QTest::mouseMove(past, past->rect().center());
        // Sent directly so the button's hover state is set whatever the window system reports for
        // the mouse move.
        QEnterEvent enter(QPointF(past->rect().center()), QPointF(past->rect().center()),
                          QPointF(past->mapToGlobal(past->rect().center())));
        QApplication::sendEvent(past, &enter);
        QVERIFY(visibleButton(*view, QStringLiteral("showMoreUpcoming"))->font().underline());
        // The click hides the hovered button without a leave event reaching it; the other button
        // must still lose its underline.
        QTest::mouseClick(past, Qt::LeftButton, Qt::NoModifier, past->rect().center());
        settle();
        QVERIFY(!visibleButton(*view, QStringLiteral("showMorePast")));
        QVERIFY(!visibleButton(*view, QStringLiteral("showMoreUpcoming"))->font().underline());
    }

    // A 1,000-character title ends with an ellipsis on one line: its card is as compact as
    // its neighbours', upcoming and recorded alike.
    void aLongTitleKeepsItsCardCompact()
    {
        HomeFixture f;
        QString title;
        // Repeats the phrase until it reaches 1000 characters, then cuts it to exactly 1000.
        while (title.size() < 1000)
            title += QStringLiteral("Quarterly business review with the regional team ");
        title.truncate(1000);
        QJsonArray events{eventJson(QStringLiteral("short"), f.now(), 60),
                          eventJson(QStringLiteral("long"), f.now(), 120)};
        // Copied out, changed and written back, because QJsonArray elements are not changed in
        // place through toObject.
        QJsonObject longEvent = events[1].toObject();
        longEvent.insert(QStringLiteral("event_title"), title);
        events[1] = longEvent;
        QJsonArray stored = meetings(2, f.now());
        QJsonObject longMeeting = stored[1].toObject();
        longMeeting.insert(QStringLiteral("meeting_title"), title);
        stored[1] = longMeeting;
        f.replyWith(true, events, stored);
        auto view = f.open();
        // Both kinds of card are checked, each by its object name.
        for (const char *kind : {"upcomingCard", "recordedMeetingCard"}) {
            QList<HomeCard *> cards;
            for (HomeCard *card : view->findChildren<HomeCard *>(QString::fromLatin1(kind))) {
                // Cards built but hidden under the view are left out.
                if (card->isVisibleTo(view.get()))
                    cards.append(card);
            }
            QCOMPARE(cards.size(), 2);
            // Equal heights show the long title took one line like the short one.
            QCOMPARE(cards[0]->height(), cards[1]->height());
        }
    }

    void dayHeadings()
    {
        HomeFixture f;
        // Two events on the same day, 60 and 90 minutes ahead.
        f.replyWith(true, {eventJson(QStringLiteral("a"), f.now(), 60), eventJson(QStringLiteral("b"), f.now(), 90)},
                    {});
        auto view = f.open();
        // One day of events: no heading.
        QVERIFY(visibleTexts(*view, QStringLiteral("dayHeader")).isEmpty());

        // An hour ahead, a day and an hour ahead, and eight days ahead: three days, so three
        // headings.
        f.replyWith(true,
                    {eventJson(QStringLiteral("a"), f.now(), 60), eventJson(QStringLiteral("b"), f.now(), 24 * 60 + 60),
                     eventJson(QStringLiteral("c"), f.now(), 8 * 24 * 60)},
                    {});
        // Loads at once instead of waiting for the refresh timer.
        view->viewModel()->loadMeetings();
        QVERIFY(QTest::qWaitFor([&] { return visibleTexts(*view, QStringLiteral("dayHeader")).size() == 3; }));
        // Today and tomorrow have names; a later day shows its month and day in capitals.
        QCOMPARE(visibleTexts(*view, QStringLiteral("dayHeader")), (QStringList{"TODAY", "TOMORROW", "JUNE 18"}));
    }

    void nowMarkerFollowsItsOwnClock()
    {
        HomeFixture f;
        f.replyWith(true, {}, {});
        auto view = f.open();
        // The marker shows the fixture's fixed noon.
        QCOMPARE(visibleTexts(*view, QStringLiteral("nowTime")), QStringList{"12:00 PM"});
        // The clock ticks once a minute.
        QCOMPARE(f.clockTimer()->interval(), std::chrono::milliseconds(60'000));
        f.app.clock.advance(90'000);
        // Not at the minute's turn: at the next tick.
        view->viewModel()->setVisiblePastCount(3);
        QCOMPARE(visibleTexts(*view, QStringLiteral("nowTime")), QStringList{"12:00 PM"});
        f.clockTimer()->fire();
        // After 90 seconds the tick shows 12:01, seconds dropped.
        QCOMPARE(visibleTexts(*view, QStringLiteral("nowTime")), QStringList{"12:01 PM"});
        // The view's time is the one its clock read at the tick.
        QCOMPARE(view->currentTime(), f.now());
    }

    void oneCardHighlightedAcrossReloads()
    {
        HomeFixture f;
        f.replyWith(true, {eventJson(QStringLiteral("a"), f.now(), 60), eventJson(QStringLiteral("b"), f.now(), 90)},
                    {});
        auto view = f.open();
        // Finds the visible card for an id; a replaced card being deleted is not returned.
        const auto cardOf = [&view](const QString &id) -> CalendarEventCard * {
            for (CalendarEventCard *card : view->findChildren<CalendarEventCard *>()) {
                if (card->isVisible() && card->cardId() == id)
                    return card;
            }
            return nullptr;
        };
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        // Hover is set with a synthetic enter, independent of where the mouse really is.
        QApplication::sendEvent(cardOf(QStringLiteral("b")), &enter);
        QCOMPARE(view->hoveredCardId(), std::optional<QString>(QStringLiteral("b")));
        QVERIFY(cardOf(QStringLiteral("b"))->isHighlighted());
        QVERIFY(!cardOf(QStringLiteral("a"))->isHighlighted());

        // A reload that changes the card makes it anew and does not clear the hover.
        const CalendarEventCard *before = cardOf(QStringLiteral("b"));
        QJsonObject renamed = eventJson(QStringLiteral("b"), f.now(), 90);
        renamed.insert(QStringLiteral("event_title"), QStringLiteral("b, renamed"));
        f.replyWith(true, {eventJson(QStringLiteral("a"), f.now(), 60), renamed}, {});
        f.refreshTimer()->fire();
        // Waits until the reload has built a different card for "b".
        QVERIFY(QTest::qWaitFor([&] { return cardOf(QStringLiteral("b")) && cardOf(QStringLiteral("b")) != before; }));
        QVERIFY(cardOf(QStringLiteral("b"))->isHighlighted());
        QVERIFY(!cardOf(QStringLiteral("a"))->isHighlighted());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(cardOf(QStringLiteral("b")), &leave);
        // A leave on the new card clears the hover the view kept across the reload.
        QVERIFY(!view->hoveredCardId());
        QVERIFY(!cardOf(QStringLiteral("b"))->isHighlighted());
    }

    void setUpMyCompany_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("closeButton");
        // clang-format off
        QTest::newRow("work domain") << "alex@northwind.example" << "WorkAccountSetupView" << "abortButton";
        // A free mail domain in capitals still opens the personal sheet, so the domain is compared
        // without regard to case.
        QTest::newRow("free mail in capitals") << "alex@GMail.com" << "PersonalAccountSetupView" << "skipForNow";
        // An email without an at sign falls back to the personal sheet.
        QTest::newRow("no at sign") << "alex.northwind.example" << "PersonalAccountSetupView" << "skipForNow";
        // Two at signs also fall back to the personal sheet.
        QTest::newRow("three pieces") << "a@b@northwind.example" << "PersonalAccountSetupView" << "skipForNow";
        // clang-format on
    }

    void setUpMyCompany()
    {
        QFETCH(QString, email);
        QFETCH(QString, sheet);
        QFETCH(QString, closeButton);
        // The demo sandbox type, whose page has the "Set up my company" button, with the row's
        // email as the user's.
        HomeFixture f(CompanyType::demoSandbox, email);
        f.replyWith(true, {}, {});
        auto view = f.open();
        visibleButton(*view, QStringLiteral("Set up my company"))->click();
        QWidget *opened = view->findChild<QWidget *>(sheet);
        QVERIFY(opened && opened->isVisible());
        // Exactly one setup sheet, of either kind, is open.
        QCOMPARE(view->findChildren<QWidget *>(QRegularExpression(QStringLiteral("AccountSetupView$"))).size(), 1);
        // Each sheet closes through its own button: "Abort" on the work sheet, "Skip for now" on the personal one.
        auto *close = opened->findChild<QPushButton *>(closeButton);
        QVERIFY(close && close->isVisible());
        close->click();
        QVERIFY(!opened->isVisible());
        // It opens again at once.
        visibleButton(*view, QStringLiteral("Set up my company"))->click();
        // After closing, a second press opens the sheet again.
        QVERIFY(visibleChild(view.get(), sheet));
    }

    void setUpMyCompanyWithoutUser()
    {
        HomeFixture f(CompanyType::demoSandbox);
        f.replyWith(true, {}, {});
        auto view = f.open();
        // The page is already loaded when the user goes, so the handler runs with no current user.
        f.app.appState.setCurrentUser(std::nullopt);
        DiagnosticCapture capture;
        // Called directly, with the page already showing, to reach the case without an email.
        view->handleSetUpCompany();
        // The only output is this diagnostic line.
        QCOMPARE(capture.lines(), QStringList{"No user email found"});
        // No sheet of either kind is opened.
        QVERIFY(view->findChildren<QWidget *>(QRegularExpression(QStringLiteral("AccountSetupView$"))).isEmpty());
    }

    void addMeetingSheet()
    {
        HomeFixture f;
        f.replyWith(true, {}, {});
        auto view = f.open();
        visibleButton(*view, QStringLiteral("Add meeting manually"))->click();
        // The view model records the sheet as shown.
        QVERIFY(view->viewModel()->showingAddMeetingSheet());
        auto *sheet = view->findChild<AddMeetingView *>();
        QVERIFY(sheet && sheet->isVisible());
        // Escape on the sheet closes it and clears the view model's flag.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(!view->viewModel()->showingAddMeetingSheet());
        QVERIFY(!sheet->isVisible());
        // Every presentation starts from a new form.
        view->openAddMeetingSheet();
        // The earlier sheet's deletion is run so only live sheets are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(view->findChildren<AddMeetingView *>().size(), 1);
        // The second opening builds a new form rather than showing the old one.
        QVERIFY(view->findChild<AddMeetingView *>() != sheet);
    }

    void companyChangeReloads()
    {
        HomeFixture f;
        f.replyWith(true, {}, {});
        auto view = f.open();
        // Requests made so far, including the first load's.
        const qsizetype before = f.app.backend.requests().size();
        f.app.notificationCenter.post(NotificationCenter::kCompanyDidChange);
        // The change makes at least three more requests, which is a new load.
        QVERIFY(f.app.backend.waitForRequests(int(before) + 3));
    }

    void leavingTheTabStopsEverything()
    {
        HomeFixture f;
        f.replyWith(true, {}, {});
        auto view = f.open();
        // An open sheet, so its destruction with the page can be checked.
        view->openAddMeetingSheet();
        QPointer<AddMeetingView> sheet = view->findChild<AddMeetingView *>();
        QVERIFY(f.refreshTimer()->isActive());
        QVERIFY(f.clockTimer()->isActive());
        // Destroying the page must take its timers and its sheet with it.
        view.reset();
        QVERIFY(!f.refreshTimer());
        QVERIFY(!f.clockTimer());
        QVERIFY(!sheet);
        // A load would read the authorisation value at once.
        const int reads = f.auth.headerReads();
        f.app.notificationCenter.post(NotificationCenter::kCompanyDidChange);
        QCOMPARE(f.auth.headerReads(), reads);
    }

    // One row per colour scheme.
    void screenshots_data() { addColourSchemeRows(); }

    // The empty and the failed home screen, for looking at (VERBALO_SCREENSHOT_DIR).
    void screenshots()
    {
        QFETCH(ColorScheme, scheme);
        // Sets this row's scheme for the test.
        FakeAppearance appearance(scheme);
        HomeFixture f;
        f.replyWith(true, {}, {});
        auto view = f.open();
        // An empty calendar leaves only the marker, the empty state and the add row.
        QCOMPARE(visibleBlocks(*view), (QStringList{"nowMarker", "emptyState", "addMeetingRow"}));
        screenshot(*view, QStringLiteral("home-empty"), scheme);

        // The events request is dropped, so the next load fails and sets an error message.
        f.app.backend.setReply("GET", kEvents, FakeReply::drop());
        view->viewModel()->loadMeetings();
        QVERIFY(QTest::qWaitFor([&] { return view->viewModel()->errorMessage().has_value(); }));
        screenshot(*view, QStringLiteral("home-error"), scheme);
    }
};

// Runs the tests under a QApplication, which the widgets need.
QTEST_MAIN(HomeViewTest)
#include "tst_home_view.moc"
