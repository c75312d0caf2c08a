#pragma once

#include "accounts/authenticator.h"
#include "accounts/company_domains.h"
#include "accounts/login_store.h"
#include "accounts/session_store.h"
#include "accounts/user_directory.h"
#include "backend_options.h"
#include "calendar/calendar_linked_events.h"
#include "calendar/calendar_store.h"
#include "demo/demo_calendars.h"
#include "demo/demo_company_seeders.h"
#include "demo/demo_meeting_history.h"
#include "http/backend_server.h"
#include "http/router.h"
#include "knowledge/knowledge_services.h"
#include "knowledge/search_upkeep.h"
#include "meetings/live_meeting_knobs.h"
#include "meetings/live_meeting_store.h"
#include "meetings/live_meetings.h"
#include "meetings/meeting_store.h"
#include "research/meeting_prep_researcher.h"
#include "research/meeting_prep_store.h"
#include "storage/background_writer.h"
#include "storage/database.h"
#include "workspaces/onboarding_store.h"

#include <QUrl>

#include <memory>

class AuthEndpoints;
class CalendarEndpoints;
class Clock;
class LiveMeetingEndpoints;
class MeetingEndpoints;
class MeetingPrepEndpoints;
class OnboardingEndpoints;
class SettingsEndpoints;
class SignInPage;
class SpeechToTextService;

// The whole local backend: its database (seeded when new), its endpoints and the listening
// server. Lives as long as it should serve.
class Backend
{
public:
    // Opens the data (wiping it first with the fresh option), seeds it when new and starts
    // listening. Throws std::runtime_error when any of that fails.
    Backend(const BackendOptions &options, const Clock &clock);
    ~Backend();
    Backend(const Backend &) = delete;
    Backend &operator=(const Backend &) = delete;

    // Where it listens, e.g. http://127.0.0.1:8787.
    QUrl address() const { return m_address; }
    // Closes the connections whose time is up, as a timer does every second.
    void closeExpiredConnections() { m_server.closeExpiredConnections(); }
    // The readings waiting for a reader thread, and those dropped because their clients had gone.
    const BackendServer &server() const { return m_server; }

    SpeechToTextService &speechToText() { return *m_speechToText; }
    // The thread of the long jobs (notes, research, passages), which run one after another.
    BackgroundWriter &backgroundWriter() { return m_backgroundWriter; }

private:
    static QString databaseFile(const BackendOptions &options);
    // Whether a start finds data kept before on a disk with less room than an upload must
    // leave: the backend then starts read-only.
    static bool startsReadOnly(const BackendOptions &options);
    // The bytes free on the disk of the data directory.
    static qint64 diskRoom(const BackendOptions &options);
    // Started read-only, writes again once the disk has the room an upload must leave (looked at
    // before each request): sign-ins, refreshes and whatever else writes are served again, and what
    // a stop left to do resumes.
    void leaveReadOnlyWhenRoom();
    // What a start writes: the demo data of an older file, and the work a stop left unfinished.
    void resumeWork();
    // Has a company's speech model rebuilt in the background when its knowledge or notes are
    // written.
    void followCompanyTexts();

    BackendOptions m_options;
    bool m_readOnly; // started on a full disk: what would write is refused, until there is room
    Database m_database;
    std::shared_ptr<BodyBudget> m_bodies; // bodies being received, and uploads waiting for their check
    BackgroundWriter m_backgroundWriter; // with connections of its own: made after the schema, ended last
    SearchUpkeep m_searchUpkeep;
    UserDirectory m_users;
    SessionStore m_sessions;
    LoginStore m_logins;
    MeetingStore m_meetings;
    Authenticator m_authenticator;
    KnowledgeServices m_knowledge;
    CompanyDomains m_companyDomains;
    CalendarStore m_calendars;
    DemoCalendars m_demoCalendars;
    MeetingPrepStore m_meetingPreps;
    MeetingPrepResearcher m_meetingPrepResearcher;
    DemoCompanySeeders m_demoCompanySeeders; // every area's demo data for a new demo workspace
    OnboardingStore m_onboarding;
    LiveMeetingStore m_liveMeetingStore;
    CalendarLinkedEvents m_linkedCalendarEvents;
    LiveMeetings m_liveMeetings;
    LiveMeetingKnobs m_liveMeetingKnobs;
    DemoMeetingHistory m_demoMeetingHistory;
    Router m_router;
    BackendServer m_server;
    QUrl m_address;
    std::unique_ptr<AuthEndpoints> m_authEndpoints;
    std::unique_ptr<SignInPage> m_signInPage;
    std::unique_ptr<SettingsEndpoints> m_settingsEndpoints;
    std::unique_ptr<MeetingEndpoints> m_meetingEndpoints;
    std::unique_ptr<CalendarEndpoints> m_calendarEndpoints;
    std::unique_ptr<MeetingPrepEndpoints> m_meetingPrepEndpoints;
    std::unique_ptr<OnboardingEndpoints> m_onboardingEndpoints;
    std::unique_ptr<LiveMeetingEndpoints> m_liveMeetingEndpoints;
    std::unique_ptr<SpeechToTextService> m_speechToText;
};
