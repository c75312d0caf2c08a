// Where the focus is and how it shows on a real X server with its window manager, against the
// local backend, with the pointer and the keys pressed through the server (xdotool): a click
// leaves no ring on what it clicked, seen in a grab of the whole screen, and Tab shows the ring
// again; the add-meeting sheet is filled in by keyboard, one Tab stop a box.
#include "app/main_window.h"
#include "app/startup_task.h"
#include "core/app_router.h"
#include "home/add_meeting_view.h"
#include "home/home_view.h"
#include "home/home_view_model.h"
#include "meetings/meetings_list_view.h"
#include "meetings/meetings_list_view_model.h"
#include "support/animations.h"
#include "support/demo_sign_in.h"
#include "support/focus_ring_on_screen.h"
#include "support/metatypes.h"
#include "support/screenshot.h"
#include "ui/color.h"
#include "ui/focus_ring.h"
#include "windows/x11_desktop.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>

#include <functional>
#include <memory>

using namespace X11Desktop;

namespace {

constexpr int kServerWait = 15000;

bool near(QRgb drawn, const QColor &expected)
{
    return qAbs(qRed(drawn) - expected.red()) <= 24 && qAbs(qGreen(drawn) - expected.green()) <= 24
        && qAbs(qBlue(drawn) - expected.blue()) <= 24;
}

// The whole screen once it has settled: two grabs in a row alike.
QImage settledScreen()
{
    QImage last;
    QImage now;
    (void)QTest::qWaitFor(
        [&] {
            last = std::exchange(now, grabScreen());
            return !now.isNull() && now == last;
        },
        3000); // still changing: looked at as it is
    return now;
}

// How much of the top edge of `control`'s ring the screen shows in the accent colour (0 to 1),
// along its straight part.
qreal accentOnRingLine(const QImage &screen, QWidget *control, const QColor &accent)
{
    const FocusRing *ring = FocusRing::of(control);
    if (!ring)
        return 0;
    const QRectF outline = ring->ringRect();
    const int from = int(outline.left() + ring->cornerRadius() + 2);
    const int to = int(outline.right() - ring->cornerRadius() - 2);
    int looked = 0;
    int accentPixels = 0;
    for (int x = from; x <= to; ++x) {
        const QPoint at = onServer(control->mapToGlobal(QPoint(x, int(outline.top()))));
        if (!screen.rect().contains(at))
            continue;
        ++looked;
        accentPixels += near(screen.pixel(at), accent) ? 1 : 0;
    }
    return looked ? qreal(accentPixels) / looked : 0;
}

// Scrolls `widget` into view in the scroll area that holds it; true once it is wholly shown.
bool inView(QWidget *widget)
{
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
            scroll->ensureWidgetVisible(widget);
            break;
        }
    }
    return QTest::qWaitFor([&] { return widget->visibleRegion().boundingRect() == widget->rect(); }, kServerWait);
}

QPoint centreOf(const QWidget *widget, const QRect &area)
{
    return onServer(widget->mapToGlobal(area.center()));
}

QString describe(const QWidget *widget)
{
    return widget ? QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName()
                  : QStringLiteral("nothing");
}

// Presses keys on the keyboard, through the X server ("Tab", "shift+Tab", "F4").
bool press(const char *keys)
{
    return pointer({QStringLiteral("key"), QString::fromLatin1(keys)});
}

// The demo admin signed in to the local backend in an active window.
struct SignedInWindow
{
    LocalBackend server;
    AppFixture app{server.url()};
    std::unique_ptr<MainWindow> window;

    bool open(ColorScheme scheme)
    {
        if (server.url().isEmpty())
            return false;
        app.appearance.setForcedScheme(scheme);
        app.clock.set(QDateTime::currentDateTimeUtc()); // the backend's sign-in expires by the real clock
        app.onboardingState.setHasCompletedRegistration(true);
        app.onboardingState.setHasCompletedTutorial(true);
        window = std::make_unique<MainWindow>(app.context());
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get())
            && signInThroughTheBrowser(app, QString::fromLatin1(SignedInApp::kDemoUserEmail))
            && QTest::qWaitFor([&] { return visibleChild(window.get(), QStringLiteral("MainLayoutView")); },
                               kServerWait);
    }
};

} // namespace

using Click = std::function<QWidget *(MainWindow &window, AppFixture &app)>;
Q_DECLARE_METATYPE(Click)

class FocusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "runs on an X server");
        Q_INIT_RESOURCE(app_images);
        // Dates as day/month/year, times on the 24-hour clock.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }

    // A start (the sign-in check, then the sign-in screen): the keyboard is on the screen's first
    // control, but no ring shows before a key is pressed; Tab then shows the ring where the
    // keyboard goes. First of this program's tests: no key of another has reached the app.
    void noRingAtLaunchUntilAKeyIsPressed()
    {
        AppFixture app;
        app.appearance.setForcedScheme(ColorScheme::light);
        app.onboardingState.setHasCompletedRegistration(true);
        MainWindow window(app.context());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto startup = runStartupTask(&app.authentication.manager, &app.keptSpeechRecovery, &app.meetingSessionManager);
        QVERIFY(visibleChild(&window, QStringLiteral("LoadingAuthStateView")));
        app.delay.elapse();
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(&window, QStringLiteral("LoginView")), kServerWait);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() && FocusRing::of(QApplication::focusWidget())
                                     && QApplication::focusWidget()->isVisible(),
                                 kServerWait);
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(pointerTo(QPoint(0, 0))); // no hover over what is looked at
        QVERIFY2(waitForRest(&window), qPrintable(describeActiveAnimations(&window)));
        // Looked at once the screen shows the control as it draws itself (the fade from the check
        // is over): the look can see the control and its ring.
        QImage atLaunch;
        const auto showsControl = [&] {
            atLaunch = settledScreen();
            const QImage own = focused->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QPoint origin = onServer(focused->mapToGlobal(QPoint(0, 0)));
            int alike = 0;
            for (int y = 0; y < own.height(); ++y) {
                for (int x = 0; x < own.width(); ++x)
                    alike += near(atLaunch.pixel(origin + QPoint(x, y)), own.pixelColor(x, y)) ? 1 : 0;
            }
            return alike >= own.width() * own.height() * 9 / 10;
        };
        QVERIFY2(QTest::qWaitFor(showsControl, kServerWait), "the screen does not show the focused control");
        if (const QString file = screenshotPath(QStringLiteral("at-launch"), ColorScheme::light); !file.isEmpty())
            atLaunch.save(file);
        const qreal ringed = accentOnRingLine(atLaunch, focused, Color::accentPrimary().resolve(ColorScheme::light));
        QVERIFY2(ringed < 0.5,
                 qPrintable(QStringLiteral("%1: %2 of its ring's edge in the accent colour at launch")
                                .arg(describe(focused))
                                .arg(ringed)));

        QVERIFY(press("Tab"));
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() != focused, kServerWait);
        QWidget *next = QApplication::focusWidget();
        QVERIFY(next && FocusRing::of(next));
        QVERIFY2(ringIsSeen(next), qPrintable(describe(next)));
    }

    void aClickLeavesNoRingTabShowsIt_data()
    {
        QTest::addColumn<Click>("click");
        QTest::addColumn<ColorScheme>("scheme");
        // Each clicks a control through the server and gives back the control the ring belongs to.
        const QList<QPair<const char *, Click>> clicks{
            {"sidebar tab",
             [](MainWindow &window, AppFixture &) -> QWidget * {
                 auto *tabs = qobject_cast<QListWidget *>(visibleChild(&window, QStringLiteral("tabList")));
                 if (!tabs || tabs->count() < 2
                     || !clickAt(centreOf(tabs->viewport(), tabs->visualItemRect(tabs->item(1)))))
                     return nullptr;
                 return QTest::qWaitFor([&] { return tabs->hasFocus() && tabs->currentRow() == 1; }, kServerWait)
                     ? tabs
                     : nullptr;
             }},
            {"Show more",
             [](MainWindow &window, AppFixture &app) -> QWidget * {
                 app.router.selectTab(MainLayoutTab::meetings);
                 MeetingsListView *list = nullptr;
                 if (!QTest::qWaitFor(
                         [&] {
                             list = qobject_cast<MeetingsListView *>(
                                 visibleChild(&window, QStringLiteral("MeetingsListView")));
                             return list && list->viewModel()->meetings().size() == 30;
                         },
                         kServerWait)) {
                     qWarning("the meetings list did not load its first page");
                     return nullptr;
                 }
                 QWidget *loadMore = visibleChild(&window, QStringLiteral("loadMore"));
                 auto *scroll = list->findChild<QScrollArea *>();
                 if (!loadMore || !scroll) {
                     qWarning("no \"Show more\" or no scroll area");
                     return nullptr;
                 }
                 QScrollBar *bar = scroll->verticalScrollBar();
                 if (!QTest::qWaitFor([&] { return bar->maximum() > 0; }, kServerWait))
                     return nullptr;
                 bar->setValue(bar->maximum());
                 if (!QTest::qWaitFor([&] { return loadMore->visibleRegion().boundingRect() == loadMore->rect(); },
                                      kServerWait)
                     || !clickAt(centreOf(loadMore, loadMore->rect()))) {
                     qWarning("\"Show more\" not in view");
                     return nullptr;
                 }
                 const bool loaded = QTest::qWaitFor(
                     [&] { return list->viewModel()->meetings().size() == 60 && !list->viewModel()->isLoading(); },
                     kServerWait);
                 // The focus stays on the button the click pressed, or on the first new card.
                 return loaded ? QApplication::focusWidget() : nullptr;
             }},
            {"Add meeting manually",
             [](MainWindow &window, AppFixture &) -> QWidget * {
                 auto *home = qobject_cast<HomeView *>(visibleChild(&window, QStringLiteral("HomeView")));
                 QWidget *add = nullptr;
                 if (!home
                     || !QTest::qWaitFor(
                         [&] { return (add = visibleChild(home, QStringLiteral("Add meeting manually"))) != nullptr; },
                         kServerWait)
                     || !inView(add) || !clickAt(centreOf(add, add->rect()))) {
                     qWarning("no \"Add meeting manually\"");
                     return nullptr;
                 }
                 QWidget *cancel = nullptr;
                 if (!QTest::qWaitFor(
                         [&] { return (cancel = visibleChild(&window, QStringLiteral("cancel"))) != nullptr; },
                         kServerWait)) {
                     qWarning("the sheet did not open");
                     return nullptr;
                 }
                 QTest::qWait(
                     QGuiApplication::styleHints()->mouseDoubleClickInterval()); // a new press, not a double click
                 if (!clickAt(centreOf(cancel, cancel->rect())))
                     return nullptr;
                 // The sheet gone, the keyboard back on the button that opened it.
                 if (!QTest::qWaitFor([&] { return add->hasFocus(); }, kServerWait)) {
                     qWarning() << "the sheet did not close or left the focus elsewhere:"
                                << visibleChild(&window, QStringLiteral("AddMeetingView"));
                     return nullptr;
                 }
                 return add;
             }},
        };
        for (const auto &[name, click] : clicks) {
            QTest::addRow("%s, light", name) << click << ColorScheme::light;
            QTest::addRow("%s, dark", name) << click << ColorScheme::dark;
        }
    }

    void aClickLeavesNoRingTabShowsIt()
    {
        QFETCH(Click, click);
        QFETCH(ColorScheme, scheme);
        SignedInWindow signedIn;
        QVERIFY2(signedIn.open(scheme), signedIn.server.output().constData());

        QWidget *clicked = click(*signedIn.window, signedIn.app);
        QVERIFY2(clicked, qPrintable(describe(QApplication::focusWidget())));
        QVERIFY2(FocusRing::of(clicked), qPrintable(describe(clicked)));
        QVERIFY(pointerTo(QPoint(0, 0))); // no hover over what is looked at
        const QColor accent = Color::accentPrimary().resolve(scheme);
        const QImage afterClick = settledScreen();
        if (const QString file = screenshotPath(QStringLiteral("after-click-") + clicked->objectName(), scheme);
            !file.isEmpty())
            afterClick.save(file);
        const qreal ringed = accentOnRingLine(afterClick, clicked, accent);
        QVERIFY2(ringed < 0.5,
                 qPrintable(QStringLiteral("%1: %2 of its ring's edge in the accent colour after a click")
                                .arg(describe(clicked))
                                .arg(ringed)));

        // Tab on the keyboard: the next control shows its ring.
        QVERIFY(press("Tab"));
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() != clicked, kServerWait);
        QWidget *next = QApplication::focusWidget();
        QVERIFY(next);
        if (FocusRing::of(next)) {
            QVERIFY2(ringIsSeen(next), qPrintable(describe(next)));
        } else {
            // A text field shows its focus as its border instead: back to the clicked control.
            QVERIFY(press("shift+Tab"));
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), clicked, kServerWait);
            QVERIFY2(ringIsSeen(clicked), qPrintable(describe(clicked)));
        }
        if (const QString file = screenshotPath(QStringLiteral("after-tab-") + clicked->objectName(), scheme);
            !file.isEmpty())
            grabScreen().save(file);
    }

    void addMeetingByKeyboard_data() { addColourSchemeRows(); }

    // The add-meeting sheet by keyboard alone: it opens with no field focused and one empty
    // attendee row, Tab reaches the title fully in view; each date and time box is one Tab stop
    // with its ring and its parts reached by the arrows; a time typed after a date picked in the
    // calendar goes into the time; a start moved past the end leaves the end where it was.
    void addMeetingByKeyboard()
    {
        QFETCH(ColorScheme, scheme);
        SignedInWindow signedIn;
        QVERIFY2(signedIn.open(scheme), signedIn.server.output().constData());
        MainWindow *window = signedIn.window.get();
        QWidget *add = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (add = visibleChild(window, QStringLiteral("Add meeting manually"))) != nullptr; },
            kServerWait));
        add->setFocus(Qt::TabFocusReason);
        QVERIFY(press("Return"));
        AddMeetingView *sheet = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                return (sheet = qobject_cast<AddMeetingView *>(visibleChild(window, QStringLiteral("AddMeetingView"))));
            },
            kServerWait));
        const auto focusIs = [](const QWidget *expected) {
            return QTest::qWaitFor([&] { return QApplication::focusWidget() == expected; }, kServerWait);
        };
#define CHECK_FOCUS_ON(expected)                                                                                       \
    QVERIFY2(focusIs(expected),                                                                                        \
             qPrintable(QStringLiteral("%1 expected, focus on %2")                                                     \
                            .arg(describe(expected), describe(QApplication::focusWidget()))))

        // Opens with the sheet itself holding the keyboard; Tab passes "Cancel" (the disabled "Add
        // Meeting" is no stop) to the title, its accent edge seen and nothing of it under the bar.
        CHECK_FOCUS_ON(sheet);
        QCOMPARE(sheet->findChildren<QWidget *>(QStringLiteral("attendeeRow")).size(), 1);
        auto *title = sheet->findChild<QLineEdit *>(QStringLiteral("title"));
        QVERIFY(press("Tab"));
        CHECK_FOCUS_ON(sheet->findChild<QWidget *>(QStringLiteral("cancel")));
        QVERIFY(press("Tab"));
        CHECK_FOCUS_ON(title);
        QTRY_COMPARE(title->visibleRegion().boundingRect(), title->rect());
        const QColor accent = Color::accentPrimary().resolve(scheme);
        const QImage opened = settledScreen();
        QVERIFY2(near(opened.pixel(onServer(title->mapToGlobal(QPoint(0, title->height() / 2)))), accent),
                 "the title's edge is not in the accent colour");
        QVERIFY(pointer({QStringLiteral("type"), QStringLiteral("Keys review")}));
        QTRY_COMPARE(sheet->form().title, QStringLiteral("Keys review"));

        QWidget *start = sheet->findChild<QWidget *>(QStringLiteral("startGroup"));
        QWidget *end = sheet->findChild<QWidget *>(QStringLiteral("endGroup"));
        auto *startDate = start->findChild<QDateEdit *>(QStringLiteral("date"));
        auto *startTime = start->findChild<QTimeEdit *>(QStringLiteral("time"));
        auto *endDate = end->findChild<QDateEdit *>(QStringLiteral("date"));
        auto *endTime = end->findChild<QTimeEdit *>(QStringLiteral("time"));
        QVERIFY(press("Tab")); // the description
        QVERIFY(press("Tab"));
        CHECK_FOCUS_ON(startDate);
        QVERIFY2(ringIsSeen(startDate), "no ring on the start date");
        if (const QString file = screenshotPath(QStringLiteral("add-meeting-start-date"), scheme); !file.isEmpty())
            settledScreen().save(file);

        // A day on in the calendar, then the time typed: one Tab from the date to the time.
        const QDate day = startDate->date().addDays(1);
        QVERIFY(press("F4"));
        QVERIFY(QTest::qWaitFor([&] { return startDate->calendarWidget()->isVisible(); }, kServerWait));
        QVERIFY(press("Right"));
        QVERIFY(press("Return"));
        QTRY_VERIFY(!startDate->calendarWidget()->isVisible());
        QCOMPARE(startDate->date(), day);
        CHECK_FOCUS_ON(startDate);
        QVERIFY(press("Tab"));
        CHECK_FOCUS_ON(startTime);
        QVERIFY2(ringIsSeen(startTime), "no ring on the start time");
        QVERIFY(pointer({QStringLiteral("type"), QStringLiteral("1430")}));
        QTRY_COMPARE(QTime(startTime->time().hour(), startTime->time().minute()), QTime(14, 30));
        const QDateTime typedStart = sheet->form().startTime.toLocalTime();
        QCOMPARE(typedStart.date(), day);
        QCOMPARE(QTime(typedStart.time().hour(), typedStart.time().minute()), QTime(14, 30));

        // The end's date: its parts by the arrows, from the day to the month and back.
        QVERIFY(press("Tab"));
        CHECK_FOCUS_ON(endDate);
        QCOMPARE(endDate->currentSection(), QDateTimeEdit::DaySection);
        QVERIFY(press("Right"));
        QTRY_COMPARE(endDate->currentSection(), QDateTimeEdit::MonthSection);
        QVERIFY(press("Left"));
        QTRY_COMPARE(endDate->currentSection(), QDateTimeEdit::DaySection);

        // The start a year on, from its year (where Shift+Tab comes in): the end stays.
        const QDateTime endBefore = sheet->form().endTime;
        const QDate endDateBefore = endDate->date();
        const QTime endTimeBefore = endTime->time();
        QVERIFY(press("shift+Tab"));
        CHECK_FOCUS_ON(startTime);
        QVERIFY(press("shift+Tab"));
        CHECK_FOCUS_ON(startDate);
        QCOMPARE(startDate->currentSection(), QDateTimeEdit::YearSection);
        QVERIFY(press("Up"));
        QTRY_COMPARE(startDate->date(), day.addYears(1));
        QCOMPARE(sheet->form().endTime, endBefore);
        QCOMPARE(endDate->date(), endDateBefore);
        QCOMPARE(endTime->time(), endTimeBefore);

        // "Add Attendee" makes a second row, the keyboard in its name.
        QWidget *addAttendee = sheet->findChild<QWidget *>(QStringLiteral("addAttendee"));
        for (int step = 0; step < 12 && QApplication::focusWidget() != addAttendee; ++step) {
            QWidget *before = QApplication::focusWidget();
            QVERIFY(press("Tab"));
            QTRY_VERIFY(QApplication::focusWidget() != before);
        }
        CHECK_FOCUS_ON(addAttendee);
        QVERIFY(press("Return"));
        QTRY_COMPARE(sheet->findChildren<QWidget *>(QStringLiteral("attendeeRow")).size(), 2);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("attendeeName"));

        // With rows enough to scroll the title out of sight at the sheet's end, Shift+Tab back up
        // from there shows each field it reaches whole with its ring, below the sheet's bar, the
        // title last.
        for (int rows = 3; rows <= 5; ++rows) {
            addAttendee->setFocus(Qt::TabFocusReason);
            QVERIFY(press("Return"));
            QTRY_COMPARE(sheet->findChildren<QWidget *>(QStringLiteral("attendeeRow")).size(), rows);
        }
        auto *area = sheet->findChild<QScrollArea *>(QStringLiteral("addMeetingContent"));
        QScrollBar *bar = area->verticalScrollBar();
        const int titleTop = title->mapTo(area->widget(), QPoint()).y();
        QTRY_VERIFY2(bar->maximum() > titleTop + title->height(), "the sheet does not scroll the title out of sight");
        bar->setValue(bar->maximum());
        const QRect uncovered = area->viewport()->rect();
        while (QApplication::focusWidget() != title) {
            QWidget *before = QApplication::focusWidget();
            QVERIFY(area->widget()->isAncestorOf(before));
            QVERIFY(press("shift+Tab"));
            QTRY_VERIFY(QApplication::focusWidget() != before);
            const QWidget *focused = QApplication::focusWidget();
            const int ring = FocusRing::kClearance;
            const QRect shown = QRect(area->viewport()->mapFromGlobal(focused->mapToGlobal(QPoint())), focused->size())
                                    .marginsAdded({ring, ring, ring, ring});
            QVERIFY2(uncovered.contains(shown),
                     qPrintable(QStringLiteral("%1 at %2..%3 in a viewport of %4 px")
                                    .arg(describe(focused))
                                    .arg(shown.top())
                                    .arg(shown.bottom())
                                    .arg(uncovered.height())));
        }
        if (const QString file = screenshotPath(QStringLiteral("add-meeting-title-after-backtab"), scheme);
            !file.isEmpty())
            settledScreen().save(file);
#undef CHECK_FOCUS_ON
    }
};

QTEST_MAIN(FocusTest)
#include "tst_focus_x11.moc"
