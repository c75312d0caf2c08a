/*
 * Checks that WireFormat::timestamp writes each millisecond instant exactly as QDateTime writes it
 * in UTC ISO form with milliseconds, including instants before the epoch and just beyond both ends
 * of years 1 to 9999.
 */
#include "wire/wire_format.h"

#include <QDateTime>
#include <QTest>

// How instants and identifiers are written on the wire.
class TestBackendWireFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The same text as QDateTime's ISO date with milliseconds, in UTC.
    void timestampsAreIsoInUtcWithMilliseconds_data()
    {
        QTest::addColumn<qint64>("msecs");
        // Parses UTC ISO text into milliseconds, so each row can name its instant readably.
        const auto at = [](const char *text) {
            return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs).toMSecsSinceEpoch();
        };
        QTest::newRow("epoch") << qint64(0);
        QTest::newRow("a millisecond before the epoch") << qint64(-1);
        QTest::newRow("end of a leap day") << at("2024-02-29T23:59:59.999Z");
        QTest::newRow("turn of the century") << at("2000-01-01T00:00:00.000Z");
        QTest::newRow("afternoon") << at("2026-12-14T15:07:09.042Z");
        QTest::newRow("last representable day") << at("9999-12-31T23:59:59.999Z");
        QTest::newRow("first day of year 1") << at("0001-01-01T00:00:00.000Z");
        // One day, 86,400,000 ms, before year 1 begins.
        QTest::newRow("the day before year 1") << at("0001-01-01T00:00:00.000Z") - 24 * 3600 * 1000;
        QTest::newRow("year 10000") << at("9999-12-31T23:59:59.999Z") + 1;
    }

    void timestampsAreIsoInUtcWithMilliseconds()
    {
        QFETCH(qint64, msecs);
        // QDateTime is the reference, so whatever it writes for years outside 1 to 9999 is what
        // timestamp must write too.
        QCOMPARE(WireFormat::timestamp(msecs), QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(Qt::ISODateWithMs));
    }
};

QTEST_GUILESS_MAIN(TestBackendWireFormat)
#include "tst_backend_wire_format.moc"
