/*
 * Applies edits to the add-meeting form and turns it into a request body. Rows carry fresh UUIDs,
 * so removal by id still works after other rows are added or removed.
 */
#include "home/add_meeting_form.h"

AddMeetingForm::AddMeetingForm(const QDateTime &now)
    : startTime(now)
    , endTime(now.addSecs(kDefaultDurationSeconds))
{
}

QUuid AddMeetingForm::addAttendee()
{
    attendees.append(AttendeeInput{});
    // The row was just appended, so the last element is that row.
    return attendees.constLast().id;
}

void AddMeetingForm::removeAttendee(const QUuid &id)
{
    attendees.removeIf([&id](const AttendeeInput &row) { return row.id == id; });
}

std::optional<QString> AddMeetingForm::validationError() const
{
    // Equal start and end instants also produce the error; only a strictly earlier start passes.
    if (startTime < endTime)
        return std::nullopt;
    return QString::fromLatin1(kTimeOrderMessage);
}

CreateManualCalendarEventBody AddMeetingForm::body() const
{
    CreateManualCalendarEventBody body;
    body.eventTitle = title;
    if (!description.isEmpty())
        body.eventDescription = description;
    body.startTimestampUtc = startTime;
    body.endTimestampUtc = endTime;
    for (const AttendeeInput &row : attendees) {
        if (row.name.isEmpty())
            continue;
        // A row with a name but no e-mail is sent with the e-mail left out. A row with an e-mail
        // but no name was already skipped above.
        body.meetingAttendees.append({row.name, row.email.isEmpty() ? std::nullopt : std::optional<QString>(row.email)});
    }
    return body;
}
