/*
 * Registers three calendar routes and answers them from the CalendarStore, each first requiring a
 * signed-in caller. Without calendar access, the listing answers an empty array and adding an
 * event is refused with 403. Adding an event collects every validation error of the JSON body
 * before throwing any, then checks the time range, stores the event and returns it in wire form.
 * An event is flagged external when any attendee's e-mail domain lies outside the company's own
 * domains.
 */
#include "calendar/calendar_endpoints.h"

#include "accounts/authenticator.h"
#include "accounts/company_domains.h"
#include "calendar/calendar_store.h"
#include "clock.h"
#include "http/router.h"
#include "wire/http_error.h"
#include "wire/json_body.h"
#include "wire/wire_format.h"

#include <QHttpServerRequest>

namespace {

constexpr qsizetype kMaximumAttendees = 200;
constexpr qsizetype kMaximumAttendeeText = 320; // the longest e-mail address

using Echo = JsonBody::Echo;

// 86,400,000 milliseconds.
constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;
// The list reaches back one day, so that the meetings of the user's today, wherever the
// user's day begins, are in it, and ahead a month.
constexpr qint64 kLookBackMs = kDayMs;
// 31 days, 2,678,400,000 milliseconds.
constexpr qint64 kLookAheadMs = 31 * kDayMs;

QJsonArray location(const QJsonArray &path)
{
    // Error locations are rooted at "body": {"meeting_attendees", 2, "name"} becomes ["body",
    // "meeting_attendees", 2, "name"].
    QJsonArray full{QStringLiteral("body")};
    for (const QJsonValue &part : path)
        full.append(part);
    return full;
}

// The attendees of an add-event body: objects with a text "name" and an optional text "email".
QList<CalendarEventRecord::Attendee> attendeesOf(const QJsonArray &array, ValidationErrors &errors)
{
    const QString key = QStringLiteral("meeting_attendees");
    QList<CalendarEventRecord::Attendee> attendees;
    // Each external attendee's domain is researched for the meeting's preparation.
    if (array.size() > kMaximumAttendees) {
        errors.add(QStringLiteral("too_long"), location({key}),
                   QStringLiteral("List should have at most %1 items").arg(kMaximumAttendees));
        return attendees;
    }
    for (qsizetype index = 0; index < array.size(); ++index) {
        const QJsonValue value = array.at(index);
        // A non-object item is reported and skipped, so it adds no attendee.
        if (!value.isObject()) {
            errors.add(QStringLiteral("model_type"), location({key, index}),
                       QStringLiteral("Input should be a valid dictionary"), value);
            continue;
        }
        const QJsonObject object = value.toObject();
        const QJsonValue name = object.value(QLatin1String("name"));
        const QJsonValue email = object.value(QLatin1String("email"));
        // An absent name and a JSON null name both count as missing.
        if (name.isUndefined() || name.isNull())
            errors.add(QStringLiteral("missing"), location({key, index, QStringLiteral("name")}),
                       QStringLiteral("Field required"));
        else if (!name.isString())
            errors.add(QStringLiteral("string_type"), location({key, index, QStringLiteral("name")}),
                       QStringLiteral("Input should be a valid string"), name);
        // An e-mail may be absent or null; only a value of another type is an error.
        if (!email.isUndefined() && !email.isNull() && !email.isString())
            errors.add(QStringLiteral("string_type"), location({key, index, QStringLiteral("email")}),
                       QStringLiteral("Input should be a valid string"), email);
        // toString is empty for non-strings, so only text can exceed 320 characters; one error at
        // the item's location covers either field.
        if (name.toString().size() > kMaximumAttendeeText || email.toString().size() > kMaximumAttendeeText)
            errors.add(
                QStringLiteral("string_too_long"), location({key, index}),
                QStringLiteral("Names and addresses should have at most %1 characters").arg(kMaximumAttendeeText));
        // Items with errors are still appended; a non-text e-mail becomes absent and a non-text
        // name an empty string.
        attendees.append({email.isString() ? std::optional<QString>(email.toString()) : std::nullopt,
                          name.toString()});
    }
    return attendees;
}

} // namespace

CalendarEndpoints::CalendarEndpoints(const CalendarStore &calendars, const CompanyDomains &domains,
                                     const Authenticator &authenticator, const Clock &clock)
    : m_calendars(calendars)
    , m_domains(domains)
    , m_authenticator(authenticator)
    , m_clock(clock)
{
}

void CalendarEndpoints::addRoutes(Router &router) const
{
    router.add(Router::Method::Get, QStringLiteral("/calendar/status"),
               [this](const QHttpServerRequest &request, const QStringList &) { return status(request); });
    router.add(Router::Method::Get, QStringLiteral("/calendar/upcoming-meetings"),
               [this](const QHttpServerRequest &request, const QStringList &) { return upcomingMeetings(request); });
    router.add(Router::Method::Post, QStringLiteral("/calendar/add-event"),
               [this](const QHttpServerRequest &request, const QStringList &) { return addEvent(request); });
}

QHttpServerResponse CalendarEndpoints::status(const QHttpServerRequest &request) const
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    return QJsonObject{{QStringLiteral("has_access"), m_calendars.hasAccess(caller.userId(), caller.companyId())}};
}

QHttpServerResponse CalendarEndpoints::upcomingMeetings(const QHttpServerRequest &request) const
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    // No access lists nothing rather than failing.
    if (!m_calendars.hasAccess(caller.userId(), caller.companyId()))
        return QJsonArray();
    const qint64 now = m_clock.now().toMSecsSinceEpoch();
    const QStringList ownDomains = m_domains.of(caller.companyId());
    QJsonArray events;
    const QList<CalendarEventRecord> records =
        m_calendars.events(caller.userId(), caller.companyId(), now - kLookBackMs, now + kLookAheadMs);
    for (const CalendarEventRecord &event : records)
        events.append(event.toJson(!event.externalDomains(ownDomains).isEmpty()));
    return events;
}

QHttpServerResponse CalendarEndpoints::addEvent(const QHttpServerRequest &request) const
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    if (!m_calendars.hasAccess(caller.userId(), caller.companyId()))
        throw HttpError::forbidden(QStringLiteral("Your calendar is not connected"));
    ValidationErrors errors;
    JsonBody body(request, errors);
    const auto title = body.text(QStringLiteral("event_title"), Echo::Value);
    const auto description = body.optionalText(QStringLiteral("event_description"), Echo::Value);
    const auto start = body.timestamp(QStringLiteral("start_timestamp_utc"));
    const auto end = body.timestamp(QStringLiteral("end_timestamp_utc"));
    const auto attendeeArray = body.array(QStringLiteral("meeting_attendees"));
    // Checked only once the title parsed as text; a title of spaces passes.
    if (title && title->isEmpty()) {
        errors.add(QStringLiteral("string_too_short"), location({QStringLiteral("event_title")}),
                   QStringLiteral("String should have at least 1 character"), *title);
    }
    // A missing or invalid attendee array is taken as empty here, so the attendee checks add
    // nothing for it.
    const auto attendees = attendeesOf(attendeeArray.value_or(QJsonArray()), errors);
    // Every collected error, from the body reader and from the checks above, is thrown together
    // here, before any parsed value is used.
    errors.throwIfAny();
    // An end equal to the start is rejected as well, so no event has zero length.
    if (*end <= *start)
        throw HttpError::badRequest(QStringLiteral("End time must be after start time"),
                                    QStringLiteral("invalid_time_range"));

    CalendarEventRecord event;
    // The id is made here, and the event gets no meeting URL, meeting id or join link, with the
    // application "other".
    event.eventId = WireFormat::newId();
    event.title = *title;
    event.description = description;
    event.startMs = *start;
    event.endMs = *end;
    event.application = QStringLiteral("other");
    event.attendees = attendees;
    m_calendars.add(caller.userId(), caller.companyId(), event);
    // The reply is built from the same record that was stored.
    return event.toJson(!event.externalDomains(m_domains.of(caller.companyId())).isEmpty());
}
