// The add-meeting sheet on the fake backend: its rows, its checks, what it sends, and how it
// behaves while the addition is in flight.
#include "home/add_meeting_view.h"
#include "home_test_support.h"
#include "support/animations.h"
#include "support/drawn_contrast.h"
#include "support/fake_appearance.h"
#include "support/focus_rings.h"
#include "support/keyboard_walk.h"
#include "support/screenshot.h"
#include "ui/color.h"
#include "ui/focus_ring.h"
#include "ui/motion.h"
#include "ui/sheet_overlay.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimeEdit>
#include <QtTest>

using namespace HomeTestData;

namespace {

// The POST path for a new meeting. Tests set its reply, hold and release it, and read what was
// sent to it.
const QString kAddEvent = QStringLiteral("/calendar/add-event");

// Removed rows are gone at once.
QList<QWidget *> rowsOf(const AddMeetingView &view)
{
    // findChildren searches recursively by object name, and the tests index the result as first
    // row, second row and so on.
    return view.findChildren<QWidget *>(QStringLiteral("attendeeRow"));
}

// With several matches findChild gives just one, so tests pass a row as parent to reach that row's
// own field.
QLineEdit *field(QWidget *parent, const QString &name)
{
    return parent->findChild<QLineEdit *>(name);
}

QPushButton *button(const AddMeetingView &view, const QString &name)
{
    return view.findChild<QPushButton *>(name);
}

// Returns an empty string while the addMeetingError banner is hidden, so leftover label text
// counts as no error. Both widgets must exist.
QString bannerText(const AddMeetingView &view)
{
    const QWidget *banner = view.findChild<QWidget *>(QStringLiteral("addMeetingError"));
    return banner->isHidden() ? QString() : view.findChild<QLabel *>(QStringLiteral("errorText"))->text();
}

// The sheet as the home screen shows it: in its overlay over a window, shown.
struct SheetOverWindow
{
    // Declared before view, so the view model exists when the view is created from it.
    HomeViewModelFixture f;
    QWidget window;
    // Created without a parent. The constructor hands it to a SheetOverlay built over window.
    AddMeetingView *view = new AddMeetingView(&f.viewModel, f.now());

    SheetOverWindow()
    {
        window.resize(1000, 860);
        new SheetOverlay(view, &window);
        window.show();
    }
};

} // namespace

class AddMeetingViewTest : public QObject
{
    Q_OBJECT

private:
    // The light scheme applies to every test here, unless a test makes its own FakeAppearance.
    FakeAppearance m_appearance{ColorScheme::light};

private Q_SLOTS:
    // Local time equals UTC here, so the pickers show the fixed clock's own hours.
    void initTestCase() { useTimeZone("UTC"); }

    // Shift+Tab back up a sheet scrolled to its end shows each field it reaches whole, its ring
    // too, inside the scrolled part (below the sheet's bar), not only the field's text line.
    void backtabShowsEachFieldWhole()
    {
        SheetOverWindow sheet;
        AddMeetingView *view = sheet.view;
        sheet.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&sheet.window));
        QWidget *title = field(view, QStringLiteral("title"));
        // The sheet takes the focus itself first. The walk then tabs past the toolbar buttons to
        // the title.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
        KeyboardWalk::tabPastButtonsTo(QStringLiteral("title"));
        // Five more rows make the content taller than the viewport, so the scroll bar's range
        // exceeds the title's height.
        for (int row = 0; row < 5; ++row)
            button(*view, QStringLiteral("addAttendee"))->click();
        // Row animations end first, so row heights and the scroll range are final before the bar
        // is moved.
        finishAnimations(view);
        auto *area = view->findChild<QAbstractScrollArea *>(QStringLiteral("addMeetingContent"));
        QScrollBar *bar = area->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > title->height());
        // Starting at the bottom makes each Shift+Tab move upward into content that is scrolled
        // out of view.
        bar->setValue(bar->maximum());
        const QRect uncovered = area->viewport()->rect();
        QStringList cut;
        // At most 40 steps are taken, so a focus cycle that never reaches the title fails the test
        // instead of hanging it.
        for (int step = 0; step < 40 && QApplication::focusWidget() != title; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            const QWidget *focused = QApplication::focusWidget();
            QVERIFY(area->viewport()->isAncestorOf(focused));
            const int ring = FocusRing::kClearance;
            // This is the focused widget's rect in viewport coordinates, grown by the ring
            // clearance on each side. For example, a 30-px field at y 100 with clearance 3 needs
            // rows 97 to 132 uncovered.
            const QRect shown = QRect(area->viewport()->mapFromGlobal(focused->mapToGlobal(QPoint())), focused->size())
                                    .marginsAdded({ring, ring, ring, ring});
            // Cut fields are gathered rather than stopped on, so the failure message names every
            // one of them.
            if (!uncovered.contains(shown))
                cut << QStringLiteral("%1 at %2..%3").arg(focused->objectName()).arg(shown.top()).arg(shown.bottom());
        }
        QCOMPARE(QApplication::focusWidget(), title);
        QVERIFY2(cut.isEmpty(),
                 qPrintable(QStringLiteral("cut off in a viewport of %1 px: %2")
                                .arg(uncovered.height())
                                .arg(cut.join(QStringLiteral(", ")))));
    }

    // Every button of the sheet shows the keyboard focus as the app's rounded ring.
    void everyButtonShowsTheFocusRing()
    {
        HomeViewModelFixture f;
        AddMeetingView view(&f.viewModel, f.now());
        // The message lists each button that lacks the ring.
        QVERIFY2(buttonsWithoutFocusRing(&view).isEmpty(),
                 qPrintable(buttonsWithoutFocusRing(&view).join(QStringLiteral(", "))));
    }

    // Over the window the sheet opens with one empty attendee row whose remove button is disabled
    // and faded to 0.3, and no field focused: the sheet itself holds the keyboard.
    void opensWithOneEmptyRowAndNothingFocused()
    {
        SheetOverWindow sheet;
        AddMeetingView *view = sheet.view;
        sheet.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&sheet.window));
        // QTRY waits because the focus lands only after the window becomes active.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
        QCOMPARE(rowsOf(*view).size(), 1);
        QCOMPARE(view->form().attendees.size(), 1);
        QVERIFY(view->form().attendees.at(0).name.isEmpty() && view->form().attendees.at(0).email.isEmpty());
        QVERIFY(field(rowsOf(*view).at(0), QStringLiteral("attendeeName"))->text().isEmpty());
        QVERIFY(field(view, QStringLiteral("title"))->text().isEmpty());
        // Add Meeting starts disabled because the title is empty.
        QVERIFY(!button(*view, QStringLiteral("addMeeting"))->isEnabled());
        QCOMPARE(view->form().startTime, sheet.f.now());
        QCOMPARE(view->form().endTime, sheet.f.now().addSecs(3600));
        // The clock reads 12:00 in UTC, so the start picker shows hour 12 and the end picker, an
        // hour later, shows 13.
        QCOMPARE(view->findChild<QWidget *>(QStringLiteral("startGroup"))->findChild<QTimeEdit *>()->time().hour(), 12);
        QCOMPARE(view->findChild<QWidget *>(QStringLiteral("endGroup"))->findChild<QTimeEdit *>()->time().hour(), 13);

        // The trash symbol stands off the sheet at 0.3 of its strength while it cannot be pressed.
        auto *remove = rowsOf(*view).at(0)->findChild<QAbstractButton *>(QStringLiteral("removeAttendee"));
        QVERIFY(!remove->isEnabled());
        // Grabbed while disabled. A second row is added next, so the same button becomes enabled
        // and can be grabbed at full strength.
        const QImage faded = remove->grab().toImage();
        button(*view, QStringLiteral("addAttendee"))->click();
        finishAnimations(view);
        QVERIFY(remove->isEnabled());
        const QImage full = remove->grab().toImage();
        // The top-left pixel of the faded grab is taken as the background. Strength is the summed
        // RGB distance from it.
        const QColor behind = faded.pixelColor(0, 0);
        const auto strength = [&behind](const QColor &seen) {
            return std::abs(seen.redF() - behind.redF()) + std::abs(seen.greenF() - behind.greenF())
                + std::abs(seen.blueF() - behind.blueF());
        };
        // The test looks for the pixel where the enabled icon differs most from the background.
        // Comparing at that pixel gives the fade ratio with the least rounding noise.
        QPoint strongest;
        for (int y = 0; y < full.height(); ++y) {
            for (int x = 0; x < full.width(); ++x) {
                if (strength(full.pixelColor(x, y)) > strength(full.pixelColor(strongest)))
                    strongest = QPoint(x, y);
            }
        }
        // For example, a faded distance of 0.27 against a full 0.9 gives 0.3. The ratio must lie
        // between 0.25 and 0.35.
        const double ratio = strength(faded.pixelColor(strongest)) / strength(full.pixelColor(strongest));
        QVERIFY2(std::abs(ratio - 0.3) < 0.05, qPrintable(QString::number(ratio)));

        // A title of blanks is a title.
        field(view, QStringLiteral("title"))->setText(QStringLiteral(" "));
        QVERIFY(button(*view, QStringLiteral("addMeeting"))->isEnabled());
    }

    void attendeeRows()
    {
        HomeViewModelFixture f;
        AddMeetingView view(&f.viewModel, f.now());
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QCOMPARE(rowsOf(view).size(), 1);
        const auto removeButton = [](QWidget *row) {
            return row->findChild<QAbstractButton *>(QStringLiteral("removeAttendee"));
        };
        QVERIFY(!removeButton(rowsOf(view).at(0))->isEnabled());
        // The first row gets the same name the second will get, so removal has to follow the row
        // pressed, not its text.
        field(rowsOf(view).at(0), QStringLiteral("attendeeName"))->setText(QStringLiteral("Same"));
        button(view, QStringLiteral("addAttendee"))->click();
        QList<QWidget *> rows = rowsOf(view);
        QCOMPARE(rows.size(), 2);
        // Typing goes on in the new row's name.
        QTRY_COMPARE(QApplication::focusWidget(), field(rows.at(1), QStringLiteral("attendeeName")));
        QVERIFY(removeButton(rows.at(0))->isEnabled());
        QVERIFY(removeButton(rows.at(1))->isEnabled());
        field(rows.at(1), QStringLiteral("attendeeName"))->setText(QStringLiteral("Same"));
        field(rows.at(1), QStringLiteral("attendeeEmail"))->setText(QStringLiteral("kept@x.example"));

        // The same texts in two rows: only the pressed one goes.
        removeButton(rows.at(0))->click();
        rows = rowsOf(view);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(field(rows.at(0), QStringLiteral("attendeeEmail"))->text(), QStringLiteral("kept@x.example"));
        QCOMPARE(view.form().attendees.size(), 1);
        QCOMPARE(view.form().attendees.at(0).email, QStringLiteral("kept@x.example"));
        // The last row stays: its button is disabled.
        QVERIFY(!removeButton(rows.at(0))->isEnabled());
        // A real mouse click on the disabled button shows it does nothing, beyond being marked
        // disabled.
        QTest::mouseClick(removeButton(rows.at(0)), Qt::LeftButton);
        QCOMPARE(rowsOf(view).size(), 1);
        QCOMPARE(view.form().attendees.size(), 1);
    }

    // A row removed by the keyboard leaves the focus in the list: on the remove button that takes
    // its place, and on "Add Attendee" when the last row remains, never on "Cancel", where the
    // next Space would throw the form away.
    void removingByKeyboardKeepsTheFocusInTheList()
    {
        using namespace KeyboardWalk;
        SheetOverWindow sheet;
        // The sheet is marked shown, so a Space landing on Cancel would visibly close it.
        sheet.f.viewModel.setShowingAddMeetingSheet(true);
        AddMeetingView *view = sheet.view;
        sheet.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&sheet.window));
        // The focus may sit on the sheet itself or inside it, and either counts.
        QTRY_VERIFY(focused() && (focused() == view || view->isAncestorOf(focused())));
        const auto tabOnTo = [](const QString &name) {
            // Up to 12 Tabs are taken toward the named widget, so a missing stop fails instead of
            // looping.
            for (int step = 0; step < 12 && focused()->objectName() != name; ++step)
                tab();
            return focused()->objectName() == name;
        };
        QVERIFY(tabOnTo(QStringLiteral("title")));
        QTest::keyClicks(focused(), QStringLiteral("Quarterly review"));
        QVERIFY(tabOnTo(QStringLiteral("addAttendee")));
        // Space on Add Attendee adds a row and moves typing into its name, which then receives
        // "Ana".
        QTest::keyClick(focused(), Qt::Key_Space);
        finishAnimations(view);
        QTest::keyClicks(focused(), QStringLiteral("Ana"));
        tab(); // the e-mail
        // Counted after the add, so rows is the count before the removal below.
        const int rows = rowsOf(*view).size();
        tab();
        QCOMPARE(focused()->objectName(), QStringLiteral("removeAttendee"));
        // Kept so the test can check that this very row leaves the row list.
        QWidget *removedRow = focused()->parentWidget();
        QTest::keyClick(focused(), Qt::Key_Space);
        QCOMPARE(rowsOf(*view).size(), rows - 1);
        QVERIFY(!rowsOf(*view).contains(removedRow));
        // The message names the wrongly focused widget, or says that nothing has the focus.
        QVERIFY2(focused() && focused()->objectName() == QStringLiteral("addAttendee"),
                 qPrintable(focused() ? focused()->objectName() : QStringLiteral("nothing")));
        // A second Space must add a row again and keep the sheet and its title. This shows the
        // focus did not fall on Cancel.
        QTest::keyClick(focused(), Qt::Key_Space);
        QVERIFY(sheet.f.viewModel.showingAddMeetingSheet());
        QCOMPARE(view->form().title, QStringLiteral("Quarterly review"));
        QCOMPARE(rowsOf(*view).size(), rows);
        finishAnimations(view);

        // From three rows, the first one's button: the focus goes to the button now in its place.
        button(*view, QStringLiteral("addAttendee"))->click();
        finishAnimations(view);
        QCOMPARE(rowsOf(*view).size(), rows + 1);
        QAbstractButton *first = rowsOf(*view).at(0)->findChild<QAbstractButton *>(QStringLiteral("removeAttendee"));
        // The button is focused as if Tab had reached it, then Space presses it as the keyboard
        // would.
        first->setFocus(Qt::TabFocusReason);
        QTest::keyClick(first, Qt::Key_Space);
        QCOMPARE(rowsOf(*view).size(), rows);
        // The button of the new first row, which took the removed row's place, now holds the
        // focus.
        QCOMPARE(focused(), rowsOf(*view).at(0)->findChild<QAbstractButton *>(QStringLiteral("removeAttendee")));
    }

    // An attendee row's room opens over 0.2 s (ease-in-out) when it is added and closes as fast when
    // it is removed, on a test clock; the form has the row at once either way.
    void attendeeRowsComeAndGoOverTheirTime()
    {
        HomeViewModelFixture f;
        AddMeetingView view(&f.viewModel, f.now());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const int height = rowsOf(view).at(0)->height();
        button(view, QStringLiteral("addAttendee"))->click();
        QCOMPARE(view.form().attendees.size(), 2);
        // The row's room grows through this named animation, whose current time the test sets by
        // hand.
        QVariantAnimation *room = pausedAnimation(&view, QStringLiteral("transitionAnimation"));
        QVERIFY(room);
        QCOMPARE(room->duration(), 200);
        const auto standIn = [&] { return view.findChild<QWidget *>(QStringLiteral("transitionStandIn"))->height(); };
        for (const int time : {50, 100, 150}) {
            room->setCurrentTime(time);
            QCOMPARE(standIn(), qRound(height * Motion::easeInOut().valueForProgress(time / 200.0)));
        }
        finishAnimations(&view);
        // Objects queued for deferred deletion are removed now, before the new row is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(rowsOf(view).at(1)->isVisible());

        rowsOf(view).at(1)->findChild<QAbstractButton *>(QStringLiteral("removeAttendee"))->click();
        // The form and the row list drop the row at once. Only the room it leaves closes over
        // time.
        QCOMPARE(rowsOf(view).size(), 1);
        room = pausedAnimation(&view, QStringLiteral("transitionAnimation"));
        QVERIFY(room);
        room->setCurrentTime(100);
        // Halfway through the closing, half the row's room remains, computed as height / 2 with
        // integer division.
        QCOMPARE(standIn(), height / 2);
        finishAnimations(&view);
        QVERIFY(activeAnimations(&view).isEmpty());
    }

    void pickersChangeOnlyWhatTheyShow()
    {
        HomeViewModelFixture f;
        // 27.318 s past the fixture's 12:00 gives a creation moment with seconds and milliseconds,
        // which the pickers never show.
        const QDateTime created = f.now().addMSecs(27'318);
        AddMeetingView view(&f.viewModel, created);
        auto *startGroup = view.findChild<QWidget *>(QStringLiteral("startGroup"));
        startGroup->findChild<QTimeEdit *>()->setTime(QTime(9, 15));
        // Setting the hour and minute keeps the seconds and milliseconds of the moment the view
        // was made.
        QCOMPARE(view.form().startTime, QDateTime(created.date(), QTime(9, 15, 27, 318), Qt::UTC));
        startGroup->findChild<QDateEdit *>()->setDate(QDate(2025, 12, 31));
        // The date change keeps the time just set. The start moves before the creation day, which
        // the form allows.
        QCOMPARE(view.form().startTime, QDateTime(QDate(2025, 12, 31), QTime(9, 15, 27, 318), Qt::UTC));
        // The end does not follow the start.
        QCOMPARE(view.form().endTime, created.addSecs(3600));
    }

    void aDayTypedIntoTheStartLeavesTheEnd_data()
    {
        // digits are typed into the day section, and day is where the start must land in June
        // 2026.
        QTest::addColumn<QString>("digits");
        QTest::addColumn<int>("day");
        // The meeting starts on 10 June: each first digit gives an earlier day for a moment.
        QTest::newRow("24") << QStringLiteral("24") << 24;
        QTest::newRow("15") << QStringLiteral("15") << 15;
        QTest::newRow("30") << QStringLiteral("30") << 30;
        QTest::newRow("11") << QStringLiteral("11") << 11;
    }

    // A day typed digit by digit into the start's date changes the start alone, also when it
    // passes days before the meeting on the way; a start past the end is caught by "Add Meeting".
    void aDayTypedIntoTheStartLeavesTheEnd()
    {
        using namespace KeyboardWalk;
        QFETCH(QString, digits);
        QFETCH(int, day);
        SheetOverWindow sheet;
        HomeViewModelFixture &f = sheet.f;
        f.viewModel.setShowingAddMeetingSheet(true);
        AddMeetingView *view = sheet.view;
        sheet.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&sheet.window));
        // A title is typed so that only the times can stop Add Meeting.
        typeInto(QStringLiteral("title"), QStringLiteral("Pricing call"));
        const QDateTime start = view->form().startTime;
        const QDateTime end = view->form().endTime;
        auto *endGroup = view->findChild<QWidget *>(QStringLiteral("endGroup"));
        const QDate endShown = endGroup->findChild<QDateEdit *>()->date();
        tab();
        tab();
        auto *date = view->findChild<QWidget *>(QStringLiteral("startGroup"))->findChild<QDateEdit *>();
        // Two Tabs from the title lead past the description to the start date.
        QCOMPARE(focused(), static_cast<QWidget *>(date));
        // The day section is reached by moving right at most three sections, whatever section
        // order the locale uses.
        for (int step = 0; step < 3 && date->currentSection() != QDateTimeEdit::DaySection; ++step)
            QTest::keyClick(date, Qt::Key_Right);
        QCOMPARE(date->currentSection(), QDateTimeEdit::DaySection);
        QTest::keyClicks(date, digits);

        // For example, digits 24 make the start 24 June 2026 at the same time, which is after the
        // end on 10 June.
        QCOMPARE(view->form().startTime, QDateTime(QDate(2026, 6, day), start.time(), Qt::UTC));
        QCOMPARE(view->form().endTime, end);
        QCOMPARE(endGroup->findChild<QDateEdit *>()->date(), endShown);
        // The end picker still shows the end's hour.
        QCOMPARE(endGroup->findChild<QTimeEdit *>()->time().hour(), end.time().hour());
        button(*view, QStringLiteral("addMeeting"))->click();
        QCOMPARE(bannerText(*view), QStringLiteral("End time must be after start time"));
        // The check runs before any send: no POST reaches the backend and the sheet stays shown.
        QVERIFY(f.backend.requestsTo("POST", kAddEvent).isEmpty());
        QVERIFY(f.viewModel.showingAddMeetingSheet());
    }

    void wrongTimesSendNothing_data()
    {
        QTest::addColumn<int>("endMinusStartSeconds");
        QTest::newRow("equal") << 0;
        QTest::newRow("end before start") << -60;
    }

    void wrongTimesSendNothing()
    {
        QFETCH(int, endMinusStartSeconds);
        HomeViewModelFixture f;
        AddMeetingView view(&f.viewModel, f.now());
        field(&view, QStringLiteral("title"))->setText(QStringLiteral("Call"));
        // The end picker set to the start's minute (seconds kept), then moved.
        auto *endGroup = view.findChild<QWidget *>(QStringLiteral("endGroup"));
        // The end is placed at the start plus the row's offset. For example, -60 puts it one
        // minute before the start.
        const QDateTime end = view.form().startTime.addSecs(endMinusStartSeconds);
        endGroup->findChild<QTimeEdit *>()->setTime(end.time());
        endGroup->findChild<QDateEdit *>()->setDate(end.date());
        // Records isAddingMeeting at each state change, to show that a signal came but the adding
        // flag was never raised.
        QList<bool> addingSeen;
        connect(&f.viewModel, &HomeViewModel::addMeetingStateChanged, this,
                [&] { addingSeen.append(f.viewModel.isAddingMeeting()); });

        button(view, QStringLiteral("addMeeting"))->click();
        QCOMPARE(bannerText(view), QStringLiteral("End time must be after start time"));
        QVERIFY(!addingSeen.isEmpty());
        QVERIFY(!addingSeen.contains(true));
    }

    void sendsClosesAndReloads()
    {
        HomeViewModelFixture f;
        // Empty replies, for the reload that follows a successful addition.
        f.replyWith(true, {}, {});
        f.backend.setReply("POST", kAddEvent, FakeReply::json(200, eventJson(QStringLiteral("new"), f.now(), 60)));
        // Held, so the test can inspect the sheet while the POST is in flight.
        f.backend.hold("POST", kAddEvent);
        f.viewModel.setShowingAddMeetingSheet(true);
        // The milliseconds past 12:00 show up in the sent timestamps as 12:00:27.318Z.
        const QDateTime created = f.now().addMSecs(27'318);
        AddMeetingView view(&f.viewModel, created);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        field(&view, QStringLiteral("title"))->setText(QStringLiteral("  Pipeline review "));
        button(view, QStringLiteral("addAttendee"))->click();
        field(&view, QStringLiteral("attendeeName"))->setText(QStringLiteral("Ana"));
        button(view, QStringLiteral("addAttendee"))->click();
        // This row has an e-mail but no name, so the body must leave it out and send only Ana.
        field(rowsOf(view).at(1), QStringLiteral("attendeeEmail"))->setText(QStringLiteral("nameless@x.example"));

        button(view, QStringLiteral("addMeeting"))->click();
        // In flight: nothing takes input, and neither Cancel nor Escape closes the sheet.
        QVERIFY(f.viewModel.isAddingMeeting());
        QVERIFY(view.findChild<QWidget *>(QStringLiteral("addingOverlay"))->isVisible());
        QVERIFY(!field(&view, QStringLiteral("title"))->isEnabled());
        QVERIFY(!button(view, QStringLiteral("cancel"))->isEnabled());
        QVERIFY(!button(view, QStringLiteral("addMeeting"))->isEnabled());
        // Both ways of closing are tried mid-flight, and the sheet must still be shown afterwards.
        QTest::keyClick(&view, Qt::Key_Escape);
        view.cancel();
        QVERIFY(f.viewModel.showingAddMeetingSheet());

        QVERIFY(QTest::qWaitFor([&] { return f.backend.heldCount("POST", kAddEvent) == 1; }));
        // The reload's first request waits, so the sheet is seen closed while the reload runs.
        f.backend.hold("GET", kStatus);
        // Releasing the POST completes the addition. The sheet then closes while isAddingMeeting
        // stays true until the held reload is released.
        QVERIFY(f.backend.release("POST", kAddEvent));
        QVERIFY(QTest::qWaitFor([&] { return !f.viewModel.showingAddMeetingSheet(); }));
        QVERIFY(f.viewModel.isAddingMeeting());
        QVERIFY(QTest::qWaitFor([&] { return f.backend.heldCount("GET", kStatus) == 1; }));
        QVERIFY(f.backend.release("GET", kStatus));
        QVERIFY(QTest::qWaitFor([&] { return !f.viewModel.isAddingMeeting(); }));
        // hasLoadedOnce shows the reload ran to its end.
        QVERIFY(f.viewModel.hasLoadedOnce());

        const QJsonDocument sent = f.backend.requestsTo("POST", kAddEvent).constFirst().json();
        // The title is sent untrimmed, no description key is sent for the empty description, and
        // the nameless row is dropped.
        QCOMPARE(sent.object(),
                 (QJsonObject{{QStringLiteral("event_title"), QStringLiteral("  Pipeline review ")},
                              {QStringLiteral("start_timestamp_utc"), QStringLiteral("2026-06-10T12:00:27.318Z")},
                              {QStringLiteral("end_timestamp_utc"), QStringLiteral("2026-06-10T13:00:27.318Z")},
                              {QStringLiteral("meeting_attendees"),
                               QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Ana")}}}}}));
        QVERIFY(!f.viewModel.addMeetingError());
    }

    void failureKeepsEverything()
    {
        HomeViewModelFixture f;
        // A 500 reply with a message body, which the banner shows after "Server error (500):".
        f.backend.setReply("POST", kAddEvent,
                           FakeReply::json(500, QByteArray(R"({"message": "Calendar unavailable"})")));
        f.viewModel.setShowingAddMeetingSheet(true);
        AddMeetingView view(&f.viewModel, f.now());
        field(&view, QStringLiteral("title"))->setText(QStringLiteral("Call"));
        view.findChild<QPlainTextEdit *>(QStringLiteral("description"))->setPlainText(QStringLiteral("Agenda"));
        button(view, QStringLiteral("addMeeting"))->click();
        // The adding flag dropping means the failed reply has been handled.
        QVERIFY(QTest::qWaitFor([&] { return !f.viewModel.isAddingMeeting(); }));
        QCOMPARE(bannerText(view), QStringLiteral("Server error (500): Calendar unavailable"));
        QVERIFY(f.viewModel.showingAddMeetingSheet());
        QCOMPARE(view.form().title, QStringLiteral("Call"));
        QCOMPARE(view.form().description, QStringLiteral("Agenda"));
        // The form is enabled again after a failure, so a retry is possible.
        QVERIFY(field(&view, QStringLiteral("title"))->isEnabled());

        // A second press clears the banner before it sends again.
        f.backend.hold("POST", kAddEvent);
        button(view, QStringLiteral("addMeeting"))->click();
        // Checked right after the click, while the POST is held, so the banner was cleared before
        // any reply arrived.
        QVERIFY(bannerText(view).isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return f.backend.heldCount("POST", kAddEvent) == 1; }));
        QVERIFY(f.backend.release("POST", kAddEvent));
        QVERIFY(QTest::qWaitFor([&] { return !f.viewModel.isAddingMeeting(); }));
    }

    void errorOutlivesTheSheet()
    {
        HomeViewModelFixture f;
        // The error is kept on the view model, so a view created later shows it in its banner.
        f.viewModel.setAddMeetingError(QStringLiteral("End time must be after start time"));
        AddMeetingView reopened(&f.viewModel, f.now());
        QCOMPARE(bannerText(reopened), QStringLiteral("End time must be after start time"));
        // A sheet opened while the reload after a success runs opens disabled.
        f.viewModel.setIsAddingMeeting(true);
        AddMeetingView duringReload(&f.viewModel, f.now());
        QVERIFY(!field(&duringReload, QStringLiteral("title"))->isEnabled());
        QVERIFY(!button(duringReload, QStringLiteral("cancel"))->isEnabled());
        // Clearing the flag re-enables the open view, so the view follows the view model's state,
        // not only the state it saw when created.
        f.viewModel.setIsAddingMeeting(false);
        QVERIFY(field(&duringReload, QStringLiteral("title"))->isEnabled());
    }

    // Digits typed into a time field set the time at once.
    void typedTimesCount()
    {
        SheetOverWindow sheet;
        QWidget &window = sheet.window;
        AddMeetingView *view = sheet.view;
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        auto *time = view->findChild<QWidget *>(QStringLiteral("startGroup"))->findChild<QTimeEdit *>();
        // The hour section is focused and selected as a mouse click would leave it, so "09"
        // replaces the hour.
        time->setFocus(Qt::MouseFocusReason);
        time->setCurrentSection(QDateTimeEdit::HourSection);
        time->setSelectedSection(QDateTimeEdit::HourSection);
        QTest::keyClicks(time, QStringLiteral("09"));
        // The form's start changes without leaving the field or pressing Return.
        QCOMPARE(view->form().startTime.toLocalTime().time().hour(), 9);
        QCOMPARE(time->time().hour(), 9);
    }

    // A failed "Add Meeting" scrolls its banner into view, below a long form.
    void theErrorBannerIsScrolledIntoView()
    {
        HomeViewModelFixture f;
        AddMeetingView view(&f.viewModel, f.now());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (int row = 0; row < 5; ++row)
            button(view, QStringLiteral("addAttendee"))->click();
        field(&view, QStringLiteral("title"))->setText(QStringLiteral("Call"));
        auto *endGroup = view.findChild<QWidget *>(QStringLiteral("endGroup"));
        // An end date one day before the start fails the check and raises the banner without
        // sending a request.
        endGroup->findChild<QDateEdit *>()->setDate(view.form().startTime.toLocalTime().date().addDays(-1));
        const QWidget *banner = view.findChild<QWidget *>(QStringLiteral("addMeetingError"));
        button(view, QStringLiteral("addMeeting"))->click();
        QCOMPARE(bannerText(view), QStringLiteral("End time must be after start time"));
        // Lets queued work run, such as scrolling the banner into view, before the banner's
        // position is measured.
        QCoreApplication::processEvents();
        const QWidget *viewport =
            view.findChild<QAbstractScrollArea *>(QStringLiteral("addMeetingContent"))->viewport();
        const QRect shownBanner(banner->mapTo(viewport, QPoint()), banner->size());
        QVERIFY2(viewport->rect().contains(shownBanner),
                 qPrintable(
                     QStringLiteral("banner at %1, viewport %2 high").arg(shownBanner.top()).arg(viewport->height())));
    }

    // The date picker's calendar button shows a chevron that stands out from the field, inside
    // the rounded border, which runs unbroken past it.
    void theCalendarButtonShowsItsChevron_data() { addColourSchemeRows(); }

    void theCalendarButtonShowsItsChevron()
    {
        QFETCH(ColorScheme, scheme);
        FakeAppearance appearance(scheme);
        SheetOverWindow sheet;
        QWidget &window = sheet.window;
        AddMeetingView *view = sheet.view;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *date =
            view->findChild<QWidget *>(QStringLiteral("startGroup"))->findChild<QDateEdit *>(QStringLiteral("date"));
        QCoreApplication::processEvents();
        // Grabbed from the screen, so the image is what was actually drawn, including the style's
        // frame.
        const QImage drawn = window.screen()->grabWindow(window.winId()).toImage();
        const QRect box(date->mapTo(&window, QPoint()), date->size());
        // The fill is read 4 px inside the left edge at mid height, clear of the border.
        const QRgb fill = drawn.pixel(box.left() + 4, box.center().y());
        // The border runs down the right edge at mid height: no notch cut into it.
        QVERIFY(contrast(drawn.pixel(box.right(), box.center().y()), fill) > 1.1);
        // The search covers the rightmost 26 columns, 4 px in from top and bottom, for the pixel
        // of highest contrast against the fill. Only pixels above 1 replace the start value.
        double chevron = 1;
        QPoint chevronAt;
        for (int y = box.top() + 4; y <= box.bottom() - 4; ++y) {
            for (int x = box.right() - 28; x <= box.right() - 3; ++x) {
                const double seen = contrast(drawn.pixel(x, y), fill);
                if (seen > chevron) {
                    chevron = seen;
                    chevronAt = QPoint(x - box.left(), y - box.top());
                }
            }
        }
        // The chevron must reach a contrast of at least 3 against the field.
        QVERIFY2(chevron >= 3, qPrintable(QString::number(chevron)));
        // Clear of the border and the rounded corner's curve.
        QVERIFY(chevronAt.x() <= date->width() - 6 && chevronAt.y() >= 8 && chevronAt.y() <= date->height() - 8);
        // Where the chevron is, a click opens the calendar.
        QTest::mouseClick(date, Qt::LeftButton, {}, chevronAt);
        QTRY_VERIFY(date->calendarWidget() && date->calendarWidget()->isVisible());
        // The calendar is drawn in the scheme's card colour, not the style's white.
        QWidget *days = date->calendarWidget()->findChild<QAbstractItemView *>();
        const QImage calendar = days->grab().toImage();
        const QColor card = Color::cardBackground().resolve(scheme);
        // A pixel 2 px in from the lower-left corner of the day grid, compared with the card
        // colour by lightness within 12.
        const QColor corner = calendar.pixelColor(2, calendar.height() - 2);
        QVERIFY2(qAbs(corner.lightness() - card.lightness()) <= 12,
                 qPrintable(corner.name() + QStringLiteral(" ") + card.name()));
        saveScreenshot(&window, QStringLiteral("add-meeting-date-picker"), scheme);
        // Escape closes the popup so it does not outlive the test.
        QTest::keyClick(date->calendarWidget(), Qt::Key_Escape);
    }

    // A meeting entered with Tab and typing alone: the sheet opens with nothing focused, Tab
    // reaches the title past the toolbar's buttons, each Tab moves on to the next field (the
    // description keeps no tab character, a date or time box is one stop), the row the sheet
    // opens with takes an attendee, and what was typed is what is sent.
    void tabAndTypingFillEveryField()
    {
        using namespace KeyboardWalk;
        SheetOverWindow sheet;
        HomeViewModelFixture &f = sheet.f;
        f.replyWith(true, {}, {});
        f.backend.setReply("POST", kAddEvent, FakeReply::json(200, eventJson(QStringLiteral("new"), f.now(), 60)));
        f.viewModel.setShowingAddMeetingSheet(true);
        sheet.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&sheet.window));
        AddMeetingView *view = sheet.view;
        const QDateTime start = view->form().startTime;
        const QDateTime end = view->form().endTime;
        // Finds a named child inside a named group, since both groups' boxes share the names
        // "date" and "time".
        const auto in = [view](const char *group, const char *name) {
            return view->findChild<QWidget *>(QString::fromLatin1(group))
                ->findChild<QWidget *>(QString::fromLatin1(name));
        };

        QTRY_COMPARE(focused(), static_cast<QWidget *>(view));
        typeInto(QStringLiteral("title"), QStringLiteral("Pipeline review"));
        typeInto(QStringLiteral("description"), QStringLiteral("Agenda line"));
        // One Tab from the description reaches the start date, the first picker in the list below.
        tab();
        // Each picker's first section is selected as Tab arrives: Up moves it one step; one Tab
        // goes on.
        const QList<QPair<QWidget *, int>> pickers{{in("startGroup", "date"), 1},
                                                   {in("startGroup", "time"), 1},
                                                   {in("endGroup", "date"), 1},
                                                   {in("endGroup", "time"), 2}};
        for (const auto &[picker, steps] : pickers) {
            QCOMPARE(focused(), picker);
            for (int step = 0; step < steps; ++step)
                QTest::keyClick(picker, Qt::Key_Up);
            tab();
        }
        typeInto(QStringLiteral("attendeeName"), QStringLiteral("Ana"));
        typeInto(QStringLiteral("attendeeEmail"), QStringLiteral("ana@x.example"));
        tabPastButtonsTo(QStringLiteral("addMeeting"));
        QTest::keyClick(focused(), Qt::Key_Space);

        QVERIFY(QTest::qWaitFor([&] { return !f.backend.requestsTo("POST", kAddEvent).isEmpty(); }));
        const QJsonObject sent = f.backend.requestsTo("POST", kAddEvent).constFirst().json().object();
        QCOMPARE(sent.value(QStringLiteral("event_title")).toString(), QStringLiteral("Pipeline review"));
        QCOMPARE(sent.value(QStringLiteral("event_description")).toString(), QStringLiteral("Agenda line"));
        const auto sentTime = [&sent](const char *key) {
            return QDateTime::fromString(sent.value(QString::fromLatin1(key)).toString(), Qt::ISODateWithMs);
        };
        // The start moved one day and one hour, so 12:00 on 10 June is sent as 13:00 on 11 June.
        QCOMPARE(sentTime("start_timestamp_utc"), start.addDays(1).addSecs(3600));
        // The end moved one day and two hours, so 13:00 on 10 June is sent as 15:00 on 11 June.
        QCOMPARE(sentTime("end_timestamp_utc"), end.addDays(1).addSecs(2 * 3600));
        QCOMPARE(sent.value(QStringLiteral("meeting_attendees")).toArray(),
                 (QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Ana")},
                                         {QStringLiteral("email"), QStringLiteral("ana@x.example")}}}));
    }

    void theCalendarOpensFromTheKeyboard_data()
    {
        // Keys and modifiers are stored as int and cast back before the click.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
        QTest::newRow("Alt+Up") << int(Qt::Key_Up) << int(Qt::AltModifier);
    }

    // The calendar opens from the keyboard without changing the date, a day chosen in it with the
    // arrows and Return becomes the picker's date, and the focus is back on the picker.
    void theCalendarOpensFromTheKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        SheetOverWindow sheet;
        sheet.f.viewModel.setShowingAddMeetingSheet(true);
        sheet.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&sheet.window));
        auto *date = sheet.view->findChild<QWidget *>(QStringLiteral("startGroup"))
                         ->findChild<QDateEdit *>(QStringLiteral("date"));
        QVERIFY(date);
        date->setFocus(Qt::TabFocusReason);
        const QDate before = date->date();
        QTest::keyClick(date, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Opening the calendar must leave the date as it was.
        QCOMPARE(date->date(), before);
        QCalendarWidget *calendar = date->calendarWidget();
        // Allows up to 2 s for the popup to appear.
        QVERIFY(QTest::qWaitFor([&] { return calendar->isVisible(); }, 2000));
        QTRY_VERIFY(calendar->window()->isActiveWindow());
        QWidget *inCalendar = QApplication::focusWidget();
        QVERIFY(inCalendar && calendar->isAncestorOf(inCalendar));
        // Right moves the calendar's selection one day on, and Return takes it.
        QTest::keyClick(inCalendar, Qt::Key_Right);
        QTest::keyClick(inCalendar, Qt::Key_Return);
        QTRY_VERIFY(!calendar->isVisible());
        QCOMPARE(date->date(), before.addDays(1));
        QTRY_COMPARE(QApplication::focusWidget(), date);
    }

    void cancelAndEscapeClose()
    {
        HomeViewModelFixture f;
        f.viewModel.setShowingAddMeetingSheet(true);
        AddMeetingView view(&f.viewModel, f.now());
        // Escape sent straight to the view closes the sheet through the view model.
        QTest::keyClick(&view, Qt::Key_Escape);
        QVERIFY(!f.viewModel.showingAddMeetingSheet());
        f.viewModel.setShowingAddMeetingSheet(true);
        button(view, QStringLiteral("cancel"))->click();
        QVERIFY(!f.viewModel.showingAddMeetingSheet());
        // Neither way of closing sends anything to the backend.
        QVERIFY(f.backend.requests().isEmpty());
    }
};

// A full application object is needed because these tests show windows and widgets.
QTEST_MAIN(AddMeetingViewTest)
#include "tst_add_meeting_view.moc"
