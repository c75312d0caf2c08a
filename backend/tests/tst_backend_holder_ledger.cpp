#include "holders/holder_ledger.h"

#include <QTest>

// What one holder may take of a whole: its fair share among the holders with something held.
class TestBackendHolderLedger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A holder alone may take the whole (or the most for one); a newcomer's share counts it
    // among the holders, so that one holding the whole is over its share once another asks.
    void sharesFollowTheHoldersWithSomethingHeld()
    {
        HolderLedger ledger(12);
        QCOMPARE(ledger.shareOf(QStringLiteral("a")), 12);
        QVERIFY(ledger.fits(QStringLiteral("a"), 12));
        ledger.take(QStringLiteral("a"), 12);
        QCOMPARE(ledger.furthestOverShare(), std::nullopt);
        QCOMPARE(ledger.shareOf(QStringLiteral("b")), 6);
        QVERIFY(!ledger.fits(QStringLiteral("b"), 1)); // the whole is taken
        ledger.take(QStringLiteral("b"), 1);           // held already, fitting or not
        QCOMPARE(ledger.shareOf(QStringLiteral("a")), 6);
        QCOMPARE(ledger.furthestOverShare(), std::optional<QString>(QStringLiteral("a")));
        ledger.give(QStringLiteral("a"), 8);
        QCOMPARE(ledger.heldByAll(), 5);
        QCOMPARE(ledger.furthestOverShare(), std::nullopt);
        ledger.give(QStringLiteral("a"), 4);
        QCOMPARE(ledger.shareOf(QStringLiteral("b")), 12);
    }

    // Beyond its share a holder is refused, except for its first piece; nothing goes beyond the
    // whole, and no one beyond the most for one.
    void aHolderTakesWithinItsShare_data()
    {
        QTest::addColumn<qint64>("mostForOne");
        QTest::addColumn<qint64>("othersHold"); // another holder's
        QTest::addColumn<qint64>("holds");
        QTest::addColumn<qint64>("asks");
        QTest::addColumn<bool>("fits");
        QTest::newRow("within its half") << qint64(100) << qint64(10) << qint64(20) << qint64(30) << true;
        QTest::newRow("beyond its half") << qint64(100) << qint64(10) << qint64(20) << qint64(31) << false;
        QTest::newRow("a first piece beyond its half") << qint64(100) << qint64(10) << qint64(0) << qint64(80) << true;
        QTest::newRow("a first piece beyond the whole") << qint64(100) << qint64(10) << qint64(0) << qint64(91) << false;
        QTest::newRow("alone, within the most for one") << qint64(40) << qint64(0) << qint64(20) << qint64(20) << true;
        QTest::newRow("alone, beyond the most for one") << qint64(40) << qint64(0) << qint64(20) << qint64(21) << false;
        QTest::newRow("nothing asked") << qint64(40) << qint64(0) << qint64(60) << qint64(0) << true;
    }

    void aHolderTakesWithinItsShare()
    {
        QFETCH(qint64, mostForOne);
        QFETCH(qint64, othersHold);
        QFETCH(qint64, holds);
        QFETCH(qint64, asks);
        QFETCH(bool, fits);
        HolderLedger ledger(100, mostForOne);
        ledger.take(QStringLiteral("other"), othersHold);
        ledger.take(QStringLiteral("holder"), holds);
        QCOMPARE(ledger.fits(QStringLiteral("holder"), asks), fits);
    }
};

QTEST_GUILESS_MAIN(TestBackendHolderLedger)
#include "tst_backend_holder_ledger.moc"
