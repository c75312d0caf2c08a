#pragma once

#include "api/create_manual_calendar_event_body.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// What the add-meeting sheet holds while the user types: title, description, start and end,
// and the attendee rows. Nothing is trimmed: a text of blanks counts as content.
struct AddMeetingForm
{
    static constexpr auto kTimeOrderMessage = "End time must be after start time";
    static constexpr int kDefaultDurationSeconds = 3600;

    // One attendee row; its id only tells the rows apart and is never sent.
    struct AttendeeInput
    {
        QUuid id = QUuid::createUuid();
        QString name;
        QString email;
    };

    QString title;
    QString description;
    QDateTime startTime;
    QDateTime endTime;
    QList<AttendeeInput> attendees;

    // Starts at the moment given, ends an hour later, no rows.
    explicit AddMeetingForm(const QDateTime &now);

    // Moves the start; an end that would no longer come after it moves along and keeps the
    // meeting's length (an hour when the end stood at or before the start already).
    void moveStart(const QDateTime &start);

    // A new empty row at the end; returns its id. The form starts without one.
    QUuid addAttendee();
    // Removes every row with that id.
    void removeAttendee(const QUuid &id);

    // "Add Meeting" needs a title.
    bool hasTitle() const { return !title.isEmpty(); }
    // kTimeOrderMessage unless the start is strictly before the end.
    std::optional<QString> validationError() const;
    // The body to send: rows without a name are dropped (e-mail and all), an empty e-mail or
    // description is left out, everything else goes as typed.
    CreateManualCalendarEventBody body() const;
};
