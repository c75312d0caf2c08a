/*
 * Checks ThemeBinding, which applies colours to an object at once and again whenever the fake
 * appearance switches between light and dark. A DynamicColor holds a light and a dark value.
 * bindPalette sets palette roles, bindStyleSheet fills a style sheet's placeholders, and bind runs
 * a function kept under a name. The cases cover palette inheritance, placeholder order, replacing
 * a binding by name, bindings ending with their object, and windows repainting on a change.
 */
#include "support/fake_appearance.h"
#include "ui/color.h"
#include "ui/styled_label.h"
#include "ui/theme_binding.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Red in light and blue in dark, so each comparison tells which scheme was applied; the second
// pair does the same with green and yellow.
const DynamicColor kRedOrBlue(QColor(Qt::red), QColor(Qt::blue));
const DynamicColor kGreenOrYellow(QColor(Qt::green), QColor(Qt::yellow));

// Counts how often it is painted.
class PaintCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

class TestThemeBinding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paletteFollowsTheSchemeAndKeepsInheritance()
    {
        FakeAppearance appearance(ColorScheme::light);
        QWidget parent;
        QWidget child(&parent);
        auto *label = new QLabel(&child);
        // The parent binds two roles, so the child inherits WindowText from the parent while
        // setting only Base itself.
        ThemeBinding::bindPalette(&parent, {QPalette::Window, QPalette::WindowText}, kRedOrBlue);
        ThemeBinding::bindPalette(&child, QPalette::Base, kGreenOrYellow);
        QCOMPARE(parent.palette().color(QPalette::Window), QColor(Qt::red));
        QCOMPARE(child.palette().color(QPalette::Base), QColor(Qt::green));

        appearance.setColorScheme(ColorScheme::dark);

        QCOMPARE(parent.palette().color(QPalette::Window), QColor(Qt::blue));
        QCOMPARE(child.palette().color(QPalette::Base), QColor(Qt::yellow));
        // Binding one role of the child does not keep it from inheriting the others anew.
        QCOMPARE(child.palette().color(QPalette::WindowText), QColor(Qt::blue));
        // A label below the child also picks up the parent's new dark colour, passed down through
        // the child.
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
    }

    void styleSheetFillsTheTokensInOrder()
    {
        FakeAppearance appearance(ColorScheme::light);
        QPushButton button;
        // %1 is filled with 13 before binding, so the colours fill %2 and %3 in list order.
        // withOpacity(0.5) shows as alpha 80 in the #AARRGGBB names.
        ThemeBinding::bindStyleSheet(&button, QStringLiteral("QPushButton { font-size: %1px; color: %2; background: %3; }").arg(13),
                                     {kRedOrBlue, kGreenOrYellow.withOpacity(0.5)});
        QCOMPARE(button.styleSheet(), QStringLiteral("QPushButton { font-size: 13px; color: #ffff0000; background: #8000ff00; }"));

        appearance.setColorScheme(ColorScheme::dark);

        QCOMPARE(button.styleSheet(), QStringLiteral("QPushButton { font-size: 13px; color: #ff0000ff; background: #80ffff00; }"));
    }

    void bindingANameAgainReplacesIt()
    {
        FakeAppearance appearance(ColorScheme::light);
        QObject object;
        QList<QString> applied;
        // bind applies at once, so the three calls log first, other and second. On a change the
        // name "text" runs only its latest function, still ahead of "other", in the order the
        // names were first bound.
        ThemeBinding::bind(&object, QStringLiteral("text"), [&applied](ColorScheme) { applied.append(QStringLiteral("first")); });
        ThemeBinding::bind(&object, QStringLiteral("other"), [&applied](ColorScheme) { applied.append(QStringLiteral("other")); });
        ThemeBinding::bind(&object, QStringLiteral("text"), [&applied](ColorScheme) { applied.append(QStringLiteral("second")); });
        QCOMPARE(applied, (QList<QString>{QStringLiteral("first"), QStringLiteral("other"), QStringLiteral("second")}));
        applied.clear();

        appearance.setColorScheme(ColorScheme::dark);

        QCOMPARE(applied, (QList<QString>{QStringLiteral("second"), QStringLiteral("other")}));

        // A label whose colour is set again shows the last one.
        StyledLabel label(QStringLiteral("Error"), 13, QFont::Normal);
        // Setting the colour twice must leave only the second binding active, so switching back to
        // light shows the light danger colour.
        label.color(Color::textPrimary())->color(Color::danger());
        appearance.setColorScheme(ColorScheme::light);
        QCOMPARE(label.palette().color(QPalette::WindowText), Color::danger().light());
    }

    void bindingsEndWithTheirObject()
    {
        FakeAppearance appearance(ColorScheme::light);
        int applied = 0;
        auto *object = new QObject;
        // bind applies once immediately, so applied is 1 before any change of scheme.
        ThemeBinding::bind(object, QStringLiteral("count"), [&applied](ColorScheme) { ++applied; });
        QCOMPARE(applied, 1);
        delete object;

        appearance.setColorScheme(ColorScheme::dark);

        // Deleting the object must drop its binding, so the change of scheme does not run the
        // function again.
        QCOMPARE(applied, 1);
    }

    void everyWindowIsPaintedAgain()
    {
        FakeAppearance appearance(ColorScheme::light);
        QWidget window;
        window.resize(100, 100);
        auto *painted = new PaintCounter(&window);
        painted->setGeometry(10, 10, 40, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Showing a window paints it later through the event loop, so the first paint is waited
        // for.
        QTRY_VERIFY(painted->paints > 0);
        const int before = painted->paints;

        appearance.setColorScheme(ColorScheme::dark);

        // The change of scheme must repaint the window without any other prompt, so the count
        // rises above what it was before.
        QTRY_VERIFY(painted->paints > before);
    }
};

QTEST_MAIN(TestThemeBinding)
#include "test_theme_binding.moc"
