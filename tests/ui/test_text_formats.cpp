/*
 * Checks formatSnakeCaseLabel against a table of inputs and expected labels: underscores split
 * words, each word gets a capital first letter and lower case after it, runs of underscores
 * collapse, empty text falls back to "Meeting", text of separators only gives an empty label, a
 * tab is kept and starts a word, and non-ASCII letters are capitalised too.
 */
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
};

QTEST_GUILESS_MAIN(TextFormatsTest)
#include "test_text_formats.moc"
