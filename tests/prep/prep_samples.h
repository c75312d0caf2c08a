/*
 * Builds sample preparation data for the view model and screen tests. participant fills one
 * research entry. company wraps a single participant whose email is at the company's domain. prep
 * puts the given companies into a preparation for event evt-1, with a meeting that runs 90 minutes
 * in UTC.
 */
#pragma once

#include "api/meeting_prep_data.h"

#include <QTimeZone>

// Preparations for the view model and screen tests.
namespace PrepSamples {

inline ParticipantResearchLLMResponse participant(const QString &name, const QString &email)
{
    ParticipantResearchLLMResponse value;
    value.participantName = name;
    value.participantEmail = email;
    // Every sample participant gets the same fixed documentation text.
    value.fullDocumentation = QStringLiteral("Works on the rollout.");
    return value;
}

inline LLMResearchResultForCompany company(const QString &name, const QString &domain)
{
    LLMResearchResultForCompany value;
    value.companyOfficialName = name;
    value.companyDomain = domain;
    // The overview repeats the name, and the detailed research is a Markdown heading of it, so
    // each company's text can be told apart.
    value.companyResearchOverview = name + QStringLiteral(" makes widgets.");
    value.companyResearchDetailed = QStringLiteral("## ") + name;
    value.participantResearch = {participant(QStringLiteral("Dana Whitfield"), QStringLiteral("dana@") + domain)};
    return value;
}

// A complete preparation (being created when asked) with the given companies.
inline MeetingPrepData prep(bool isBeingCreated = false, QList<LLMResearchResultForCompany> companies = {company(QStringLiteral("Contoso"), QStringLiteral("contoso.example"))},
                            QUuid id = QUuid::createUuid())
{
    MeetingPrepData value;
    // The default id is evaluated on each call, so two preparations differ unless the caller
    // passes the same id.
    value.id = id;
    value.calendarEventId = QStringLiteral("evt-1");
    value.isBeingCreated = isBeingCreated;
    // The meeting runs from 15:00 to 16:30, which is 90 minutes; the screen test expects its time
    // line to end in " (90m)".
    value.meetingMetadata = MeetingMetadata{QStringLiteral("Renewal with Contoso"), QString(),
                                            QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC),
                                            QDateTime(QDate(2026, 3, 5), QTime(16, 30), Qt::UTC)};
    value.companySpecificResearchResults = std::move(companies);
    return value;
}

} // namespace PrepSamples
