// The preparation page with a fake client: its four states, the left panel and the tabs.
#include "api/api_error.h"
#include "core/app_router.h"
#include "meetings/screen_support.h"
#include "platform/clock/timer.h"
#include "prep/meeting_prep_tabs.h"
#include "prep/meeting_prep_view.h"
#include "prep/meeting_prep_view_model.h"
#include "prep/meeting_time_line.h"
#include "prep/prep_samples.h"
#include "support/animations.h"
#include "support/fake_appearance.h"
#include "support/fake_meeting_prep_client.h"
#include "support/fake_timer_source.h"
#include "support/near_colour.h"
#include "support/recording_url_opener.h"
#include "support/screenshot.h"
#include "support/shared_image_loader.h"
#include "ui/appearance.h"
#include "ui/color.h"
#include "ui/markdown_view.h"
#include "ui/motion.h"
#include "ui/segmented_picker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

// Registers ColorScheme as a metatype so QFETCH can read the scheme column that
// addColourSchemeRows fills.
Q_DECLARE_METATYPE(ColorScheme)

namespace {

// This is the same event id that PrepSamples::prep stores as calendarEventId.
const QString kEvent = QStringLiteral("evt-1");

// A page on its own window, with fake clients and timers, opened from the home screen.
struct PrepPage
{
    // Members are built in the order declared, so the clients, timers and router exist before the
    // page is given them. They are destroyed in reverse order, so the window goes first.
    FakeMeetingPrepClient prepClient;
    FakeMeetingsClient meetingsClient;
    FakeTimerSource timers;
    AppRouter router;
    // The raw pointer is deleted directly by aPageGoneDuringAFetchIsLeftAlone to leave replies
    // outstanding.
    MeetingPrepView *page;
    std::unique_ptr<ScreenWindow> shown;

    // The route to the preparation is set from the home screen before the page is built. settle()
    // then lets the page send its first fetch, which loadingWorkingAndError counts as exactly one
    // call.
    PrepPage()
    {
        router.showMeetingPrep(kEvent, NavigationSource::home());
        page = new MeetingPrepView(kEvent, &router, {prepClient, meetingsClient, timers});
        shown = std::make_unique<ScreenWindow>(page);
        settle();
    }

    // Replies to the most recent call on the preparation client, so at least one call must be
    // outstanding. Settling afterwards lets the page rebuild for the new state.
    void answer(const MeetingPrepData &prep)
    {
        prepClient.calls.last().reply.answer(prep);
        settle();
    }
};

// The wrapped text of a state view has room for all its lines.
bool wholeTextShown(QWidget *page, const QString &name)
{
    // False when the child is missing or is not a QLabel. Otherwise the label must be at least as
    // tall as its wrapped text needs at its current width.
    auto *label = qobject_cast<QLabel *>(shownChild(page, name));
    return label && label->height() >= label->heightForWidth(label->width());
}

// Fills the fields the tabs read (deal status, talking points, meetings summary, notes recap), so
// these tabs show content instead of their empty state. It also gives the first participant a role
// and a LinkedIn link.
LLMResearchResultForCompany researched(const QString &name, const QString &domain)
{
    LLMResearchResultForCompany company = PrepSamples::company(name, domain);
    company.estimatedDealStatus = QStringLiteral("Negotiation");
    company.talkingPointsAndTips = QStringLiteral("- Ask about the rollout in ") + name;
    company.previousMeetingsSummary = QStringLiteral("Two calls so far.");
    company.notesRecap = QStringLiteral("Pricing was discussed.");
    company.participantResearch.first().participantRole = QStringLiteral("VP Sales");
    company.participantResearch.first().participantLinkedinUrl = QStringLiteral("https://www.linkedin.com/in/dana");
    return company;
}

// Each note gets a fresh meeting id and a fixed start time in UTC.
PreviousMeetingNote note(const QString &title, const QString &type)
{
    PreviousMeetingNote value;
    value.meetingId = QUuid::createUuid();
    value.meetingTitle = title;
    value.startTimestampUtc = QDateTime(QDate(2026, 2, 10), QTime(15, 0), Qt::UTC);
    value.meetingNotes = QStringLiteral("## Notes");
    value.meetingType = type;
    return value;
}

} // namespace

class MeetingPrepScreensTest : public QObject
{
    Q_OBJECT

    // What the views share in the app: the appearance and an image loader (fetching nothing here).
    FakeAppearance m_appearance;
    SharedImageLoader m_images;

private Q_SLOTS:
    // US English makes times such as "3:30 PM" in the time-line checks come out the same on every
    // machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Clears any forced scheme, so a later test does not inherit the scheme of the previous data
    // row.
    void cleanup() { Appearance::shared()->setForcedScheme(std::nullopt); }

    void schemes_data() { addColourSchemeRows(); }

    void loadingWorkingAndError_data() { schemes_data(); }

    // Walks one page through loading, creating and error, saving a screenshot of each state in
    // each colour scheme.
    void loadingWorkingAndError()
    {
        QFETCH(ColorScheme, scheme);
        Appearance::shared()->setForcedScheme(scheme);
        PrepPage prep;
        QVERIFY(shownChild(prep.page, QStringLiteral("loadingView")));
        QCOMPARE(prep.prepClient.calls.size(), 1);
        saveScreenshot(&prep.shown->window, QStringLiteral("prep-loading"), scheme);

        // isBeingCreated = true moves the page from loading to the creating view.
        prep.answer(PrepSamples::prep(true));
        QVERIFY(shownChild(prep.page, QStringLiteral("creatingView")));
        QVERIFY(wholeTextShown(prep.page, QStringLiteral("workingText")));
        saveScreenshot(&prep.shown->window, QStringLiteral("prep-creating"), scheme);

        // A poll that finds the preparation gone ends with its error.
        prep.timers.timer(prep.timers.count() - 1)->fire();
        // The poll timer is the last one the page made, so index count() - 1 is used. Firing it
        // issues a second fetch, and this reply ends that fetch with a 404 client error.
        prep.prepClient.calls.last().reply.fail(APIError::clientError(404, QStringLiteral("gone")));
        settle();
        QVERIFY(shownChild(prep.page, QStringLiteral("errorView")));
        QCOMPARE(shownTexts(prep.page, QStringLiteral("errorMessage")), QStringList{"No meeting prep found for this event."});
        QVERIFY(wholeTextShown(prep.page, QStringLiteral("errorMessage")));
        saveScreenshot(&prep.shown->window, QStringLiteral("prep-error"), scheme);
    }

    // The creating view's title stands 12 above its text; participant rows lie 8 apart; the company
    // picker keeps the arrow pointer, as nothing on the page answers a mere hover.
    void spacingsAndPointer()
    {
        PrepPage prep;
        prep.answer(PrepSamples::prep(true));
        QWidget *title = shownChild(prep.page, QStringLiteral("workingTitle"));
        QWidget *text = shownChild(prep.page, QStringLiteral("workingText"));
        QVERIFY(title && text);
        // mapTo with QPoint(0, height) gives the title's bottom edge, so the difference is the gap
        // between the title's bottom and the text's top.
        QCOMPARE(text->mapTo(prep.page, QPoint()).y() - title->mapTo(prep.page, QPoint(0, title->height())).y(), 12);

        LLMResearchResultForCompany first = researched(QStringLiteral("Contoso"), QStringLiteral("contoso.example"));
        first.participantResearch.append(
            PrepSamples::participant(QStringLiteral("Lee Park"), QStringLiteral("lee@contoso.example")));
        // Firing the poll first makes a new call, so the answer below replaces the creating state
        // with the finished research.
        prep.timers.timer(prep.timers.count() - 1)->fire();
        prep.answer(PrepSamples::prep(
            false, {first, researched(QStringLiteral("Fabrikam"), QStringLiteral("fabrikam.example"))}));
        // Only the first company's participants are listed: its two people give two rows.
        const QList<QWidget *> rows = shownChildren(prep.page, QStringLiteral("participantRow"));
        QCOMPARE(rows.size(), 2);
        // The gap is the second row's top minus the first row's bottom.
        QCOMPARE(rows[1]->mapTo(prep.page, QPoint()).y() - rows[0]->mapTo(prep.page, QPoint(0, rows[0]->height())).y(),
                 8);
        QWidget *picker = shownChild(prep.page, QStringLiteral("companyPicker"));
        QVERIFY(picker);
        QCOMPARE(picker->cursor().shape(), Qt::ArrowCursor);
    }

    void leftPanelFollowsTheFirstCompanyAndThePickerOnlyTheTabs_data() { schemes_data(); }

    void leftPanelFollowsTheFirstCompanyAndThePickerOnlyTheTabs()
    {
        QFETCH(ColorScheme, scheme);
        Appearance::shared()->setForcedScheme(scheme);
        PrepPage prep;
        RecordingUrlOpener browser;
        // Fabrikam is only reachable through the picker. Its upper-case-scheme domain should never
        // reach the left panel, which stays on the first company.
        LLMResearchResultForCompany upper = researched(QStringLiteral("Fabrikam"), QStringLiteral("HTTP://fabrikam.example"));
        prep.answer(PrepSamples::prep(false, {researched(QStringLiteral("Contoso"), QStringLiteral("contoso.example")), upper}));
        QVERIFY(shownChild(prep.page, QStringLiteral("prepContent")));
        // The sample meeting runs 15:00 to 16:30, hence " (90m)".
        QVERIFY(shownTexts(prep.page, QStringLiteral("timeLine")).value(0).endsWith(QStringLiteral(" (90m)")));
        QCOMPARE(prep.meetingsClient.previousMeetingCalls.size(), 1);
        // Related meetings are asked for once, and only for the first company's domain.
        QCOMPARE(prep.meetingsClient.previousMeetingCalls[0].companyDomain, QStringLiteral("contoso.example"));

        // The second company changes the tab content only.
        auto *picker = qobject_cast<SegmentedPicker *>(shownChild(prep.page, QStringLiteral("companyPicker")));
        QVERIFY(picker);
        QCOMPARE(picker->segments(), (QStringList{"Contoso", "Fabrikam"}));
        // Titled "Company", before the segments.
        QCOMPARE(shownTexts(prep.page, QStringLiteral("companyPickerTitle")), QStringList{QStringLiteral("Company")});
        QVERIFY(shownChild(prep.page, QStringLiteral("companyPickerTitle"))->geometry().right()
                < picker->geometry().left());
        QCOMPARE(picker->currentIndex(), 0);
        // Clicking three quarters of the way across lands on the right-hand segment, Fabrikam.
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() * 3 / 4, picker->height() / 2));
        settle();
        // Once laid out, the left panel gives each of its parts the room it asks for.
        QVERIFY(settleLayouts(&prep.shown->window));
        // For each part, the height it was given must reach its minimum size hint; the failure
        // message names the part and its height.
        for (const char *part : {"website", "participantsHeader", "linkedIn", "relatedMeetingsHeader"}) {
            QWidget *shown = shownChild(prep.page, QString::fromLatin1(part));
            QVERIFY2(shown && shown->height() >= shown->minimumSizeHint().height(),
                     qPrintable(QStringLiteral("%1 cut to %2 px").arg(QString::fromLatin1(part)).arg(shown ? shown->height() : 0)));
        }
        saveScreenshot(&prep.shown->window, QStringLiteral("prep-two-companies"), scheme);
        clickOn(shownChild(prep.page, QStringLiteral("Talking Points")));
        QCOMPARE(shownChild(prep.page, QStringLiteral("talkingPoints"))->findChild<MarkdownView *>()->markdown(),
                 QStringLiteral("- Ask about the rollout in Fabrikam"));
        // The selected index moves to 1, while the website still names the first company.
        QCOMPARE(prep.page->selectedCompanyIndex(), 1);
        QCOMPARE(shownChild(prep.page, QStringLiteral("website"))->accessibleName(), QStringLiteral("contoso.example"));

        // The website of a plain domain goes over https; links open only on http and https.
        clickOn(shownChild(prep.page, QStringLiteral("website")));
        // contoso.example has no scheme, so the page prefixes https.
        QCOMPARE(browser.opened(), (QList<QUrl>{QUrl(QStringLiteral("https://contoso.example"))}));

        // Participants close to their header.
        QCOMPARE(shownChildren(prep.page, QStringLiteral("participantRow")).size(), 1);
        // The chevron collapses the section: the section stays shown and its rows go.
        clickOn(shownChild(shownChild(prep.page, QStringLiteral("participantsSection")), QStringLiteral("chevron")));
        QVERIFY(shownChild(prep.page, QStringLiteral("participantsSection")));
        QCOMPARE(shownChildren(prep.page, QStringLiteral("participantRow")).size(), 0);

        // Related meetings appear once loaded; the tab chosen stays in the route.
        prep.meetingsClient.previousMeetingCalls[0].reply.answer({note(QStringLiteral("Discovery"), QStringLiteral("discovery_call"))});
        settle();
        QCOMPARE(shownChildren(prep.page, QStringLiteral("relatedMeeting")).size(), 1);
        // The tab picked by the click is kept in the router's meeting-prep route.
        QCOMPARE(prep.router.meetingPrep()->selectedTab, PrepTab::talkingPoints);
        QVERIFY(shownChild(prep.page, QStringLiteral("talkingPoints")));
    }

    // A pressed tab changes the strip with the default animation (0.35 s, ease-in-out): the old
    // tab's mark goes as the new one's comes, the other tabs stay still. A route that changes
    // otherwise moves the mark at once.
    void aPressedTabMovesTheStripsMark()
    {
        PrepPage prep;
        prep.answer(
            PrepSamples::prep(false, {researched(QStringLiteral("Contoso"), QStringLiteral("contoso.example"))}));
        // Finishes the animations from the first layout, so only those started by the click are
        // counted below.
        finishAnimations(&prep.shown->window);
        QWidget *strip = shownChild(prep.page, QStringLiteral("tabStrip"));
        QVERIFY(strip);
        QVERIFY(activeAnimations(strip).isEmpty());

        clickOn(shownChild(strip, QStringLiteral("Talking Points")));
        QCOMPARE(prep.router.meetingPrep()->selectedTab, PrepTab::talkingPoints);
        const QList<QAbstractAnimation *> changes = activeAnimations(strip);
        // Two animations run: one fades the Overview tab's mark and the other brings in the
        // Talking Points mark.
        QCOMPARE(changes.size(), 2);
        for (QAbstractAnimation *change : changes) {
            QCOMPARE(change->duration(), 350);
            QCOMPARE(qobject_cast<QVariantAnimation *>(change)->easingCurve(), Motion::easeInOut());
            // Each animation's parent belongs to a tab, so its grandparent identifies which tab is
            // changing.
            const QObject *tab = change->parent()->parent();
            QVERIFY(tab == shownChild(strip, QStringLiteral("Overview"))
                    || tab == shownChild(strip, QStringLiteral("Talking Points")));
        }
        finishAnimations(strip);
        QVERIFY(activeAnimations(strip).isEmpty());

        // A tab set through the router, not by a press, must switch the content with no animation
        // left running.
        prep.router.setPrepTab(PrepTab::customerDetails);
        settle();
        QVERIFY(shownChild(prep.page, QStringLiteral("companyResearch")));
        QVERIFY(activeAnimations(strip).isEmpty());
    }

    // QUrl lower-cases the scheme, so HTTP becomes http. A host that only starts with "http" has
    // no scheme of its own and gets https.
    void aDomainWithItsOwnSchemeOpensAsGiven_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("opened");
        QTest::newRow("https") << "https://contoso.example" << "https://contoso.example";
        QTest::newRow("upper-case http") << "HTTP://contoso.example" << "http://contoso.example";
        QTest::newRow("http-prefixed host") << "httpbin.example" << "https://httpbin.example";
    }

    void aDomainWithItsOwnSchemeOpensAsGiven()
    {
        QFETCH(QString, domain);
        QFETCH(QString, opened);
        PrepPage prep;
        RecordingUrlOpener browser;
        prep.answer(PrepSamples::prep(false, {researched(QStringLiteral("Contoso"), domain)}));
        clickOn(shownChild(prep.page, QStringLiteral("website")));
        QCOMPARE(browser.opened(), (QList<QUrl>{QUrl(opened)}));
    }

    void tabsShowTheirResearchOrTheirEmptyState()
    {
        MeetingPrepData prep = PrepSamples::prep();
        // A tab shows its research when the named section exists and holds no emptyState child.
        const auto shows = [&](PrepTab tab, const QString &section) {
            std::unique_ptr<QWidget> content(MeetingPrepTabs::make(tab, prep, 0));
            QWidget *card = content->findChild<QWidget *>(section);
            return card && !card->findChild<QWidget *>(QStringLiteral("emptyState"));
        };
        // The plain sample has no talking points, meetings summary or notes recap, so these three
        // tabs show their empty state.
        QVERIFY(!shows(PrepTab::overviewAndTips, QStringLiteral("previousMeetingInsights")));
        QVERIFY(!shows(PrepTab::talkingPoints, QStringLiteral("talkingPoints")));
        QVERIFY(!shows(PrepTab::previousMeetings, QStringLiteral("notesRecap")));
        QVERIFY(shows(PrepTab::customerDetails, QStringLiteral("companyResearch"))); // always the Markdown
        std::unique_ptr<QWidget> overview(MeetingPrepTabs::make(PrepTab::overviewAndTips, prep, 0));
        // An empty deal status leaves out the dealStatus widget entirely.
        QVERIFY(!overview->findChild<QWidget *>(QStringLiteral("dealStatus")));

        (*prep.companySpecificResearchResults)[0].estimatedDealStatus = QStringLiteral(" ");
        std::unique_ptr<QWidget> withStatus(MeetingPrepTabs::make(PrepTab::overviewAndTips, prep, 0));
        QVERIFY(withStatus->findChild<QWidget *>(QStringLiteral("dealStatus")));

        // An index outside the results draws nothing.
        std::unique_ptr<QWidget> outside(MeetingPrepTabs::make(PrepTab::talkingPoints, prep, 1));
        QVERIFY(outside->findChildren<QWidget *>().isEmpty());
    }

    // A participant card's background cross-fades to the hovered colour over 0.2 s (ease-in-out),
    // on a test clock, and back when the pointer leaves.
    void participantCardHoverCrossFades()
    {
        // The tab is built on its own, outside a page, so the card's hover can be driven directly.
        std::unique_ptr<QWidget> overview(MeetingPrepTabs::make(PrepTab::overviewAndTips, PrepSamples::prep(), 0));
        overview->resize(700, 900);
        overview->show();
        QVERIFY(QTest::qWaitForWindowExposed(overview.get()));
        QWidget *card = overview->findChild<QWidget *>(QStringLiteral("participantCard"));
        QVERIFY(card);
        // Reads the card's own rendering at its horizontal middle, 14 px above its bottom edge.
        const auto fill = [card] { return card->grab().toImage().pixelColor(card->width() / 2, card->height() - 14); };
        const auto near = [](const QColor &a, const QColor &b) { return nearColour(a, b, 1); };
        const ColorScheme scheme = Appearance::shared()->colorScheme();
        const QColor plain = Color::cardBackground().resolve(scheme);
        const QColor hovered = Color::elevatedBackground().resolve(scheme);
        // The two colours must differ, or the fade checks below would pass whatever was drawn.
        QVERIFY(!near(plain, hovered));
        QVERIFY(near(fill(), plain));
        QEvent enter(QEvent::HoverEnter);
        QCoreApplication::sendEvent(card, &enter);
        // The animation is paused, so setCurrentTime steps it as a test clock would.
        QVariantAnimation *hover = pausedValueAnimation(card, QStringLiteral("participantHover"));
        QVERIFY(hover);
        QCOMPARE(hover->duration(), 200);
        hover->setCurrentTime(100);
        // Halfway through the 200 ms, the fill matches an even blend of the two colours.
        QVERIFY(near(fill(), Motion::blend(plain, hovered, 0.5)));
        hover->setCurrentTime(200);
        QVERIFY(near(fill(), hovered));
        QEvent leave(QEvent::HoverLeave);
        QCoreApplication::sendEvent(card, &leave);
        finishAnimations(card);
        QVERIFY(near(fill(), plain));
        QVERIFY(activeAnimations(overview.get()).isEmpty());
    }

    // Initials come from the first letters of the first two words, upper-cased. A single word
    // gives its first two letters ("Ada" to "AD"). Surrounding and repeated spaces are ignored,
    // one letter stays one letter, and empty input gives an empty string.
    void initialsAndDocumentation()
    {
        QCOMPARE(MeetingPrepTabs::initials(QStringLiteral("ada lovelace")), QStringLiteral("AL"));
        QCOMPARE(MeetingPrepTabs::initials(QStringLiteral("Ada")), QStringLiteral("AD"));
        QCOMPARE(MeetingPrepTabs::initials(QStringLiteral("  Ada   King  Lovelace ")), QStringLiteral("AK"));
        QCOMPARE(MeetingPrepTabs::initials(QStringLiteral("q")), QStringLiteral("Q"));
        QCOMPARE(MeetingPrepTabs::initials(QString()), QString());
        // A literal backslash-n becomes a newline, and a run of five newlines is cut to four.
        QCOMPARE(MeetingPrepTabs::cleanedDocumentation(QStringLiteral("One.\\nTwo.")), QStringLiteral("One.\nTwo."));
        QCOMPARE(MeetingPrepTabs::cleanedDocumentation(QStringLiteral("a\n\n\n\n\nb")), QStringLiteral("a\n\n\n\nb"));
    }

    // The length is the whole number of minutes, so 59 seconds gives 0m. An end before the start
    // gives a negative length.
    void timeLineLength()
    {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QDateTime start(QDate(2026, 3, 5), QTime(15, 0));
        QVERIFY(meetingTimeLine(start, start.addSecs(90 * 60), english).endsWith(QStringLiteral(" (90m)")));
        QVERIFY(meetingTimeLine(start, start.addSecs(59), english).endsWith(QStringLiteral(" (0m)")));
        QVERIFY(meetingTimeLine(start, start.addSecs(-15 * 60), english).endsWith(QStringLiteral(" (-15m)")));
        // In US English the full line is the start time, a dash, the end time and the length, e.g.
        // 15:30 to 16:15 gives "(45m)".
        QCOMPARE(meetingTimeLine(QDateTime(QDate(2026, 3, 5), QTime(15, 30)), QDateTime(QDate(2026, 3, 5), QTime(16, 15)), english),
                 QStringLiteral("3:30 PM - 4:15 PM (45m)"));
    }

    // The earlier meetings arrive while the user reads: their section fills in, and the tab the
    // user scrolled down and the control the keyboard is on stay where they were.
    void relatedMeetingsArriveWithoutMovingThePage()
    {
        PrepPage prep;
        LLMResearchResultForCompany company = researched(QStringLiteral("Contoso"), QStringLiteral("contoso.example"));
        QStringList points;
        // Eighty points make the tab tall enough to scroll at least 400 px.
        for (int point = 1; point <= 80; ++point)
            points.append(QStringLiteral("- Talking point %1 about the rollout").arg(point));
        company.talkingPointsAndTips = points.join(QLatin1Char('\n'));
        prep.answer(PrepSamples::prep(false, {company}));
        QWidget &window = prep.shown->window;
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        clickOn(shownChild(shownChild(prep.page, QStringLiteral("tabStrip")), QStringLiteral("Talking Points")));
        finishAnimations(&window);

        // Scrolled down by the wheel, the keyboard on the company's website.
        auto *tab = shownChild<QScrollArea>(prep.page, QStringLiteral("tabContent"));
        QVERIFY(tab);
        QWidget *viewport = tab->viewport();
        // Sends at most ten wheel notches, each one step down (-120), stopping once the bar
        // reaches 400.
        for (int notch = 0; notch < 10 && tab->verticalScrollBar()->value() < 400; ++notch) {
            const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        }
        const int scrolled = tab->verticalScrollBar()->value();
        QVERIFY2(scrolled >= 400, qPrintable(QString::number(scrolled)));
        QWidget *website = shownChild(prep.page, QStringLiteral("website"));
        QVERIFY(website);
        // Presses Tab at most twenty times, from the focused widget or else the window, until the
        // website holds the keyboard focus.
        for (int press = 0; press < 20 && QApplication::focusWidget() != website; ++press)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), website);

        // The related-meetings call is still unanswered while the user scrolls and tabs, and is
        // answered only here.
        QCOMPARE(prep.meetingsClient.previousMeetingCalls.size(), 1);
        prep.meetingsClient.previousMeetingCalls[0].reply.answer(
            {note(QStringLiteral("Kick-off"), QStringLiteral("discovery_call")),
             note(QStringLiteral("Pricing"), QString())});
        settle();

        QCOMPARE(shownChildren<QWidget>(prep.page, QStringLiteral("relatedMeeting")).size(), 2);
        // The same scroll area must still be in place, not a rebuilt one, or the scroll position
        // would have been lost.
        QCOMPARE(shownChild<QScrollArea>(prep.page, QStringLiteral("tabContent")), tab);
        QCOMPARE(tab->verticalScrollBar()->value(), scrolled);
        QCOMPARE(QApplication::focusWidget(), website);
    }

    // The page going away while its poll and its related-meetings load are out: the late replies
    // touch nothing.
    void aPageGoneDuringAFetchIsLeftAlone()
    {
        PrepPage prep;
        prep.answer(PrepSamples::prep(true));
        // The poll makes the second call, which is still unanswered when the page is deleted.
        prep.timers.timer(prep.timers.count() - 1)->fire();
        QCOMPARE(prep.prepClient.calls.size(), 2);
        delete prep.page;
        // Answering after the page is gone must not touch it; the test passes when nothing breaks.
        prep.prepClient.calls[1].reply.answer(PrepSamples::prep());

        // A second page checks the same for a related-meetings reply that arrives after deletion.
        PrepPage loaded;
        loaded.answer(PrepSamples::prep());
        delete loaded.page;
        loaded.meetingsClient.previousMeetingCalls[0].reply.answer({note(QStringLiteral("Late"), QString())});
    }
};

// QTEST_MAIN creates a QApplication, which the widget tests need.
QTEST_MAIN(MeetingPrepScreensTest)
#include "tst_meeting_prep_screens.moc"
