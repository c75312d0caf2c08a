/*
 * Converts calendar events between the in-memory record, their wire JSON and the attendee JSON
 * kept in storage. It also finds which attendee domains lie outside a company's domains. Optional
 * fields are written only when set, and are read back as absent when not text.
 */
#include "calendar/calendar_event_record.h"

#include "accounts/company_domains.h"
#include "wire/wire_format.h"

namespace {

void insertIfSet(QJsonObject &object, const QString &key, const std::optional<QString> &value)
{
    if (value)
        object.insert(key, *value);
}

std::optional<QString> textIn(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // Absent, null and non-text values all become nullopt.
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

QStringList CalendarEventRecord::externalDomains(const QStringList &companyDomains) const
{
    QStringList domains;
    for (const Attendee &attendee : attendees) {
        // An attendee without an e-mail is passed as an empty address; an empty domain is skipped
        // below.
        const QString domain = CompanyDomains::ofEmail(attendee.email.value_or(QString()));
        // Keeps the first appearance of each domain: attendees at x.com, y.com and x.com give
        // ["x.com", "y.com"].
        if (!domain.isEmpty() && !CompanyDomains::isWithin(domain, companyDomains) && !domains.contains(domain))
            domains.append(domain);
    }
    return domains;
}

QList<CalendarEventRecord::Attendee> CalendarEventRecord::attendeesAt(const QString &domain) const
{
    QList<Attendee> found;
    for (const Attendee &attendee : attendees) {
        // The attendee's domain must equal the given one exactly.
        if (CompanyDomains::ofEmail(attendee.email.value_or(QString())) == domain)
            found.append(attendee);
    }
    return found;
}

QJsonObject CalendarEventRecord::toJson(bool isExternalMeeting) const
{
    // The required keys are always present; is_external_meeting is taken from the caller, not
    // worked out here.
    QJsonObject event{
        {QStringLiteral("event_id"), eventId},
        {QStringLiteral("event_title"), title},
        {QStringLiteral("start_timestamp_utc"), WireFormat::timestamp(startMs)},
        {QStringLiteral("end_timestamp_utc"), WireFormat::timestamp(endMs)},
        {QStringLiteral("meeting_attendees"), attendeesToJson(attendees)},
        {QStringLiteral("meeting_app"), application},
        {QStringLiteral("is_external_meeting"), isExternalMeeting},
    };
    insertIfSet(event, QStringLiteral("event_description"), description);
    insertIfSet(event, QStringLiteral("meeting_url"), meetingUrl);
    insertIfSet(event, QStringLiteral("meeting_id"), meetingId);
    insertIfSet(event, QStringLiteral("join_meeting_href"), joinHref);
    return event;
}

QJsonArray CalendarEventRecord::attendeesToJson(const QList<Attendee> &attendees)
{
    QJsonArray array;
    for (const Attendee &attendee : attendees) {
        QJsonObject object;
        // An attendee with neither field set becomes an empty object.
        insertIfSet(object, QStringLiteral("email"), attendee.email);
        insertIfSet(object, QStringLiteral("display_name"), attendee.displayName);
        array.append(object);
    }
    return array;
}

QList<CalendarEventRecord::Attendee> CalendarEventRecord::attendeesFromJson(const QJsonArray &array)
{
    QList<Attendee> attendees;
    for (const QJsonValue &value : array) {
        // A non-object entry reads as an empty object, giving an attendee with both fields absent.
        const QJsonObject object = value.toObject();
        attendees.append({textIn(object, QStringLiteral("email")), textIn(object, QStringLiteral("display_name"))});
    }
    return attendees;
}
