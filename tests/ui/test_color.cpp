/*
 * Data-driven Qt tests pin down how Color::fromHex parses text and what the DynamicColor tokens in
 * Color resolve to. QTest feeds each row of a `_data` table to the slot of the same name through
 * QFETCH. The parser rows show that blanks and punctuation at the ends are trimmed and that the
 * remaining length picks the three-, six- or eight-digit form, while lengths five and seven and
 * empty input give opaque black. Token rows check each scheme's colour, and derived tokens must
 * apply an operation to light and dark alike.
 */
#include "ui/color.h"

#include <QGuiApplication>
#include <QTest>

// Registers the pointer type so it can be a QTest column in pairsResolveByScheme_data and be read
// back with QFETCH.
Q_DECLARE_METATYPE(const DynamicColor *)

class TestColor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("three digits") << "#FFF" << QColor(255, 255, 255);
        // Each digit of the short form is doubled: a is 10, so aa is 10 × 17 = 170.
        QTest::newRow("three digits doubled") << "abc" << QColor(170, 187, 204);
        QTest::newRow("three digits, 8 doubles to 136") << "#8F0" << QColor(136, 255, 0);
        QTest::newRow("six digits") << "FF0000" << QColor(255, 0, 0);
        QTest::newRow("six digits with #") << "#FF0000" << QColor(255, 0, 0);
        QTest::newRow("lower case with blanks around") << "  #ff0000 \n" << QColor(255, 0, 0);
        QTest::newRow("punctuation trimmed at both ends") << "(#7E14F0);" << QColor(0x7E, 0x14, 0xF0);
        // In the eight-digit form the first pair is alpha: 0x80 gives 128.
        QTest::newRow("eight digits, alpha first") << "#80FF0000" << QColor(255, 0, 0, 128);
        QTest::newRow("fully transparent") << "#00000000" << QColor(0, 0, 0, 0);
        QTest::newRow("five characters") << "#12345" << QColor(0, 0, 0);
        QTest::newRow("seven characters") << "#1234567" << QColor(0, 0, 0);
        QTest::newRow("empty") << "" << QColor(0, 0, 0);
        QTest::newRow("only punctuation") << "#  ##" << QColor(0, 0, 0);
        QTest::newRow("no leading hex digit") << "#GGHHII" << QColor(0, 0, 0);
        // Length still picks the form: six characters remain, so the six-digit form is parsed,
        // reading stops at G, and 0x12 lands in blue.
        QTest::newRow("digits stop at the first other character") << "12G456" << QColor(0, 0, 0x12);
        QTest::newRow("0x prefix counts as characters") << "0x1234" << QColor(0, 0x12, 0x34);
        QTest::newRow("inner blank stays and stops the digits") << "#12 456" << QColor(0, 0, 0x12);
        QTest::newRow("letters count as alphanumeric, x stays") << "x12345" << QColor(0, 0, 0);
        QTest::newRow("non-Latin letters count") << "ééFFFF" << QColor(0, 0, 0);
        QTest::newRow("a combined character counts once") << QString::fromUtf8("e\u0301F") << QColor(0, 0, 0);
        QTest::newRow("emoji at the end are trimmed") << QString::fromUtf8("#0F0\U0001F600") << QColor(0, 255, 0);
    }

    void fromHex()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        const QColor color = Color::fromHex(text);
        // rgba() includes alpha, so the failing rows demand opaque black.
        QCOMPARE(color.rgba(), expected.rgba());
        // An invalid QColor has spec Invalid, so this also rejects returning QColor() on failure.
        QCOMPARE(color.spec(), QColor::Rgb);
    }

    void pairsResolveByScheme_data()
    {
        QTest::addColumn<const DynamicColor *>("token");
        QTest::addColumn<QString>("light");
        QTest::addColumn<QString>("dark");
        QTest::newRow("appBackground") << &Color::appBackground() << "#e4e4e4" << "#121212";
        QTest::newRow("cardBackground") << &Color::cardBackground() << "#ffffff" << "#2c2c2e";
        QTest::newRow("accentPrimary") << &Color::accentPrimary() << "#7e14f0" << "#a78bfa";
        QTest::newRow("textPrimary") << &Color::textPrimary() << "#141112" << "#f9f2ed";
        QTest::newRow("borderSecondary") << &Color::borderSecondary() << "#717171" << "#343434";
    }

    void pairsResolveByScheme()
    {
        QFETCH(const DynamicColor *, token);
        QFETCH(QString, light);
        QFETCH(QString, dark);
        // name() gives lowercase #rrggbb without alpha, so the expected strings are lowercase and
        // opacity is checked separately below.
        QCOMPARE(token->resolve(ColorScheme::light).name(), light);
        QCOMPARE(token->resolve(ColorScheme::dark).name(), dark);
        QCOMPARE(token->resolve(ColorScheme::dark).alpha(), 255);
    }

    void accentSubtleCarriesItsOpacity()
    {
        const DynamicColor &subtle = Color::accentSubtle();
        QCOMPARE(subtle.light().name(), QStringLiteral("#7e14f0"));
        // The tolerance absorbs rounding when QColor stores a fractional alpha.
        QVERIFY(qAbs(subtle.light().alphaF() - 0.1) < 0.001);
        QCOMPARE(subtle.dark().name(), QStringLiteral("#a78bfa"));
        QVERIFY(qAbs(subtle.dark().alphaF() - 0.15) < 0.001);
    }

    void derivedTokensChangeBothValues()
    {
        // The opacity is replaced, not multiplied.
        const DynamicColor half = Color::accentSubtle().withOpacity(0.5);
        // withOpacity keeps each scheme's RGB unchanged.
        QCOMPARE(half.light().name(), QStringLiteral("#7e14f0"));
        QCOMPARE(half.dark().name(), QStringLiteral("#a78bfa"));
        QVERIFY(qAbs(half.light().alphaF() - 0.5) < 0.01);
        QVERIFY(qAbs(half.dark().alphaF() - 0.5) < 0.01);
        const DynamicColor lighter = Color::danger().lighter(130);
        // lighter(130) is applied to each scheme's colour on its own, matching QColor::lighter on
        // that value.
        QCOMPARE(lighter.light(), Color::danger().light().lighter(130));
        QCOMPARE(lighter.dark(), Color::danger().dark().lighter(130));
        // A fixed token resolves to the same colour under both schemes.
        const DynamicColor white = DynamicColor::fixed(Qt::white);
        QCOMPARE(white.resolve(ColorScheme::light), QColor(Qt::white));
        QCOMPARE(white.resolve(ColorScheme::dark), QColor(Qt::white));
    }

    void glassColours()
    {
        // Glass colours are plain QColor values, not per-scheme tokens.
        QCOMPARE(Color::glassDestructive(), QColor(228, 84, 84));
        QCOMPARE(Color::glassNeutral(), QColor(167, 176, 188));
        // rgb() drops alpha, which is checked against 0.3 separately.
        QCOMPARE(Color::glassHighlight().rgb(), QColor(Qt::white).rgb());
        QVERIFY(qAbs(Color::glassHighlight().alphaF() - 0.3) < 0.001);
        QVERIFY(qAbs(Color::glassEdgeShade().alphaF() - 0.08) < 0.001);
    }
};

// Builds the application object and runs every private slot, pairing each with its _data table.
QTEST_MAIN(TestColor)
#include "test_color.moc"
