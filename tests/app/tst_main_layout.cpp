/*
 * Tests of the main layout view, the signed-in window's sidebar, header, footer and content area,
 * each built on its own AppFixture. A test signs in or restores a session on the fixture, builds a
 * MainLayoutView from the fixture's context, shows it and, where notifications or routes matter,
 * activates it. It then drives the fixture's router, app state, notification centre, fake backend
 * and timers, and reads the outcome back from the router and from child widgets found by object
 * name. The view holds no state of its own that the tests read: tab, trail, back label and company
 * all live in the fixture, so a check on the router shows what the view did.
 */
#include "app/avatar_view.h"
#include "app/main_layout_view.h"
#include "app/main_layout_view_model.h"
#include "app/start_meeting_button.h"
#include "core/app_context.h"
#include "home/home_test_support.h"
#include "meetings/meeting_card.h"
#include "overlay/overlay_prompt_presenter.h"
#include "overlay/prompt_view.h"
#include "prep/meeting_prep_view.h"
#include "prep/meeting_prep_view_model.h"
#include "prep/prep_samples.h"
#include "session/kept_speech_recovery.h"
#include "support/app_fixture.h"
#include "support/diagnostic_capture.h"
#include "support/fake_meetings_client.h"
#include "support/kept_speech_doubles.h"
#include "support/session_doubles.h"
#include "support/task_runner.h"
#include "transcription/audio_keep.h"
#include "ui/back_button.h"
#include "ui/busy_indicator.h"
#include "ui/elided_label.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class MainLayoutTest : public QObject
{
    Q_OBJECT

private:
    // Gives the texts of every item in the sidebar's "tabList" in row order. It counts items and
    // never asks whether one is hidden, so a feature that drops a tab passes only when the item is
    // gone from the list.
    static QStringList tabRows(const MainLayoutView &layout)
    {
        QStringList rows;
        const auto *list = layout.findChild<QListWidget *>(QStringLiteral("tabList"));
        for (int row = 0; row < list->count(); ++row)
            rows.append(list->item(row)->text());
        return rows;
    }

    // Gives which of the three footer actions are shown, found by object name through
    // visibleChild. The order is always Help, Account settings, Sign Out, whatever the layout's
    // order, so a comparison checks only which actions are present.
    static QStringList accountActions(const MainLayoutView &layout)
    {
        QStringList actions;
        for (const QString &name : {QStringLiteral("Help"), QStringLiteral("Account settings"), QStringLiteral("Sign Out")}) {
            if (visibleChild(&layout, name))
                actions.append(name);
        }
        return actions;
    }

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(app_images); }

    // Only disableDesktopKnowledgeView removes a row. multipleProducts alone, or no features,
    // leaves all three tabs.
    void sidebarRowsFollowTheCompanyFeatures_data()
    {
        QTest::addColumn<QList<CompanyFeature>>("features");
        QTest::addColumn<QStringList>("rows");
        const QStringList all{QStringLiteral("Home"), QStringLiteral("Meetings"), QStringLiteral("Knowledge Base")};
        QTest::newRow("no features") << QList<CompanyFeature>{} << all;
        QTest::newRow("other feature") << QList<CompanyFeature>{CompanyFeature::multipleProducts} << all;
        QTest::newRow("knowledge view disabled")
            << QList<CompanyFeature>{CompanyFeature::multipleProducts, CompanyFeature::disableDesktopKnowledgeView}
            << QStringList{QStringLiteral("Home"), QStringLiteral("Meetings")};
    }

    void sidebarRowsFollowTheCompanyFeatures()
    {
        QFETCH(QList<CompanyFeature>, features);
        QFETCH(QStringList, rows);
        AppFixture app;
        // The plan stays "business" in every row, so only the feature list differs between cases.
        app.signIn(AppFixture::user(), AppFixture::company(QStringLiteral("business"), features));
        MainLayoutView layout(app.context());
        layout.show();
        QCOMPARE(tabRows(layout), rows);
    }

    // Only the exact plan "enterprise" drops "Account settings". "Enterprise", capitalised, is
    // treated as an unknown plan and keeps all three actions, as does having no company at all.
    void footerFollowsThePlan_data()
    {
        QTest::addColumn<std::optional<QString>>("plan");
        QTest::addColumn<QStringList>("actions");
        const QStringList all{QStringLiteral("Help"), QStringLiteral("Account settings"), QStringLiteral("Sign Out")};
        QTest::newRow("business") << std::optional<QString>(QStringLiteral("business")) << all;
        QTest::newRow("unknown plan") << std::optional<QString>(QStringLiteral("Enterprise")) << all;
        QTest::newRow("no company") << std::optional<QString>() << all;
        QTest::newRow("enterprise") << std::optional<QString>(QStringLiteral("enterprise"))
                                    << QStringList{QStringLiteral("Help"), QStringLiteral("Sign Out")};
    }

    void footerFollowsThePlan()
    {
        QFETCH(std::optional<QString>, plan);
        QFETCH(QStringList, actions);
        AppFixture app;
        // With no plan, the user is signed in with no company rather than with a company that has
        // no plan.
        app.signIn(AppFixture::user(), plan ? std::optional(AppFixture::company(*plan)) : std::nullopt);
        MainLayoutView layout(app.context());
        layout.show();
        QCOMPARE(accountActions(layout), actions);
    }

    // The initial is the first whole character as a reader sees it, not the first code unit. "e"
    // followed by a combining acute stays two code points, and the thumb with its skin-tone
    // modifier stays one glyph. Markup is shown as plain text, so "<b>Al</b>" gives "<". With
    // neither name, the user's e-mail stands in for both the name and the initial.
    void headerShowsNameCompanyAndInitial_data()
    {
        QTest::addColumn<std::optional<QString>>("firstName");
        QTest::addColumn<std::optional<QString>>("lastName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("both names") << std::optional<QString>(QStringLiteral("émile")) << std::optional<QString>(QStringLiteral("Zola"))
                                    << QStringLiteral("émile Zola") << QStringLiteral("é");
        QTest::newRow("no names") << std::optional<QString>() << std::optional<QString>()
                                  << QStringLiteral("alex.morgan@northwind.example") << QStringLiteral("a");
        QTest::newRow("markup in the name") << std::optional<QString>(QStringLiteral("<b>Al</b>")) << std::optional<QString>()
                                            << QStringLiteral("<b>Al</b>") << QStringLiteral("<");
        QTest::newRow("accent written apart") << std::optional<QString>(QStringLiteral("e\u0301mile")) << std::optional<QString>()
                                              << QStringLiteral("e\u0301mile") << QStringLiteral("e\u0301");
        QTest::newRow("emoji with a skin tone") << std::optional<QString>(QStringLiteral("👍🏽 Sam")) << std::optional<QString>()
                                                << QStringLiteral("👍🏽 Sam") << QStringLiteral("👍🏽");
    }

    void headerShowsNameCompanyAndInitial()
    {
        QFETCH(std::optional<QString>, firstName);
        QFETCH(std::optional<QString>, lastName);
        QFETCH(QString, name);
        QFETCH(QString, initial);
        AppFixture app;
        app.signIn(AppFixture::user(UserRole::companyUser, firstName, lastName), AppFixture::company());
        MainLayoutView layout(app.context());
        layout.show();
        QCOMPARE(layout.findChild<ElidedLabel *>(QStringLiteral("userName"))->text(), name);
        QCOMPARE(layout.findChild<ElidedLabel *>(QStringLiteral("companyName"))->text(),
                 QStringLiteral("Northwind Analytics"));
        QCOMPARE(layout.findChild<AvatarView *>(QStringLiteral("avatar"))->initial(), initial);
    }

    void knowledgeBaseHiddenWhileOnItReturnsHome()
    {
        AppFixture app;
        app.signIn(AppFixture::user(), AppFixture::company());
        MainLayoutView layout(app.context());
        layout.show();
        layout.activate();
        app.router.setRootTab(MainLayoutTab::knowledgeBase);
        // The knowledge base must be on screen before the company changes, so that the test covers
        // leaving a tab that is being shown.
        QVERIFY(visibleChild(&layout, QStringLiteral("KnowledgeBaseView")));

        // The feature arrives only through the app state's current company, with no call on the
        // layout. The layout must notice the change itself, move the router to Home and drop the
        // row.
        app.appState.setCurrentCompany(AppFixture::company(QStringLiteral("business"), {CompanyFeature::disableDesktopKnowledgeView}));

        QCOMPARE(app.router.rootTab(), MainLayoutTab::home);
        QVERIFY(visibleChild(&layout, QStringLiteral("HomeView")));
        QCOMPARE(tabRows(layout), (QStringList{QStringLiteral("Home"), QStringLiteral("Meetings")}));
    }

    void pageKeysOnTheSidebarLeaveTheTab_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("End") << Qt::Key_End;
        QTest::newRow("Home") << Qt::Key_Home;
        QTest::newRow("Page Down") << Qt::Key_PageDown;
        QTest::newRow("Page Up") << Qt::Key_PageUp;
    }

    // Home, End, Page Up and Page Down with the focus on the sidebar's tabs scroll the page, as they
    // do elsewhere; they do not choose another tab. Up and Down still do.
    void pageKeysOnTheSidebarLeaveTheTab()
    {
        QFETCH(Qt::Key, key);
        AppFixture app;
        app.signIn(AppFixture::user(), AppFixture::company());
        MainLayoutView layout(app.context());
        layout.show();
        layout.activate();
        app.router.setRootTab(MainLayoutTab::meetings);
        auto *list = layout.findChild<QListWidget *>(QStringLiteral("tabList"));
        list->setFocus();
        QTest::keyClick(list, key);
        QCOMPARE(app.router.rootTab(), MainLayoutTab::meetings);
        QTest::keyClick(list, Qt::Key_Down);
        QVERIFY(app.router.rootTab() != MainLayoutTab::meetings);
    }

    // The Meetings tab shows the start's recovery of speech kept on disk on the card of the
    // meeting it is finishing.
    void theMeetingsTabShowsTheMeetingBeingFinished()
    {
        AppFixture app;
        QVERIFY(app.restoreSession(AppFixture::user(), AppFixture::company()));
        // Two meetings are served. The second one's id, lower-cased, names the keep on disk, so
        // "Meeting 2" is the card expected to show it is finishing.
        const QJsonArray stored = HomeTestData::meetings(2, app.clock.now());
        const QString recoveringId = stored.at(1).toObject().value(QStringLiteral("id")).toString().toLower();
        app.backend.setReply("GET", HomeTestData::kMeetings, FakeReply::json(200, stored));
        QTemporaryDir keeps;
        AudioKeep keep(keeps.path(), recoveringId);
        // One chunk of 1600 bytes of system audio, timestamped an hour ago, is enough for the
        // recovery to have something to send.
        QVERIFY(keep.append({{QByteArray(1600, 3), AudioSource::systemAudio, app.clock.now().addSecs(-3600)}}));
        FakeMeetingsClient recoveryClient;
        FakeMeetingTrackingAPI tracking;
        KeptSpeechRecovery recovery(keeps.path(), recoveryClient, tracking,
                                    hearingOneSentence(app.clock.now().addSecs(-3600)));
        QCoro::Task<void> recovering = recovery.recoverAll();
        QTRY_COMPARE(recoveryClient.meetingCalls.size(), 1);
        AppContext context = app.context();
        // The fixture's context points at the start's own recovery. The check proves the swap on
        // the next line is what puts the test's recovery on the cards.
        QCOMPARE(context.keptSpeechRecovery, &app.keptSpeechRecovery); // the start's own recovery
        context.keptSpeechRecovery = &recovery;
        MainLayoutView layout(context);
        layout.show();
        layout.activate();
        app.router.setRootTab(MainLayoutTab::meetings);
        const auto finishing = [&layout] {
            QStringList titles;
            for (const MeetingCard *card : layout.findChildren<MeetingCard *>()) {
                if (const auto *line = card->findChild<QWidget *>(QStringLiteral("finishing"));
                    line && line->isVisible())
                    titles.append(card->meeting().meetingTitle);
            }
            return titles;
        };
        QTRY_COMPARE(layout.findChildren<MeetingCard *>().size(), 2);
        QCOMPARE(finishing(), QStringList{QStringLiteral("Meeting 2")});
        // Answering the pending call with an empty Meeting lets recoverAll complete.
        // TestTasks::run then drives it to the end, after which no card may show the finishing
        // line.
        recoveryClient.meetingCalls.first().reply.answer(Meeting());
        QVERIFY(TestTasks::run(std::move(recovering)).finished);
        QCOMPARE(finishing(), QStringList());
    }

    // Only a string "eventId" opens the preparation. An empty map does not, and neither does the
    // number 7 under the same key.
    void showMeetingPrepOpensThePreparationOnce_data()
    {
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::addColumn<bool>("opens");
        QTest::newRow("event id") << QVariantMap{{QStringLiteral("eventId"), QStringLiteral("event-7")}} << true;
        QTest::newRow("no user info") << QVariantMap{} << false;
        QTest::newRow("number") << QVariantMap{{QStringLiteral("eventId"), 7}} << false;
    }

    void showMeetingPrepOpensThePreparationOnce()
    {
        QFETCH(QVariantMap, userInfo);
        QFETCH(bool, opens);
        AppFixture app;
        app.signIn(AppFixture::user(), AppFixture::company());
        MainLayoutView layout(app.context());
        layout.show();
        // Shown, left and shown again: one observer only.
        layout.activate();
        layout.deactivate();
        layout.activate();
        app.router.showMeeting(QStringLiteral("meeting-1"), NavigationSource::meetingsList());

        // The post goes straight through the fixture's notification centre, the same way the view
        // would receive it from anywhere in the app.
        app.notificationCenter.post(NotificationCenter::kShowMeetingPrep, userInfo);

        if (!opens) {
            QCOMPARE(app.router.selectedMeeting(), std::optional(MeetingRoute{QStringLiteral("meeting-1")}));
            return;
        }
        QCOMPARE(app.router.meetingPrep(), std::optional(MeetingPrepRoute{QStringLiteral("event-7"), PrepTab::overviewAndTips}));
        QCOMPARE(app.router.navigationHistory(),
                 (QList<NavigationSource>{NavigationSource::meetingsList(), NavigationSource::home()}));
        QCOMPARE(app.router.backLabel(), QStringLiteral("Back to Home"));
        // The preparation covers the whole window, so the sidebar is hidden while it shows.
        QVERIFY(!visibleChild(&layout, QStringLiteral("sidebar")));
        QVERIFY(visibleChild(&layout, QStringLiteral("MeetingPrepView")));
    }

    // A preparation opened from its meeting's "Prep Materials" reads "Back to Meeting". The
    // reminder's "Open Meeting Prep" for the same event, pressed while that page shows, keeps the
    // page and adds Home to the trail: the button then says "Back to Home", and takes the user there.
    void theBackLabelFollowsTheTrailOfAPageThatStays()
    {
        using namespace std::chrono_literals;
        AppFixture app;
        QVERIFY(app.restoreSession(AppFixture::user(), AppFixture::company()));
        const QString eventId = QStringLiteral("event-7");
        QJsonObject meeting = HomeTestData::meetingJson(1, app.clock.now());
        meeting.insert(QStringLiteral("calendar_event"), HomeTestData::eventJson(eventId, app.clock.now(), -1440));
        HomeTestData::replyWith(app.backend, true, QJsonArray(), QJsonArray{meeting});
        // Replies for the meeting's own page, its preparation and its earlier meetings, so every
        // request the page makes while it stays on screen is answered.
        app.backend.setReply("GET", QStringLiteral("/meeting/") + meeting.value(QStringLiteral("id")).toString(),
                             FakeReply::json(200, meeting));
        app.backend.setReply("GET", QStringLiteral("/meeting-prep/") + eventId,
                             FakeReply::json(200, toJsonValue(PrepSamples::prep())));
        const QString relatedMeetings = QStringLiteral("/meeting/previous-meetings-with-customer");
        app.backend.setReply("GET", relatedMeetings, FakeReply::json(200, QJsonArray()));
        MainLayoutView layout(app.context());
        // A fixed size, large enough to fit the meeting card and the "Prep Materials" button.
        layout.resize(1200, 800);
        layout.show();
        layout.activate();
        app.router.selectTab(MainLayoutTab::meetings);
        QTRY_VERIFY(visibleChild(&layout, QStringLiteral("meetingCard")));
        QTest::mouseClick(visibleChild(&layout, QStringLiteral("meetingCard")), Qt::LeftButton);
        QTRY_VERIFY(visibleChild(&layout, QStringLiteral("prepMaterials")));
        QTest::mouseClick(visibleChild(&layout, QStringLiteral("prepMaterials")), Qt::LeftButton);
        QTRY_VERIFY(layout.findChild<MeetingPrepView *>());
        auto *prep = layout.findChild<MeetingPrepView *>();
        // The preparation on screen as it stays: loaded, its earlier meetings asked for.
        QTRY_COMPARE(prep->viewModel()->viewState().kind, MeetingPrepViewModel::ViewState::Kind::loaded);
        // Waiting for the one request of earlier meetings and for every busy indicator to go means
        // the page is fully loaded. Any later change on it then comes from the reminder alone.
        QTRY_COMPARE(app.backend.requestsTo("GET", relatedMeetings).size(), 1);
        QVERIFY(QTest::qWaitFor([&] { return prep->findChildren<BusyIndicator *>().isEmpty(); }));
        const auto shownLabel = [&layout] {
            auto *back = qobject_cast<BackButton *>(visibleChild(&layout, QStringLiteral("backButton")));
            return back ? back->label() : QStringLiteral("no back button on screen");
        };
        QCOMPARE(shownLabel(), QStringLiteral("Back to Meeting"));
        QWidget *back = visibleChild(&layout, QStringLiteral("backButton"));

        // The meeting is about to start: the reminder offers its preparation, and the user takes it.
        CalendarEvent upcoming;
        upcoming.eventId = eventId;
        upcoming.eventTitle = QStringLiteral("Quarterly review");
        upcoming.isExternalMeeting = true;
        // The event starts 240 seconds from now, inside the range in which the reminder offers its
        // preparation once the fixture's 60-second timers fire.
        upcoming.startTimestampUtc = app.clock.now().addSecs(240);
        app.calendarEventMonitor.setUpcomingEvents({upcoming});
        app.timers.fireActive(60s);
        QWidget *reminder = app.promptPresenter.promptWindow();
        QVERIFY2(reminder && reminder->isVisible(), "no reminder of the meeting");
        QTest::mouseClick(reminder->findChild<QPushButton *>(QStringLiteral("primaryButton")), Qt::LeftButton);
        // The prompt's primary button acts only after PromptView::kPressDelay has passed, so the
        // press is not complete until this timer fires.
        app.timers.fireActive(PromptView::kPressDelay);

        QCOMPARE(app.router.navigationHistory().constLast(), NavigationSource::home());
        // The same MeetingPrepView and the same back button object are kept, so only the trail and
        // the label have changed, not the page.
        QCOMPARE(layout.findChild<MeetingPrepView *>(), prep);
        QCOMPARE(visibleChild(&layout, QStringLiteral("backButton")), back);
        QCOMPARE(shownLabel(), QStringLiteral("Back to Home"));
        QTest::mouseClick(visibleChild(&layout, QStringLiteral("backButton")), Qt::LeftButton);
        // Going back from the preparation leaves the detail entirely, rather than returning to the
        // meeting it was opened from.
        QVERIFY(!app.router.isShowingDetail());
        QCOMPARE(app.router.rootTab(), MainLayoutTab::home);
        QTRY_VERIFY(visibleChild(&layout, QStringLiteral("HomeView")));
    }

    void notificationsAreIgnoredOnceTheLayoutHasLeft()
    {
        AppFixture app;
        app.signIn(AppFixture::user(), AppFixture::company());
        // The layout is never shown; activate and deactivate alone decide what it listens to and
        // what it runs.
        MainLayoutView layout(app.context());
        layout.activate();
        layout.deactivate();
        app.notificationCenter.post(NotificationCenter::kShowMeetingPrep, {{QStringLiteral("eventId"), QStringLiteral("event-7")}});
        QVERIFY(!app.router.isShowingDetail());
        // After deactivate, meeting detection and the preparation monitor are both stopped along
        // with the notification observer.
        QVERIFY(!app.detectionOrchestrator.isRunning());
        QVERIFY(!app.meetingPrepNotificationService.isMonitoring());
    }

    void startMeetingTwiceStartsOneMeeting()
    {
        AppFixture app;
        QVERIFY(app.restoreSession(AppFixture::user(), AppFixture::company()));
        app.backend.setReply("POST", QStringLiteral("/meeting/live"), FakeReply::json(200, QByteArray(R"({"id":"m-1"})")));
        MainLayoutView layout(app.context());
        layout.show();
        // The capture starts before the clicks, so both lines printed for the meeting's creation
        // are caught.
        DiagnosticCapture diagnostics;
        auto *button = layout.findChild<StartMeetingButton *>(QStringLiteral("startMeeting"));

        QTest::mouseClick(button, Qt::LeftButton);
        const auto first = app.activeMeetingCoordinator.currentMeeting();
        // The second click comes while the first meeting is current; the id check below shows it
        // was not replaced.
        QTest::mouseClick(button, Qt::LeftButton);

        QVERIFY(first.has_value());
        QCOMPARE(first->source, MeetingStartSource::manual);
        QCOMPARE(app.activeMeetingCoordinator.currentMeeting()->id, first->id);
        // The home screen and the meeting's transcription print their own lines on the fake backend.
        const auto successLines = [&diagnostics] {
            // Only lines beginning with "✅" are kept, so other diagnostic output does not disturb
            // the exact list.
            return diagnostics.lines().filter(QRegularExpression(QStringLiteral("^✅")));
        };
        // Both lines must appear in this order: the server's creation of "m-1", then the
        // coordinator's manual start.
        QTRY_COMPARE(successLines(), (QStringList{QStringLiteral("✅ Meeting created on server: m-1"),
                                                       QStringLiteral("✅ ActiveMeetingCoordinator: Created meeting manually")}));
        QCOMPARE(app.backend.requestsTo("POST", QStringLiteral("/meeting/live")).size(), 1);
        QVERIFY(app.appState.isInMeeting());
    }

    void helpOpensTheHelpCentre()
    {
        AppFixture app;
        app.signIn(AppFixture::user(), AppFixture::company());
        MainLayoutView layout(app.context());
        layout.show();
        // The button is found by object name and cast only to be clicked.
        QTest::mouseClick(qobject_cast<QPushButton *>(visibleChild(&layout, QStringLiteral("Help"))), Qt::LeftButton);
        // In the local set-up the local backend's help page (served at "/help", on its default port).
        QCOMPARE(app.browser.opened(), QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:8787/help"))});
    }
};

QTEST_MAIN(MainLayoutTest)
#include "tst_main_layout.moc"
