// Every scrolling region of the running app, walked screen by screen against the local backend:
// each one has the app's slim scroll bars (never the stock ones with arrows and a groove),
// shows a bar only while there is something to scroll, and one wheel notch moves the meeting
// notes as far as it moves the home screen.
#include "app/main_window.h"
#include "core/app_router.h"
#include "home/home_view.h"
#include "home/home_view_model.h"
#include "meetings/meeting_card.h"
#include "meetings/meetings_list_view.h"
#include "prep/meeting_prep_view_model.h"
#include "support/app_fixture.h"
#include "support/demo_sign_in.h"
#include "support/local_backend.h"
#include "support/screenshot.h"
#include "ui/markdown_view.h"
#include "ui/scroll_area.h"
#include "ui/segmented_picker.h"
#include "ui/side_panel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <functional>

namespace {

constexpr auto kDemoAdmin = "alex.morgan@northwind-analytics.example";

QString describe(const QWidget *widget)
{
    QStringList path;
    for (const QWidget *part = widget; part && !part->isWindow(); part = part->parentWidget()) {
        if (!part->objectName().isEmpty())
            path.prepend(part->objectName());
    }
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + path.join(QLatin1Char('/'));
}

// What is wrong with the scroll areas shown in the window: a bar in another style than the
// app's, one always shown, or one shown with nothing to scroll.
QStringList faultsOfScrollAreas(const QWidget *window)
{
    QScrollArea reference;
    ScrollArea::style(&reference);
    QStringList faults;
    for (QAbstractScrollArea *area : window->findChildren<QAbstractScrollArea *>()) {
        if (!area->isVisible())
            continue;
        const QString name = describe(area);
        for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
            const bool vertical = bar->orientation() == Qt::Vertical;
            const Qt::ScrollBarPolicy policy =
                vertical ? area->verticalScrollBarPolicy() : area->horizontalScrollBarPolicy();
            const QScrollBar *slim = vertical ? reference.verticalScrollBar() : reference.horizontalScrollBar();
            if (policy == Qt::ScrollBarAlwaysOn)
                faults.append(name + QStringLiteral(": bar always shown"));
            if (policy != Qt::ScrollBarAlwaysOff && bar->styleSheet() != slim->styleSheet())
                faults.append(name + QStringLiteral(": stock scroll bar"));
            if (bar->isVisible() && bar->maximum() == bar->minimum())
                faults.append(name + QStringLiteral(": bar with nothing to scroll"));
            if (bar->isVisible() && (vertical ? bar->width() : bar->height()) > 10)
                faults.append(name + QStringLiteral(": bar %1 wide").arg(vertical ? bar->width() : bar->height()));
        }
    }
    return faults;
}

// Turns the wheel one notch down over the widget; how far the scroll area moved.
int scrolledByOneNotch(QWidget *over, QAbstractScrollArea *area)
{
    const int before = area->verticalScrollBar()->value();
    const QPoint at = over->rect().center();
    QWheelEvent wheel(QPointF(at), QPointF(over->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(over, &wheel);
    return area->verticalScrollBar()->value() - before;
}

// Lets the preparation page's poll through: the app's timers are fake, so its 5-second wait
// ends only when the test says so.
void firePollTimers(const FakeTimerSource &timers)
{
    for (int index = 0; index < timers.count(); ++index) {
        FakeTimer *timer = timers.timer(index);
        if (timer && timer->isActive() && timer->interval() == MeetingPrepViewModel::kPollingInterval)
            timer->fire();
    }
}

template<typename T = QWidget>
T *shown(const QWidget *root, const QString &name)
{
    T *found = nullptr;
    if (!QTest::qWaitFor([&] { return (found = qobject_cast<T *>(visibleChild(root, name))) != nullptr; }, 15000))
        return nullptr;
    return found;
}

// The app on the local backend, its window shown, signed in as the demo admin.
struct RunningApp
{
    LocalBackend server{{QStringLiteral("--meeting-prep-delay"), QStringLiteral("200")}};
    AppFixture app{server.url()};
    MainWindow window{app.context()};

    bool start(ColorScheme scheme)
    {
        if (server.url().isEmpty())
            return false;
        app.appearance.setForcedScheme(scheme);
        app.clock.set(QDateTime::currentDateTimeUtc());
        app.onboardingState.setHasCompletedRegistration(true);
        app.onboardingState.setHasCompletedTutorial(true);
        window.resize(1200, 800);
        window.show();
        return signInThroughTheBrowser(app, QString::fromLatin1(kDemoAdmin));
    }
};

} // namespace

class ScrollAreasTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(app_images); }

    void everyScreenScrollsAlike_data() { addColourSchemeRows(); }

    void everyScreenScrollsAlike()
    {
        QFETCH(ColorScheme, scheme);
        RunningApp running;
        QVERIFY2(running.start(scheme), running.server.output().constData());
        MainWindow &window = running.window;
        AppFixture &app = running.app;
        const auto check = [&](const QString &screen) {
            QCoreApplication::processEvents();
            const QStringList faults = faultsOfScrollAreas(&window);
            QVERIFY2(faults.isEmpty(), qPrintable(screen + QStringLiteral(": ") + faults.join(QStringLiteral("; "))));
            saveScreenshot(&window, QStringLiteral("scroll-") + screen, scheme);
        };

        // Home, and its add-meeting sheet.
        auto *home = shown<HomeView>(&window, QStringLiteral("HomeView"));
        QVERIFY(home && QTest::qWaitFor([&] { return home->viewModel()->hasLoadedOnce(); }, 15000));
        home->viewModel()->setVisibleUpcomingCount(50);
        check(QStringLiteral("home"));
        auto *homeContent = shown<QAbstractScrollArea>(home, QStringLiteral("homeContent"));
        QVERIFY(homeContent && homeContent->verticalScrollBar()->maximum() > 200);
        const int homeNotch = scrolledByOneNotch(homeContent->viewport(), homeContent);
        QVERIFY(homeNotch > 0);
        shown<QAbstractButton>(home, QStringLiteral("Add meeting manually"))->click();
        QVERIFY(shown(&window, QStringLiteral("AddMeetingView")));
        check(QStringLiteral("add-meeting"));
        shown<QAbstractButton>(&window, QStringLiteral("cancel"))->click();

        // The meetings list, a meeting with notes, its transcript, a related meeting.
        app.router.setRootTab(MainLayoutTab::meetings);
        QVERIFY(shown(&window, QStringLiteral("meetingCard")));
        check(QStringLiteral("meetings"));
        MeetingCard *withPrep = meetingCardWithPreparation(&window);
        QVERIFY(withPrep);
        QTest::mouseClick(withPrep, Qt::LeftButton);
        auto *notes = shown<MarkdownView>(&window, QStringLiteral("notes"));
        QVERIFY(notes);
        auto *tabContent = shown<QAbstractScrollArea>(&window, QStringLiteral("tabContent"));
        QVERIFY(tabContent);
        QTRY_VERIFY(tabContent->verticalScrollBar()->maximum() > 3 * ScrollArea::kStep);
        check(QStringLiteral("meeting-notes"));
        // One step everywhere: the notes leave the wheel to their page (Qt hands an event that
        // nobody took to the parent), which moves as far per notch as home does.
        QWheelEvent overNotes(QPointF(notes->viewport()->rect().center()),
                              QPointF(notes->viewport()->mapToGlobal(notes->viewport()->rect().center())), QPoint(),
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(notes->viewport(), &overNotes);
        QVERIFY(!overNotes.isAccepted());
        QCOMPARE(notes->verticalScrollBar()->value(), 0);
        QCOMPARE(scrolledByOneNotch(tabContent->viewport(), tabContent), homeNotch);
        shown<QAbstractButton>(&window, QStringLiteral("Transcript"))->click();
        QVERIFY(shown(&window, QStringLiteral("transcriptRow")));
        check(QStringLiteral("meeting-transcript"));
        auto *related = shown<QAbstractButton>(&window, QStringLiteral("relatedMeeting"));
        QVERIFY(related);
        related->click();
        QVERIFY(shown(&window, QStringLiteral("relatedMeetingSheet")));
        check(QStringLiteral("related-meeting"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!visibleChild(&window, QStringLiteral("relatedMeetingSheet")));

        // The same meeting's preparation, its side panel and every tab, once the backend has
        // written it (the first reply says it is being made; the poll fetches it when done).
        shown<QAbstractButton>(&window, QStringLiteral("prepMaterials"))->click();
        QVERIFY(shown(&window, QStringLiteral("MeetingPrepView")));
        QVERIFY(QTest::qWaitFor(
            [&] {
                firePollTimers(app.timers);
                return visibleChild(&window, QStringLiteral("prepContent")) != nullptr;
            },
            15000));
        const QList<std::pair<PrepTab, QString>> prepTabs{
            {PrepTab::overviewAndTips, QStringLiteral("overview")},
            {PrepTab::talkingPoints, QStringLiteral("talking-points")},
            {PrepTab::customerDetails, QStringLiteral("company")},
            {PrepTab::previousMeetings, QStringLiteral("previous-meetings")}};
        for (const auto &[tab, name] : prepTabs) {
            app.router.setPrepTab(tab);
            QVERIFY(shown(&window, QStringLiteral("prepTab")));
            check(QStringLiteral("preparation-") + name);
        }
        auto *prepPanel = visibleChild(&window, QStringLiteral("prepContent"))->findChild<SidePanel *>();
        QVERIFY(prepPanel && prepPanel->scrollArea()->isVisible());

        // The knowledge base and its form.
        app.router.selectTab(MainLayoutTab::knowledgeBase);
        QVERIFY(shown(&window, QStringLiteral("itemList")));
        check(QStringLiteral("knowledge"));
        shown<QAbstractButton>(&window, QStringLiteral("addItem"))->click();
        QVERIFY(shown(&window, QStringLiteral("add")));
        check(QStringLiteral("knowledge-form"));
        // The website type, with its "Discover Sub-URLs" switch.
        shown<SegmentedPicker>(&window, QStringLiteral("type"))->setCurrentIndex(1);
        QVERIFY(shown(&window, QStringLiteral("discoverSubUrls")));
        check(QStringLiteral("knowledge-form-url"));
    }

    // The keyboard alone: Tab from "Start Meeting" through the meetings list shows every control
    // it reaches; a meeting's notes and transcript scroll to their ends with the page keys while
    // the focus stays on the tab strip above them.
    void theKeyboardScrollsLongContent()
    {
        RunningApp running;
        QVERIFY2(running.start(ColorScheme::light), running.server.output().constData());
        MainWindow &window = running.window;
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        running.app.router.setRootTab(MainLayoutTab::meetings);
        auto *list = shown<MeetingsListView>(&window, QStringLiteral("MeetingsListView"));
        QVERIFY(list
                && QTest::qWaitFor(
                    [&] { return list->viewModel()->meetings().size() == MeetingsListViewModel::kPageSize; }, 15000));
        auto *scroll = shown<QScrollArea>(list, QStringLiteral("meetingsScroll"));
        QVERIFY(shown(list, QStringLiteral("loadMore")));
        QCoreApplication::processEvents();
        QVERIFY(scroll->verticalScrollBar()->maximum() > scroll->viewport()->height());

        shown<QWidget>(&window, QStringLiteral("startMeeting"))->setFocus(Qt::TabFocusReason);
        QStringList reached;
        for (int step = 0; step < 40; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            if (!scroll->widget()->isAncestorOf(focused))
                break;
            reached.append(focused->objectName());
            QCoreApplication::processEvents();
            const QRect inView(focused->mapTo(scroll->viewport(), QPoint()), focused->size());
            QVERIFY2(scroll->viewport()->rect().contains(inView),
                     qPrintable(QStringLiteral("step %1: %2 at %3,%4 %5x%6 outside the view")
                                    .arg(step)
                                    .arg(focused->objectName())
                                    .arg(inView.x())
                                    .arg(inView.y())
                                    .arg(inView.width())
                                    .arg(inView.height())));
        }
        // The meetings come first, in the order shown, and "Load more" under them last.
        QVERIFY2(reached.size() > MeetingsListViewModel::kPageSize, qPrintable(reached.join(QLatin1Char(' '))));
        QCOMPARE(reached.first(), QStringLiteral("meetingCard"));
        QCOMPARE(reached.at(MeetingsListViewModel::kPageSize), QStringLiteral("loadMore"));

        // A past meeting with long notes and a transcript.
        MeetingCard *withNotes = nullptr;
        for (MeetingCard *card : window.findChildren<MeetingCard *>()) {
            if (!withNotes || card->meeting().meetingNotes.size() > withNotes->meeting().meetingNotes.size())
                withNotes = card;
        }
        QVERIFY(withNotes);
        withNotes->setFocus(Qt::TabFocusReason);
        QTest::keyClick(withNotes, Qt::Key_Return);
        QVERIFY(shown<MarkdownView>(&window, QStringLiteral("notes")));
        auto *tabContent = shown<QAbstractScrollArea>(&window, QStringLiteral("tabContent"));
        QTRY_VERIFY(tabContent->verticalScrollBar()->maximum() > 0);
        auto *notesTab = shown<QAbstractButton>(&window, QStringLiteral("Meeting Notes"));
        notesTab->setFocus(Qt::TabFocusReason);
        QTest::keyClick(notesTab, Qt::Key_End);
        QCOMPARE(tabContent->verticalScrollBar()->value(), tabContent->verticalScrollBar()->maximum());
        QCOMPARE(QApplication::focusWidget(), notesTab);
        saveScreenshot(&window, QStringLiteral("keyboard-notes-end"), ColorScheme::light);
        QTest::keyClick(notesTab, Qt::Key_Home);
        QCOMPARE(tabContent->verticalScrollBar()->value(), 0);
        // Up and Down scroll too (at the top, Up stays on the strip); Left and Right go along it.
        for (const auto &[key, expected] :
             {std::pair{Qt::Key_Up, 0},
              std::pair{Qt::Key_Down, qMin(ScrollArea::kStep, tabContent->verticalScrollBar()->maximum())},
              std::pair{Qt::Key_Up, 0}}) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QCOMPARE(tabContent->verticalScrollBar()->value(), expected);
            QVERIFY2(QApplication::focusWidget() == notesTab, qPrintable(QKeySequence(key).toString()));
        }
        QTest::keyClick(notesTab, Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Transcript"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), notesTab);

        // The transcript, chosen and scrolled from the keyboard, key by key.
        QTest::keyClick(notesTab, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Transcript"));
        QWidget *transcriptTab = QApplication::focusWidget();
        QTest::keyClick(transcriptTab, Qt::Key_Return);
        QVERIFY(shown(&window, QStringLiteral("transcriptRow")));
        QCOMPARE(QApplication::focusWidget(), transcriptTab);
        tabContent = shown<QAbstractScrollArea>(&window, QStringLiteral("tabContent"));
        QTRY_VERIFY(tabContent->verticalScrollBar()->maximum() > 3 * ScrollArea::kStep);
        QScrollBar *bar = tabContent->verticalScrollBar();
        // Each key moves the transcript by its step, as far as there is room; the focus stays.
        const QList<std::pair<Qt::Key, std::function<int(int)>>> presses{
            {Qt::Key_PageDown, [&](int at) { return at + bar->pageStep(); }},
            {Qt::Key_PageUp, [&](int at) { return at - bar->pageStep(); }},
            {Qt::Key_Down, [](int at) { return at + ScrollArea::kStep; }},
            {Qt::Key_Down, [](int at) { return at + ScrollArea::kStep; }},
            {Qt::Key_Up, [](int at) { return at - ScrollArea::kStep; }},
            {Qt::Key_End, [&](int) { return bar->maximum(); }},
            {Qt::Key_Home, [](int) { return 0; }},
        };
        for (const auto &[key, moved] : presses) {
            const int expected = qBound(0, moved(bar->value()), bar->maximum());
            QTest::keyClick(QApplication::focusWidget(), key);
            QCOMPARE(bar->value(), expected);
            QVERIFY2(QApplication::focusWidget() == transcriptTab, qPrintable(QKeySequence(key).toString()));
        }
        // Its last line comes into view.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QCOMPARE(tabContent->verticalScrollBar()->value(), tabContent->verticalScrollBar()->maximum());
        QWidget *lastRow = nullptr;
        for (QWidget *row : tabContent->findChildren<QWidget *>(QStringLiteral("transcriptRow")))
            lastRow = row;
        QVERIFY(lastRow);
        const QRect lastInView(lastRow->mapTo(tabContent->viewport(), QPoint()), lastRow->size());
        QVERIFY(tabContent->viewport()->rect().contains(lastInView));
        saveScreenshot(&window, QStringLiteral("keyboard-transcript-end"), ColorScheme::light);
    }

    // "Back to Meetings" shows the list anew: the first page only (30 meetings, not the pages
    // loaded with "Load more"), at its top.
    void backToMeetingsShowsTheFirstPageAnew()
    {
        RunningApp running;
        QVERIFY2(running.start(ColorScheme::light), running.server.output().constData());
        running.app.router.setRootTab(MainLayoutTab::meetings);
        auto *list = shown<MeetingsListView>(&running.window, QStringLiteral("MeetingsListView"));
        QVERIFY(list
                && QTest::qWaitFor(
                    [&] { return list->viewModel()->meetings().size() == MeetingsListViewModel::kPageSize; }, 15000));
        auto *loadMore = shown<QAbstractButton>(list, QStringLiteral("loadMore"));
        QVERIFY(loadMore);
        loadMore->click();
        QVERIFY(QTest::qWaitFor([&] { return list->viewModel()->meetings().size() > MeetingsListViewModel::kPageSize; },
                                15000));
        const int loaded = int(list->viewModel()->meetings().size());
        auto *scroll = shown<QAbstractScrollArea>(list, QStringLiteral("meetingsScroll"));
        QCoreApplication::processEvents();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() * 2 / 3);
        const int position = scroll->verticalScrollBar()->value();
        QVERIFY(position > 1000);

        // A card far down opens its meeting; its back button returns.
        MeetingCard *card = nullptr;
        for (MeetingCard *candidate : list->findChildren<MeetingCard *>()) {
            const QRect onScreen(candidate->mapTo(scroll->viewport(), QPoint()), candidate->size());
            if (candidate->isVisible() && scroll->viewport()->rect().contains(onScreen))
                card = candidate;
        }
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton);
        auto *back = shown<QAbstractButton>(&running.window, QStringLiteral("backButton"));
        QVERIFY(back);
        back->click();
        list = shown<MeetingsListView>(&running.window, QStringLiteral("MeetingsListView"));
        QVERIFY(list);
        QVERIFY2(QTest::qWaitFor([&] { return !list->viewModel()->isLoading() && !list->viewModel()->meetings().isEmpty(); },
                                 15000),
                 "the list shown again never loaded");
        QVERIFY(loaded > MeetingsListViewModel::kPageSize);
        QCOMPARE(list->viewModel()->meetings().size(), MeetingsListViewModel::kPageSize);
        QVERIFY(list->viewModel()->hasMore());
        scroll = shown<QAbstractScrollArea>(list, QStringLiteral("meetingsScroll"));
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);

        // Chosen again in the sidebar, the list starts afresh.
        running.app.router.setRootTab(MainLayoutTab::home);
        running.app.router.setRootTab(MainLayoutTab::meetings);
        list = shown<MeetingsListView>(&running.window, QStringLiteral("MeetingsListView"));
        QVERIFY(list
                && QTest::qWaitFor(
                    [&] { return list->viewModel()->meetings().size() == MeetingsListViewModel::kPageSize; }, 15000));
    }
};

QTEST_MAIN(ScrollAreasTest)
#include "tst_scroll_areas.moc"
