/*
 * Screen tests for the meetings list and the meeting detail view, driven by FakeMeetingsClient
 * replies and a FakeClock set to one fixed instant. Checks go through the support helpers: they
 * look up shown children by object name, read their texts, sample drawn pixels for colour, and
 * step animations by hand. Each view is placed in a ScreenWindow, whose window member is used for
 * screenshots and animation queries. Tests with a scheme column run once per colour scheme and
 * save screenshots for each. Clicking a card is checked through the AppRouter's selected meeting
 * and navigation history.
 */
#include "core/app_router.h"
#include "meetings/load_more_button.h"
#include "meetings/meeting_card.h"
#include "meetings/meeting_detail_view.h"
#include "meetings/meeting_detail_view_model.h"
#include "meetings/meetings_list_view.h"
#include "meetings/meetings_list_view_model.h"
#include "meetings/transcript_row.h"
#include "platform/clock/clock.h"
#include "screen_support.h"
#include "session/kept_speech_recovery.h"
#include "support/animations.h"
#include "support/fake_appearance.h"
#include "support/fake_clock.h"
#include "support/fake_meetings_client.h"
#include "support/kept_speech_doubles.h"
#include "support/drawn_contrast.h"
#include "support/metatypes.h"
#include "support/near_colour.h"
#include "support/screenshot.h"
#include "support/session_doubles.h"
#include "support/task_runner.h"
#include "transcription/audio_keep.h"
#include "ui/animated_value.h"
#include "ui/focus_ring.h"
#include "ui/markdown_view.h"
#include "ui/motion.h"
#include "ui/sheet_overlay.h"
#include "ui/symbol_text_label.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One instant serves as the clock's time and as the base for every start, so section headers and
// recent groups come out the same on each run.
const QDateTime kNow = QDateTime::fromString(QStringLiteral("2026-06-10T12:00:00Z"), Qt::ISODate);

Meeting sampleMeeting(const QString &title, const QDateTime &start)
{
    Meeting meeting;
    meeting.id = QUuid::createUuid();
    meeting.meetingTitle = title;
    meeting.startTimestampUtc = start;
    // Meetings here last 45 minutes.
    meeting.endTimestampUtc = start.addSecs(45 * 60);
    return meeting;
}

// Every transcript line gets the same time stamp; the rows differ only in speaker and text.
TranscriptItem line(const QString &speaker, const QString &text)
{
    TranscriptItem item;
    item.speaker = speaker;
    item.text = text;
    item.timestamp = kNow;
    return item;
}

} // namespace

class MeetingsScreensTest : public QObject
{
    Q_OBJECT

    FakeAppearance m_appearance;

private Q_SLOTS:
    // US English fixes month names in headers, badge texts and the app's short times.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Runs after each test function, so a scheme forced by one row does not carry into tests that
    // never set one.
    void cleanup() { Appearance::shared()->setForcedScheme(std::nullopt); }

    // addColourSchemeRows fills the scheme column that listStates and detailTabs read through
    // their own _data functions.
    void schemes_data() { addColourSchemeRows(); }

    void listStates_data() { schemes_data(); }

    // Loading, then a failed first load: the banner above "No meetings yet"; an empty reply
    // shows the empty state alone.
    void listStates()
    {
        QFETCH(ColorScheme, scheme);
        Appearance::shared()->setForcedScheme(scheme);
        AppRouter router;
        FakeMeetingsClient client;
        FakeClock clock(kNow);
        // The view starts its first load when it is built: userMeetingCalls[0] exists without any
        // call to loadMeetings.
        auto *list = new MeetingsListView(&router, client, clock);
        ScreenWindow shown(list);
        QVERIFY(shownChild(list, QStringLiteral("loadingView")));
        QVERIFY(!shownChild(list, QStringLiteral("emptyState")));

        client.userMeetingCalls[0].reply.fail(APIError::unauthorized());

        settle();
        QVERIFY(!shownChild(list, QStringLiteral("loadingView")));
        QVERIFY(shownChild(list, QStringLiteral("emptyState")));
        QCOMPARE(shownTexts(list, QStringLiteral("errorText")),
                 QStringList{QStringLiteral("Failed to load meetings: Authentication required or token expired")});
        // The list model keeps hasMore true after a failed first load, yet with nothing listed the
        // view shows no "Load more".
        QVERIFY(!shownChild(list, QStringLiteral("loadMore")));
        saveScreenshot(&shown.window, QStringLiteral("meetings-error"), scheme);

        // The error goes when the request starts, before any reply, because loading clears it.
        list->viewModel()->loadMeetings();
        QVERIFY(!shownChild(list, QStringLiteral("errorBanner")));
        client.userMeetingCalls[1].reply.answer({});
        settle();
        QVERIFY(shownChild(list, QStringLiteral("emptyState")));
        saveScreenshot(&shown.window, QStringLiteral("meetings-empty"), scheme);
    }

    // The first page holds one meeting from yesterday, one from 40 days back (1 May) and 28 more
    // from 42 to 69 days back (29 April down to 2 April). That is why there are exactly three
    // headers. With 30 meetings, the page is full, so "Load more" is offered.
    void listSectionsCardsAndLoadMore()
    {
        AppRouter router;
        FakeMeetingsClient client;
        FakeClock clock(kNow);
        auto *list = new MeetingsListView(&router, client, clock);
        ScreenWindow shown(list);

        QList<Meeting> firstPage;
        // An empty title is shown as "Untitled Meeting" on the card.
        Meeting teams = sampleMeeting(QString(), kNow.addDays(-1));
        teams.meetingApplication = MeetingPlatform::microsoftTeams;
        CalendarEvent event;
        CalendarAttendee attendee;
        attendee.email = QStringLiteral("dana@acme.example");
        event.meetingAttendees = QList<CalendarAttendee>{attendee};
        teams.calendarEvent = event;
        teams.meetingNotes = QStringLiteral("# Notes");
        firstPage.append(teams);
        Meeting bare = sampleMeeting(QStringLiteral("Bare"), kNow.addDays(-40));
        bare.meetingApplication = MeetingPlatform::zoom;
        bare.calendarEvent = CalendarEvent{};
        firstPage.append(bare);
        for (int index = 2; index < 30; ++index)
            firstPage.append(sampleMeeting(QStringLiteral("m%1").arg(index), kNow.addDays(-40 - index)));
        // Index 5 is m5, built by the loop, so only the sixth card gains a transcript.
        firstPage[5].transcript = {line(QStringLiteral("You"), QStringLiteral("Hello"))};
        client.userMeetingCalls[0].reply.answer(firstPage);
        settle();

        QStringList headers = shownTexts(list, QStringLiteral("sectionHeader"));
        QCOMPARE(headers, (QStringList{QStringLiteral("RECENT"), QStringLiteral("MAY 2026"), QStringLiteral("APRIL 2026")}));
        const QList<MeetingCard *> cards = shownChildren<MeetingCard>(list, QStringLiteral("meetingCard"));
        QCOMPARE(cards.size(), 30);
        QCOMPARE(shownTexts(cards[0], QStringLiteral("title")), QStringList{QStringLiteral("Untitled Meeting")});
        // The platform icon exposes its symbol name as its accessible name, so the two platforms
        // are told apart by person.2.fill and video.fill.
        QCOMPARE(shownChild(cards[0], QStringLiteral("platformIcon"))->accessibleName(), QStringLiteral("person.2.fill"));
        QCOMPARE(shownChild(cards[1], QStringLiteral("platformIcon"))->accessibleName(), QStringLiteral("video.fill"));
        const auto badges = [](QWidget *card) {
            QStringList texts;
            for (const SymbolTextLabel *badge : shownChildren<SymbolTextLabel>(shownChild(card, QStringLiteral("badges")), QString()))
                texts.append(badge->text());
            return texts;
        };
        // The attendee count is not made singular for one attendee. A calendar event with no
        // attendees and no notes gives the second card no badges.
        QCOMPARE(badges(cards[0]), (QStringList{QStringLiteral("1 attendees"), QStringLiteral("Notes")}));
        QCOMPARE(badges(cards[1]), QStringList{});
        QCOMPARE(badges(cards[5]), QStringList{QStringLiteral("Transcript")});

        // Hovering gives only that card the elevated fill.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        // The three points are local, scene and global positions, all inside the card.
        QCoreApplication::sendEvent(cards[1], &enter);
        QVERIFY(cards[1]->isHovered() && !cards[0]->isHovered());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(cards[1], &leave);
        QVERIFY(!cards[1]->isHovered());

        // "Load more" shows its progress and takes no clicks while the page loads.
        auto *loadMore = shownChild<LoadMoreButton>(list, QStringLiteral("loadMore"));
        QVERIFY(loadMore);
        // Clicking sends the second request; the button then shows its loading text and is
        // disabled, so the next click adds no call.
        clickOn(loadMore);
        QCOMPARE(client.userMeetingCalls.size(), 2);
        QCOMPARE(loadMore->text(), QStringLiteral("Loading..."));
        QVERIFY(!loadMore->isEnabled());
        clickOn(loadMore);
        QCOMPARE(client.userMeetingCalls.size(), 2);
        // A reply of one meeting is short, so paging ends and the button goes. One year before
        // kNow is 10 June 2025, which makes the last header JUNE 2025.
        client.userMeetingCalls[1].reply.answer({sampleMeeting(QStringLiteral("oldest"), kNow.addYears(-1))});
        settle();
        QCOMPARE(shownChildren<MeetingCard>(list, QStringLiteral("meetingCard")).size(), 31);
        QVERIFY(!shownChild(list, QStringLiteral("loadMore")));
        QCOMPARE(shownTexts(list, QStringLiteral("sectionHeader")).last(), QStringLiteral("JUNE 2025"));

        // A card opens its meeting by the upper-case identifier.
        const QString id = teams.id.toString(QUuid::WithoutBraces).toUpper();
        // The first card is the recent one, yesterday's meeting, built from teams.
        clickOn(shownChildren<MeetingCard>(list, QStringLiteral("meetingCard")).constFirst());
        QCOMPARE(router.selectedMeeting(), std::optional(MeetingRoute{id}));
        QCOMPARE(router.navigationHistory(), QList<NavigationSource>{NavigationSource::meetingsList()});
    }

    // While the start adds speech an earlier run kept on disk to a meeting, that meeting's card
    // says its transcript is being finished, on a list loaded before or during the recovery; the
    // line goes when the recovery of that meeting ends, and other meetings' cards never show it.
    // At that end the list is read again: the card shows the meeting as stored now, not as it was
    // when the recovery began ("10:00 – 10:00 · 0m", neither notes nor transcript).
    void aMeetingBeingFinishedFromItsKeepSaysSo()
    {
        AppRouter router;
        FakeMeetingsClient client;
        FakeClock clock(kNow);
        QTemporaryDir keeps;
        const Meeting recovering = sampleMeeting(QStringLiteral("Pilot review"), kNow.addSecs(-3 * 3600));
        const Meeting other = sampleMeeting(QStringLiteral("Kick-off"), kNow.addDays(-2));
        // The backend's identifier, as the live meeting's creation gave it.
        AudioKeep keep(keeps.path(), recovering.id.toString(QUuid::WithoutBraces));
        QVERIFY(keep.append({{QByteArray(1600, 3), AudioSource::systemAudio, kNow.addSecs(-3 * 3600 + 20)}}));
        // Recovery uses its own client, so its meeting requests are counted apart from the list's
        // loads in client.
        FakeMeetingsClient recoveryClient;
        FakeMeetingTrackingAPI tracking;
        KeptSpeechRecovery recovery(keeps.path(), recoveryClient, tracking,
                                    hearingOneSentence(kNow.addSecs(-3 * 3600 + 20)));
        auto *list = new MeetingsListView(&router, client, clock);
        list->showFinishingOf(&recovery);
        ScreenWindow shown(list);

        QCoro::Task<void> recoveringTask = recovery.recoverAll();
        // The recovery now waits on the stored meeting, which is the window in which the list is
        // answered.
        QTRY_COMPARE(recoveryClient.meetingCalls.size(), 1); // its stored transcript awaited
        // The recovering meeting started three hours ago and the other two days ago, so cards[0]
        // is the recovering one.
        client.userMeetingCalls[0].reply.answer({recovering, other});
        settle();
        const QList<MeetingCard *> cards = shownChildren<MeetingCard>(list, QStringLiteral("meetingCard"));
        QCOMPARE(cards.size(), 2);
        const auto finishingTexts = [](const MeetingCard *card) {
            QStringList texts;
            for (const SymbolTextLabel *label : shownChildren<SymbolTextLabel>(card, QStringLiteral("finishing")))
                texts.append(label->text());
            return texts;
        };
        QCOMPARE(finishingTexts(cards[0]),
                 QStringList{QStringLiteral("Finishing the transcript from speech kept on disk")});
        QCOMPARE(finishingTexts(cards[1]), QStringList());
        // Only the light scheme is saved for this state.
        saveScreenshot(&shown.window, QStringLiteral("meetings-finishing"), ColorScheme::light);

        Meeting unfinished = recovering;
        unfinished.endTimestampUtc = unfinished.startTimestampUtc;
        unfinished.meetingNotes.clear();
        unfinished.transcript.clear();
        // Answering the stored meeting lets the recovery go on. TestTasks::run drives its task to
        // the end, and that end sends a second list request.
        recoveryClient.meetingCalls.first().reply.answer(unfinished);
        QVERIFY(TestTasks::run(std::move(recoveringTask)).finished);
        QTRY_COMPARE(client.userMeetingCalls.size(), 2);
        Meeting finished = unfinished;
        // 43 minutes after the start gives a non-zero duration to compare against
        // formattedDuration.
        finished.endTimestampUtc = finished.startTimestampUtc.addSecs(43 * 60);
        finished.meetingNotes = QStringLiteral("## Summary\nThe pilot starts on Monday.");
        finished.transcript.append(TranscriptItem{QUuid::createUuid(), QStringLiteral("Others"),
                                                  QStringLiteral("Send the proposal by Friday."),
                                                  finished.startTimestampUtc.addSecs(20)});
        client.userMeetingCalls[1].reply.answer({finished, other});
        settle();
        const QList<MeetingCard *> followed = shownChildren<MeetingCard>(list, QStringLiteral("meetingCard"));
        QCOMPARE(followed.size(), 2);
        QCOMPARE(finishingTexts(followed[0]), QStringList());
        QStringList shownTexts;
        for (const SymbolTextLabel *label : shownChildren<SymbolTextLabel>(followed[0], QString()))
            shownTexts.append(label->text());
        QVERIFY2(shownTexts.contains(finished.formattedDuration()) && shownTexts.contains(QStringLiteral("Notes"))
                     && shownTexts.contains(QStringLiteral("Transcript")),
                 qPrintable(shownTexts.join(QStringLiteral(" | "))));

        // A list loaded while a recovery runs shows the line on the card it builds.
        QVERIFY(keep.append({{QByteArray(1600, 3), AudioSource::systemAudio, kNow.addSecs(-3 * 3600 + 30)}}));
        QCoro::Task<void> again = recovery.recoverAll();
        QTRY_COMPARE(recoveryClient.meetingCalls.size(), 2);
        // The list is read again while this recovery waits on its stored meeting, so the cards are
        // built during the recovery.
        list->viewModel()->loadMeetings();
        client.userMeetingCalls[2].reply.answer({recovering, other});
        settle();
        const QList<MeetingCard *> rebuilt = shownChildren<MeetingCard>(list, QStringLiteral("meetingCard"));
        QCOMPARE(rebuilt.size(), 2);
        QCOMPARE(finishingTexts(rebuilt[0]).size(), 1);
        QCOMPARE(finishingTexts(rebuilt[1]).size(), 0);
        // The recovery ends in a server error, yet the line still has to leave the card.
        recoveryClient.meetingCalls.last().reply.fail(APIError::serverError(503, QString()));
        QVERIFY(TestTasks::run(std::move(again)).finished);
        settle();
        QCOMPARE(finishingTexts(rebuilt[0]).size(), 0); // left for the next start
    }

    void detailTabs_data() { schemes_data(); }

    // The notes placeholder with only knowledge gaps; the transcript with both speakers' styles.
    // A 1,000-character title takes at most its two lines, the last ending with an ellipsis:
    // its card is only as much taller as that second line.
    void aLongTitleKeepsTheCardCompact()
    {
        // The phrase is repeated until the text reaches 1,000 characters, then cut to exactly
        // 1,000.
        QString title;
        while (title.size() < 1000)
            title += QStringLiteral("Quarterly business review with the regional team ");
        title.truncate(1000);
        AppRouter router;
        FakeClock clock;
        clock.set(kNow);
        FakeMeetingsClient client;
        auto *list = new MeetingsListView(&router, client, clock);
        ScreenWindow shown(list);
        client.userMeetingCalls[0].reply.answer({sampleMeeting(QStringLiteral("Intro call"), kNow.addSecs(-3600)),
                                                 sampleMeeting(title, kNow.addSecs(-7200))});
        settle();
        QList<MeetingCard *> cards;
        // The assignment sits inside QTRY_COMPARE so cards is fetched again on each retry until
        // both are shown.
        QTRY_COMPARE((cards = shownChildren<MeetingCard>(list, QStringLiteral("meetingCard"))).size(), 2);
        const QWidget *longTitle = cards[1]->findChild<QWidget *>(QStringLiteral("title"));
        const int line = longTitle->fontMetrics().lineSpacing();
        // Once laid out.
        QTRY_COMPARE(longTitle->height(), 2 * line);
        // The card grows by exactly one line: with a line spacing of 17, the title is 34 tall and
        // its card 17 taller than the one-line card.
        QTRY_COMPARE(cards[1]->height(), cards[0]->height() + line);
    }

    void detailTabs()
    {
        QFETCH(ColorScheme, scheme);
        Appearance::shared()->setForcedScheme(scheme);
        AppRouter router;
        FakeMeetingsClient client;
        Meeting meeting = sampleMeeting(QStringLiteral("Pilot review"), kNow.addDays(-2));
        // The type is shown as "Pilot Review" in the child named person.2.fill.
        meeting.meetingType = QStringLiteral("pilot_review");
        meeting.knowledgeAnalysis.discoveredKnowledgeGaps = {QStringLiteral("Which SSO providers are supported?")};
        meeting.transcript = {line(QStringLiteral("You"), QStringLiteral("Thanks for joining.")),
                              line(QStringLiteral("Others"), QStringLiteral("Happy to.")),
                              line(QStringLiteral("you"), QStringLiteral("Only an exact You is the user.")),
                              line(QString(), QStringLiteral("Someone unnamed."))};
        // The detail view is opened with the upper-case identifier a card would route to.
        const QString id = meeting.id.toString(QUuid::WithoutBraces).toUpper();
        auto *detail = new MeetingDetailView(id, &router, client);
        ScreenWindow shown(detail);
        QVERIFY(shownChild(detail, QStringLiteral("loadingView")));
        QCOMPARE(shownChild(detail, QStringLiteral("backButton"))->accessibleName(), QStringLiteral("Back"));
        client.meetingCalls[0].reply.answer(meeting);
        settle();
        // The view makes no request for previous meetings for this meeting, and the related
        // section shows its empty text.
        QVERIFY(client.previousMeetingCalls.isEmpty());

        QCOMPARE(shownTexts(detail, QStringLiteral("relatedMeetingsEmpty")), QStringList{QStringLiteral("No related meetings found")});
        QVERIFY(!shownChild(detail, QStringLiteral("attendees")));
        QVERIFY(!shownChild(detail, QStringLiteral("prepMaterials")));
        // Without a calendar event the section keeps its heading, with no link under it.
        const QWidget *quickLinks = shownChild(detail, QStringLiteral("quickLinks"));
        QVERIFY2(quickLinks, "the Quick Links section is not shown");
        QCOMPARE(shownTexts(quickLinks, QString()), QStringList{QStringLiteral("Quick Links")});
        // The type text sits in a child named "text" under the child named person.2.fill.
        QCOMPARE(shownTexts(shownChild(detail, QStringLiteral("person.2.fill")), QStringLiteral("text")),
                 QStringList{QStringLiteral("Pilot Review")});
        // The first two texts named "title" are the meeting's title and, with no notes, the
        // placeholder.
        QCOMPARE(shownTexts(detail, QStringLiteral("title")).mid(0, 2),
                 (QStringList{QStringLiteral("Pilot review"), QStringLiteral("No meeting notes yet")}));
        QVERIFY(shownChild(detail, QStringLiteral("knowledgeGaps")));
        QVERIFY(!shownChild(detail, QStringLiteral("discoveredKnowledge")));
        QCOMPARE(shownTexts(detail, QStringLiteral("gap")), QStringList{QStringLiteral("Which SSO providers are supported?")});
        saveScreenshot(&shown.window, QStringLiteral("meeting-notes-placeholder"), scheme);

        clickOn(shownChild(detail, QStringLiteral("Transcript")));
        QCOMPARE(detail->selectedTab(), MeetingTab::transcript);
        QVERIFY(!shownChild(detail, QStringLiteral("notesTab")));
        const QList<TranscriptRow *> rows = shownChildren<TranscriptRow>(detail, QStringLiteral("transcriptRow"));
        QCOMPARE(rows.size(), 4);
        QList<bool> userLines;
        for (const TranscriptRow *row : rows)
            userLines.append(row->isUserLine());
        // Only the speaker spelled exactly "You" counts as the user; lower-case "you" and an empty
        // speaker do not.
        QCOMPARE(userLines, (QList<bool>{true, false, false, false}));
        QCOMPARE(shownChild(rows[0], QStringLiteral("avatar"))->accessibleName(), QStringLiteral("person.fill"));
        QCOMPARE(shownChild(rows[1], QStringLiteral("avatar"))->accessibleName(), QStringLiteral("person.2.fill"));
        // The lines are drawn in the secondary text colour on both tints; the times are the app's
        // short times.
        for (TranscriptRow *row : rows) {
            auto *text = qobject_cast<QLabel *>(shownChild(row, QStringLiteral("text")));
            // strongestInk reads the text colour from the row's pixels; it must be within 3 of the
            // secondary text colour on both the user's and the others' tint.
            const QColor ink = QColor::fromRgb(strongestInk(*row, *text).ink);
            const QColor secondary = Color::textSecondary().current();
            QVERIFY2(nearColour(ink, secondary, 3), qPrintable(ink.name() + QStringLiteral(" vs ") + secondary.name()));
            // The pattern finds a seconds part: a time such as "12:00:00" contains "2:00:0", so
            // the short times must end at the minutes.
            QVERIFY(!qobject_cast<QLabel *>(shownChild(row, QStringLiteral("time")))->text().contains(QRegularExpression(QStringLiteral("\\d:\\d\\d:\\d"))));
        }
        saveScreenshot(&shown.window, QStringLiteral("meeting-transcript-sample"), scheme);

        // Pressing the shown tab again changes nothing.
        QWidget *content = shownChild(detail, QStringLiteral("transcriptTab"));
        clickOn(shownChild(detail, QStringLiteral("Transcript")));
        // The same widget pointer shows that the tab content was neither rebuilt nor replaced.
        QVERIFY(shownChild(detail, QStringLiteral("transcriptTab")) == content);
        // Going back to the notes tab shows its content again.
        clickOn(shownChild(detail, QStringLiteral("Meeting Notes")));
        QVERIFY(shownChild(detail, QStringLiteral("notesTab")));
    }

    // A pressed tab changes with the default animation, 0.35 s ease-in-out, on a test clock: the
    // new tab's bar comes in as the old tab's fades out. Nothing runs before, after, or when the
    // shown tab is pressed again. Frames of the strip at a quarter, half and three quarters go to
    // VERBALO_SCREENSHOT_DIR when it is set.
    void aPressedTabMovesTheStripsMark()
    {
        AppRouter router;
        FakeMeetingsClient client;
        const Meeting meeting = sampleMeeting(QStringLiteral("Pilot review"), kNow.addDays(-2));
        auto *detail = new MeetingDetailView(meeting.id.toString(QUuid::WithoutBraces).toUpper(), &router, client);
        ScreenWindow shown(detail);
        client.meetingCalls[0].reply.answer(meeting);
        settle();
        // Finishing the animations started by loading the meeting leaves none running before the
        // press.
        finishAnimations(&shown.window);
        QVERIFY(activeAnimations(&shown.window).isEmpty());
        QWidget *strip = shownChild(detail, QStringLiteral("tabStrip"));
        QWidget *notes = shownChild(strip, QStringLiteral("Meeting Notes"));
        QWidget *transcript = shownChild(strip, QStringLiteral("Transcript"));
        QVERIFY(notes && transcript);
        // The middle of a tab's 2-point bar, as the strip shows it.
        const auto bar = [strip](QWidget *tab) {
            // The sample point lies one pixel above the focus ring's clearance at the bottom of
            // the tab.
            const QPoint middle(tab->width() / 2, tab->height() - FocusRing::kClearance - 1);
            return strip->grab().toImage().pixelColor(tab->mapTo(strip, middle));
        };
        const auto near = [](const QColor &a, const QColor &b) { return nearColour(a, b, 2); };
        const auto describe = [](const QColor &a, const QColor &b) {
            return qPrintable(a.name() + QStringLiteral(" vs ") + b.name());
        };
        // A point 4 pixels in from the strip's right edge, halfway down, is read as the strip's
        // background.
        const QColor background = strip->grab().toImage().pixelColor(strip->width() - 4, strip->height() / 2);
        const QColor accent = Color::accentPrimary().current();
        // If the two colours were this close, the bar checks below could not tell selected from
        // unselected.
        QVERIFY(!near(background, accent));
        QVERIFY2(near(bar(notes), accent), describe(bar(notes), accent));
        QVERIFY2(near(bar(transcript), background), describe(bar(transcript), background));

        clickOn(transcript);
        QList<QVariantAnimation *> changes;
        for (QWidget *tab : {notes, transcript}) {
            auto *selection = tab->findChild<AnimatedValue *>(QStringLiteral("tabSelection"));
            QVariantAnimation *change = selection ? selection->findChild<QVariantAnimation *>() : nullptr;
            // Each tab has its own "tabSelection" value with a running animation; pausing it lets
            // the test set its time by hand.
            QVERIFY(change && change->state() == QAbstractAnimation::Running);
            change->pause();
            QCOMPARE(change->duration(), 350);
            QCOMPARE(change->easingCurve(), Motion::easeInOut());
            changes.append(change);
        }
        for (const double fraction : {0.25, 0.5, 0.75}) {
            for (QVariantAnimation *change : changes)
                change->setCurrentTime(qRound(350 * fraction));
            // The bars follow the eased progress, not the linear fraction, so the expected colours
            // use the same curve.
            const qreal eased = Motion::easeInOut().valueForProgress(fraction);
            const QColor coming = Motion::blend(background, accent, eased);
            // The old tab fades by the complement of the same eased progress, so both bars move in
            // step.
            const QColor going = Motion::blend(background, accent, 1 - eased);
            QVERIFY2(near(bar(transcript), coming), describe(bar(transcript), coming));
            QVERIFY2(near(bar(notes), going), describe(bar(notes), going));
            // Frames are named after the percentage: tab-change-25, tab-change-50 and
            // tab-change-75.
            saveFrame(strip, QStringLiteral("tab-change-%1").arg(qRound(fraction * 100)));
        }
        for (QVariantAnimation *change : changes)
            change->setCurrentTime(350);
        QVERIFY2(near(bar(transcript), accent), describe(bar(transcript), accent));
        QVERIFY2(near(bar(notes), background), describe(bar(notes), background));
        finishAnimations(&shown.window);
        settle();
        QVERIFY(activeAnimations(&shown.window).isEmpty());

        // A press on the tab already shown starts no animation, and its bar stays the accent
        // colour.
        clickOn(transcript);
        QVERIFY(activeAnimations(&shown.window).isEmpty());
        QVERIFY(near(bar(transcript), accent));
    }
};

// These tests show widgets, so they need a full application.
QTEST_MAIN(MeetingsScreensTest)
#include "tst_meetings_screens.moc"
