/*
 * Builds the whole backend, wires its parts together and starts listening. Members are made in
 * their declaration order in backend.h, so the database and the stores exist before the services
 * that hold references to them, and the server exists before the endpoints add their routes. The
 * constructor then clears leftover files, seeds a new database, and either announces read-only
 * mode or resumes unfinished work. After that it registers the demo-company seeders, splits the
 * descriptor budget, starts the server, and creates each endpoint group on the router. Read-only
 * mode is chosen at start from the free disk room. It ends through the callback given to the
 * server, which reopens writing and then runs the same resumeWork.
 */
#include "backend.h"

#include "accounts/auth_endpoints.h"
#include "accounts/sign_in_page.h"
#include "calendar/calendar_endpoints.h"
#include "clock.h"
#include "demo/calendar_demo_seed.h"
#include "demo/demo_seed.h"
#include "http/descriptor_budget.h"
#include "http/host_policy.h"
#include "http/public_pages.h"
#include "meetings/live_meeting_endpoints.h"
#include "meetings/meeting_endpoints.h"
#include "research/meeting_prep_endpoints.h"
#include "speech/speech_to_text_service.h"
#include "speech_models/company_language_models.h"
#include "speech_models/domain_language_model.h"
#include "workspaces/onboarding_endpoints.h"
#include "workspaces/settings_endpoints.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cstdio>

#include <stdexcept>

namespace {

const QString kDatabaseFileName = QStringLiteral("verbalo-backend.sqlite");

} // namespace

// m_readOnly is declared before m_database, so it is already set when the database and the
// background writer read it here.
Backend::Backend(const BackendOptions &options, const Clock &clock)
    : m_options(options)
    , m_readOnly(startsReadOnly(options))
    , m_database(databaseFile(options), m_readOnly ? Database::Access::WritesRefused : Database::Access::ReadWrite)
    , m_bodies(std::make_shared<BodyBudget>(options.limits))
    , m_backgroundWriter(m_database.filePath(),
                         m_readOnly ? Database::Access::WritesRefused : Database::Access::ReadWrite)
    , m_searchUpkeep(m_backgroundWriter)
    , m_users(m_database)
    , m_sessions(m_database, clock, options.accessTokenLifetime)
    , m_logins(m_database, clock)
    , m_meetings(m_database)
    , m_authenticator(m_sessions, m_users)
    , m_knowledge(m_database, m_backgroundWriter, m_searchUpkeep, m_authenticator, clock, options.documentReading,
                  FetchTargets(options.allowPrivateFetchTargets), options.uploadQuotaBytes, options.freeDiskBytes,
                  m_bodies)
    , m_companyDomains(m_database)
    , m_calendars(m_database)
    , m_demoCalendars(m_calendars, m_users, m_companyDomains, clock, options.demoMeetingLead * 1000)
    , m_meetingPreps(m_database)
    , m_meetingPrepResearcher(m_meetingPreps, m_backgroundWriter, options.meetingPrepDelay)
    , m_onboarding(m_database, m_users, m_companyDomains, m_demoCompanySeeders, clock)
    , m_liveMeetingStore(m_database, m_meetings)
    , m_linkedCalendarEvents(m_calendars, m_companyDomains)
    , m_liveMeetings(m_liveMeetingStore, m_meetings, m_linkedCalendarEvents, m_backgroundWriter, clock,
                     options.liveMeetings.processingDelayMs, options.liveMeetings.processingStarts)
    , m_liveMeetingKnobs(options.liveMeetings)
    , m_demoMeetingHistory(m_database, m_meetings, m_calendars, m_users, clock)
    , m_server(
          m_router, m_database, options.readerThreads,
          [this](const QHttpServerRequest &request) { return m_liveMeetingKnobs.replyDelay(request); },
          options.readingStarts, [this] { leaveReadOnlyWhenRoom(); })
{
    // A disk that filled up may need the room of files nothing names for the start's own writes.
    m_knowledge.indexer().removeOrphanFiles();
    DomainLanguageModel::removeAbandoned();
    // A new file never starts read-only, because startsReadOnly returns false when the file is
    // absent, so these seeding writes are allowed.
    if (m_database.isNew()) {
        DemoSeed::populate(m_database, m_users, m_meetings, m_calendars, clock);
        m_knowledge.seed(m_users, clock);
    }
    if (m_readOnly) {
        // The room is shown in mebibytes, e.g. a freeDiskBytes of 524288000 prints as 500 MB.
        std::fprintf(stderr,
                     "The disk of %s has less than %lld MB free: starting read-only (whatever would write is "
                     "answered 507) until it has room\n",
                     qPrintable(QFileInfo(m_database.filePath()).absolutePath()),
                     options.freeDiskBytes / (1024 * 1024));
    } else {
        // When read-only, this work waits until leaveReadOnlyWhenRoom finds room and runs it then.
        resumeWork();
    }
    // m_onboarding was handed m_demoCompanySeeders at construction, and these seeders, each given
    // the new company's user and company ids, are registered afterwards.
    m_demoCompanySeeders.add([this](const DemoCompanySeeders::Company &company) {
        m_demoCalendars.give(company.userId, company.companyId);
    });
    m_demoCompanySeeders.add([this, &clock](const DemoCompanySeeders::Company &company) {
        // If the user is not found, the knowledge seed gets an empty object.
        m_knowledge.seedDemoCompany(company.companyId, m_users.user(company.userId).value_or(QJsonObject()),
                                    clock.now().toMSecsSinceEpoch());
    });
    m_demoCompanySeeders.add([this](const DemoCompanySeeders::Company &company) {
        m_demoMeetingHistory.seed(company.companyId, company.userId);
        // The search upkeep is asked to run after the meeting history is seeded, just as the
        // signal below asks it whenever live meetings write notes.
        m_searchUpkeep.request();
    });
    QObject::connect(&m_liveMeetings, &LiveMeetings::notesWritten, &m_searchUpkeep, &SearchUpkeep::request);

    // What holds descriptors for a while shares the process's open-file limit.
    const DescriptorBudget::Shares descriptors = DescriptorBudget().share(
        options.limits.maxConnections, options.stream.maxStreams, PageFetcher::kMaximumConcurrentFetches);
    // The shares replace the maximums in local copies only; m_options keeps the values as given.
    ConnectionLimits limits = options.limits;
    limits.maxConnections = descriptors.connections;
    StreamOptions streams = options.stream;
    streams.maxStreams = descriptors.streams;
    m_knowledge.indexer().setMaximumFetches(descriptors.fetches);

    // The returned port is the one actually bound, which matters when option port 0 asks for any
    // free port; 0 is returned on failure.
    const quint16 port =
        m_server.start(options.host, options.port, limits, HostPolicy(!options.isLoopbackOnly()), clock,
                       [this](const QByteArray &authorization) { return m_authenticator.turnsOf(authorization); },
                       m_bodies);
    if (port == 0) {
        throw std::runtime_error(QStringLiteral("Cannot listen on %1 port %2")
                                     .arg(options.host.toString(), QString::number(options.port))
                                     .toStdString());
    }
    m_address.setScheme(QStringLiteral("http"));
    m_address.setHost(options.host.toString());
    m_address.setPort(port);

    // The browser on this machine opens the sign-in page: a listener on every address is
    // reached there over loopback.
    QUrl pageAddress = m_address;
    if (options.host == QHostAddress(QHostAddress::AnyIPv4))
        pageAddress.setHost(QHostAddress(QHostAddress::LocalHost).toString());
    else if (options.host == QHostAddress(QHostAddress::AnyIPv6))
        pageAddress.setHost(QHostAddress(QHostAddress::LocalHostIPv6).toString());
    m_authEndpoints = std::make_unique<AuthEndpoints>(m_logins, m_sessions, m_users, m_authenticator, pageAddress);
    m_authEndpoints->addRoutes(m_router);
    m_signInPage = std::make_unique<SignInPage>(m_logins, m_users, clock);
    m_signInPage->addRoutes(m_router);
    m_settingsEndpoints = std::make_unique<SettingsEndpoints>(m_users, m_authenticator, m_searchUpkeep);
    m_settingsEndpoints->addRoutes(m_router);
    m_meetingEndpoints = std::make_unique<MeetingEndpoints>(m_liveMeetings, m_authenticator);
    m_meetingEndpoints->addRoutes(m_router);
    m_calendarEndpoints = std::make_unique<CalendarEndpoints>(m_calendars, m_companyDomains, m_authenticator, clock);
    m_calendarEndpoints->addRoutes(m_router);
    m_meetingPrepEndpoints = std::make_unique<MeetingPrepEndpoints>(m_meetingPreps, m_meetingPrepResearcher, m_calendars,
                                                                    m_companyDomains, m_authenticator);
    m_meetingPrepEndpoints->addRoutes(m_router);
    m_onboardingEndpoints =
        std::make_unique<OnboardingEndpoints>(m_onboarding, m_users, m_companyDomains, m_authenticator, clock);
    m_onboardingEndpoints->addRoutes(m_router);
    m_knowledge.addRoutes(m_router);
    PublicPages::addRoutes(m_router);
    m_liveMeetingEndpoints = std::make_unique<LiveMeetingEndpoints>(m_liveMeetings, m_liveMeetingKnobs, m_authenticator, clock);
    m_liveMeetingEndpoints->addRoutes(m_router);
    // The speech service gets the router and the server as well, and must exist before
    // followCompanyTexts, which reads it.
    m_speechToText =
        std::make_unique<SpeechToTextService>(m_database, m_users, m_authenticator, clock, streams, m_router, m_server);
    followCompanyTexts();
}

Backend::~Backend() = default;

void Backend::followCompanyTexts()
{
    CompanyLanguageModels *models = m_speechToText->languageModels();
    // Without language models, no rebuild is wired up.
    if (!models)
        return;
    // Queued: passages written inside a request's transaction are read on another connection,
    // which sees them once the request has committed and the event loop is back.
    const auto refresh = [models](const QString &companyId) { models->refresh(companyId); };
    QObject::connect(&m_knowledge.indexer(), &KnowledgeIndexer::passagesWritten, &m_speechToText->streams(), refresh,
                     Qt::QueuedConnection);
    QObject::connect(&m_liveMeetings, &LiveMeetings::notesWritten, &m_speechToText->streams(), refresh,
                     Qt::QueuedConnection);
}

void Backend::resumeWork()
{
    // Only a file made under a schema older than CalendarPrep gets the calendar demo data added
    // here.
    if (m_database.wasOlderThan(Database::SchemaVersion::CalendarPrep))
        CalendarDemoSeed::populate(m_database, m_users, m_companyDomains, m_calendars, m_demoCalendars);
    m_demoCalendars.layOutAgain();
    m_meetingPrepResearcher.resumeUnfinished();
    m_knowledge.indexer().resume();
    // What a stop left to do: notes not indexed yet, passages of what was removed.
    m_searchUpkeep.request();
}

bool Backend::startsReadOnly(const BackendOptions &options)
{
    // A new file needs room whatever the disk: without it, its start fails.
    if (options.fresh || !QFile::exists(QDir(options.dataDirectory).absoluteFilePath(kDatabaseFileName)))
        return false;
    const qint64 available = diskRoom(options);
    // A negative reading counts as room; e.g. 100 MB free against a 500 MB requirement starts
    // read-only.
    return available >= 0 && available < options.freeDiskBytes;
}

qint64 Backend::diskRoom(const BackendOptions &options)
{
    // A diskRoom function set in the options takes the place of the QStorageInfo reading.
    return options.diskRoom ? options.diskRoom(options.dataDirectory)
                            : QStorageInfo(options.dataDirectory).bytesAvailable();
}

void Backend::leaveReadOnlyWhenRoom()
{
    // Once writable, this returns before measuring the disk, so the check costs nothing after
    // read-only mode ends.
    if (!m_readOnly || diskRoom(m_options) < m_options.freeDiskBytes)
        return;
    // Both connections must accept writes before resumeWork, which writes.
    m_database.allowWrites();
    m_backgroundWriter.allowWrites();
    m_readOnly = false;
    std::fprintf(stderr, "The disk of %s has room again: writing again\n",
                 qPrintable(QFileInfo(m_database.filePath()).absolutePath()));
    resumeWork();
}

QString Backend::databaseFile(const BackendOptions &options)
{
    QDir directory(options.dataDirectory);
    // mkpath(".") creates the directory together with any missing parents.
    if (!directory.mkpath(QStringLiteral(".")))
        throw std::runtime_error(("Cannot create the data directory " + options.dataDirectory).toStdString());
    // Owner-only read, write and search permissions on the data directory.
    QFile::setPermissions(directory.absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString file = directory.absoluteFilePath(kDatabaseFileName);
    if (options.fresh) {
        // The SQLite sidecar files go too, so none of them is left beside the new database.
        for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (QFile::exists(file + suffix) && !QFile::remove(file + suffix))
                throw std::runtime_error(("Cannot remove " + file + suffix).toStdString());
        }
    }
    return file;
}
