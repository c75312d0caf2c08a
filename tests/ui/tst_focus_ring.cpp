/*
 * Checks keyboard focus on the app's own controls. Each data row places one control after a line
 * edit, tabs onto it, takes the ring's rectangle from FocusRing::of and samples the control's grab
 * for the accent colour on the top edge but not at the square corner. It then presses Return and
 * keypad Enter and counts activations through a counter that the placing function wires to the
 * control's signal. The other cases check that a click leaves the ring hidden until a key other
 * than a modifier, and that Return does nothing on a disabled button.
 */
#include "support/fake_appearance.h"
#include "ui/back_button.h"
#include "ui/bordered_button.h"
#include "ui/color.h"
#include "ui/filled_button.h"
#include "ui/focus_ring.h"
#include "ui/font.h"
#include "ui/link_button.h"
#include "ui/liquid_glass_button.h"
#include "ui/outlined_card_button.h"
#include "ui/segmented_picker.h"
#include "ui/tab_strip.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace {

// One of the app's controls in a window: `control` takes the focus, `activations` counts what
// pressing it does.
struct Placed
{
    // The widget that must end up with the focus; for the tab strip this is its "Notes" button,
    // found by object name, not the strip itself.
    QWidget *control = nullptr;
    // Points at the test's local counter; the connection made while placing increments it, so the
    // counter must outlive the window.
    int *activations = nullptr;
};

using Place = std::function<Placed(QWidget *window, int *activations)>;

// Button must derive from QAbstractButton for this connect to compile; the control is the
// connection's context, so the connection goes when the control does.
template <typename Button>
Placed button(Button *control, int *activations)
{
    QObject::connect(control, &QAbstractButton::clicked, control, [activations] { ++*activations; });
    return {control, activations};
}

// Allows 8 per channel and ignores alpha: with expected red 125, a drawn red of 130 passes and 134
// fails.
bool near(QRgb drawn, const QColor &expected)
{
    return qAbs(qRed(drawn) - expected.red()) <= 8 && qAbs(qGreen(drawn) - expected.green()) <= 8
        && qAbs(qBlue(drawn) - expected.blue()) <= 8;
}

} // namespace

// Registering Place lets a std::function travel through a QTest data column and come back out
// through QFETCH.
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(ColorScheme)

// Every control of the app's own shows the keyboard focus as a rounded ring in the accent colour
// and is pressed by Enter and Return as by Space.
class TestFocusRing : public QObject
{
    Q_OBJECT

    // The appearance the widgets read, unless a case shows one scheme of its own.
    FakeAppearance m_appearance;

private Q_SLOTS:
    // Every control gets two rows, one per scheme: the 8 controls below give 16 rows, such as "tab
    // strip, dark".
    void keyboardFocusShowsARingAndEnterPresses_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<ColorScheme>("scheme");
        const QList<QPair<const char *, Place>> controls{
            {"glass button",
             [](QWidget *window, int *count) {
                 return button(new LiquidGlassButton(LiquidGlassButton::Kind::primary, QStringLiteral("Save"), {}, 12, window), count);
             }},
            {"filled button",
             [](QWidget *window, int *count) {
                 return button(new FilledButton(QStringLiteral("Add"), Font::bodyMedium(), Color::textPrimary(),
                                                Color::accentPrimary(), window),
                               count);
             }},
            {"bordered button", [](QWidget *window, int *count) { return button(new BorderedButton(QStringLiteral("Close"), window), count); }},
            {"link button",
             [](QWidget *window, int *count) { return button(new LinkButton(QStringLiteral("Register"), Color::accentPrimary(), 13, window), count); }},
            {"back button", [](QWidget *window, int *count) { return button(new BackButton(QStringLiteral("Back"), window), count); }},
            {"card that takes clicks",
             [](QWidget *window, int *count) {
                 // The card counts through button(), so OutlinedCardButton must be a
                 // QAbstractButton; its label only gives it content and size.
                 auto *card = new OutlinedCardButton(window);
                 auto *row = new QHBoxLayout(card);
                 row->setContentsMargins(12, 12, 12, 12);
                 row->addWidget(new QLabel(QStringLiteral("A meeting")));
                 return button(card, count);
             }},
            {"tab strip",
             [](QWidget *window, int *count) {
                 auto *strip = new TabStrip({{QStringLiteral("doc.text"), QStringLiteral("Notes")},
                                             {QStringLiteral("person"), QStringLiteral("People")}},
                                            window);
                 // The strip counts its own tabPressed, while the focus is expected on the inner
                 // "Notes" button returned below.
                 QObject::connect(strip, &TabStrip::tabPressed, strip, [count] { ++*count; });
                 return Placed{strip->findChild<QAbstractButton *>(QStringLiteral("Notes")), count};
             }},
            {"segmented picker",
             [](QWidget *window, int *count) {
                 auto *picker = new SegmentedPicker({QStringLiteral("Day"), QStringLiteral("Week")}, window);
                 // Here an activation is a change of the current index, so each key press below
                 // must move it.
                 QObject::connect(picker, &SegmentedPicker::currentIndexChanged, picker, [count] { ++*count; });
                 return Placed{picker, count};
             }},
        };
        for (const auto &[name, place] : controls) {
            QTest::addRow("%s, light", name) << place << ColorScheme::light;
            QTest::addRow("%s, dark", name) << place << ColorScheme::dark;
        }
    }

    void keyboardFocusShowsARingAndEnterPresses()
    {
        QFETCH(Place, place);
        QFETCH(ColorScheme, scheme);
        // The row's scheme for this case, on top of the member appearance used elsewhere.
        FakeAppearance appearance(scheme);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *before = new QLineEdit(&window);
        column->addWidget(before);
        int activations = 0;
        // The control is made a child of the window but not laid out; the loop below adds every
        // direct child except the line edit, left-aligned, so it follows the line edit and Tab
        // reaches it.
        const Placed placed = place(&window, &activations);
        QVERIFY(placed.control);
        for (QWidget *child : window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child != before)
                column->addWidget(child, 0, Qt::AlignLeft);
        }
        window.resize(320, 240);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The line edit gets the focus without keyboard use; only the Tab that follows is meant to
        // bring up the ring.
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), placed.control);

        const FocusRing *ring = FocusRing::of(placed.control);
        QVERIFY(ring);
        QVERIFY(ring->isVisible());
        // The samples below read the grab at ringRect's coordinates, so ringRect must be in the
        // control's own coordinates.
        const QImage drawn = placed.control->grab().toImage();
        const QRectF outline = ring->ringRect();
        const QColor accent = Color::accentPrimary().resolve(scheme);
        // The ring runs along the top edge in the accent colour ...
        const QPoint topMiddle(int(outline.center().x()), int(outline.top()));
        QVERIFY2(near(drawn.pixel(topMiddle), accent), qPrintable(QColor(drawn.pixel(topMiddle)).name()));
        // ... and rounds the corner, where a square rectangle would be drawn.
        QVERIFY(!near(drawn.pixel(outline.topLeft().toPoint()), accent));

        // Return and then keypad Enter must each activate the control exactly once, which is why
        // the counter climbs from 1 to 2.
        QTest::keyClick(placed.control, Qt::Key_Return);
        QCOMPARE(activations, 1);
        QTest::keyClick(placed.control, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(activations, 2);

        // Even with a Tab reason, moving the focus off the control must hide its ring.
        before->setFocus(Qt::TabFocusReason);
        QVERIFY(!ring->isVisible());
    }

    // A click puts the focus on what it pressed without a ring; the next key shows the rings
    // again, on whichever control the keyboard is.
    void aClickShowsNoRingAKeyDoes()
    {
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        auto *first = new BorderedButton(QStringLiteral("Save"), &window);
        auto *second = new BorderedButton(QStringLiteral("Close"), &window);
        row->addWidget(first);
        row->addWidget(second);
        window.show();
        // The window must be active, or clicks and keys would not move the focus that the checks
        // compare.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::mouseClick(first, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), first);
        QVERIFY(!FocusRing::of(first)->isVisible());

        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), second);
        QVERIFY(FocusRing::of(second)->isVisible());
        QTest::mouseClick(second, Qt::LeftButton);
        QVERIFY(!FocusRing::of(second)->isVisible());
        // A modifier alone is no keyboard use yet (it may start a Ctrl+click).
        QTest::keyClick(second, Qt::Key_Control);
        QVERIFY(!FocusRing::of(second)->isVisible());
        // Shift+Backtab is a real key, so after the Control press it brings the rings back, on the
        // first button.
        QTest::keyClick(second, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), first);
        QVERIFY(FocusRing::of(first)->isVisible());
    }

    // Enter on a control that cannot be used does nothing.
    void enterDoesNotPressADisabledButton()
    {
        QWidget window;
        auto *save = new BorderedButton(QStringLiteral("Save"), &window);
        int activations = 0;
        connect(save, &QAbstractButton::clicked, this, [&activations] { ++activations; });
        window.show();
        // The focus is set before disabling, so Return lands on a focused but disabled button.
        save->setFocus();
        save->setEnabled(false);
        QTest::keyClick(save, Qt::Key_Return);
        QCOMPARE(activations, 0);
    }
};

QTEST_MAIN(TestFocusRing)
#include "tst_focus_ring.moc"
