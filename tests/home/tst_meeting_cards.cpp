// The home screen's meeting cards: what they show and where their buttons lead.
#include "api/json_writer.h"
#include "core/app_router.h"
#include "home/meeting_cards.h"
#include "support/fake_appearance.h"
#include "support/recording_url_opener.h"
#include "ui/elided_label.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <ctime>

namespace {

// The times are fixed in UTC, 14:00 to 14:45 on March 5. With the test's time zone and locale this
// reads "2:00 PM – 2:45 PM", and the date badge reads MAR and 05.
CalendarEvent calendarEvent(MeetingPlatform platform = MeetingPlatform::zoom)
{
    CalendarEvent event;
    event.eventId = QStringLiteral("evt-1");
    event.eventTitle = QStringLiteral("Intro call with Contoso Retail");
    event.startTimestampUtc = QDateTime(QDate(2026, 3, 5), QTime(14, 0), Qt::UTC);
    event.endTimestampUtc = QDateTime(QDate(2026, 3, 5), QTime(14, 45), Qt::UTC);
    event.meetingApp = platform;
    return event;
}

// Each call creates a new random identifier. Only the title varies between tests, and the times
// read 9:30 AM to 10:00 AM in February.
Meeting recordedMeeting(const QString &title)
{
    Meeting meeting;
    meeting.id = QUuid::createUuid();
    meeting.meetingTitle = title;
    meeting.startTimestampUtc = QDateTime(QDate(2026, 2, 7), QTime(9, 30), Qt::UTC);
    meeting.endTimestampUtc = QDateTime(QDate(2026, 2, 7), QTime(10, 0), Qt::UTC);
    meeting.meetingApplication = MeetingPlatform::microsoftTeams;
    return meeting;
}

// The title label is expected to exist; findChild's result is used without a check.
QString titleOf(const QWidget &card)
{
    return card.findChild<ElidedLabel *>(QStringLiteral("title"))->text();
}

// A card without a time label yields an empty string, which the "no end" row expects.
QString timeRangeOf(const QWidget &card)
{
    const auto *range = card.findChild<QLabel *>(QStringLiteral("timeRange"));
    return range ? range->text() : QString();
}

} // namespace

// Lets the data table's column and QFETCH carry MeetingPlatform values.
Q_DECLARE_METATYPE(MeetingPlatform)

class MeetingCardsTest : public QObject
{
    Q_OBJECT

private:
    FakeAppearance m_appearance{ColorScheme::light};
    // The router is shared by all tests. Those that navigate call goBack at the end, so the next
    // test's history checks start from the same place.
    AppRouter m_router;

private Q_SLOTS:
    void initTestCase()
    {
        // The process time zone and the default locale are both fixed, so time ranges and month
        // names format the same on every machine.
        qputenv("TZ", "UTC");
        tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void appChips_data()
    {
        QTest::addColumn<MeetingPlatform>("platform");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("name");
        // Teams is the only platform with its own symbol. The other three share the video symbol.
        QTest::newRow("Google Meet") << MeetingPlatform::googleMeet << "video.fill" << "Google Meet";
        QTest::newRow("Zoom") << MeetingPlatform::zoom << "video.fill" << "Zoom";
        QTest::newRow("Teams") << MeetingPlatform::microsoftTeams << "person.2.fill" << "Microsoft Teams";
        QTest::newRow("other") << MeetingPlatform::other << "video.fill" << "Other";
    }

    void appChips()
    {
        QFETCH(MeetingPlatform, platform);
        QFETCH(QString, symbol);
        QFETCH(QString, name);
        CalendarEventCard card(calendarEvent(platform), CalendarEventCard::Variant::upcoming, &m_router);
        const auto *chip = card.findChild<MeetingAppChip *>();
        QCOMPARE(chip->symbol(), symbol);
        QCOMPARE(chip->name(), name);
    }

    void eventCardContents_data()
    {
        QTest::addColumn<bool>("external");
        QTest::addColumn<std::optional<QString>>("joinHref");
        QTest::addColumn<bool>("hasEnd");
        QTest::addColumn<bool>("prepShown");
        QTest::addColumn<bool>("joinShown");
        QTest::addColumn<QString>("timeRange");
        const QString range = QStringLiteral("2:00 PM – 2:45 PM");
        // The Prep button follows the external flag alone: the last row is external without a link
        // and still shows it. Join appears only with a non-empty link.
        QTest::newRow("external with link") << true << std::optional<QString>(QStringLiteral("https://zoom.us/j/1")) << true << true
                                            << true << range;
        QTest::newRow("internal") << false << std::optional<QString>() << true << false << false << range;
        // An optional holding an empty string shows no join button, the same as having no link at
        // all.
        QTest::newRow("empty link") << false << std::optional<QString>(QString()) << true << false << false << range;
        QTest::newRow("no end: no time row") << true << std::optional<QString>() << false << true << false << QString();
    }

    void eventCardContents()
    {
        QFETCH(bool, external);
        QFETCH(std::optional<QString>, joinHref);
        QFETCH(bool, hasEnd);
        QFETCH(bool, prepShown);
        QFETCH(bool, joinShown);
        QFETCH(QString, timeRange);
        CalendarEvent event = calendarEvent();
        event.isExternalMeeting = external;
        event.joinMeetingHref = joinHref;
        // A valid address sits in meetingUrl in every row, so the join button can depend only on
        // joinMeetingHref.
        event.meetingUrl = QStringLiteral("https://zoom.us/j/1"); // never read by the cards
        // Without an end there is no time label at all, rather than a range with a blank end.
        if (!hasEnd)
            event.endTimestampUtc.reset();
        // Both variants must show the same title, time range and buttons.
        for (const auto variant : {CalendarEventCard::Variant::ongoing, CalendarEventCard::Variant::upcoming}) {
            CalendarEventCard card(event, variant, &m_router);
            QCOMPARE(titleOf(card), event.eventTitle);
            QCOMPARE(timeRangeOf(card), timeRange);
            QCOMPARE(card.findChild<QPushButton *>(QStringLiteral("Prep")) != nullptr, prepShown);
            QCOMPARE(card.findChild<QPushButton *>(QStringLiteral("joinNow")) != nullptr, joinShown);
        }
    }

    void ongoingAndUpcomingLooks()
    {
        const CalendarEvent event = calendarEvent();
        CalendarEventCard ongoing(event, CalendarEventCard::Variant::ongoing, &m_router);
        QVERIFY(ongoing.findChild<LiveBadge *>());
        QVERIFY(!ongoing.findChild<DateBadge *>());
        CalendarEventCard upcoming(event, CalendarEventCard::Variant::upcoming, &m_router);
        QVERIFY(!upcoming.findChild<LiveBadge *>());
        const auto *badge = upcoming.findChild<DateBadge *>();
        // The month is upper-case English and the day has two digits.
        QCOMPARE(badge->month(), QStringLiteral("MAR"));
        QCOMPARE(badge->day(), QStringLiteral("05"));
        QCOMPARE(upcoming.cardId(), QStringLiteral("evt-1"));
    }

    void prepOpensThePreparationFromHome()
    {
        CalendarEvent event = calendarEvent();
        event.isExternalMeeting = true;
        CalendarEventCard card(event, CalendarEventCard::Variant::upcoming, &m_router);
        card.findChild<QPushButton *>(QStringLiteral("Prep"))->click();
        // Prep opens the preparation for this event on the overview-and-tips tab, with home
        // recorded as the place it came from.
        QCOMPARE(m_router.meetingPrep()->calendarEventId, QStringLiteral("evt-1"));
        QCOMPARE(m_router.meetingPrep()->selectedTab, PrepTab::overviewAndTips);
        QCOMPARE(m_router.navigationHistory().constLast(), NavigationSource::home());
        m_router.goBack();
    }

    // Web addresses and the meeting applications' own join links leave the app; nothing else
    // does, whatever the calendar says.
    void joinOpensWebAndMeetingAppLinks_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://meet.google.com/abc-defg-hij" << true;
        QTest::newRow("http") << "http://teams.example/l/meetup-join/1" << true;
        QTest::newRow("zoommtg") << "zoommtg://zoom.us/join?action=join&confno=123456789" << true;
        QTest::newRow("zoomus") << "zoomus://zoom.us/join?confno=1&pwd=abc" << true;
        QTest::newRow("msteams") << "msteams:/l/meetup-join/19%3Ameeting_abc%40thread.v2/0" << true;
        QTest::newRow("webex") << "webex://meet?sip=room@example.webex.com" << true;
        // A meeting-app scheme with nothing after the colon is refused.
        QTest::newRow("bare meeting app") << "zoommtg:" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("smb") << "smb://fileserver/share/run.exe" << false;
        QTest::newRow("ssh") << "ssh://host.example" << false;
        // The app's own scheme is refused like any other scheme outside the allowed set.
        QTest::newRow("own scheme") << "verbalo://oauth/callback?code=1" << false;
        QTest::newRow("no address") << "call me maybe" << false;
        // An address with a space in the host and a malformed percent escape is refused although
        // its scheme is https.
        QTest::newRow("broken") << "https://exa mple.com/%zz" << false;
    }

    void joinOpensWebAndMeetingAppLinks()
    {
        QFETCH(QString, href);
        QFETCH(bool, opened);
        // Collects the addresses the card asks to open, so nothing leaves the test.
        RecordingUrlOpener browser;
        CalendarEvent event = calendarEvent();
        event.joinMeetingHref = href;
        CalendarEventCard card(event, CalendarEventCard::Variant::ongoing, &m_router);
        card.findChild<QPushButton *>(QStringLiteral("joinNow"))->click();
        QCOMPARE(browser.opened().size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(browser.opened().constFirst().toString(), href);
    }

    void recordedMeetingCard()
    {
        const Meeting meeting = recordedMeeting(QString());
        RecordedMeetingCard card(meeting, &m_router);
        // An empty title is replaced with "Untitled Meeting". The line below shows that a single
        // space is kept as given.
        QCOMPARE(titleOf(card), QStringLiteral("Untitled Meeting"));
        QCOMPARE(timeRangeOf(card), QStringLiteral("9:30 AM – 10:00 AM"));
        QCOMPARE(card.findChild<MeetingAppChip *>()->name(), QStringLiteral("Microsoft Teams"));
        QCOMPARE(card.findChild<DateBadge *>()->month(), QStringLiteral("FEB"));
        QVERIFY(!card.findChild<LiveBadge *>());
        QCOMPARE(titleOf(RecordedMeetingCard(recordedMeeting(QStringLiteral(" ")), &m_router)), QStringLiteral(" "));

        // The detail page gets the identifier in upper case, as the card knows it.
        const QString upperCase = JsonWriting::uuidText(meeting.id);
        QCOMPARE(card.cardId(), upperCase);
        card.findChild<QPushButton *>(QStringLiteral("Meeting Summary"))->click();
        QCOMPARE(m_router.selectedMeeting()->meetingId, upperCase);
        QCOMPARE(m_router.navigationHistory().constLast(), NavigationSource::home());
        m_router.goBack();
    }

    // A very long title ends with an ellipsis on one line: the card stays as compact as with a
    // short one, whatever the width it is given.
    void aLongTitleKeepsTheCardCompact_data()
    {
        QTest::addColumn<bool>("event");
        QTest::newRow("event card") << true;
        QTest::newRow("recorded meeting card") << false;
    }

    void aLongTitleKeepsTheCardCompact()
    {
        QFETCH(bool, event);
        // Each window owns its layout and card, and both get the same 820 by 600 size. The stretch
        // keeps the card at its own height instead of filling the window.
        const auto cardIn = [&](QWidget &window, const QString &title) -> QWidget * {
            auto *column = new QVBoxLayout(&window);
            QWidget *card = nullptr;
            if (event) {
                CalendarEvent value = calendarEvent();
                value.eventTitle = title;
                value.isExternalMeeting = true;
                card = new CalendarEventCard(value, CalendarEventCard::Variant::upcoming, &m_router);
            } else {
                card = new RecordedMeetingCard(recordedMeeting(title), &m_router);
            }
            column->addWidget(card);
            column->addStretch();
            window.resize(820, 600);
            window.show();
            return card;
        };
        QWidget shortWindow;
        QWidget *shortCard = cardIn(shortWindow, QStringLiteral("Intro call"));
        QWidget longWindow;
        // A thousand wide characters are far wider than any card the window can give.
        QWidget *longCard = cardIn(longWindow, QString(1000, QLatin1Char('w')));
        QVERIFY(QTest::qWaitForWindowExposed(&longWindow));
        QCOMPARE(longCard->height(), shortCard->height());
        QCOMPARE(longCard->width(), shortCard->width());
        auto *title = longCard->findChild<ElidedLabel *>(QStringLiteral("title"));
        // The label is narrower than its full text, so the title is cut rather than wrapped or
        // widened. The tool tip carries the text in full.
        QVERIFY(title->width() < title->fontMetrics().horizontalAdvance(title->text()));
        QVERIFY(title->toolTip().contains(title->text()));
    }

    void highlightFollowsTheScreen()
    {
        CalendarEventCard card(calendarEvent(), CalendarEventCard::Variant::upcoming, &m_router);
        // Each hover signal carries the card's identifier and whether the pointer is over it.
        QSignalSpy hover(&card, &HomeCard::hoverChanged);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&card, &enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&card, &leave);
        // Entering and then leaving gives exactly two signals: true, then false.
        QCOMPARE(hover.size(), 2);
        QCOMPARE(hover.at(0).at(0).toString(), QStringLiteral("evt-1"));
        QCOMPARE(hover.at(0).at(1).toBool(), true);
        QCOMPARE(hover.at(1).at(1).toBool(), false);
        // The screen decides; the card only shows it.
        QVERIFY(!card.isHighlighted());
        card.setHighlighted(true);
        QVERIFY(card.fill().light() == QColor(0xEC, 0xEC, 0xEC));
        card.setHighlighted(false);
        QVERIFY(card.fill().light() == QColor(0xF2, 0xF2, 0xF2));
    }
};

QTEST_MAIN(MeetingCardsTest)
#include "tst_meeting_cards.moc"
