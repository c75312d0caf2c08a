/*
 * Checks that a ClampedLabel asks for a one-line size whenever its text fits on one line. Each
 * sample text is laid out at pixel sizes 11 to 17 and at four weights. The test requires the size
 * hint's height to equal one line spacing, and heightForWidth at the hint's width to give that
 * same height.
 */
#include "ui/clamped_label.h"

#include <QApplication>
#include <QtTest>

// The label serves the answers' other questions, the meeting cards' titles and the preparation
// page: a text that fits on one line at the width the label asks for is laid out on one line.
class ClampedLabelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aTextAsksForTheWidthItTakesOnOneLine_data()
    {
        QTest::addColumn<QString>("text");
        const QStringList texts{
            QStringLiteral("Can we pay yearly?"),
            QStringLiteral("Do you support SSO?"),
            QStringLiteral("Where is our data stored?"),
            QStringLiteral("What does onboarding involve?"),
            QStringLiteral("Is there a discount for the first year?"),
            QStringLiteral("Weekly sync"),
            QStringLiteral("Quarterly business review with Acme"),
            QStringLiteral("Pricing follow-up, Northwind Traders"),
            QStringLiteral("Intro call: Contoso / Fabrikam"),
            QStringLiteral("Renewal – 2027 plan, seats & billing"),
        };
        for (const QString &text : texts)
            QTest::newRow(qPrintable(text)) << text;
    }

    void aTextAsksForTheWidthItTakesOnOneLine()
    {
        QFETCH(QString, text);
        QFont font = QApplication::font();
        for (const int pixels : {11, 12, 13, 14, 15, 16, 17}) {
            for (const QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
                font.setPixelSize(pixels);
                font.setWeight(weight);
                // A fresh label for each font, so every size hint comes from that font alone.
                const ClampedLabel label(text, font, 2);
                const QSize hint = label.sizeHint();
                // A height above one line spacing means the width the label asked for is too
                // narrow for its own text, and the message gives the size, weight and both
                // dimensions.
                QVERIFY2(hint.height() == label.fontMetrics().lineSpacing(),
                         qPrintable(QStringLiteral("%1 px, weight %2: %3 px wide asks for %4 px, more than one line")
                                        .arg(pixels)
                                        .arg(int(weight))
                                        .arg(hint.width())
                                        .arg(hint.height())));
                // Handed back the width it asked for, as a layout would, the label must still need
                // only one line.
                QCOMPARE(label.heightForWidth(hint.width()), hint.height());
            }
        }
    }
};

QTEST_MAIN(ClampedLabelTest)
#include "tst_clamped_label.moc"
