#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QAbstractButton;

// What the in-meeting menu does: open the help centre, and open the meeting preparation of the
// live meeting's calendar event, which is read each time it is needed (none: no event).
// watchCalendarEvent has `changed` called, for as long as `context` lives, whenever that event
// may have changed.
struct InMeetingMenuActions
{
    std::function<void()> openHelpCenter;
    std::function<std::optional<QString>()> calendarEventId;
    std::function<void(const QString &eventId)> openMeetingPrep;
    std::function<void(QObject *context, std::function<void()> changed)> watchCalendarEvent;
};

// "Quick Actions" below the pill: "Help Center", and "Meeting Prep" for a live meeting that
// belongs to a calendar event (dimmed and inert otherwise, following the event while shown).
class InMeetingMenuView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 180;

    explicit InMeetingMenuView(InMeetingMenuActions actions, QWidget *parent = nullptr);

    QAbstractButton *helpCenterButton() const { return m_helpCenter; }
    QAbstractButton *meetingPrepButton() const { return m_meetingPrep; }

    // Reads the live meeting's event again: "Meeting Prep" is enabled only with one.
    void refresh();
    // The menu's glass in the menu's coordinates (its shadow reaches beyond it).
    QRect glassGeometry() const;

    // The menu unfolded at a press at `globalPosition` at `timestamp` (the event's, in
    // milliseconds). Unfolding may move the panel so that a row lies under that place: a press
    // there within the double-click time and distance (the second click of a double click) is no
    // press on the row.
    void holdPressesNear(QPointF globalPosition, quint64 timestamp);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    InMeetingMenuActions m_actions;
    QAbstractButton *m_helpCenter;
    QAbstractButton *m_meetingPrep;
    class LiquidGlassContainer *m_glass;
    std::optional<std::pair<QPointF, quint64>> m_unfoldingPress;
};
