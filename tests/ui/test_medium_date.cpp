// The medium date style built from the locale's long date format.
#include "ui/medium_date.h"

#include <QtTest>

class MediumDateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a locale with 5 March 2026 as it should read: month abbreviated, with day,
    // month and year in the locale's order and its connecting words and signs kept.
    void mediumDates_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("United States English") << "en_US" << "Mar 5, 2026";
        QTest::newRow("British English") << "en_GB" << "5 Mar 2026";
        QTest::newRow("German") << "de_DE" << "5. März 2026";
        QTest::newRow("Spanish keeps its words") << "es_ES" << "5 de mar de 2026";
        QTest::newRow("Japanese keeps the day's sign") << "ja_JP" << "2026年3月5日";
    }

    void mediumDates()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QCOMPARE(formatMediumDate(QDate(2026, 3, 5), QLocale(locale)), text);
        // The format derived from the long date must have the weekday removed, so no ddd pattern
        // may remain in it.
        QVERIFY(!mediumDateFormat(QLocale(locale)).contains(QStringLiteral("ddd")));
    }
};

QTEST_GUILESS_MAIN(MediumDateTest)
#include "test_medium_date.moc"
