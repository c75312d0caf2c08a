/*
 * Tests check that a DestructiveConfirmation, opened over a shown parent window, finishes
 * unconfirmed after a dialog key and confirmed after a mouse click on its confirm button. Each
 * test connects to the box's finished signal before open() and records whether clickedButton() is
 * confirmButton().
 */
#include "ui/destructive_confirmation.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <optional>

// Only a click on the confirming button confirms: the keys that answer a dialog cancel.
class TestDestructiveConfirmation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysNeverConfirm_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }

    void keysNeverConfirm()
    {
        QFETCH(int, key);
        QWidget window;
        window.resize(600, 400);
        window.show();
        // Waiting for exposure lets the box, opened over the window, become active for key input.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DestructiveConfirmation confirmation(QStringLiteral("Delete Knowledge Item"), QStringLiteral("Sure?"),
                                             QStringLiteral("Delete"), &window);
        QMessageBox *box = confirmation.box();
        // Stays empty until finished fires, so a dialog that never closes fails QTRY_VERIFY
        // instead of reading as cancelled.
        std::optional<bool> confirmed;
        connect(box, &QMessageBox::finished, this, [&] { confirmed = box->clickedButton() == confirmation.confirmButton(); });
        confirmation.open();
        box->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(box));
        // Focus must start on Cancel, so Return, Enter and Space press Cancel rather than the
        // confirm button.
        QCOMPARE(box->focusWidget(), box->button(QMessageBox::Cancel));

        QTest::keyClick(box->focusWidget(), Qt::Key(key));
        // QTRY_VERIFY spins the event loop until finished has been handled or its timeout expires.
        QTRY_VERIFY(confirmed.has_value());
        QVERIFY(!*confirmed);
    }

    void aClickOnTheButtonConfirms()
    {
        QWidget window;
        window.show();
        DestructiveConfirmation confirmation(QStringLiteral("Delete"), QStringLiteral("Sure?"), QStringLiteral("Delete"), &window);
        QMessageBox *box = confirmation.box();
        std::optional<bool> confirmed;
        connect(box, &QMessageBox::finished, this, [&] { confirmed = box->clickedButton() == confirmation.confirmButton(); });
        confirmation.open();
        QTest::mouseClick(confirmation.confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(confirmed.has_value());
        QVERIFY(*confirmed);
    }
};

QTEST_MAIN(TestDestructiveConfirmation)
#include "test_destructive_confirmation.moc"
