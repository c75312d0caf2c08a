/*
 * Tests how AppRouter moves between the root tabs, meeting pages and prep pages, how it keeps the
 * back trail and its label, and in what order its change signals fire. Each navigation script is a
 * list of text steps. run() hands each step to the router, and describe() flattens what is visible
 * into one line that is compared with the expected text. Each scripted row also checks the
 * router's invariants: isShowingDetail matches an open page, a meeting and a prep page are never
 * open together, and with no page open the history is empty. The tab-text helpers are checked for
 * exact, case-sensitive round trips.
 */
#include "core/app_router.h"

#include <QSignalSpy>
#include <QTest>

// Registering NavigationSource with the meta-type system lets backLabels_data use it as a QTest
// column and lets backLabels read it with QFETCH.
Q_DECLARE_METATYPE(NavigationSource)

namespace {

// A step of a navigation script, written as text so the tables stay readable:
// "tab:<text>", "meeting:<id>:<from>", "prep:<id>:<from>", "back". <from> is "home",
// "list", "detail=<id>" or "prep=<id>".
NavigationSource sourceFrom(const QString &text)
{
    if (text == QLatin1String("home"))
        return NavigationSource::home();
    if (text == QLatin1String("list"))
        return NavigationSource::meetingsList();
    // mid(7) drops the seven characters of "detail=", so "detail=M1" gives the meeting id M1.
    if (text.startsWith(QLatin1String("detail=")))
        return NavigationSource::meetingDetail(text.mid(7));
    // Any other text is read as "prep=<id>". mid(5) drops the five characters of "prep=", so
    // "prep=E1" gives the event id E1.
    return NavigationSource::meetingPrep(text.mid(5));
}

// Applies the steps in order to one router, so later steps see the state that earlier ones left. A
// "preptab" step always switches to PrepTab::customerDetails, and prep steps always open on
// overviewAndTips. An unknown step records a failure through QFAIL.
void run(AppRouter &router, const QStringList &steps)
{
    for (const QString &step : steps) {
        // Splitting on ':' gives "meeting:M1:prep=E1" the parts meeting, M1 and prep=E1, so ids
        // and tab texts in scripts cannot contain a colon.
        const QStringList parts = step.split(u':');
        // The tab optional is dereferenced without a check, so a "tab:" step must name a text that
        // mainLayoutTabFromText knows.
        if (parts[0] == QLatin1String("tab"))
            router.selectTab(*mainLayoutTabFromText(parts[1]));
        else if (parts[0] == QLatin1String("meeting"))
            router.showMeeting(parts[1], sourceFrom(parts[2]));
        else if (parts[0] == QLatin1String("prep"))
            router.showMeetingPrep(parts[1], sourceFrom(parts[2]), PrepTab::overviewAndTips);
        else if (parts[0] == QLatin1String("back"))
            router.goBack();
        else if (parts[0] == QLatin1String("preptab"))
            router.setPrepTab(PrepTab::customerDetails);
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

// The visible state in one line: "<tab> meeting=<id>|prep=<id>/<tab index>|- [trail] label".
QString describe(const AppRouter &router)
{
    QString page = QStringLiteral("-");
    if (router.selectedMeeting())
        page = QStringLiteral("meeting=") + router.selectedMeeting()->meetingId;
    // Checked after the meeting, so if both were set the prep page would be shown. sequences()
    // verifies separately that both are never set together.
    if (router.meetingPrep())
        page = QStringLiteral("prep=%1/%2").arg(router.meetingPrep()->calendarEventId).arg(int(router.meetingPrep()->selectedTab));
    QStringList trail;
    // Entries are printed in history order, the first pushed first. Meeting M1 opened from home,
    // then prep E1 opened from that meeting, gives "home,detail=M1".
    for (const NavigationSource &source : router.navigationHistory()) {
        switch (source.kind()) {
        case NavigationSource::Kind::home:
            trail << QStringLiteral("home");
            break;
        case NavigationSource::Kind::meetingsList:
            trail << QStringLiteral("list");
            break;
        case NavigationSource::Kind::meetingDetail:
            trail << QStringLiteral("detail=") + source.meetingId();
            break;
        case NavigationSource::Kind::meetingPrep:
            trail << QStringLiteral("prep=") + source.eventId();
            break;
        }
    }
    // For example, that state reads "home prep=E1/0 [home,detail=M1] Back to Meeting".
    return QStringLiteral("%1 %2 [%3] %4")
        .arg(mainLayoutTabText(router.rootTab()), page, trail.join(u','), router.backLabel());
}

} // namespace

class TestAppRouter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A new router is on the home tab with no page, an empty trail and the bare label "Back".
    void startsOnHomeWithNothingOpen()
    {
        AppRouter router;
        QCOMPARE(describe(router), QStringLiteral("home - [] Back"));
        QVERIFY(!router.isShowingDetail());
    }

    // Tab texts must match exactly in case and use the hyphenated form. "Home", the member-like
    // "knowledgeBase" and empty text are all unknown.
    void tabTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("known");
        QTest::newRow("home") << "home" << true;
        QTest::newRow("meetings") << "meetings" << true;
        QTest::newRow("knowledge-base") << "knowledge-base" << true;
        QTest::newRow("case differs") << "Home" << false;
        QTest::newRow("member name") << "knowledgeBase" << false;
        QTest::newRow("empty") << "" << false;
    }

    void tabTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, known);
        const std::optional<MainLayoutTab> tab = mainLayoutTabFromText(text);
        QCOMPARE(tab.has_value(), known);
        // Only known texts are mapped back, because dereferencing an empty optional is not
        // allowed. The mapping back must reproduce the same text.
        if (known)
            QCOMPARE(mainLayoutTabText(*tab), text);
    }

    void allTabsInOrder()
    {
        QCOMPARE(allMainLayoutTabs(),
                 (QList<MainLayoutTab>{MainLayoutTab::home, MainLayoutTab::meetings, MainLayoutTab::knowledgeBase}));
    }

    // Each row pairs a script with the describe() line expected after it. Going back pops the last
    // trail entry and reopens what it names: a list entry selects the meetings tab, and a prep
    // entry reopens at tab 0.
    void sequences_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");

        QTest::newRow("meeting from home")
            << QStringList{"meeting:M1:home"} << "home meeting=M1 [home] Back to Home";
        QTest::newRow("meeting from the list")
            << QStringList{"tab:meetings", "meeting:M1:list"} << "meetings meeting=M1 [list] Back to Meetings";
        QTest::newRow("prep from home")
            << QStringList{"prep:E1:home"} << "home prep=E1/0 [home] Back to Home";
        QTest::newRow("prep from a meeting")
            << QStringList{"meeting:M1:home", "prep:E1:detail=M1"} << "home prep=E1/0 [home,detail=M1] Back to Meeting";
        QTest::newRow("meeting from a prep page")
            << QStringList{"prep:E1:home", "meeting:M1:prep=E1"} << "home meeting=M1 [home,prep=E1] Back to Prep";
        QTest::newRow("back from prep shows the meeting again")
            << QStringList{"meeting:M1:home", "prep:E1:detail=M1", "back"} << "home meeting=M1 [home] Back to Home";
        QTest::newRow("second back returns to the home tab")
            << QStringList{"meeting:M1:home", "prep:E1:detail=M1", "back", "back"} << "home - [] Back";
        QTest::newRow("back to the list selects the meetings tab")
            << QStringList{"meeting:M1:list", "back"} << "meetings - [] Back";
        QTest::newRow("back to prep opens its first tab")
            << QStringList{"prep:E1:home", "preptab", "meeting:M1:prep=E1", "back"} << "home prep=E1/0 [home] Back to Home";
        QTest::newRow("prep tab switches in place")
            << QStringList{"prep:E1:home", "preptab"} << "home prep=E1/2 [home] Back to Home";
        QTest::newRow("back with an empty trail closes the page and keeps the tab")
            << QStringList{"tab:knowledge-base", "meeting:M1:list", "tab:knowledge-base", "back"} << "knowledge-base - [] Back";
        QTest::newRow("back with nothing open changes nothing")
            << QStringList{"tab:meetings", "back"} << "meetings - [] Back";
        QTest::newRow("tab switch clears the page and the whole trail")
            << QStringList{"meeting:M1:home", "prep:E1:detail=M1", "meeting:M2:prep=E1", "tab:meetings"} << "meetings - [] Back";
        // A prep page opened from home while a meeting from the list is open appends home to the
        // trail, giving [list,home].
        QTest::newRow("notification prep over a meeting appends home")
            << QStringList{"tab:meetings", "meeting:M1:list", "prep:E9:home"} << "meetings prep=E9/0 [list,home] Back to Home";
        // Back pops the home entry, which returns to the home tab and closes the page. The list
        // entry below it is dropped, not reopened.
        QTest::newRow("going back from the notification prep returns home, not to the meeting")
            << QStringList{"tab:meetings", "meeting:M1:list", "prep:E9:home", "back"} << "home - [] Back";
        // From the trail [list,detail=M1,home], back to home ends with nothing open and an empty
        // trail, so the older entries do not survive.
        QTest::newRow("returning to a tab drops older entries")
            << QStringList{"meeting:M1:list", "prep:E1:detail=M1", "meeting:M2:home", "back"} << "home - [] Back";
    }

    void sequences()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        AppRouter router;
        run(router, steps);
        QCOMPARE(describe(router), expected);
        // Whatever the script, isShowingDetail must equal "a meeting or a prep page is open", both
        // must never be open at once, and no open page means no history.
        QCOMPARE(router.isShowingDetail(), router.selectedMeeting().has_value() || router.meetingPrep().has_value());
        QVERIFY(!(router.selectedMeeting() && router.meetingPrep()));
        if (!router.isShowingDetail())
            QVERIFY(router.navigationHistory().isEmpty());
    }

    // The label depends only on the kind of the last trail entry, not on its id.
    void backLabels_data()
    {
        QTest::addColumn<NavigationSource>("last");
        QTest::addColumn<QString>("label");
        QTest::newRow("meeting detail") << NavigationSource::meetingDetail("M") << "Back to Meeting";
        QTest::newRow("meeting prep") << NavigationSource::meetingPrep("E") << "Back to Prep";
        QTest::newRow("meetings list") << NavigationSource::meetingsList() << "Back to Meetings";
        QTest::newRow("home") << NavigationSource::home() << "Back to Home";
    }

    void backLabels()
    {
        QFETCH(NavigationSource, last);
        QFETCH(QString, label);
        AppRouter router;
        // Opening M1 from home first leaves two trail entries, so the test shows that the label
        // comes from the last entry, not the first.
        router.showMeeting("M1", NavigationSource::home());
        router.showMeeting("M2", last);
        QCOMPARE(router.backLabel(), label);
        // Selecting a tab clears the trail, even when it is the tab already shown, so the label
        // falls back to "Back".
        router.selectTab(MainLayoutTab::home);
        QCOMPARE(router.backLabel(), QStringLiteral("Back"));
    }

    // The signals are connected after M1 is opened, so only the changes made by later calls are
    // recorded, each in emission order.
    void observersHearEachChangeInOrder()
    {
        AppRouter router;
        router.showMeeting("M1", NavigationSource::home());
        QStringList heard;
        for (auto [signal, name] : {std::pair{&AppRouter::rootTabChanged, "rootTab"},
                                    std::pair{&AppRouter::meetingPrepChanged, "meetingPrep"},
                                    std::pair{&AppRouter::selectedMeetingChanged, "selectedMeeting"},
                                    std::pair{&AppRouter::isShowingDetailChanged, "isShowingDetail"}}) {
            // The name is copied into a QString per lambda. heard is captured by reference and
            // outlives every emission in this test.
            connect(&router, signal, this, [&heard, name = QString::fromLatin1(name)] { heard << name; });
        }

        router.showMeetingPrep("E1", NavigationSource::meetingDetail("M1"), PrepTab::overviewAndTips);
        // Going from a meeting to a prep page swaps which page is open, but a page stays shown, so
        // isShowingDetail does not fire.
        QCOMPARE(heard, (QStringList{"meetingPrep", "selectedMeeting"}));

        heard.clear();
        router.selectTab(MainLayoutTab::meetings);
        // Nothing fires for selectedMeeting because no meeting was open. The tab fires first, then
        // the closed prep page, then the detail flag.
        QCOMPARE(heard, (QStringList{"rootTab", "meetingPrep", "isShowingDetail"}));

        heard.clear();
        router.showMeeting("M2", NavigationSource::meetingsList());
        QCOMPARE(heard, (QStringList{"selectedMeeting", "isShowingDetail"}));

        heard.clear();
        router.goBack();
        // The trail is only [list]. Going back selects the meetings tab, which is already
        // selected, so rootTab stays silent while the meeting closes.
        QCOMPARE(heard, (QStringList{"selectedMeeting", "isShowingDetail"}));
    }

    // Unlike selectTab, setRootTab changes the tab alone: the open meeting, its trail and its
    // label all stay as they were.
    void sidebarWritesTheTabAlone()
    {
        AppRouter router;
        router.showMeeting("M1", NavigationSource::home());
        QSignalSpy tabSpy(&router, &AppRouter::rootTabChanged);
        router.setRootTab(MainLayoutTab::knowledgeBase);
        QCOMPARE(tabSpy.count(), 1);
        QCOMPARE(describe(router), QStringLiteral("knowledge-base meeting=M1 [home] Back to Home"));
    }
};

// The tests run under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestAppRouter)
#include "tst_app_router.moc"
