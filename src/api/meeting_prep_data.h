#pragma once

#include "api/json_record.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The research on one participant of a customer company. `id` is made anew at each decoding
// (it is no part of the JSON) and is the record's identity in lists; equality compares the name
// and the e-mail address only.
struct ParticipantResearchLLMResponse
{
    QUuid id = QUuid::createUuid();
    QString participantName;
    QString participantEmail;
    std::optional<QString> participantLinkedinUrl;
    std::optional<QString> participantRole;
    QString fullDocumentation;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("participant_name", &ParticipantResearchLLMResponse::participantName),
            jsonField("participant_email", &ParticipantResearchLLMResponse::participantEmail),
            jsonField("participant_linkedin_url", &ParticipantResearchLLMResponse::participantLinkedinUrl),
            jsonField("participant_role", &ParticipantResearchLLMResponse::participantRole),
            jsonField("full_documentation", &ParticipantResearchLLMResponse::fullDocumentation),
        };
    }

    bool operator==(const ParticipantResearchLLMResponse &other) const
    {
        return participantName == other.participantName && participantEmail == other.participantEmail;
    }
};

// The research on one customer company of a meeting. `id` is local like the participants';
// equality compares the domain and the official name only. The keys are read with the talking
// points before the summary of earlier meetings.
struct LLMResearchResultForCompany
{
    QUuid id = QUuid::createUuid();
    QString companyDomain;
    QString companyOfficialName;
    std::optional<QString> estimatedDealStatus;
    QString companyResearchOverview;
    QList<ParticipantResearchLLMResponse> participantResearch;
    std::optional<QString> previousMeetingsSummary;
    std::optional<QString> talkingPointsAndTips;
    QString companyResearchDetailed;
    std::optional<QString> notesRecap;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("company_domain", &LLMResearchResultForCompany::companyDomain),
            jsonField("company_official_name", &LLMResearchResultForCompany::companyOfficialName),
            jsonField("estimated_deal_status", &LLMResearchResultForCompany::estimatedDealStatus),
            jsonField("company_research_overview", &LLMResearchResultForCompany::companyResearchOverview),
            jsonField("participant_research", &LLMResearchResultForCompany::participantResearch),
            jsonField("talking_points_and_tips", &LLMResearchResultForCompany::talkingPointsAndTips),
            jsonField("previous_meetings_summary", &LLMResearchResultForCompany::previousMeetingsSummary),
            jsonField("company_research_detailed", &LLMResearchResultForCompany::companyResearchDetailed),
            jsonField("notes_recap", &LLMResearchResultForCompany::notesRecap),
        };
    }

    bool operator==(const LLMResearchResultForCompany &other) const
    {
        return companyDomain == other.companyDomain && companyOfficialName == other.companyOfficialName;
    }
};

// The meeting as a preparation describes it.
struct MeetingMetadata
{
    QString meetingTitle;
    QString meetingDescription;
    QDateTime meetingStartTimestampUtc;
    QDateTime meetingEndTimestampUtc;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("meeting_title", &MeetingMetadata::meetingTitle),
            jsonField("meeting_description", &MeetingMetadata::meetingDescription),
            jsonField("meeting_start_timestamp_utc", &MeetingMetadata::meetingStartTimestampUtc),
            jsonField("meeting_end_timestamp_utc", &MeetingMetadata::meetingEndTimestampUtc),
        };
    }

    bool operator==(const MeetingMetadata &) const = default;
};

// The preparation of one calendar event; while `isBeingCreated` the backend is still making it.
// Two preparations are equal when their ids are.
struct MeetingPrepData
{
    QUuid id;
    QUuid companyId;
    QUuid userId;
    QString calendarEventId;
    bool isBeingCreated = false;
    std::optional<MeetingMetadata> meetingMetadata;
    std::optional<QList<LLMResearchResultForCompany>> companySpecificResearchResults;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("id", &MeetingPrepData::id),
            jsonField("company_id", &MeetingPrepData::companyId),
            jsonField("user_id", &MeetingPrepData::userId),
            jsonField("calendar_event_id", &MeetingPrepData::calendarEventId),
            jsonField("is_being_created", &MeetingPrepData::isBeingCreated),
            jsonField("meeting_metadata", &MeetingPrepData::meetingMetadata),
            jsonField("company_specific_research_results", &MeetingPrepData::companySpecificResearchResults),
        };
    }

    bool operator==(const MeetingPrepData &other) const { return id == other.id; }
};
