// The look at the focus ring on a real X server (tests/support/focus_ring_on_screen.h) sees what
// the screen shows: a button's own edge is no ring, a control still moving is looked at where it
// comes to, and a ring whose hiding changes nothing on the screen cannot be told to cover nothing.
#include "app/start_meeting_button.h"
#include "support/fake_appearance.h"
#include "support/focus_ring_on_screen.h"
#include "ui/bordered_button.h"
#include "ui/focus_ring.h"
#include "ui/plain_button.h"

#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using MakeControl = std::function<QWidget *(QWidget *window)>;

// A window on the X server with `control` in it at (40, 40), active once ready() holds, and the
// keyboard in use (a key was pressed), so that a focused control shows its ring.
struct Shown
{
    FakeAppearance appearance{ColorScheme::light};
    QWidget window;
    QWidget *control;

    explicit Shown(const MakeControl &make)
        : control(make(&window))
    {
        window.resize(360, 200);
        control->move(40, 40);
        control->resize(control->sizeHint());
        window.show();
        window.activateWindow();
    }

    bool ready()
    {
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        QTest::keyClick(&window, Qt::Key_F24); // a key that nothing here takes
        return true;
    }
};

// The ring stays visible to the app but draws nothing where the control is, as a ring drawn
// elsewhere or clipped away does.
void drawNowhere(QWidget *control)
{
    FocusRing::of(control)->setGeometry(QRect(0, 0, 0, 0));
    control->window()->repaint(); // on the screen at once
}

} // namespace

Q_DECLARE_METATYPE(MakeControl)

class FocusRingOnScreenX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlsEdgeIsNoRing_data()
    {
        QTest::addColumn<MakeControl>("make");
        // Its accent fill begins a pixel and a half inside its edge.
        QTest::newRow("accent-filled button")
            << MakeControl([](QWidget *window) -> QWidget * { return new StartMeetingButton(window); });
        // Its border lies on its edge.
        QTest::newRow("bordered button") << MakeControl(
            [](QWidget *window) -> QWidget * { return new BorderedButton(QStringLiteral("Close"), window); });
    }

    // The focused control with its ring drawn, then without: only the first is a ring seen.
    void controlsEdgeIsNoRing()
    {
        QFETCH(MakeControl, make);
        Shown shown(make);
        QVERIFY(shown.ready());
        shown.control->setFocus(Qt::TabFocusReason);
        QVERIFY(ringIsSeen(shown.control));
        drawNowhere(shown.control);
        QVERIFY(!ringIsSeen(shown.control));
    }

    // The control gets the focus and moves as the look begins (a page still being laid out): its
    // ring is looked for where it is drawn, not where the control was.
    void movingControlIsLookedAtWhereItComes()
    {
        // A control that draws nothing of its own: where it is not, no ring is seen.
        Shown shown([](QWidget *window) -> QWidget * {
            auto *plain = new PlainButton(window);
            plain->setFixedSize(120, 32);
            return plain;
        });
        QVERIFY(shown.ready());
        // Where it starts, something opaque lies over it: no ring is seen there.
        auto *cover = new QWidget(&shown.window);
        cover->setAutoFillBackground(true);
        cover->setGeometry(QRect(shown.control->pos(), shown.control->size()));
        cover->show();
        cover->raise();
        shown.control->setFocus(Qt::TabFocusReason);
        QTimer::singleShot(0, shown.control, [&shown] { shown.control->move(40, 120); });
        QVERIFY(ringIsSeen(shown.control));
        QCOMPARE(shown.control->pos(), QPoint(40, 120));
    }

    // A ring seen, then drawing nothing where the control is: hiding it changes nothing, and the
    // look says it cannot tell instead of taking the ring to cover nothing.
    void ringThatChangesNothingCannotTell()
    {
        Shown shown([](QWidget *window) -> QWidget * { return new StartMeetingButton(window); });
        QVERIFY(shown.ready());
        shown.control->setFocus(Qt::TabFocusReason);
        QVERIFY(ringIsSeen(shown.control));
        QString fault;
        QVERIFY2(ringLeavesContentClear(shown.control, &fault), qPrintable(fault));
        drawNowhere(shown.control);
        QVERIFY(!ringLeavesContentClear(shown.control, &fault));
        QCOMPARE(fault, QStringLiteral("hiding the ring changed nothing on the screen: cannot tell"));
    }
};

QTEST_MAIN(FocusRingOnScreenX11Test)
#include "tst_focus_ring_on_screen_x11.moc"
