#include "ui/long_date.h"
#include "ui/medium_date.h"
#include "ui/snake_case_label.h"

#include <QTest>

class TextFormatsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void snakeCaseLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::newRow("empty") << "" << "Meeting";
        QTest::newRow("two words") << "discovery_call" << "Discovery Call";
        QTest::newRow("upper case") << "QBR" << "Qbr";
        QTest::newRow("repeated and trailing underscores") << "follow__up_" << "Follow Up";
        QTest::newRow("one underscore") << "_" << "";
        QTest::newRow("blanks only") << "  " << "";
        QTest::newRow("a tab starts a word") << "price\tcheck" << "Price\tCheck";
        QTest::newRow("not ASCII") << "élan_über" << "Élan Über";
    }

    void snakeCaseLabels()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QCOMPARE(formatSnakeCaseLabel(text), label);
    }

    // The medium and long styles: the locale's long date without the weekday, with the
    // month's short or full name.
    void dateStyles_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("medium");
        QTest::addColumn<QString>("longDate");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "Mar 5, 2026" << "March 5, 2026";
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "5 Mar 2026" << "5 March 2026";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "5. März 2026" << "5. März 2026";
        QTest::newRow("fr_FR") << QLocale(QLocale::French, QLocale::France) << "5 mars 2026" << "5 mars 2026";
    }

    void dateStyles()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, medium);
        QFETCH(QString, longDate);
        const QDate date(2026, 3, 5);
        QCOMPARE(formatMediumDate(date, locale), medium);
        QCOMPARE(formatLongDate(date, locale), longDate);
    }
};

QTEST_GUILESS_MAIN(TextFormatsTest)
#include "test_text_formats.moc"
