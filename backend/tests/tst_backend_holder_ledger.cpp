#include "holders/holder_ledger.h"

#include <QTest>

// What one holder may take of a whole: its fair share among the holders with something held.
class TestBackendHolderLedger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A holder alone may take the whole (or the most for one); a newcomer's share counts it
    // among the holders, so that one holding the whole is over its share once another asks, and
    // the newcomer starts though the whole is taken.
    void sharesFollowTheHoldersWithSomethingHeld()
    {
        const QString a = QStringLiteral("a");
        const QString b = QStringLiteral("b");
        HolderLedger ledger(12);
        const auto everything = [&] { return QHash<QString, qint64>{{a, ledger.held(a)}, {b, ledger.held(b)}}; };
        QCOMPARE(ledger.shareOf(a), 12);
        QVERIFY(ledger.fits(a, 12));
        ledger.take(a, 12);
        QCOMPARE(ledger.furthestOverShare(everything()), std::nullopt);
        QCOMPARE(ledger.shareOf(b), 6);
        QVERIFY(ledger.fits(b, 1));
        ledger.take(b, 1);
        QVERIFY(!ledger.fits(b, 1)); // within its share, beyond what the other leaves
        QCOMPARE(ledger.shareOf(a), 6);
        QCOMPARE(ledger.furthestOverShare(everything()), std::optional<QString>(a));
        ledger.give(a, 8);
        QCOMPARE(ledger.heldByAll(), 5);
        QCOMPARE(ledger.furthestOverShare(everything()), std::nullopt);
        ledger.give(a, 4);
        QCOMPARE(ledger.shareOf(b), 12);
    }

    // Only what a holder may be made to give up counts against its share: one holding more, all
    // of it kept, is passed over for one whose part is over its share.
    void theHolderFurthestOverItsShareIsJudgedByWhatItMayGiveUp()
    {
        const QString keeping = QStringLiteral("keeping");
        const QString leaving = QStringLiteral("leaving");
        HolderLedger ledger(12);
        ledger.take(keeping, 9);
        ledger.take(leaving, 5);
        QCOMPARE(ledger.furthestOverShare({{keeping, 0}, {leaving, 5}}), std::nullopt);
        ledger.take(leaving, 2);
        QCOMPARE(ledger.furthestOverShare({{keeping, 0}, {leaving, 7}}), std::optional<QString>(leaving));
        QCOMPARE(ledger.furthestOverShare({{keeping, 9}, {leaving, 7}}), std::optional<QString>(keeping));
        // No more than it holds counts.
        QCOMPARE(ledger.furthestOverShare({{keeping, 0}, {leaving, 100}}), std::optional<QString>(leaving));
        QCOMPARE(ledger.furthestOverShare({{QStringLiteral("nobody"), 100}}), std::nullopt);
    }

    // What is given back is never more than the holder holds: a holder holding none, or asked for
    // more, leaves the others' counts as they are.
    void aHolderGivesBackNoMoreThanItHolds()
    {
        const QString holder = QStringLiteral("holder");
        const QString other = QStringLiteral("other");
        HolderLedger ledger(12);
        ledger.take(other, 4);
        ledger.give(holder, 3);
        QCOMPARE(ledger.heldByAll(), 4);
        ledger.take(holder, 2);
        ledger.give(holder, 5);
        QCOMPARE(ledger.held(holder), 0);
        QCOMPARE(ledger.held(other), 4);
        QCOMPARE(ledger.heldByAll(), 4);
        QCOMPARE(ledger.shareOf(other), 12);
    }

    // Beyond its share, or beyond what the others leave of the whole, a holder is refused, except
    // for its first piece; no one goes beyond the most for one.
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
        QTest::newRow("a first piece beyond the whole") << qint64(100) << qint64(10) << qint64(0) << qint64(91) << true;
        QTest::newRow("within its half, beyond what the other leaves")
            << qint64(100) << qint64(60) << qint64(20) << qint64(25) << false;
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
