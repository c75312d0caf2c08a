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

    // Starts at the moment given, ends an hour later, no rows. Start and end change apart: a
    // start moved to or past the end leaves the end where it is, and "Add Meeting" says so.
    explicit AddMeetingForm(const QDateTime &now);

    // A new empty row at the end; returns its id. The form starts without one.
    QUuid addAttendee();
    // A row can be removed while another remains.
    bool canRemoveAttendee() const { return attendees.size() >= 2; }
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
