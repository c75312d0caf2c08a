/*
 * Checks the sheet that asks before deleting. openOver opens a DestructiveConfirmation over a
 * window and records its answered signal in an optional, so an empty optional means no answer
 * came. The cases cover keys that must cancel wherever the focus is, the two ways to confirm,
 * stacking over a sheet the question is asked from, and wrapping long text within a fixed width.
 */
#include "support/fake_appearance.h"
#include "ui/destructive_confirmation.h"
#include "ui/liquid_glass_button.h"
#include "ui/sheet_overlay.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <optional>

// Lets a key be a test data column.
Q_DECLARE_METATYPE(Qt::Key)

// The question before deleting, as a sheet of the app's own: only pressing the confirming button
// confirms; the keys that answer a question cancel, also with the focus on that button.
class TestDestructiveConfirmation : public QObject
{
    Q_OBJECT

    // The appearance the widgets read, unless a case shows one scheme of its own.
    FakeAppearance m_appearance;

private:
    // The connection uses the window as its context, so it ends with the window; each answer sets
    // the optional to the confirmed flag.
    static DestructiveConfirmation *openOver(QWidget &window, std::optional<bool> &answer,
                                             const QString &title = QStringLiteral("Delete Knowledge Item"))
    {
        DestructiveConfirmation *confirmation = DestructiveConfirmation::open(
            title, QStringLiteral("Are you sure? This action cannot be undone."), QStringLiteral("Delete"), &window);
        QObject::connect(confirmation, &DestructiveConfirmation::answered, &window, [&answer](bool confirmed) { answer = confirmed; });
        return confirmation;
    }

private Q_SLOTS:
    void keysNeverConfirm_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<bool>("onConfirmButton");
        // Return, Enter and Escape are each tried with the focus on either button. Space is tried
        // on Cancel only, since Space on the confirming button confirms.
        for (const bool onConfirm : {false, true}) {
            const char *where = onConfirm ? "focus on Delete" : "focus on Cancel";
            QTest::addRow("Return, %s", where) << Qt::Key_Return << onConfirm;
            QTest::addRow("Enter, %s", where) << Qt::Key_Enter << onConfirm;
            QTest::addRow("Escape, %s", where) << Qt::Key_Escape << onConfirm;
        }
        QTest::newRow("Space, focus on Cancel") << Qt::Key_Space << false;
    }

    void keysNeverConfirm()
    {
        QFETCH(Qt::Key, key);
        QFETCH(bool, onConfirmButton);
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        std::optional<bool> answer;
        QPointer<DestructiveConfirmation> confirmation = openOver(window, answer);
        // The sheet must open with the focus on Cancel, so one Tab moves it to the confirming
        // button.
        QCOMPARE(QApplication::focusWidget(), confirmation->cancelButton());
        if (onConfirmButton) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), confirmation->confirmButton());
        }

        QTest::keyClick(QApplication::focusWidget(), key);
        // The key must answer false at once. The sheet and its overlay go later, so the QPointer
        // is polled until it clears.
        QCOMPARE(answer, std::optional<bool>(false));
        QTRY_VERIFY(!confirmation);
        QVERIFY(!window.findChild<SheetOverlay *>());
    }

    void pressingTheConfirmingButtonConfirms_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("click") << false;
        QTest::newRow("Tab, then Space") << true;
    }

    void pressingTheConfirmingButtonConfirms()
    {
        QFETCH(bool, byKeyboard);
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        std::optional<bool> answer;
        DestructiveConfirmation *confirmation = openOver(window, answer);
        if (byKeyboard) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        } else {
            // A mouse click on the confirming button and Space with the focus on it are the two
            // ways that confirm.
            QTest::mouseClick(confirmation->confirmButton(), Qt::LeftButton);
        }
        QCOMPARE(answer, std::optional<bool>(true));
    }

    // Opened from inside a sheet, the question stacks on that sheet and keeps the keyboard.
    void stacksOnTheSheetItIsAskedFrom()
    {
        QWidget window;
        window.resize(700, 500);
        auto *settings = new QWidget;
        settings->setFixedSize(300, 200);
        // The settings page sits in a SheetOverlay over the window, and the question is then
        // opened with that page as its parent.
        auto *sheet = new SheetOverlay(settings, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        std::optional<bool> answer;
        DestructiveConfirmation *confirmation = DestructiveConfirmation::open(
            QStringLiteral("Delete"), QStringLiteral("Sure?"), QStringLiteral("Delete"), settings);
        // The question's container must have the existing sheet as its parent, so it stacks on
        // that sheet rather than on the window.
        QCOMPARE(confirmation->parentWidget()->parentWidget(), sheet);
        // Each of four Tabs must keep the focus inside the question, so the keyboard never reaches
        // the sheet beneath.
        for (int press = 0; press < 4; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(confirmation->isAncestorOf(QApplication::focusWidget()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Escape closed the question only, not the sheet beneath.
        QTRY_VERIFY(window.findChildren<SheetOverlay *>().size() == 1);
        QVERIFY(sheet->isVisible());
    }

    // A long title and message are wrapped and shown whole, in a sheet of its own width.
    void theWholeTextIsShown()
    {
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        std::optional<bool> answer;
        DestructiveConfirmation *confirmation = openOver(
            window, answer, QStringLiteral("Delete the company \"Northwind Traders International Holdings\" and everyone in it"));
        // Events are processed so the layout gives the labels their final sizes before they are
        // measured.
        QCoreApplication::processEvents();
        for (const QString &name : {QStringLiteral("title"), QStringLiteral("message")}) {
            const auto *label = confirmation->findChild<QLabel *>(name);
            QVERIFY(label);
            QVERIFY(label->wordWrap());
            // A label at least as tall as heightForWidth at its own width shows every wrapped
            // line, and its rectangle must lie inside the sheet.
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(name));
            QVERIFY(confirmation->rect().contains(QRect(label->mapTo(confirmation, QPoint(0, 0)), label->size())));
        }
        // The sheet keeps its fixed kWidth however long the text, so the text wraps instead of
        // widening it.
        QCOMPARE(confirmation->width(), DestructiveConfirmation::kWidth);
    }
};

QTEST_MAIN(TestDestructiveConfirmation)
#include "tst_destructive_confirmation.moc"
