// Qt's own pieces where the app shows them, as the X server shows them in both colour schemes:
// tooltips in the scheme's colours instead of the stock pale yellow, and a date editor's calendar
// pop-up with an outline and a shade, its month menu in the calendar's colours.
#include "support/fake_appearance.h"
#include "support/screenshot.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/stock_palette.h"
#include "ui/text_field_style.h"
#include "ui/themed_calendar.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// The screen as the X server has it, in the window's logical pixels.
QImage screenImage()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

QColor shownAt(const QImage &screen, const QPoint &global)
{
    return screen.pixelColor(global);
}

bool near(const QColor &shown, const QColor &expected, int tolerance = 4)
{
    return std::abs(shown.red() - expected.red()) <= tolerance
        && std::abs(shown.green() - expected.green()) <= tolerance
        && std::abs(shown.blue() - expected.blue()) <= tolerance;
}

QString describe(const QColor &shown, const QColor &expected)
{
    return QStringLiteral("shown %1, expected %2").arg(shown.name(), expected.name());
}

// Whether a pop-up is up on the screen, and if not, what there is: for a failure's message.
bool isUp(QWidget *popup)
{
    return popup->isVisible() && popup->windowHandle() && popup->windowHandle()->isExposed();
}

QString upState(QWidget *popup)
{
    const QWidget *active = QApplication::activePopupWidget();
    return QStringLiteral("%1 %2, %3; the active pop-up: %4")
        .arg(QString::fromLatin1(popup->metaObject()->className()),
             popup->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"),
             popup->windowHandle() && popup->windowHandle()->isExposed() ? QStringLiteral("exposed")
                                                                         : QStringLiteral("not exposed"),
             active ? QString::fromLatin1(active->metaObject()->className()) : QStringLiteral("none"));
}

QWidget *visibleTopLevel(const char *className)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->inherits(className))
            return widget;
    }
    return nullptr;
}

} // namespace

class StockPiecesX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tooltipsFollowTheScheme_data() { addColourSchemeRows(); }

    void tooltipsFollowTheScheme()
    {
        QFETCH(ColorScheme, scheme);
        FakeAppearance appearance(scheme);
        QWidget window;
        window.resize(400, 200);
        auto *button = new QPushButton(QStringLiteral("Edit"), &window);
        button->move(40, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget *tip = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (QToolTip::showText(button->mapToGlobal(QPoint(10, 30)), QStringLiteral("Open URL"), button),
             (tip = visibleTopLevel("QTipLabel")) && tip->windowHandle() && tip->windowHandle()->isExposed()),
            10000);
        // A point of the tip's fill, inside its frame and left of its text, once the server shows it.
        const QPoint inFill = tip->mapToGlobal(QPoint(3, tip->height() / 2));
        const QColor expected = Color::elevatedBackground().resolve(scheme);
        QTRY_VERIFY2_WITH_TIMEOUT(near(shownAt(screenImage(), inFill), expected),
                                  qPrintable(describe(shownAt(screenImage(), inFill), expected)), 5000);
        const QColor fill = shownAt(screenImage(), inFill);
        QVERIFY(!near(fill, QColor(0xFF, 0xFF, 0xDC), 12)); // the stock tooltip's yellow
        QCOMPARE(QToolTip::palette().color(QPalette::ToolTipText), Color::textPrimary().resolve(scheme));
        saveScreenshot(&window, QStringLiteral("tooltip"), scheme);
        QToolTip::hideText();

        // A change of the scheme reaches the next tooltip.
        const ColorScheme other = scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
        appearance.setColorScheme(other);
        QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), Color::elevatedBackground().resolve(other));
    }

    void selectionsAreTheAccent_data() { addColourSchemeRows(); }

    // In a window bound as the main window is, selected text and a date editor's selected section
    // lie on the accent colour, never on the desktop's stock blue highlight.
    void selectionsAreTheAccent()
    {
        QFETCH(ColorScheme, scheme);
        FakeAppearance appearance(scheme);
        QWidget window;
        StockPalette::bindSelection(&window);
        window.resize(420, 200);
        auto *column = new QVBoxLayout(&window);
        auto *text = new QLineEdit(QStringLiteral("Quarterly review"));
        auto *date = new QDateEdit(QDate(2026, 6, 10));
        // The app's own fields carry a style sheet, which does not take the window's palette.
        QLineEdit *styled = TextFieldStyle::lineField(QString(), 12, Font::bodyLarge(), Color::cardBackground());
        styled->setText(QStringLiteral("Keys review"));
        column->addWidget(text);
        column->addWidget(date);
        column->addWidget(styled);
        column->addStretch();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QColor accent = Color::accentPrimary().resolve(scheme);
        const QColor stock = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
        QVERIFY(!near(stock, accent, 12));
        // How many pixels of the widget the server shows in the colour.
        const auto count = [](QWidget *widget, const QColor &colour) {
            const QImage screen = screenImage();
            const QRect area(widget->mapToGlobal(QPoint(0, 0)), widget->size());
            int found = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x)
                    found += near(screen.pixelColor(x, y), colour, 6) ? 1 : 0;
            }
            return found;
        };
        for (QWidget *field :
             {static_cast<QWidget *>(text), static_cast<QWidget *>(date), static_cast<QWidget *>(styled)}) {
            field->setFocus();
            if (auto *line = qobject_cast<QLineEdit *>(field))
                line->selectAll();
            else
                date->setSelectedSection(QDateTimeEdit::DaySection);
            QTRY_VERIFY2_WITH_TIMEOUT(count(field, accent) >= 40,
                                      qPrintable(QStringLiteral("%1 pixels of the accent in %2")
                                                     .arg(count(field, accent))
                                                     .arg(field->metaObject()->className())),
                                      5000);
            QCOMPARE(count(field, stock), 0);
        }
        saveScreenshot(&window, QStringLiteral("selection"), scheme);
    }

    void calendarPopupHasAFrame_data() { addColourSchemeRows(); }

    void calendarPopupHasAFrame()
    {
        QFETCH(ColorScheme, scheme);
        FakeAppearance appearance(scheme);
        QWidget window;
        window.resize(520, 420);
        auto *column = new QVBoxLayout(&window);
        auto *date = new QDateEdit(QDate(2026, 6, 10));
        date->setCalendarPopup(true);
        date->setCalendarWidget(new ThemedCalendar);
        column->addWidget(date);
        column->addStretch();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The drop-down is at the editor's right end.
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 8, date->height() / 2));
        QWidget *popup = date->calendarWidget()->window();
        QVERIFY(popup != date->calendarWidget());
        QTRY_VERIFY2(isUp(popup), qPrintable(upState(popup)));
        const QRect shown = QRect(popup->mapToGlobal(QPoint(0, 0)), popup->size());
        const int middle = shown.center().y();
        // The outline on the left edge (once the server shows it), the shade along the right edge
        // darker than the fill.
        const QColor border = Color::borderPrimary().resolve(scheme);
        const QPoint onOutline(shown.left(), middle);
        QTRY_VERIFY2_WITH_TIMEOUT(near(shownAt(screenImage(), onOutline), border, 6),
                                  qPrintable(describe(shownAt(screenImage(), onOutline), border)), 5000);
        QImage screen = screenImage();
        const QColor fill = Color::appBackground().resolve(scheme);
        const QColor shade = shownAt(screen, QPoint(shown.right() - 2, middle));
        QVERIFY2(shade.lightness() < fill.lightness(), qPrintable(describe(shade, fill)));
        saveScreenshot(&window, QStringLiteral("calendar-popup"), scheme);

        // The month menu in the calendar's colours, with an outline of its own.
        auto *monthButton = date->calendarWidget()->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(monthButton && monthButton->menu());
        // Where the button drops it (a click would run the menu's own event loop until it closes).
        QMenu *menu = monthButton->menu();
        menu->popup(monthButton->mapToGlobal(QPoint(0, monthButton->height())));
        QTRY_VERIFY2(isUp(menu), qPrintable(upState(menu) + QStringLiteral("; the calendar ") + upState(popup)));
        const QRect menuShown = QRect(menu->mapToGlobal(QPoint(0, 0)), menu->size());
        const QPoint onMenuEdge(menuShown.left(), menuShown.center().y());
        QTRY_VERIFY2_WITH_TIMEOUT(near(shownAt(screenImage(), onMenuEdge), border, 6),
                                  qPrintable(describe(shownAt(screenImage(), onMenuEdge), border)), 5000);
        screen = screenImage();
        const QColor menuFill = shownAt(screen, QPoint(menuShown.left() + 3, menuShown.center().y()));
        const QColor card = Color::cardBackground().resolve(scheme);
        QVERIFY2(near(menuFill, card, 6), qPrintable(describe(menuFill, card)));
        saveScreenshot(&window, QStringLiteral("calendar-month-menu"), scheme);
        menu->close();
        popup->close();
    }
};

QTEST_MAIN(StockPiecesX11Test)
#include "tst_stock_pieces_x11.moc"
