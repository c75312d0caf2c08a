// What a user meets on a laptop's 1366×768 screen with a bottom panel that reserves its room, under
// openbox, xfwm4 and metacity (tests/windows/own_display.sh; see CMakeLists.txt), against the local
// backend, with the keys and the pointer going through the X server: every sheet lies inside the
// window, however little room the window manager leaves it, and each control Tab reaches in it is
// shown whole (the add-meeting sheet's new attendee row, and its last e-mail field once scrolled to
// the end, too); the sign-in screen with its error and "Try Again" keeps its buttons apart and
// scrolls; the sign-in screens and the sidebar draw their texts at the sizes of their text styles.
#include "app/app_delegate.h"
#include "app/main_window.h"
#include "app/startup_task.h"
#include "auth/authentication_error.h"
#include "knowledge/knowledge_item_form_view.h"
#include "knowledge/knowledge_item_row.h"
#include "onboarding/account_setup_view.h"
#include "support/animations.h"
#include "support/app_fixture.h"
#include "support/demo_sign_in.h"
#include "support/keyboard_walk.h"
#include "support/local_backend.h"
#include "support/screenshot.h"
#include "ui/elided_label.h"
#include "ui/system_text_style.h"
#include "windows/x11_desktop.h"
#include "windows/x11_work_area.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace X11Desktop;

namespace {

constexpr int kServerWait = 15000;
constexpr int kPanelHeight = 30;
constexpr auto kDemoUserEmail = "alex.morgan@northwind-analytics.example";

QString windowManager()
{
    return qEnvironmentVariable("VERBALO_TEST_WINDOW_MANAGER", QStringLiteral("openbox"));
}

using KeyboardWalk::describe;
using KeyboardWalk::focused;

// Presses keys on the keyboard, through the X server ("Tab", "Return").
bool press(const char *keys)
{
    return pointer({QStringLiteral("key"), QString::fromLatin1(keys)});
}

// A real click in the middle of the control, scrolled to first as a user scrolls to it.
bool click(QWidget *control)
{
    if (!control)
        return false;
    for (QWidget *up = control->parentWidget(); up; up = up->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(up); scroll && scroll->widget()->isAncestorOf(control))
            scroll->ensureWidgetVisible(control, 0, 0);
    }
    return windowManagerRoundTrip() && clickAt(onServer(control->mapToGlobal(control->rect().center())));
}

// The whole screen, saved as "laptop-<window manager>-<what>.png" where VERBALO_SCREENSHOT_DIR
// names a directory.
void saveScreen(const QString &what)
{
    const QString directory = qEnvironmentVariable("VERBALO_SCREENSHOT_DIR");
    if (!directory.isEmpty())
        grabScreen().save(QDir(directory).filePath(QStringLiteral("laptop-%1-%2.png").arg(windowManager(), what)));
}

template<typename T = QWidget>
T *waitForShown(const QWidget *root, const QString &name)
{
    QWidget *found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = visibleChild(root, name)) != nullptr; }, kServerWait);
    return qobject_cast<T *>(found);
}

// Waits until the window manager has done what it was asked, the app has taken in where the
// window is and laid it out, and nothing in the window moves.
bool settled(QWidget &window)
{
    const auto id = xcb_window_t(window.winId());
    return windowManagerRoundTrip()
        && QTest::qWaitFor([&] { return onServer(window.geometry()) == frameOnScreen(id); }, kServerWait)
        && waitForRest(&window) && settleLayouts(&window) && windowManagerRoundTrip();
}

// The window on the local backend, where a user starts it: shown, and through the sign-in.
struct LaptopWindow
{
    LocalBackend server;
    AppFixture app{server.url()};
    AppDelegate delegate{app.authentication.oauth};
    std::unique_ptr<MainWindow> window;

    LaptopWindow()
    {
        app.clock.set(QDateTime::currentDateTimeUtc()); // the backend's sign-in expires by the real clock
        app.onboardingState.setHasCompletedTutorial(true);
    }

    // The window shown where the window manager puts it, on the sign-in screens.
    bool open()
    {
        if (server.url().isEmpty())
            return false;
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        window = std::make_unique<MainWindow>(app.context());
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get()) && settled(*window);
    }

    // A real click on `button` (a provider's on a sign-in screen), then the account picked in the
    // browser; true once the browser has handed the sign-in back.
    bool signInWith(QWidget *button, const QString &email)
    {
        const qsizetype opened = app.browser.opened().size();
        return click(button) && chooseInTheBrowser(app, delegate, opened, email, kServerWait);
    }

    // The demo admin signed in from the sign-in screen, on the home screen.
    bool openSignedIn()
    {
        app.onboardingState.setHasCompletedRegistration(true);
        return open()
            && signInWith(waitForShown(window.get(), QStringLiteral("Continue with Google")),
                          QString::fromLatin1(kDemoUserEmail))
            && waitForShown(window.get(), QStringLiteral("HomeView")) && settled(*window);
    }

    // A newcomer who signed up with a work address and took a demo workspace, on the home screen.
    bool openInADemoWorkspace()
    {
        app.onboardingState.setHasCompletedTutorial(false);
        if (!open()
            || !signInWith(waitForShown(window.get(), QStringLiteral("Continue with Google")),
                           QStringLiteral("robin.keys@fabrikam-keys.example")))
            return false;
        auto *demo = waitForShown<QAbstractButton>(window.get(), QStringLiteral("useDemoWorkspace"));
        if (!demo || !settled(*window) || !click(demo))
            return false;
        auto *skip = waitForShown<QAbstractButton>(window.get(), QStringLiteral("skipTutorial"));
        if (!skip || !settled(*window) || !click(skip))
            return false;
        return waitForShown(window.get(), QStringLiteral("Set up my company")) && settled(*window);
    }
};

// What a sheet shows of itself: its content's rectangle less the margins its shadow takes, global.
QRect sheetOnScreen(const QWidget *content)
{
    const QRect sheet = content->rect().marginsRemoved(content->contentsMargins());
    return QRect(content->mapToGlobal(sheet.topLeft()), sheet.size());
}

// Opens a sheet the way a user does, from the signed-in window; returns its content.
using SheetOpener = std::function<QWidget *(LaptopWindow &)>;

} // namespace

Q_DECLARE_METATYPE(SheetOpener)

namespace {

QWidget *openAddMeeting(LaptopWindow &laptop)
{
    return click(waitForShown(laptop.window.get(), QStringLiteral("Add meeting manually")))
        ? waitForShown(laptop.window.get(), QStringLiteral("AddMeetingView"))
        : nullptr;
}

// A real click on the sidebar's "Knowledge Base".
bool openKnowledgeBase(LaptopWindow &laptop)
{
    auto *tabs = waitForShown<QListWidget>(laptop.window.get(), QStringLiteral("tabList"));
    QListWidgetItem *knowledge =
        tabs ? tabs->findItems(QStringLiteral("Knowledge Base"), Qt::MatchExactly).value(0) : nullptr;
    return knowledge && clickAt(onServer(tabs->viewport()->mapToGlobal(tabs->visualItemRect(knowledge).center())));
}

// The edit form of the demo's web item, with the discovery of its sub-pages switched on: the
// tallest form.
QWidget *openWebItemEdit(LaptopWindow &laptop)
{
    if (!openKnowledgeBase(laptop))
        return nullptr;
    KnowledgeItemRow *row = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (KnowledgeItemRow *candidate : laptop.window->findChildren<KnowledgeItemRow *>()) {
                if (candidate->isVisible() && candidate->item().name == QLatin1String("Implementation guide"))
                    row = candidate;
            }
            return row != nullptr;
        },
        kServerWait);
    if (!row || !click(row->findChild<QWidget *>(QStringLiteral("edit"))))
        return nullptr;
    KnowledgeItemFormView *form = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (form = laptop.window->findChild<KnowledgeItemFormView *>()) && form->isVisible(); },
            kServerWait)
        || !settled(*laptop.window))
        return nullptr;
    auto *discover = form->findChild<QAbstractButton *>(QStringLiteral("discoverSubUrls"));
    if (!discover->isChecked() && !click(discover))
        return nullptr;
    return QTest::qWaitFor([form] { return visibleChild(form, QStringLiteral("subUrls")) != nullptr; }, kServerWait)
        ? form
        : nullptr;
}

QWidget *openSettings(LaptopWindow &laptop)
{
    return click(waitForShown(laptop.window.get(), QStringLiteral("Account settings")))
        ? waitForShown(laptop.window.get(), QStringLiteral("SettingsView"))
        : nullptr;
}

QWidget *openAccountSetUp(LaptopWindow &laptop)
{
    if (!click(waitForShown(laptop.window.get(), QStringLiteral("Set up my company"))))
        return nullptr;
    AccountSetupView *sheet = nullptr;
    (void)QTest::qWaitFor(
        [&] { return (sheet = laptop.window->findChild<AccountSetupView *>()) && sheet->isVisible(); }, kServerWait);
    return sheet;
}

// Tabs through every control inside `scope` once round, from where the focus is, and gives what
// is wrong with the first one a user does not see whole inside the window (empty when each is).
QString firstControlNotShownWhole(QWidget &window, const QWidget *scope, QStringList *walked)
{
    QList<QWidget *> seen;
    for (int step = 0; step < 60; ++step) {
        QWidget *before = focused();
        if (!press("Tab") || !QTest::qWaitFor([before] { return focused() != before; }, kServerWait))
            return QStringLiteral("Tab moved nothing from ") + describe(before);
        QWidget *now = focused();
        if (seen.contains(now))
            return {};
        seen.append(now);
        walked->append(describe(now));
        if (!scope->isAncestorOf(now))
            return describe(now) + QStringLiteral(": Tab left the sheet");
        // Scrolled into view as the focus comes.
        (void)settled(window);
        if (const QString fault = outOfReach(window, now); !fault.isEmpty())
            return describe(now) + QStringLiteral(": ") + fault;
    }
    return QStringLiteral("Tab never came round");
}

// The box of what is drawn in `area` of a grab, told from the background by its colour: the
// pixels that differ from the area's top-left one by more than a third of the full range in some
// channel.
QRect inkIn(const QImage &image, const QRect &area)
{
    const QRect inside = area.intersected(image.rect());
    const QRgb background = image.pixel(inside.topLeft());
    QRect ink;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const bool drawn = qAbs(qRed(pixel) - qRed(background)) > 85
                || qAbs(qGreen(pixel) - qGreen(background)) > 85 || qAbs(qBlue(pixel) - qBlue(background)) > 85;
            if (drawn)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The box of the text `text` drawn in `font` and `color` on `background`, at the screen's scale,
// measured as inkIn measures it.
QRect inkOfText(const QString &text, const QFont &font, const QColor &color, const QColor &background)
{
    const qreal scale = displayScale();
    const QSize size = (QFontMetrics(font).boundingRect(text).size() + QSize(20, 20)) * scale;
    QImage image(size, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(background);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QPointF(10, 10 + QFontMetrics(font).ascent()), text);
    }
    image.setDevicePixelRatio(1);
    return inkIn(image, image.rect());
}

// The colour of what is drawn in `area`: its pixel that differs most from the background.
QColor inkColour(const QImage &image, const QRect &area, QRgb background)
{
    QRgb strongest = background;
    int most = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int difference = qAbs(qRed(pixel) - qRed(background)) + qAbs(qGreen(pixel) - qGreen(background))
                + qAbs(qBlue(pixel) - qBlue(background));
            if (difference > most) {
                most = difference;
                strongest = pixel;
            }
        }
    }
    return QColor::fromRgb(strongest);
}

// The ink of a button's text, past the room of its icon: where the button's style lays its
// contents out, the icon first at its icon size.
QRect textInkOfIconButton(const QImage &screen, const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QRect text(button->mapToGlobal(QPoint(contents.left() + button->iconSize().width(), 0)),
                     QSize(button->width() - contents.left() - button->iconSize().width(), button->height()));
    return inkIn(screen, onServer(text));
}

} // namespace

class LaptopScreenTest : public QObject
{
    Q_OBJECT

    std::optional<BottomPanel> m_panel;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "runs on an X server");
        Q_INIT_RESOURCE(app_images);
        m_panel.emplace(kPanelHeight);
        QVERIFY(windowManagerRoundTrip());
        QTRY_VERIFY_WITH_TIMEOUT(workArea().height() <= 768 - kPanelHeight, kServerWait);
    }

    void cleanupTestCase() { m_panel.reset(); }

    void everySheetFitsAndShowsWhatTabReaches_data()
    {
        QTest::addColumn<bool>("demoWorkspace");
        QTest::addColumn<SheetOpener>("open");
        QTest::newRow("add meeting") << false << SheetOpener(openAddMeeting);
        QTest::newRow("knowledge item") << false << SheetOpener(openWebItemEdit);
        QTest::newRow("account settings") << false << SheetOpener(openSettings);
        QTest::newRow("account set-up") << true << SheetOpener(openAccountSetUp);
    }

    // Each sheet, opened as a user opens it, lies inside the window and the work area, and each of
    // its controls that Tab reaches is scrolled into view whole, inside the window.
    void everySheetFitsAndShowsWhatTabReaches()
    {
        QFETCH(bool, demoWorkspace);
        QFETCH(SheetOpener, open);
        LaptopWindow laptop;
        QVERIFY2(demoWorkspace ? laptop.openInADemoWorkspace() : laptop.openSignedIn(),
                 laptop.server.output().constData());
        MainWindow &window = *laptop.window;
        QWidget *sheet = open(laptop);
        QVERIFY(sheet);
        QVERIFY(settled(window));
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        saveScreen(name);
        const QString placed = outOfReach(window, sheetOnScreen(sheet));
        QVERIFY2(placed.isEmpty(),
                 qPrintable(placed + QStringLiteral(": the sheet at ")
                            + QDebug::toString(onServer(sheetOnScreen(sheet))) + QStringLiteral(" in ")
                            + QDebug::toString(frameOnScreen(xcb_window_t(window.winId())))));
        QStringList walked;
        const QString fault = firstControlNotShownWhole(window, sheet, &walked);
        QVERIFY2(
            fault.isEmpty(),
            qPrintable(fault + QStringLiteral(" (walked ") + walked.join(QStringLiteral(", ")) + QLatin1Char(')')));
        QVERIFY2(walked.size() >= 2, qPrintable(walked.join(QStringLiteral(", "))));
    }

    // "Add Attendee" by the keyboard: the new row's "Name" has the keyboard and is shown whole, and
    // so is its "Email (optional)" one Tab on; rows enough to scroll, and the sheet scrolled to its
    // end with the wheel shows the last "Email (optional)" whole.
    void aNewAttendeeRowIsShownWhole()
    {
        LaptopWindow laptop;
        QVERIFY2(laptop.openSignedIn(), laptop.server.output().constData());
        MainWindow &window = *laptop.window;
        QWidget *sheet = openAddMeeting(laptop);
        QVERIFY(sheet);
        QWidget *addAttendee = sheet->findChild<QWidget *>(QStringLiteral("addAttendee"));
        for (int rows = 2; rows <= 4; ++rows) {
            for (int step = 0; step < 20 && focused() != addAttendee; ++step) {
                QWidget *before = focused();
                QVERIFY(press("Tab"));
                QTRY_VERIFY(focused() != before);
            }
            QCOMPARE(focused(), addAttendee);
            QVERIFY(press("Return"));
            QTRY_COMPARE(sheet->findChildren<QWidget *>(QStringLiteral("attendeeRow")).size(), rows);
            QTRY_COMPARE(focused()->objectName(), QStringLiteral("attendeeName"));
            QVERIFY(settled(window));
            QString fault = outOfReach(window, focused());
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("row %1's name: %2").arg(rows).arg(fault)));
            QVERIFY(press("Tab"));
            QTRY_COMPARE(focused()->objectName(), QStringLiteral("attendeeEmail"));
            QVERIFY(settled(window));
            fault = outOfReach(window, focused());
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("row %1's e-mail: %2").arg(rows).arg(fault)));
        }
        auto *area = sheet->findChild<QScrollArea *>(QStringLiteral("addMeetingContent"));
        area->verticalScrollBar()->setValue(0);
        QVERIFY(pointerTo(onServer(area->viewport()->mapToGlobal(area->viewport()->rect().center()))));
        QVERIFY(
            pointer({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("30"), QStringLiteral("5")}));
        QTRY_COMPARE(area->verticalScrollBar()->value(), area->verticalScrollBar()->maximum());
        QVERIFY(settled(window));
        saveScreen(QStringLiteral("add-meeting-scrolled-to-the-end"));
        const QList<QWidget *> emails = sheet->findChildren<QWidget *>(QStringLiteral("attendeeEmail"));
        const QString fault = outOfReach(window, emails.constLast());
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("the last e-mail: ") + fault));
    }

    // The form of a new knowledge item fits the window with all its fields: no scroll bar beside
    // them, and the dashed file box's edges in line with the "Name" field's, as the screen shows.
    void theKnowledgeFormShowsItsFieldsInLine()
    {
        LaptopWindow laptop;
        QVERIFY2(laptop.openSignedIn(), laptop.server.output().constData());
        MainWindow &window = *laptop.window;
        QVERIFY(openKnowledgeBase(laptop));
        QVERIFY(click(waitForShown(&window, QStringLiteral("addItem"))));
        KnowledgeItemFormView *form = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (form = window.findChild<KnowledgeItemFormView *>()) && form->isVisible(); }, kServerWait));
        QWidget *fileBox = waitForShown(form, QStringLiteral("fileBox"));
        QVERIFY(fileBox);
        QVERIFY(settled(window));
        saveScreen(QStringLiteral("knowledge-form"));
        auto *area = form->findChild<QScrollArea *>();
        QVERIFY(area);
        QVERIFY2(form->height() < KnowledgeItemFormView::kMaximumHeight,
                 qPrintable(QStringLiteral("%1 px").arg(form->height())));
        QVERIFY2(!area->verticalScrollBar()->isVisible(),
                 qPrintable(QStringLiteral("a scroll bar over %1 px of fields in %2 px")
                                .arg(area->widget()->height())
                                .arg(area->viewport()->height())));

        // The drawn edges, left and right.
        const QImage screen = grabScreen();
        const auto drawnEdges = [&screen](const QWidget *field) {
            // From just outside the field (the colour around it), over its whole height: a dashed
            // edge has gaps.
            const QRect around = onServer(QRect(field->mapToGlobal(QPoint()), field->size())).adjusted(-4, 0, 4, 0);
            const QRect ink = inkIn(screen, around);
            return std::pair(ink.left(), ink.right());
        };
        auto *name = form->findChild<QWidget *>(QStringLiteral("name"));
        const auto [nameLeft, nameRight] = drawnEdges(name);
        const auto [boxLeft, boxRight] = drawnEdges(fileBox);
        QVERIFY2(qAbs(boxLeft - nameLeft) <= 1 && qAbs(boxRight - nameRight) <= 1,
                 qPrintable(QStringLiteral("the file box from %1 to %2, the name field from %3 to %4")
                                .arg(boxLeft)
                                .arg(boxRight)
                                .arg(nameLeft)
                                .arg(nameRight)));
    }

    // A start with a kept session while the backend is down: the sign-in screen with the network
    // error and "Try Again" keeps the provider buttons as far apart as ever, nothing of it over
    // another, and scrolls where the window is too low for it: each control Tab reaches is shown
    // whole inside the window.
    void theSignInErrorKeepsItsSpacingAndScrolls()
    {
        SignedInApp earlier;
        QVERIFY2(earlier.signedIn, earlier.server.output().constData());
        RestartedApp restarted(earlier);
        AppFixture &app = restarted.app;
        earlier.server.stop();
        MainWindow window(app.context());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto startup = runStartupTask(&app.authentication.manager, &app.keptSpeechRecovery, &app.meetingSessionManager);
        app.delay.elapse();
        QVERIFY(waitForShown(&window, QStringLiteral("retrySignIn")));
        QVERIFY(settled(window));
        saveScreen(QStringLiteral("sign-in-error"));

        QWidget *google = visibleChild(&window, QStringLiteral("Continue with Google"));
        QWidget *microsoft = visibleChild(&window, QStringLiteral("Continue with Microsoft"));
        QVERIFY(google && microsoft);
        const int gap = microsoft->mapToGlobal(QPoint()).y() - google->mapToGlobal(QPoint(0, google->height())).y();
        QCOMPARE(gap, 16);
        for (const char *name :
             {"Continue with Google", "Continue with Microsoft", "registerLink", "signInErrorPlate", "retrySignIn"}) {
            QWidget *control = visibleChild(&window, QString::fromLatin1(name));
            QVERIFY2(control && control->height() >= control->minimumSizeHint().height(),
                     qPrintable(QString::fromLatin1(name) + QStringLiteral(" squeezed")));
        }
        QStringList walked;
        const QString fault =
            firstControlNotShownWhole(window, visibleChild(&window, QStringLiteral("LoginView")), &walked);
        QVERIFY2(
            fault.isEmpty(),
            qPrintable(fault + QStringLiteral(" (walked ") + walked.join(QStringLiteral(", ")) + QLatin1Char(')')));
        QVERIFY2(walked.contains(describe(visibleChild(&window, QStringLiteral("retrySignIn")))),
                 qPrintable(walked.join(QStringLiteral(", "))));
    }

    // The texts the sign-in screens and the sidebar draw, measured in grabs of the whole screen
    // against the same text drawn in the font of its style: "Checking authentication..." and the
    // state texts in the subheadline style, the status card's reason in the caption style, "Signing
    // With Your Work Email" in title 2 (semibold) and "Complete authentication to continue" in the
    // caption style while the browser signs in, and in the sidebar the user's name in the
    // subheadline style (medium), the company's in the caption style, and the account actions in
    // the subheadline style.
    void textsAtTheSizesOfTheirStyles()
    {
        LaptopWindow laptop;
        AppFixture &app = laptop.app;
        // A start: the status card while the kept session is checked.
        app.onboardingState.setHasCompletedRegistration(true);
        laptop.window = std::make_unique<MainWindow>(app.context());
        laptop.window->show();
        laptop.window->activateWindow();
        MainWindow &window = *laptop.window;
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto startup = runStartupTask(&app.authentication.manager, &app.keptSpeechRecovery, &app.meetingSessionManager);
        QVERIFY(waitForShown(&window, QStringLiteral("stateText")));

        struct Text
        {
            const char *objectName;
            QFont font;
        };
        // What is wrong with the texts' sizes on the screen as it is now; empty when nothing is.
        const auto misdrawn = [&window](const QList<Text> &texts, const QString &screenName) -> QString {
            if (!settled(window))
                return QStringLiteral("the window did not settle");
            saveScreen(screenName);
            const QImage screen = grabScreen();
            for (const Text &text : texts) {
                QWidget *shown = visibleChild(&window, QString::fromLatin1(text.objectName));
                if (!shown)
                    return QString::fromLatin1(text.objectName) + QStringLiteral(" is not shown");
                const QRect area = onServer(QRect(shown->mapToGlobal(QPoint()), shown->size()));
                const auto *button = qobject_cast<QAbstractButton *>(shown);
                const auto *elided = qobject_cast<ElidedLabel *>(shown);
                const QString words = button ? button->text()
                    : elided                 ? elided->text()
                                             : qobject_cast<QLabel *>(shown)->text();
                const QRect drawn =
                    button && !button->icon().isNull() ? textInkOfIconButton(screen, button) : inkIn(screen, area);
                if (drawn.isEmpty())
                    return QStringLiteral("\"%1\" is not drawn").arg(words);
                const QRgb background = screen.pixel(area.topLeft());
                const QRect expected =
                    inkOfText(words, text.font, inkColour(screen, drawn, background), QColor::fromRgb(background));
                if (qAbs(drawn.width() - expected.width()) > 1 || qAbs(drawn.height() - expected.height()) > 1)
                    return QStringLiteral("\"%1\" is drawn %2×%3, in its style %4×%5 (%6 px)")
                        .arg(words)
                        .arg(drawn.width())
                        .arg(drawn.height())
                        .arg(expected.width())
                        .arg(expected.height())
                        .arg(text.font.pixelSize());
            }
            return {};
        };
#define CHECK_TEXTS(texts, screenName)                                                                                 \
    do {                                                                                                               \
        const QString fault = misdrawn(texts, QStringLiteral(screenName));                                             \
        QVERIFY2(fault.isEmpty(), qPrintable(fault));                                                                  \
    } while (false)
        CHECK_TEXTS(QList<Text>({{"stateText", SystemTextStyle::subheadline()}}), "checking");
        // The reason of a failure under the status card.
        app.authentication.manager.setLastError(AuthenticationError(AuthenticationError::Case::networkError));
        CHECK_TEXTS(
            QList<Text>({{"stateText", SystemTextStyle::subheadline()}, {"issueText", SystemTextStyle::caption()}}),
            "checking-with-an-issue");
        app.authentication.manager.setLastError(std::nullopt);
        app.delay.elapse();

        // The waiting screen while the browser signs in.
        QWidget *google = waitForShown(&window, QStringLiteral("Continue with Google"));
        const qsizetype opened = app.browser.opened().size();
        QVERIFY(settled(window));
        QVERIFY(click(google));
        QTRY_VERIFY_WITH_TIMEOUT(app.browser.opened().size() > opened, kServerWait);
        QVERIFY(waitForShown(&window, QStringLiteral("AuthenticationOngoingView")));
        CHECK_TEXTS(QList<Text>({{"ongoingTitle", SystemTextStyle::title2(QFont::DemiBold)},
                                 {"ongoingProgressText", SystemTextStyle::caption()}}),
                    "signing-in");

        // The sidebar once signed in.
        QVERIFY(chooseInTheBrowser(app, laptop.delegate, opened, QString::fromLatin1(kDemoUserEmail)));
        QVERIFY(waitForShown(&window, QStringLiteral("HomeView")));
        CHECK_TEXTS(QList<Text>({{"userName", SystemTextStyle::subheadline(QFont::Medium)},
                                 {"companyName", SystemTextStyle::caption()},
                                 {"Help", SystemTextStyle::subheadline()},
                                 {"Account settings", SystemTextStyle::subheadline()},
                                 {"Sign Out", SystemTextStyle::subheadline()}}),
                    "sidebar");
#undef CHECK_TEXTS
    }
};

QTEST_MAIN(LaptopScreenTest)
#include "tst_laptop_screen_x11.moc"
