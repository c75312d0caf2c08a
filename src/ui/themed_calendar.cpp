/*
 * Restyles QCalendarWidget with a theme-bound style sheet, theme-bound month arrows and day and
 * header text formats. When a date editor moves the calendar into a pop-up window, event() puts a
 * CalendarPopupFrame on that window. The frame widens the window's layout margins and paints its
 * background, shade and outline itself. The kFramed property marks a framed pop-up, so later
 * parent changes never add a second frame.
 */
#include "ui/themed_calendar.h"

#include "ui/color.h"
#include "ui/theme_binding.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QTextCharFormat>
#include <QToolButton>

namespace {

// The window of a calendar shown as a pop-up (a date editor's): a 1-pixel outline in the
// border colour around the calendar, and 3 pixels of shade along its right and bottom edges,
// so it stands apart from the form below it as a menu does.
class CalendarPopupFrame : public QObject
{
public:
    // The width in pixels of the shade along the right and bottom edges.
    static constexpr int kShade = 3;
    static constexpr const char *kFramed = "calendarPopupFramed";

    // Parented to the pop-up, so it lives as long as the pop-up does. The margins leave 1 pixel
    // for the outline on every side, plus kShade more on the right and bottom. adjustSize then
    // grows the window to fit.
    explicit CalendarPopupFrame(QWidget *popup)
        : QObject(popup)
        , m_popup(popup)
    {
        // Set first, so a ParentChange that follows finds this pop-up already framed.
        popup->setProperty(kFramed, true);
        if (QLayout *layout = popup->layout())
            layout->setContentsMargins(1, 1, 1 + kShade, 1 + kShade);
        popup->adjustSize();
        popup->installEventFilter(this);
    }

protected:
    // The pop-up's paint events are drawn here and consumed, so its own painting is skipped; all
    // other events go on as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_popup && event->type() == QEvent::Paint) {
            QPainter painter(m_popup);
            // For a 200×150 window the outline is 196×146 at the origin, with right() 195 and
            // bottom() 145. The shade columns then fall at x 196 to 198, and the shade rows at y
            // 146 to 148.
            const QRect outline = m_popup->rect().adjusted(0, 0, -kShade - 1, -kShade - 1);
            // The whole window is filled first, shade margin included, so the shade lies over the
            // app's background.
            painter.fillRect(m_popup->rect(), Color::appBackground().current());
            // The shade: darkest next to the outline, fading outwards.
            for (int step = 1; step <= kShade; ++step) {
                QColor shade(Qt::black);
                // Alpha 0.22, 0.11 and about 0.073 for steps 1 to 3.
                shade.setAlphaF(0.22 / step);
                // The right-hand line starts step+1 below the outline's top, and the bottom line
                // starts step+1 right of its left edge. Each shifted line then reaches past the
                // corner, like a cast shadow.
                painter.fillRect(QRect(outline.right() + step, outline.top() + step + 1, 1, outline.height()), shade);
                painter.fillRect(QRect(outline.left() + step + 1, outline.bottom() + step, outline.width(), 1), shade);
            }
            painter.setPen(Color::borderPrimary().current());
            painter.drawRect(outline);
            // Returning true stops the pop-up from painting over this.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_popup;
};

} // namespace

ThemedCalendar::ThemedCalendar(QWidget *parent)
    : QCalendarWidget(parent)
{
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setGridVisible(false);
    // The eight tokens fill %1 to %8 in order, so %2, %4 and %5, used more than once, each keep a
    // single colour. The selected day's text is white in both schemes.
    ThemeBinding::bindStyleSheet(
        this,
        QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; }"
                       "QCalendarWidget QToolButton { color: %2; background: transparent; border: none;"
                       " padding: 2px 6px; font-weight: 600; }"
                       "QCalendarWidget QToolButton:hover { background: %3; border-radius: 4px; }"
                       "QCalendarWidget QMenu { background: %4; color: %2; border: 1px solid %8; padding: 4px; }"
                       "QCalendarWidget QMenu::item { padding: 4px 20px; border-radius: 4px; }"
                       "QCalendarWidget QMenu::item:selected { background: %5; color: %6; }"
                       "QCalendarWidget QSpinBox { background: %4; color: %2; selection-background-color: %5; }"
                       "QCalendarWidget QAbstractItemView { background: %4; color: %2; outline: none;"
                       " selection-background-color: %5; selection-color: %6; }"
                       "QCalendarWidget QAbstractItemView:disabled { color: %7; }"),
        {Color::elevatedBackground(), Color::textPrimary(), Color::accentSubtle(), Color::cardBackground(),
         Color::accentPrimary(), DynamicColor::fixed(Qt::white), Color::textTertiary(), Color::borderPrimary()});
    // These are Qt's own object names for the navigation arrows. A button not found keeps its
    // default icon.
    for (const auto &[name, symbol] : {std::pair{"qt_calendar_prevmonth", "chevron.left"},
                                       std::pair{"qt_calendar_nextmonth", "chevron.right"}}) {
        if (auto *button = findChild<QToolButton *>(QString::fromLatin1(name)))
            ThemeBinding::bindIcon(button, QString::fromLatin1(symbol), 16, Color::textPrimary());
    }
    // The style's weekend red and header shading are text formats, not style sheet colours.
    ThemeBinding::bind(this, QStringLiteral("dayFormats"), [this](ColorScheme scheme) {
        QTextCharFormat day;
        day.setForeground(Color::textPrimary().resolve(scheme));
        // Weekend days get the primary text colour, the same as any other day.
        setWeekdayTextFormat(Qt::Saturday, day);
        setWeekdayTextFormat(Qt::Sunday, day);
        QTextCharFormat header;
        header.setForeground(Color::textSecondary().resolve(scheme));
        header.setBackground(Color::cardBackground().resolve(scheme));
        setHeaderTextFormat(header);
    });
}

// Qt::Popup includes the Qt::Window bit, so the flags are compared with the whole value; a plain
// top-level window would pass a bare nonzero test.
bool ThemedCalendar::event(QEvent *event)
{
    // A date editor puts its calendar into a pop-up window of its own.
    if (event->type() == QEvent::ParentChange && window() != this && (window()->windowFlags() & Qt::Popup) == Qt::Popup
        && !window()->property(CalendarPopupFrame::kFramed).toBool())
        new CalendarPopupFrame(window());
    // The event always goes on to the base class, which still handles the parent change itself.
    return QCalendarWidget::event(event);
}

#include "moc_themed_calendar.cpp"
