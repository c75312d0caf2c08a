/*
 * Runs the meetings list and detail screens end to end against a LocalBackend started once in
 * initTestCase. The token comes from the backend's sign-in page, and the sign-in and the
 * MeetingsAPIService share one QNetworkAccessManager. Each screen test runs once per colour scheme
 * from addColourSchemeRows, forcing that scheme in Appearance, and cleanup clears it again.
 * Widgets are found by object name among the visible children, network work is awaited with QTRY
 * timeouts, and screenshots are saved per scheme. allMeetings reads the API directly so the detail
 * test can pick a meeting with the data it needs.
 */
#include "api/meetings_api_service.h"
#include "core/app_router.h"
#include "meetings/meeting_card.h"
#include "meetings/meeting_detail_view.h"
#include "meetings/meetings_list_view.h"
#include "meetings/meetings_list_view_model.h"
#include "meetings/transcript_row.h"
#include "platform/clock/clock.h"
#include "screen_support.h"
#include "support/access_token_sign_in.h"
#include "support/animations.h"
#include "support/fake_appearance.h"
#include "support/fake_authorization_source.h"
#include "support/local_backend.h"
#include "support/metatypes.h"
#include "support/screenshot.h"
#include "support/shared_image_loader.h"
#include "support/task_runner.h"
#include "ui/color.h"
#include "ui/markdown_view.h"
#include "ui/related_meeting_sheet.h"

#include <QAbstractButton>
#include <QImage>
#include <QNetworkAccessManager>
#include <QScrollArea>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

// The account signed in for every test, and the least number of meetings the list must hold once
// all its pages are loaded.
constexpr auto kDemoAdmin = "alex.morgan@northwind-analytics.example";
constexpr int kDemoHistorySize = 64;

// Route text drops the braces and upper-cases the letters, the same form kShownText has in the
// view model test.
QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

// The meetings screens against the local backend, signed in as the demo admin.
class MeetingsBackendTest : public QObject
{
    Q_OBJECT

    FakeAppearance m_appearance;
    SharedImageLoader m_images;

    // Used both for getting the sign-in token and by m_client.
    QNetworkAccessManager m_network;

private:
    // cleanupTestCase resets these explicitly: client first, then authorization, then the server.
    std::unique_ptr<LocalBackend> m_server;
    std::unique_ptr<FakeAuthorizationSource> m_authorization;
    std::unique_ptr<MeetingsAPIService> m_client;
    SystemClock m_clock;

    // Every meeting of the user, page by page, straight from the backend.
    QList<Meeting> allMeetings()
    {
        QList<Meeting> meetings;
        // Pages of 30, stopping at the first short page. 64 meetings take three requests (30, 30,
        // 4); exactly 60 would take a fourth that returns an empty page. Any failed page returns
        // an empty list, so the detail test then fails at QVERIFY(chosen).
        for (int offset = 0;; offset += 30) {
            const auto page = TestTasks::run(m_client->fetchUserMeetings(30, offset));
            if (!page.succeeded())
                return {};
            meetings += *page.value;
            if (page.value->size() < 30)
                return meetings;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A fixed locale keeps the compared header texts, such as RECENT, independent of the
        // machine's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_server = std::make_unique<LocalBackend>();
        // If the server did not start, its captured output becomes the failure message.
        QVERIFY2(!m_server->url().isEmpty(), m_server->output().constData());

        // Sign in through the backend's sign-in page, with the app's own client.
        const QString token = accessTokenThroughSignInPage(m_network, m_server->url(), QString::fromLatin1(kDemoAdmin));
        QVERIFY(!token.isEmpty());
        // The token is stored with its Bearer prefix.
        m_authorization = std::make_unique<FakeAuthorizationSource>(QStringLiteral("Bearer ") + token);
        m_client = std::make_unique<MeetingsAPIService>(m_network, m_server->url());
    }

    void cleanupTestCase()
    {
        m_client.reset();
        m_authorization.reset();
        m_server.reset();
    }

    void cleanup() { Appearance::shared()->setForcedScheme(std::nullopt); }

    // Every screen test's _data delegates here, so all of them run once per scheme.
    void schemes_data() { addColourSchemeRows(); }

    void theListPagesThroughEveryMeeting_data() { schemes_data(); }

    void theListPagesThroughEveryMeeting()
    {
        QFETCH(ColorScheme, scheme);
        Appearance::shared()->setForcedScheme(scheme);
        AppRouter router;
        auto *list = new MeetingsListView(&router, *m_client, m_clock);
        ScreenWindow shown(list);
        MeetingsListViewModel *viewModel = list->viewModel();
        QTRY_VERIFY_WITH_TIMEOUT(!viewModel->isLoading(), 10000);
        settle();
        QVERIFY(!viewModel->errorMessage());
        // The first load fills exactly one page of 30.
        QCOMPARE(viewModel->meetings().size(), 30);
        const QStringList headers = shownTexts(list, QStringLiteral("sectionHeader"));
        QCOMPARE(headers.value(0), QStringLiteral("RECENT"));
        QVERIFY(headers.size() > 1);
        saveScreenshot(&shown.window, QStringLiteral("meetings-list"), scheme);

        int pages = 1;
        // Clicks Load More until it is no longer visible, waiting for each page. The bound of 10
        // pages stops a button that never hides; 64 meetings take three pages in all.
        while (QWidget *loadMore = shownChild(list, QStringLiteral("loadMore"))) {
            clickOn(loadMore);
            QTRY_VERIFY_WITH_TIMEOUT(!viewModel->isLoading(), 10000);
            settle();
            QVERIFY2(!viewModel->errorMessage(), qPrintable(viewModel->errorMessage().value_or(QString())));
            QVERIFY(++pages < 10);
        }

        // Every meeting once, newest first, each on its card under its month.
        const QList<Meeting> &meetings = viewModel->meetings();
        QVERIFY(meetings.size() >= kDemoHistorySize);
        QSet<QUuid> ids;
        // Checks that the meetings are in non-increasing start time, and that the ids are unique
        // by comparing the set's size with the list's size.
        for (int index = 0; index < meetings.size(); ++index) {
            ids.insert(meetings[index].id);
            if (index > 0)
                QVERIFY(meetings[index - 1].startTimestampUtc >= meetings[index].startTimestampUtc);
        }
        QCOMPARE(ids.size(), meetings.size());
        QCOMPARE(shownChildren<MeetingCard>(list, QStringLiteral("meetingCard")).size(), meetings.size());
        const QList<int> months = viewModel->sortedMonthKeys();
        QVERIFY(months.size() >= 4);
        // Integer division by 12 is taken as the key's year, so different quotients mean the
        // months span more than one year.
        QVERIFY(months.constFirst() / 12 != months.constLast() / 12); // across a year boundary
        // One header per month plus the leading RECENT header.
        QCOMPARE(shownTexts(list, QStringLiteral("sectionHeader")).size(), months.size() + 1);
        saveScreenshot(&shown.window, QStringLiteral("meetings-list-all"), scheme);
    }

    void aMeetingShowsItsNotesTranscriptAndRelatedMeetings_data() { schemes_data(); }

    void aMeetingShowsItsNotesTranscriptAndRelatedMeetings()
    {
        QFETCH(ColorScheme, scheme);
        Appearance::shared()->setForcedScheme(scheme);

        // A meeting with notes, a transcript and earlier meetings with its customer.
        std::optional<Meeting> chosen;
        QList<PreviousMeetingNote> related;
        // Picks the first meeting that has notes, a transcript and domains, and at least one
        // related note besides itself. It computes the related notes the way the view model does:
        // the first domain only, with the meeting's own id dropped.
        for (const Meeting &meeting : allMeetings()) {
            if (meeting.meetingNotes.isEmpty() || meeting.transcript.isEmpty() || meeting.meetingCustomerDomains.isEmpty())
                continue;
            const auto previous = TestTasks::run(m_client->fetchPreviousMeetings(meeting.meetingCustomerDomains.constFirst()));
            QVERIFY(previous.succeeded());
            related.clear();
            for (const PreviousMeetingNote &note : *previous.value) {
                if (note.meetingId != meeting.id)
                    related.append(note);
            }
            if (!related.isEmpty()) {
                chosen = meeting;
                break;
            }
        }
        QVERIFY(chosen);

        AppRouter router;
        // The router is told the meeting was opened from the list, which is what the back button's
        // accessible name is checked against.
        router.showMeeting(uuidText(chosen->id), NavigationSource::meetingsList());
        auto *detail = new MeetingDetailView(uuidText(chosen->id), &router, *m_client);
        ScreenWindow shown(detail);
        QTRY_VERIFY_WITH_TIMEOUT(shownChild(detail, QStringLiteral("meetingContent")), 10000);
        QCOMPARE(shownChild(detail, QStringLiteral("backButton"))->accessibleName(), QStringLiteral("Back to Meetings"));
        QCOMPARE(shownTexts(shownChild(detail, QStringLiteral("meetingHeader")), QStringLiteral("title")),
                 QStringList{chosen->meetingTitle});
        auto *notes = shownChild<MarkdownView>(detail, QStringLiteral("notes"));
        QVERIFY(notes);
        QCOMPARE(notes->markdown(), chosen->meetingNotes);
        // One visible row for each related note computed above, and no empty-state label.
        QCOMPARE(shownChildren(detail, QStringLiteral("relatedMeeting")).size(), related.size());
        QVERIFY(!shownChild(detail, QStringLiteral("relatedMeetingsEmpty")));
        saveScreenshot(&shown.window, QStringLiteral("meeting-notes"), scheme);

        // Switches to the transcript tab, which is found by its object name.
        clickOn(shownChild(detail, QStringLiteral("Transcript")));
        const QList<TranscriptRow *> rows = shownChildren<TranscriptRow>(detail, QStringLiteral("transcriptRow"));
        QCOMPARE(rows.size(), chosen->transcript.size());
        QCOMPARE(shownTexts(rows.constFirst(), QStringLiteral("text")), QStringList{chosen->transcript.constFirst().text});
        saveScreenshot(&shown.window, QStringLiteral("meeting-transcript"), scheme);

        // An earlier meeting opens in its sheet; closing the list keeps only the header.
        clickOn(shownChild(detail, QStringLiteral("relatedMeeting")));
        auto *sheet = shownChild<RelatedMeetingSheet>(detail, QStringLiteral("relatedMeetingSheet"));
        QVERIFY(sheet);
        QCOMPARE(sheet->note().meetingId, related.constFirst().meetingId);
        saveScreenshot(&shown.window, QStringLiteral("meeting-related-sheet"), scheme);
        // The close button is round like every other sheet's: nothing drawn in its corners.
        QWidget *close = shownChild(sheet, QStringLiteral("closeSheet"));
        // Rendered onto a transparent image, so a corner pixel keeps alpha 0 only if the button
        // paints nothing there. Both opposite corners are checked, and a pixel near the top centre
        // must match the scheme's tertiary text colour.
        QImage drawn(close->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        close->render(&drawn, {}, {}, QWidget::RenderFlags());
        QCOMPARE(drawn.pixelColor(1, 1).alpha(), 0);
        QCOMPARE(drawn.pixelColor(close->width() - 2, close->height() - 2).alpha(), 0);
        QCOMPARE(drawn.pixelColor(close->width() / 2, 3).rgb(), Color::textTertiary().resolve(scheme).rgb());
        clickOn(close);
        // QTRY because the sheet may not disappear on the same event-loop turn as the click.
        QTRY_VERIFY(!shownChild(detail, QStringLiteral("relatedMeetingSheet")));
        // Clicking the header collapses the list. finishAnimations completes the collapse before
        // the checks that the rows are gone while the header stays.
        clickOn(shownChild(detail, QStringLiteral("relatedMeetingsHeader")));
        finishAnimations(detail);
        QVERIFY(!shownChild(detail, QStringLiteral("relatedMeeting")));
        QVERIFY(shownChild(detail, QStringLiteral("relatedMeetingsHeader")));
    }

    void anUnknownMeetingShowsTheErrorWithTryAgain_data() { schemes_data(); }

    void anUnknownMeetingShowsTheErrorWithTryAgain()
    {
        QFETCH(ColorScheme, scheme);
        Appearance::shared()->setForcedScheme(scheme);
        AppRouter router;
        // A fresh random id, which the backend answers with its 404 Meeting not found error.
        auto *detail = new MeetingDetailView(uuidText(QUuid::createUuid()), &router, *m_client);
        ScreenWindow shown(detail);
        QTRY_VERIFY_WITH_TIMEOUT(shownChild(detail, QStringLiteral("errorView")), 10000);
        QCOMPARE(shownTexts(detail, QStringLiteral("errorMessage")),
                 QStringList{QStringLiteral("Failed to load meeting: Client error (404): Meeting not found")});
        saveScreenshot(&shown.window, QStringLiteral("meeting-error"), scheme);

        clickOn(shownChild(detail, QStringLiteral("tryAgain")));
        // The loading view shows as soon as Try Again is clicked, before the reply arrives. The
        // same unknown id then leads back to the error view.
        QVERIFY(shownChild(detail, QStringLiteral("loadingView")));
        QTRY_VERIFY_WITH_TIMEOUT(shownChild(detail, QStringLiteral("errorView")), 10000);
    }
};

QTEST_MAIN(MeetingsBackendTest)
#include "tst_meetings_backend.moc"
