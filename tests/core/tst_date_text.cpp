// Dates and times as the screens write them.
#include "core/date_text.h"

#include <QtTest>

#include <ctime>

class DateTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every test. Setting TZ and calling tzset() makes local time follow Berlin,
    // which the UTC instants below rely on.
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    // Long dates of 5 March 2026 with no weekday name. The Arabic row builds its expected text
    // from that locale's own month name with the pattern "d MMMM yyyy", rather than from a
    // literal.
    void longDate_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("English (US)") << QLocale(QLocale::English, QLocale::UnitedStates) << "March 5, 2026";
        QTest::newRow("English (UK)") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "5 March 2026";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "5. März 2026";
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << "5 mars 2026";
        QTest::newRow("Spanish") << QLocale(QLocale::Spanish, QLocale::Spain) << "5 de marzo de 2026";
        QTest::newRow("Hungarian") << QLocale(QLocale::Hungarian, QLocale::Hungary) << "2026. március 5.";
        QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan) << "2026年3月5日";
        QTest::newRow("Chinese") << QLocale(QLocale::Chinese, QLocale::China) << "2026年3月5日";
        QTest::newRow("Arabic (Egypt)") << QLocale(QLocale::Arabic, QLocale::Egypt) << QLocale(QLocale::Arabic, QLocale::Egypt).toString(QDate(2026, 3, 5), QStringLiteral("d MMMM yyyy"));
    }

    void longDate()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        const QString format = DateText::longDateFormat(locale);
        // "ddd" is also part of "dddd", so neither the short nor the long weekday name may appear
        // in the format.
        QVERIFY2(!format.contains(QStringLiteral("ddd")), qPrintable(format));
        QCOMPARE(DateText::longDate(QDate(2026, 3, 5), locale), text);
    }

    // The long date with the month's short name.
    void mediumDate_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("English (US)") << QLocale(QLocale::English, QLocale::UnitedStates) << "Mar 5, 2026";
        QTest::newRow("English (UK)") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "5 Mar 2026";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "5. März 2026";
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << "5 mars 2026";
        // Only the month shrinks. Spanish keeps both "de", giving "5 de mar de 2026".
        QTest::newRow("Spanish keeps its words") << QLocale(QLocale::Spanish, QLocale::Spain) << "5 de mar de 2026";
        QTest::newRow("Japanese keeps the day's sign") << QLocale(QLocale::Japanese, QLocale::Japan) << "2026年3月5日";
    }

    void mediumDate()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QVERIFY(!DateText::mediumDateFormat(locale).contains(QStringLiteral("ddd")));
        QCOMPARE(DateText::mediumDate(QDate(2026, 3, 5), locale), text);
    }

    void datesOfAnInstantAreTheLocalDay()
    {
        // 23:30 UTC on 4 March is 00:30 on 5 March in Berlin.
        const QDateTime instant(QDate(2026, 3, 4), QTime(23, 30), Qt::UTC);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(DateText::longDate(instant, english), QStringLiteral("March 5, 2026"));
        QCOMPARE(DateText::mediumDate(instant, english), QStringLiteral("Mar 5, 2026"));
    }

    // Hours, minutes and seconds of the local time, never the time zone.
    void mediumTime_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("English (US)") << QLocale(QLocale::English, QLocale::UnitedStates) << "3:04:05 PM";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "15:04:05";
        QTest::newRow("C") << QLocale::c() << "15:04:05";
    }

    void mediumTime()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        // 14:04:05 UTC is 15:04:05 in Berlin in winter.
        QCOMPARE(DateText::mediumTime(QDateTime(QDate(2026, 1, 5), QTime(14, 4, 5), Qt::UTC), locale), text);
    }

    void timeRange_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("English (US)") << QLocale(QLocale::English, QLocale::UnitedStates) << "9:05 AM – 5:30 PM";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "09:05 – 17:30";
        // Its short format carries seconds; a short time never does.
        QTest::newRow("C") << QLocale::c() << "09:05 – 17:30";
        // Finnish separates hours and minutes with a dot and drops the leading zero of the hour.
        QTest::newRow("Finnish") << QLocale(QLocale::Finnish, QLocale::Finland) << "9.05 – 17.30";
    }

    // Uses the short time form, so the seconds 42 and 7 are dropped. Each end is converted to
    // Berlin time: 08:05 UTC becomes 09:05 and 16:30 UTC becomes 17:30.
    void timeRange()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        // Local times in Berlin (UTC+1 in winter); the end is not compared with the start.
        const QDateTime start(QDate(2026, 1, 5), QTime(8, 5, 42), Qt::UTC);
        const QDateTime end(QDate(2026, 1, 5), QTime(16, 30, 7), Qt::UTC);
        QCOMPARE(DateText::timeRange(start, end, locale), text);
        // With the arguments swapped, the halves simply swap, for example "5:30 PM – 9:05 AM" for
        // English (US).
        QCOMPARE(DateText::timeRange(end, start, locale), text.section(QStringLiteral(" – "), 1) + QStringLiteral(" – ")
                                                              + text.section(QStringLiteral(" – "), 0, 0));
    }
};

QTEST_GUILESS_MAIN(DateTextTest)
#include "tst_date_text.moc"
