#include "ui/themed_calendar.h"

#include "ui/color.h"
#include "ui/theme_binding.h"

#include <QTextCharFormat>
#include <QToolButton>

ThemedCalendar::ThemedCalendar(QWidget *parent)
    : QCalendarWidget(parent)
{
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setGridVisible(false);
    ThemeBinding::bindStyleSheet(
        this,
        QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; }"
                       "QCalendarWidget QToolButton { color: %2; background: transparent; border: none;"
                       " padding: 2px 6px; font-weight: 600; }"
                       "QCalendarWidget QToolButton:hover { background: %3; border-radius: 4px; }"
                       "QCalendarWidget QMenu { background: %4; color: %2; }"
                       "QCalendarWidget QSpinBox { background: %4; color: %2; selection-background-color: %5; }"
                       "QCalendarWidget QAbstractItemView { background: %4; color: %2; outline: none;"
                       " selection-background-color: %5; selection-color: %6; }"
                       "QCalendarWidget QAbstractItemView:disabled { color: %7; }"),
        {Color::elevatedBackground(), Color::textPrimary(), Color::accentSubtle(), Color::cardBackground(),
         Color::accentPrimary(), DynamicColor::fixed(Qt::white), Color::textTertiary()});
    for (const auto &[name, symbol] : {std::pair{"qt_calendar_prevmonth", "chevron.left"},
                                       std::pair{"qt_calendar_nextmonth", "chevron.right"}}) {
        if (auto *button = findChild<QToolButton *>(QString::fromLatin1(name)))
            ThemeBinding::bindIcon(button, QString::fromLatin1(symbol), 16, Color::textPrimary());
    }
    // The style's weekend red and header shading are text formats, not style sheet colours.
    ThemeBinding::bind(this, QStringLiteral("dayFormats"), [this](ColorScheme scheme) {
        QTextCharFormat day;
        day.setForeground(Color::textPrimary().resolve(scheme));
        setWeekdayTextFormat(Qt::Saturday, day);
        setWeekdayTextFormat(Qt::Sunday, day);
        QTextCharFormat header;
        header.setForeground(Color::textSecondary().resolve(scheme));
        header.setBackground(Color::cardBackground().resolve(scheme));
        setHeaderTextFormat(header);
    });
}

#include "moc_themed_calendar.cpp"
