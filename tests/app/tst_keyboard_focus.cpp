#include "app/main_window.h"
#include "home/home_test_support.h"
#include "home/meeting_card_parts.h"
#include "support/app_fixture.h"
#include "support/focus_rings.h"
#include "ui/destructive_confirmation.h"
#include "ui/sheet_overlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

bool isInside(const QWidget *container, const QWidget *widget)
{
    return widget && (widget == container || container->isAncestorOf(widget));
}

// Presses Tab (or Shift+Tab) on whatever has focus, as often as asked, and gives back every
// widget that held focus on the way.
QList<QWidget *> tabThrough(int presses, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QList<QWidget *> visited;
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        visited.append(QApplication::focusWidget());
    }
    return visited;
}

// Signs the fixture's user in (with the tutorial done or not) and shows the window, active.
std::unique_ptr<MainWindow> showSignedIn(AppFixture &app, bool tutorialDone)
{
    app.onboardingState.setHasCompletedTutorial(tutorialDone);
    app.signIn(AppFixture::user(), AppFixture::company());
    auto window = std::make_unique<MainWindow>(app.context());
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    return window;
}

} // namespace

// The keyboard stays on what covers the main layout: the settings sheet and the tutorial.
class KeyboardFocusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(app_images); }

    void theSettingsSheetKeepsTheKeyboardUntilEscape()
    {
        AppFixture app;
        const std::unique_ptr<MainWindow> shown = showSignedIn(app, true);
        QVERIFY(shown);
        MainWindow &window = *shown;
        auto *tabs = window.findChild<QListWidget *>(QStringLiteral("tabList"));
        QVERIFY(tabs);
        tabs->setFocus();
        const int homeRow = tabs->currentRow();

        auto *settingsButton = window.findChild<QPushButton *>(QStringLiteral("Account settings"));
        QVERIFY(settingsButton);
        settingsButton->click();
        QPointer<SheetOverlay> sheet = window.findChild<SheetOverlay *>();
        QVERIFY(sheet);
        QVERIFY2(isInside(sheet, QApplication::focusWidget()), "the sheet takes focus when it opens");
        // On the harmless "Close", never on a deletion: the next Space only closes.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("close"));

        QVERIFY2(buttonsWithoutFocusRing(&window).isEmpty(),
                 qPrintable(buttonsWithoutFocusRing(&window).join(QStringLiteral(", "))));

        const QList<QWidget *> forward = tabThrough(12);
        for (QWidget *focused : forward)
            QVERIFY2(isInside(sheet, focused), qPrintable(focused ? focused->objectName() : QStringLiteral("nothing")));
        // Tab goes round: the controls come back in the same order.
        QVERIFY(QSet<QWidget *>(forward.begin(), forward.end()).size() < forward.size());
        for (QWidget *focused : tabThrough(12, Qt::ShiftModifier))
            QVERIFY(isInside(sheet, focused));

        // Arrow keys do not reach the sidebar beneath.
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left})
            QTest::keyClick(QApplication::focusWidget(), key);
        QCOMPARE(tabs->currentRow(), homeRow);
        // Focus given to a widget beneath comes back to the sheet.
        tabs->setFocus();
        QVERIFY(isInside(sheet, QApplication::focusWidget()));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!sheet || !sheet->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!sheet);
        QCOMPARE(tabs->currentRow(), homeRow);
    }

    // A confirmation asked for from the settings sheet and cancelled gives the focus back to the
    // button that asked; Escape then closes the settings.
    void aCancelledConfirmationGivesTheFocusBack()
    {
        AppFixture app;
        const std::unique_ptr<MainWindow> shown = showSignedIn(app, true);
        QVERIFY(shown);
        MainWindow &window = *shown;
        auto *settingsButton = window.findChild<QPushButton *>(QStringLiteral("Account settings"));
        settingsButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(settingsButton, Qt::Key_Return);
        QPointer<SheetOverlay> settings = window.findChild<SheetOverlay *>();
        QVERIFY(settings);
        auto *deleteButton =
            qobject_cast<QAbstractButton *>(visibleChild(settings, QStringLiteral("destructiveButton")));
        QVERIFY(deleteButton);
        deleteButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(deleteButton, Qt::Key_Return);
        QPointer<DestructiveConfirmation> confirmation = window.findChild<DestructiveConfirmation *>();
        QVERIFY(confirmation && confirmation->isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cancel"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!confirmation || !confirmation->isVisible());
        QCOMPARE(QApplication::focusWidget(), deleteButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!settings || !settings->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!settings);
        // Back where the settings were opened from.
        QCOMPARE(QApplication::focusWidget(), settingsButton);
    }

    // Next, Get Started and Back hand the focus on to one another as the slides change: it never
    // goes to the close button, where the next Return would end the tutorial.
    void theTutorialKeepsTheFocusOnItsWayOn()
    {
        AppFixture app;
        const std::unique_ptr<MainWindow> shown = showSignedIn(app, false);
        QVERIFY(shown);
        MainWindow &window = *shown;
        auto *next = qobject_cast<QAbstractButton *>(visibleChild(&window, QStringLiteral("nextSlide")));
        QVERIFY(next);
        next->setFocus(Qt::TabFocusReason);
        for (int slide = 0; slide < 10 && next->isVisible(); ++slide) {
            QCOMPARE(QApplication::focusWidget(), next);
            QTest::keyClick(next, Qt::Key_Return);
        }
        QWidget *getStarted = visibleChild(&window, QStringLiteral("getStarted"));
        QVERIFY(getStarted);
        QCOMPARE(QApplication::focusWidget(), getStarted);

        // Back to the first slide from the back button, which goes away there.
        QWidget *back = visibleChild(&window, QStringLiteral("previousSlide"));
        QVERIFY(back);
        back->setFocus(Qt::TabFocusReason);
        while (back->isVisible())
            QTest::keyClick(back, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), next);
        QVERIFY(!app.onboardingState.hasCompletedTutorial());
    }

    void theTutorialKeepsTheKeyboardFromTheLayoutBeneath()
    {
        AppFixture app;
        const std::unique_ptr<MainWindow> shown = showSignedIn(app, false);
        QVERIFY(shown);
        MainWindow &window = *shown;
        QWidget *tutorial = visibleChild(&window, QStringLiteral("OnboardingTutorialView"));
        QVERIFY(tutorial);
        QWidget *layer = tutorial->parentWidget();
        QVERIFY(isInside(layer, QApplication::focusWidget()));

        // Tab and Space never reach the sidebar's buttons (Help opened a page from under it).
        for (QWidget *focused : tabThrough(8))
            QVERIFY2(isInside(layer, focused), qPrintable(focused ? focused->objectName() : QStringLiteral("nothing")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(app.browser.opened().isEmpty());
        QVERIFY(!window.findChild<SheetOverlay *>());
    }

    // A preparation page opened by keyboard from a home card's "Prep": Back puts the keyboard on
    // that "Prep" again, not on the sidebar.
    void backFromAPreparationPageReturnsToItsPrep()
    {
        AppFixture app;
        app.onboardingState.setHasCompletedTutorial(true);
        QJsonArray events;
        for (const auto &[id, start] :
             {std::pair{QStringLiteral("evt-1"), 30}, std::pair{QStringLiteral("evt-2"), 120}}) {
            QJsonObject event = HomeTestData::eventJson(id, app.clock.now(), start);
            event.insert(QStringLiteral("is_external_meeting"), true);
            events.append(event);
        }
        HomeTestData::replyWith(app.backend, true, events, QJsonArray());
        MainWindow window(app.context());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(app.restoreSession(AppFixture::user(), AppFixture::company()));
        const auto prepOf = [&window](const QString &eventId) -> QWidget * {
            for (HomeCard *card : window.findChildren<HomeCard *>()) {
                if (card->cardId() == eventId && card->isVisible())
                    return card->findChild<QWidget *>(QStringLiteral("Prep"));
            }
            return nullptr;
        };
        QTRY_VERIFY(prepOf(QStringLiteral("evt-2")));
        QWidget *prep = prepOf(QStringLiteral("evt-2"));

        // Tab to the second card's "Prep", Space opens its page.
        if (!QApplication::focusWidget())
            QTest::keyClick(&window, Qt::Key_Tab);
        for (int press = 0; press < 60 && QApplication::focusWidget() != prep; ++press)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), prep);
        QTest::keyClick(prep, Qt::Key_Space);
        QTRY_VERIFY(visibleChild(&window, QStringLiteral("MeetingPrepView")));

        // Tab to its "‹ Back to Home", Space goes back.
        QWidget *page = visibleChild(&window, QStringLiteral("MeetingPrepView"));
        QTRY_VERIFY(visibleChild(page, QStringLiteral("backButton")));
        QWidget *back = visibleChild(page, QStringLiteral("backButton"));
        for (int press = 0; press < 20 && QApplication::focusWidget() != back; ++press)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), back);
        QTest::keyClick(back, Qt::Key_Space);

        QTRY_VERIFY(visibleChild(&window, QStringLiteral("HomeView")));
        QTRY_VERIFY(prepOf(QStringLiteral("evt-2")));
        QTRY_COMPARE(QApplication::focusWidget(), prepOf(QStringLiteral("evt-2")));
    }
};

QTEST_MAIN(KeyboardFocusTest)
#include "tst_keyboard_focus.moc"
