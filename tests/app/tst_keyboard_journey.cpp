// A new user's first day with the app by keyboard alone, on a real X server with its window
// manager and against the local backend: sign-up, a company, the tutorial, a meeting added with
// its date chosen in the calendar, a file (through Qt's own file dialog) and a web site for the
// knowledge base, sign-out; then a colleague's past meeting with its notes and transcript read
// to the end, the settings and sign-out. After each step the focus is where a user expects it,
// and at the key steps its ring is seen and covers no text in a grab of the whole screen.
// "Abort" while the backend is held changes the screen at once.
#include "app/app_delegate.h"
#include "app/dialog_file_picker.h"
#include "app/main_window.h"
#include "app/root_view.h"
#include "core/app_router.h"
#include "home/home_view.h"
#include "home/home_view_model.h"
#include "knowledge/file_box.h"
#include "knowledge/knowledge_item_form_view.h"
#include "meetings/meeting_card.h"
#include "meetings/meetings_list_view.h"
#include "meetings/meetings_list_view_model.h"
#include "support/animations.h"
#include "support/app_fixture.h"
#include "support/demo_sign_in.h"
#include "support/focus_ring_on_screen.h"
#include "support/keyboard_walk.h"
#include "support/local_backend.h"
#include "support/local_configuration.h"
#include "support/metatypes.h"
#include "support/screenshot.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QNetworkReply>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <utility>

namespace {

constexpr auto kNewcomer = "robin.keys@fabrikam-keys.example";
constexpr auto kDemoAdmin = "alex.morgan@northwind-analytics.example";

using KeyboardWalk::describe;
using KeyboardWalk::focused;

// Presses a key where the focus is, as the keyboard does.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focused(), key, modifiers);
}

// The controls the last Tab walk went through, for the message of a walk that failed.
QStringList &lastWalk()
{
    static QStringList walked;
    return walked;
}

// Presses Tab until `reached` holds for the focused control (at most `most` times); true when it does.
template<typename Reached>
bool tabUntil(Reached reached, int most = 60)
{
    lastWalk().clear();
    for (int step = 0; step < most && !(focused() && reached(focused())); ++step) {
        press(Qt::Key_Tab);
        QCoreApplication::processEvents();
        lastWalk().append(describe(focused()));
    }
    return focused() && reached(focused());
}

// Presses Tab until the control named `name` has the focus; true when it has.
bool tabTo(const QString &name)
{
    return tabUntil([&](const QWidget *control) { return control->objectName() == name; });
}

// Presses Tab until `control` has the focus; true when it has.
bool tabTo(const QWidget *control)
{
    return tabUntil([&](const QWidget *reached) { return reached == control; });
}

// Whether the focus is on the control named `name` inside `within`.
bool focusIsOn(const QWidget *within, const QString &name)
{
    return QTest::qWaitFor(
        [&] { return focused() && focused()->objectName() == name && within->isAncestorOf(focused()); }, 3000);
}

// The ring of the focused control is seen and leaves its text clear, on the whole screen's pixels;
// empty when so, what is wrong otherwise.
QString ringFault(QWidget *control)
{
    // Once the window is at rest (no fade, slide or page change going on) and drawn so on the
    // screen: grabs taken while it moves see the motion, not the ring.
    QWidget *window = control->window();
    const bool atRest = QTest::qWaitFor(
        [&] {
            for (const QWidget *part = control; part; part = part->parentWidget()) {
                if (part->graphicsEffect())
                    return false;
            }
            return activeAnimations(window).isEmpty() && !visibleChild(window, QStringLiteral("fadeCover"));
        },
        5000);
    if (!atRest)
        return describe(control) + QStringLiteral(": the window is still moving after 5 s");
    window->repaint();
    if (!ringIsSeen(control))
        return describe(control) + QStringLiteral(": no ring seen");
    QString fault;
    if (!ringLeavesContentClear(control, &fault))
        return describe(control) + QStringLiteral(": ") + fault;
    return QString();
}

// A screenshot's name with the size of the screen it was taken on ("notes-end-1440x900").
QString onThisScreen(const QString &name)
{
    const QSize size = QGuiApplication::primaryScreen()->size();
    return QStringLiteral("%1-%2x%3").arg(name).arg(size.width()).arg(size.height());
}

template<typename T = QWidget>
T *shown(const QWidget *root, const QString &name, int timeout = 15000)
{
    T *found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = qobject_cast<T *>(visibleChild(root, name))) != nullptr; }, timeout);
    return found; // null when none came
}

// The app on the local backend in a fresh installation, its window at the size it opens with, the
// knowledge base's files chosen in Qt's own file dialog.
struct KeyboardUser
{
    LocalBackend server;
    AppFixture app{server.url()};
    LocalConfiguration configuration{app.configuration, server.url()};
    AppDelegate delegate{app.authentication.oauth};
    DialogFilePicker fileDialog;
    std::unique_ptr<MainWindow> window;

    bool start(ColorScheme scheme)
    {
        if (server.url().isEmpty())
            return false;
        app.appearance.setForcedScheme(scheme);
        app.clock.set(QDateTime::currentDateTimeUtc()); // the backend's sign-in expires by the real clock
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        AppContext context = app.context();
        context.filePicker = &fileDialog;
        window = std::make_unique<MainWindow>(context);
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    RootView::Screen screen() const { return window->findChild<RootView *>()->shownScreen(); }

    // The browser's part of a sign-in that Return on "Continue with Google" began: the account is
    // chosen on the backend's page and the browser hands the answer to the app.
    bool chooseInTheBrowser(qsizetype openedBefore, const QString &email)
    {
        return ::chooseInTheBrowser(app, delegate, openedBefore, email);
    }

    // The app started, a newcomer from the registration start, by keyboard: their company's
    // creation screen, or null.
    QWidget *signUp(ColorScheme scheme)
    {
        if (!start(scheme) || !shown(window.get(), QStringLiteral("RegisterStartView"))
            || !signInByKeyboard(QString::fromLatin1(kNewcomer)))
            return nullptr;
        return shown(window.get(), QStringLiteral("WorkAccountCompanyCreationView"));
    }

    // From a sign-in screen: Tab to Google, Return, the account chosen in the browser.
    bool signInByKeyboard(const QString &email)
    {
        if (!tabTo(QStringLiteral("Continue with Google")))
            return false;
        const qsizetype opened = app.browser.opened().size();
        press(Qt::Key_Return);
        return chooseInTheBrowser(opened, email);
    }
};

#define CHECK_FOCUS(within, name)                                                                                      \
    QVERIFY2(focusIsOn(within, name),                                                                                  \
             qPrintable(QStringLiteral("%1 expected, focus on %2").arg(name, describe(focused()))))
#define CHECK_RING(control)                                                                                            \
    do {                                                                                                               \
        const QString fault = ringFault(control);                                                                      \
        QVERIFY2(fault.isEmpty(), qPrintable(fault));                                                                  \
    } while (false)
#define TAB_TO(name)                                                                                                   \
    QVERIFY2(tabTo(name),                                                                                              \
             qPrintable(QStringLiteral("%1 not reached by Tab: %2").arg(name, lastWalk().join(QStringLiteral(", ")))))

} // namespace

class KeyboardJourneyTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(app_images);
        QVERIFY(m_files.isValid());
    }

    void abortWithTheBackendHeld_data() { addColourSchemeRows(); }

    // The backend stops answering (frozen) while the company is created: Abort, pressed from the
    // keyboard, shows the sign-in screen without waiting for it, seen in a grab of the whole screen
    // while the sign-out it sent is still unanswered (the client would give up on it only after a
    // minute).
    void abortWithTheBackendHeld()
    {
        QFETCH(ColorScheme, scheme);
        KeyboardUser user;
        QWidget *creation = user.signUp(scheme);
        MainWindow *window = user.window.get();
        QVERIFY2(creation, user.server.output().constData());
        CHECK_FOCUS(creation, QStringLiteral("companyName"));
        QTest::keyClicks(focused(), QStringLiteral("Held Company"));
        TAB_TO(QStringLiteral("createCompany"));
        QWidget *create = focused();
        user.server.pause();
        press(Qt::Key_Return);
        QTRY_VERIFY(!create->isEnabled());
        TAB_TO(QStringLiteral("abortButton"));
        CHECK_RING(focused());
        const auto grab = [&] { return window->screen()->grabWindow(0).toImage(); };
        const auto signOutUnanswered = [&] {
            const auto replies = user.app.network.findChildren<QNetworkReply *>();
            return std::any_of(replies.cbegin(), replies.cend(), [](const QNetworkReply *reply) {
                return reply->isRunning() && reply->url().path() == QLatin1String("/auth/logout");
            });
        };
        const QImage beforeAbort = grab();
        press(Qt::Key_Return);
        QTRY_VERIFY(user.screen() == RootView::Screen::authentication);
        // The whole screen as the user sees it, its fade-in over: the creation form is gone, the
        // sign-in is there.
        QImage afterAbort;
        QTRY_VERIFY(visibleChild(window, QStringLiteral("Continue with Google"))
                    && !visibleChild(window, QStringLiteral("fadeCover")) && (afterAbort = grab()) != beforeAbort);
        QVERIFY2(signOutUnanswered(), "the sign-in screen came once the held backend's sign-out was over");
        if (const QString file = screenshotPath(onThisScreen(QStringLiteral("after-abort")), scheme); !file.isEmpty())
            afterAbort.save(file);
        QCOMPARE(user.app.authentication.manager.authenticationState(), AuthenticationState::unauthenticated);
        QVERIFY(!user.app.appState.currentCompany());
        user.server.resume();
    }

    void aNewUsersDayByKeyboard_data() { addColourSchemeRows(); }

    void aNewUsersDayByKeyboard()
    {
        QFETCH(ColorScheme, scheme);
        // Sign-up: Google from the registration start, the account chosen in the browser.
        KeyboardUser user;
        QWidget *creation = user.signUp(scheme);
        MainWindow *window = user.window.get();
        QVERIFY2(creation, user.server.output().constData());
        CHECK_FOCUS(creation, QStringLiteral("companyName"));

        // A company of their own.
        QTest::keyClicks(focused(), QStringLiteral("Fabrikam Keys"));
        TAB_TO(QStringLiteral("companyWebsite"));
        QTest::keyClicks(focused(), QStringLiteral("fabrikam-keys.example"));
        TAB_TO(QStringLiteral("createCompany"));
        CHECK_RING(focused());
        press(Qt::Key_Return);

        // The tutorial, slide by slide with Return.
        QVERIFY(shown(window, QStringLiteral("OnboardingTutorialView")));
        QCOMPARE(user.app.appState.currentCompany()->name, QStringLiteral("Fabrikam Keys"));
        for (int slide = 1; slide < 6; ++slide) {
            CHECK_FOCUS(window, QStringLiteral("nextSlide"));
            press(Qt::Key_Return);
        }
        CHECK_FOCUS(window, QStringLiteral("getStarted"));
        CHECK_RING(focused());
        press(Qt::Key_Return);

        // Home: a meeting added by hand, its date chosen in the calendar.
        QVERIFY(QTest::qWaitFor([&] { return !visibleChild(window, QStringLiteral("OnboardingTutorialView")); }, 5000));
        auto *home = shown<HomeView>(window, QStringLiteral("HomeView"));
        QVERIFY(home && QTest::qWaitFor([&] { return home->viewModel()->hasLoadedOnce(); }, 10000));
        QVERIFY2(focused() && window->isAncestorOf(focused()), qPrintable(describe(focused())));
        QVERIFY(shown(home, QStringLiteral("Add meeting manually"))); // once the calendar's access is known
        TAB_TO(QStringLiteral("Add meeting manually"));
        QWidget *addManually = focused();
        CHECK_RING(addManually);
        press(Qt::Key_Return);
        QWidget *sheet = shown(window, QStringLiteral("AddMeetingView"));
        QVERIFY(sheet);
        // The sheet opens with no field focused; Tab reaches its title.
        QTRY_COMPARE(focused(), sheet);
        TAB_TO(QStringLiteral("title"));
        QTest::keyClicks(focused(), QStringLiteral("Keyboard pipeline review"));
        // Both dates a day on, in the calendar: the start's opened with F4, the end's with Alt+Down.
        for (const auto &[group, opens] : {std::pair{"startGroup", QKeyCombination(Qt::Key_F4)},
                                           std::pair{"endGroup", QKeyCombination(Qt::AltModifier, Qt::Key_Down)}}) {
            auto *date =
                sheet->findChild<QWidget *>(QString::fromLatin1(group))->findChild<QDateEdit *>(QStringLiteral("date"));
            QVERIFY(date);
            QVERIFY2(tabTo(date), qPrintable(describe(focused())));
            const QDate before = date->date();
            press(opens.key(), opens.keyboardModifiers());
            QCalendarWidget *calendar = date->calendarWidget();
            QVERIFY(
                QTest::qWaitFor([&] { return calendar->isVisible() && calendar->window()->isActiveWindow(); }, 3000));
            QVERIFY2(focused() && calendar->isAncestorOf(focused()), qPrintable(describe(focused())));
            if (qstrcmp(group, "startGroup") == 0)
                saveScreenshot(window, onThisScreen(QStringLiteral("date-picker-keyboard")), scheme);
            press(Qt::Key_Right);
            press(Qt::Key_Return);
            QTRY_VERIFY(!calendar->isVisible());
            QCOMPARE(date->date(), before.addDays(1));
            QTRY_COMPARE(focused(), date);
            CHECK_RING(date);
        }
        TAB_TO(QStringLiteral("addMeeting"));
        CHECK_RING(focused());
        press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !visibleChild(window, QStringLiteral("AddMeetingView")); }, 10000));
        QTRY_COMPARE(focused(), addManually);
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QList<CalendarEvent> upcoming = home->viewModel()->visibleUpcomingMeetings();
                return std::any_of(upcoming.cbegin(), upcoming.cend(), [](const CalendarEvent &event) {
                    return event.eventTitle == QLatin1String("Keyboard pipeline review");
                });
            },
            10000));

        // The knowledge base from the sidebar's list: a file through the file dialog.
        TAB_TO(QStringLiteral("tabList"));
        for (int row = 0; row < 3 && user.app.router.rootTab() != MainLayoutTab::knowledgeBase; ++row)
            press(Qt::Key_Down);
        QCOMPARE(user.app.router.rootTab(), MainLayoutTab::knowledgeBase);
        QWidget *knowledge = shown(window, QStringLiteral("KnowledgeBaseView"));
        QVERIFY(knowledge);
        QVERIFY(shown(knowledge, QStringLiteral("addFirstItem")));
        TAB_TO(QStringLiteral("addFirstItem"));
        CHECK_RING(focused());
        press(Qt::Key_Return);
        QWidget *form = shown<KnowledgeItemFormView>(window, QStringLiteral("add"));
        QVERIFY(form);
        CHECK_FOCUS(form, QStringLiteral("name"));
        QTest::keyClicks(focused(), QStringLiteral("Price list"));
        TAB_TO(QStringLiteral("fileBox"));
        QWidget *fileBox = focused();
        CHECK_RING(fileBox);
        saveScreenshot(window, onThisScreen(QStringLiteral("knowledge-sheet-file-box")), scheme);
        const QString file = m_files.filePath(QStringLiteral("price list.md"));
        {
            QFile markdown(file);
            QVERIFY(markdown.open(QIODevice::WriteOnly));
            markdown.write("# Prices\n\nThe keyboard edition costs 40 euros a seat.\n");
        }
        press(Qt::Key_Return);
        QFileDialog *dialog = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (dialog = window->findChild<QFileDialog *>()) && dialog->isActiveWindow(); }, 5000));
        CHECK_FOCUS(dialog, QStringLiteral("fileNameEdit"));
        QTest::keyClicks(focused(), file);
        saveScreenshot(window, onThisScreen(QStringLiteral("file-dialog")), scheme);
        press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !window->findChild<QFileDialog *>(); }, 5000));
        QTRY_COMPARE(focused(), fileBox);
        QVERIFY2(qobject_cast<QAbstractButton *>(fileBox)->text().contains(QStringLiteral("price list.md")),
                 qPrintable(qobject_cast<QAbstractButton *>(fileBox)->text()));
        TAB_TO(QStringLiteral("submit"));
        CHECK_RING(focused());
        press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !visibleChild(window, QStringLiteral("add")); }, 10000));
        QVERIFY(shown(knowledge, QStringLiteral("KnowledgeItemRow")));
        CHECK_FOCUS(knowledge, QStringLiteral("addItem"));

        // ... and a web site, the type chosen with the arrow keys.
        press(Qt::Key_Return);
        form = shown<KnowledgeItemFormView>(window, QStringLiteral("add"));
        QVERIFY(form);
        CHECK_FOCUS(form, QStringLiteral("name"));
        QTest::keyClicks(focused(), QStringLiteral("Help pages"));
        TAB_TO(QStringLiteral("type"));
        CHECK_RING(focused());
        press(Qt::Key_Right);
        TAB_TO(QStringLiteral("baseUrl"));
        QTest::keyClicks(focused(), user.server.url() + QStringLiteral("/help"));
        TAB_TO(QStringLiteral("submit"));
        press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !visibleChild(window, QStringLiteral("add")); }, 10000));
        QVERIFY(QTest::qWaitFor(
            [&] { return knowledge->findChildren<QWidget *>(QStringLiteral("KnowledgeItemRow")).size() == 2; }, 10000));
        CHECK_FOCUS(knowledge, QStringLiteral("addItem"));

        // Sign-out from the sidebar.
        TAB_TO(QStringLiteral("Sign Out"));
        CHECK_RING(focused());
        press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return user.screen() == RootView::Screen::authentication; }, 1000));

        // A colleague signs in: a past meeting's notes and transcript read to the end.
        QVERIFY(user.signInByKeyboard(QString::fromLatin1(kDemoAdmin)));
        QVERIFY(QTest::qWaitFor([&] { return user.screen() == RootView::Screen::main; }, 10000));
        QVERIFY2(focused() && window->isAncestorOf(focused()), qPrintable(describe(focused())));
        TAB_TO(QStringLiteral("tabList"));
        for (int row = 0; row < 3 && user.app.router.rootTab() != MainLayoutTab::meetings; ++row)
            press(user.app.router.rootTab() == MainLayoutTab::home ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(user.app.router.rootTab(), MainLayoutTab::meetings);
        QVERIFY(shown(window, QStringLiteral("meetingCard")));
        // The first card with notes that Tab reaches after the list's first card (to which the
        // keyboard comes back).
        const MeetingCard *firstCard = shown<MeetingCard>(window, QStringLiteral("meetingCard"));
        QVERIFY2(tabUntil([firstCard](const QWidget *reached) {
                     const auto *card = qobject_cast<const MeetingCard *>(reached);
                     return card && card != firstCard && card->meeting().meetingNotes.size() > 1000;
                 }),
                 qPrintable(describe(focused())));
        auto *card = qobject_cast<MeetingCard *>(focused());
        const QUuid openedId = card->meeting().id;
        CHECK_RING(card);
        press(Qt::Key_Return);
        QVERIFY(shown(window, QStringLiteral("notes")));
        // The keyboard goes with the page: on its first control.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return focused()
                             && visibleChild(window, QStringLiteral("MeetingDetailView"))->isAncestorOf(focused());
                     },
                     3000),
                 qPrintable(describe(focused())));
        CHECK_FOCUS(window, QStringLiteral("backButton"));
        CHECK_RING(focused());
        auto *notesTab = shown<QAbstractButton>(window, QStringLiteral("Meeting Notes"));
        QVERIFY(notesTab);
        TAB_TO(QStringLiteral("Meeting Notes"));
        CHECK_RING(notesTab);
        auto *content = shown<QAbstractScrollArea>(window, QStringLiteral("tabContent"));
        QTRY_VERIFY(content->verticalScrollBar()->maximum() > 0);
        press(Qt::Key_PageDown);
        QVERIFY(content->verticalScrollBar()->value() > 0);
        press(Qt::Key_End);
        QCOMPARE(content->verticalScrollBar()->value(), content->verticalScrollBar()->maximum());
        QCOMPARE(focused(), notesTab);
        saveScreenshot(window, onThisScreen(QStringLiteral("notes-end")), scheme);
        press(Qt::Key_Right);
        CHECK_FOCUS(window, QStringLiteral("Transcript"));
        QWidget *transcriptTab = focused();
        press(Qt::Key_Return);
        QVERIFY(shown(window, QStringLiteral("transcriptRow")));
        CHECK_RING(transcriptTab);
        content = shown<QAbstractScrollArea>(window, QStringLiteral("tabContent"));
        QTRY_VERIFY(content->verticalScrollBar()->maximum() > 0);
        press(Qt::Key_PageDown);
        press(Qt::Key_End);
        QCOMPARE(content->verticalScrollBar()->value(), content->verticalScrollBar()->maximum());
        QCOMPARE(focused(), transcriptTab);
        saveScreenshot(window, onThisScreen(QStringLiteral("transcript-end")), scheme);

        // Back to the meetings list.
        TAB_TO(QStringLiteral("backButton"));
        press(Qt::Key_Return);
        auto *list = shown<MeetingsListView>(window, QStringLiteral("MeetingsListView"));
        QVERIFY(list);
        // The list comes anew, and the keyboard on its first card, which is on screen.
        auto *scroll = shown<QScrollArea>(list, QStringLiteral("meetingsScroll"));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const auto *focusedCard = qobject_cast<const MeetingCard *>(focused());
                         return focusedCard && !list->viewModel()->isLoading() && list->isAncestorOf(focusedCard)
                             && focusedCard == list->findChildren<MeetingCard *>().value(0);
                     },
                     10000),
                 qPrintable(describe(focused())));
        QCOMPARE(list->viewModel()->meetings().size(), MeetingsListViewModel::kPageSize);
        const QRect inView(focused()->mapTo(scroll->viewport(), QPoint()), focused()->size());
        QVERIFY2(scroll->viewport()->rect().contains(inView), "the focused card is not on screen");
        QVERIFY(qobject_cast<const MeetingCard *>(focused())->meeting().id != openedId);
        CHECK_RING(focused());

        // The settings, closed with Escape, and sign-out.
        TAB_TO(QStringLiteral("Account settings"));
        QWidget *settingsButton = focused();
        CHECK_RING(settingsButton);
        press(Qt::Key_Return);
        QWidget *settings = shown(window, QStringLiteral("SettingsView"));
        QVERIFY(settings);
        QVERIFY2(focused() && settings->isAncestorOf(focused()), qPrintable(describe(focused())));
        saveScreenshot(window, onThisScreen(QStringLiteral("settings-keyboard")), scheme);
        press(Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return !visibleChild(window, QStringLiteral("SettingsView")); }, 5000));
        QTRY_COMPARE(focused(), settingsButton);
        TAB_TO(QStringLiteral("Sign Out"));
        press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return user.screen() == RootView::Screen::authentication; }, 1000));
        QVERIFY2(focused() && window->isAncestorOf(focused()), qPrintable(describe(focused())));
    }
};

QTEST_MAIN(KeyboardJourneyTest)
#include "tst_keyboard_journey.moc"
