/*
 * Drives the backend over HTTP through TestBackend, whose sign-in helper gives each test user an
 * access token. Covers the onboarding routes: registering a company from a name and a domain,
 * creating a demo sandbox, moving a signed-in user to a new company, and feature-usage pings. Each
 * slot starts its own backend. storedPings reads the backend's SQLite file directly, and
 * RawConnection sends hand-written requests to set headers and the source address exactly. Pings
 * are checked for validation, content type, origin, rate limits per client and the cap on stored
 * rows; the cap is checked on OnboardingStore alone.
 */
#include "support/expectations.h"
#include "support/knowledge_requests.h"
#include "support/raw_connection.h"
#include "support/test_backend.h"

#include "accounts/company_domains.h"
#include "accounts/user_directory.h"
#include "clock.h"
#include "demo/demo_company_seeders.h"
#include "http/public_pages.h"
#include "storage/database.h"
#include "workspaces/onboarding_endpoints.h"
#include "workspaces/onboarding_store.h"

#include <QDir>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// A null domain (the default) leaves company_domain out of the body altogether.
QJsonObject companyForm(const QString &name, const QString &domain = {})
{
    QJsonObject form{{QStringLiteral("company_name"), name}};
    if (!domain.isNull())
        form.insert(QStringLiteral("company_domain"), domain);
    return form;
}

// The user object of a sign-in reply. Its id is what the tests send back as user_id.
QJsonObject userOf(const SignInDriver::Session &session)
{
    return session.reply.value(QLatin1String("user")).toObject();
}

// A ping body of the event "login" with the additional data.
QByteArray ping(const QJsonObject &additionalData)
{
    // Compact JSON, so the bytes sent, and their count, hold no added whitespace.
    return QJsonDocument(QJsonObject{{QStringLiteral("feature"), QStringLiteral("login")},
                                     {QStringLiteral("additional_data"), additionalData}})
        .toJson(QJsonDocument::Compact);
}

// The pings stored in the backend's database, as "feature additional_data" lines.
QStringList storedPings(const TestBackend &backend)
{
    // A new connection name for every call, because Qt registers database connections globally by
    // name and this one must not clash with any other.
    const QString connection = QUuid::createUuid().toString();
    QStringList pings;
    {
        // The inner block ends db and query before removeDatabase runs, since Qt warns about
        // removing a connection that is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QDir(backend.dataDirectory()).filePath(QStringLiteral("verbalo-backend.sqlite")));
        // Opened read-only, so checking never writes to the file the backend has open.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // If the file cannot be opened, the list stays empty, which callers read as no pings
        // stored.
        if (db.open()) {
            // ORDER BY id gives the order of insertion. A missing additional_data becomes an empty
            // text, and trimmed() then drops the joining blank, so such a ping reads as just its
            // feature name.
            QSqlQuery query(QStringLiteral("SELECT feature, COALESCE(additional_data, '') FROM feature_usage_pings "
                                           "ORDER BY id"),
                            db);
            while (query.next())
                pings.append((query.value(0).toString() + QLatin1Char(' ') + query.value(1).toString()).trimmed());
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return pings;
}

} // namespace

// Onboarding: registering a company, the demo workspace, moving a demo user to a company of
// their own, and feature-usage pings.
class TestBackendOnboarding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newUserRegistersACompany()
    {
        TestBackend backend;
        const auto newcomer = backend.signIn().signIn(QStringLiteral("kai.nakamura@tailspin-toys.example"));

        const HttpReply registered = backend.http().post(
            QStringLiteral("/onboarding/register-company"),
            companyForm(QStringLiteral("  Tailspin Toys  "), QStringLiteral("https://WWW.Tailspin-Toys.example:8443/about")),
            newcomer.accessToken);
        QCOMPARE(registered.status, 200);
        const QJsonObject company = registered.object();
        QVERIFY(!QUuid::fromString(jsonText(company, "id")).isNull());
        // The stored name is trimmed of its surrounding blanks.
        QCOMPARE(jsonText(company, "name"), QStringLiteral("Tailspin Toys"));
        QCOMPARE(jsonText(company, "type"), QStringLiteral("organization"));
        QVERIFY(!jsonText(company, "pricing_plan").isEmpty());
        QVERIFY(company.value(QLatin1String("enabled_features")).isArray());

        const QJsonObject account = backend.http().get(QStringLiteral("/auth/verify"), newcomer.accessToken).object();
        // The account's company must equal the registration reply exactly, and the caller becomes
        // its company_admin.
        QCOMPARE(account.value(QLatin1String("company")).toObject(), company);
        QCOMPARE(jsonText(account.value(QLatin1String("user")), "company_id"), jsonText(company, "id"));
        QCOMPARE(jsonText(account.value(QLatin1String("user")), "role"), QStringLiteral("company_admin"));
        // A real company's calendar starts empty; meetings can be added, and its own domain is internal.
        QCOMPARE(backend.http().get(QStringLiteral("/calendar/status"), newcomer.accessToken).object(),
                 QJsonObject({{QStringLiteral("has_access"), true}}));
        QCOMPARE(backend.http().get(QStringLiteral("/calendar/upcoming-meetings"), newcomer.accessToken).array(), QJsonArray());
        // An hour after the backend's clock, so the event counts as upcoming.
        const QDateTime start = backend.clock().now().addSecs(3600);
        const HttpReply added = backend.http().post(
            QStringLiteral("/calendar/add-event"),
            {{QStringLiteral("event_title"), QStringLiteral("Team sync")},
             {QStringLiteral("start_timestamp_utc"), start.toString(Qt::ISODateWithMs)},
             {QStringLiteral("end_timestamp_utc"), start.addSecs(600).toString(Qt::ISODateWithMs)},
             {QStringLiteral("meeting_attendees"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Mo")},
                                                                          {QStringLiteral("email"), QStringLiteral("mo@tailspin-toys.example")}}}}},
            newcomer.accessToken);
        QCOMPARE(added.status, 200);
        QCOMPARE(added.object().value(QLatin1String("is_external_meeting")), QJsonValue(false));
        // Nor does it get demo knowledge.
        QCOMPARE(KnowledgeRequests(backend.http(), newcomer.accessToken).list().array(), QJsonArray());
    }

    void registeredDomainIsTaken_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::newRow("a demo company's domain") << "northwind-analytics.example";
        QTest::newRow("another letter case and www") << "WWW.Northwind-Analytics.EXAMPLE";
        QTest::newRow("a web address") << "http://northwind-analytics.example/pricing?x=1";
        QTest::newRow("registered just before") << "tailspin-toys.example";
    }

    void registeredDomainIsTaken()
    {
        QFETCH(QString, domain);
        TestBackend backend;
        const auto first = backend.signIn().signIn(QStringLiteral("first@tailspin-toys.example"));
        QCOMPARE(backend.http()
                     .post(QStringLiteral("/onboarding/register-company"),
                           companyForm(QStringLiteral("Tailspin"), QStringLiteral("tailspin-toys.example")), first.accessToken)
                     .status,
                 200);
        const auto second = backend.signIn().signIn(QStringLiteral("second@elsewhere.example"));

        // Both routes that create a company check the domain. The connect route also gets the
        // caller's own user_id, so that the domain is the only reason to refuse.
        for (const QString &path : {QStringLiteral("/onboarding/register-company"),
                                    QStringLiteral("/onboarding/create-company-and-connect-user")}) {
            QJsonObject body = companyForm(QStringLiteral("Copycat"), domain);
            body.insert(QStringLiteral("user_id"), jsonText(userOf(second), "id"));
            const HttpReply refused = backend.http().post(path, body, second.accessToken);
            QCOMPARE(refused.status, 409);
            QVERIFY(jsonText(refused.object(), "message").contains(QLatin1String("already registered")));
        }
        // After both refusals the second user still has no company, so a refused request creates
        // nothing.
        const QJsonObject account = backend.http().get(QStringLiteral("/auth/verify"), second.accessToken).object();
        QVERIFY(!account.contains(QLatin1String("company")));
    }

    void memberOfACompanyCannotRegisterAnother()
    {
        TestBackend backend;
        // kAdmin already belongs to a company, so each of the three creating routes must answer
        // 409 with a message.
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const QJsonObject before = backend.http().get(QStringLiteral("/auth/verify"), admin.accessToken).object();

        const QList<QPair<QString, QJsonObject>> requests{
            {QStringLiteral("/onboarding/register-company"), companyForm(QStringLiteral("Second"))},
            {QStringLiteral("/onboarding/create-demo-sandbox"), {}},
            {QStringLiteral("/onboarding/create-company-and-connect-user"),
             QJsonObject{{QStringLiteral("user_id"), jsonText(userOf(admin), "id")}, {QStringLiteral("company_name"), QStringLiteral("Second")}}},
        };
        for (const auto &[path, body] : requests) {
            const HttpReply refused = backend.http().post(path, body, admin.accessToken);
            QCOMPARE(refused.status, 409);
            QVERIFY(!jsonText(refused.object(), "message").isEmpty());
        }
        // The admin's account reads exactly as before the three requests.
        QCOMPARE(backend.http().get(QStringLiteral("/auth/verify"), admin.accessToken).object(), before);
    }

    void demoSandboxGetsALivingWorkspace()
    {
        // Delays the meeting prep, so the first fetch below still finds it in progress.
        TestBackend backend([](BackendOptions &options) { options.meetingPrepDelay = 20; });
        const auto newcomer = backend.signIn().signIn(QStringLiteral("try.it@gmail.example"));

        const HttpReply created = backend.http().post(QStringLiteral("/onboarding/create-demo-sandbox"), {}, newcomer.accessToken);
        QCOMPARE(created.status, 200);
        QCOMPARE(jsonText(created.object(), "type"), QStringLiteral("demo_sandbox"));
        QVERIFY(!jsonText(created.object(), "name").isEmpty());
        // A second sandbox for the same user is refused.
        QCOMPARE(backend.http().post(QStringLiteral("/onboarding/create-demo-sandbox"), {}, newcomer.accessToken).status, 409);

        QCOMPARE(backend.http().get(QStringLiteral("/calendar/status"), newcomer.accessToken).object(),
                 QJsonObject({{QStringLiteral("has_access"), true}}));
        const QJsonArray events = backend.http().get(QStringLiteral("/calendar/upcoming-meetings"), newcomer.accessToken).array();
        // The sandbox comes with 12 upcoming meetings, and each lists the newcomer as its first
        // attendee.
        QCOMPARE(events.size(), 12);
        QString kickOff;
        for (const QJsonValue &event : events) {
            const QJsonArray attendees = event.toObject().value(QLatin1String("meeting_attendees")).toArray();
            QCOMPARE(jsonText(attendees.first(), "email"), QStringLiteral("try.it@gmail.example"));
            if (jsonText(event, "event_title") == QLatin1String("Pipeline review"))
                QCOMPARE(event.toObject().value(QLatin1String("is_external_meeting")), QJsonValue(false));
            // The meeting whose title starts with the seeded customer's name and ends in kick-off
            // is the one whose prep is followed.
            if (jsonText(event, "event_title").startsWith(QLatin1String("Acme Logistics")) &&
                jsonText(event, "event_title").endsWith(QLatin1String("kick-off")))
                kickOff = jsonText(event, "event_id");
        }
        QVERIFY(!kickOff.isEmpty());

        QCOMPARE(backend.http()
                     .get(QStringLiteral("/meeting-prep/") + kickOff, newcomer.accessToken)
                     .object()
                     .value(QLatin1String("is_being_created")),
                 QJsonValue(true));
        QJsonObject prep;
        // Polls for up to 10000 ms until the prep is no longer being created, keeping the last
        // reply in prep.
        QTRY_VERIFY_WITH_TIMEOUT(
            (prep = backend.http().get(QStringLiteral("/meeting-prep/") + kickOff, newcomer.accessToken).object())
                    .value(QLatin1String("is_being_created")) == QJsonValue(false),
            10000);
        const QJsonArray research = prep.value(QLatin1String("company_specific_research_results")).toArray();
        // One research result, carrying the seeded customer's official name.
        QCOMPARE(research.size(), 1);
        QCOMPARE(jsonText(research.first(), "company_official_name"), QStringLiteral("Acme Logistics Ltd."));

        // Its own copy of the demo knowledge items: searchable at once, drawn on by the research,
        // and the items a user would have uploaded show the new user as their creator.
        const KnowledgeRequests knowledge(backend.http(), newcomer.accessToken);
        // Sorted, because the order of the listing is not part of what is checked.
        QStringList names = jsonTexts(knowledge.list().array(), "name");
        names.sort();
        QCOMPARE(names, QStringList({QStringLiteral("Implementation guide"),
                                     QStringLiteral("Northwind Pulse product overview"),
                                     QStringLiteral("Pricing sheet 2025"),
                                     QStringLiteral("Security and compliance FAQ")}));
        const QJsonObject pricing = knowledge.itemNamed(QStringLiteral("Pricing sheet 2025"));
        // The copied item names the sandbox user as its creator.
        QCOMPARE(jsonText(pricing.value(QLatin1String("created_by")), "email"), QStringLiteral("try.it@gmail.example"));
        // The answer draws on the copied security FAQ, so the copy can be searched at once.
        QVERIFY(knowledge.answer(QStringLiteral("Is our data encrypted at rest?")).contains(QLatin1String("AES-256")));
        const QString points = jsonText(research.first(), "talking_points_and_tips");
        // The talking points quote the team's knowledge, so the research read the copied items.
        QVERIFY(points.contains(QLatin1String("From your team's knowledge")));
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        // The seeded admin's company still lists its own 4 items, so the copies took nothing from
        // it.
        QCOMPARE(KnowledgeRequests(backend.http(), admin.accessToken).list().array().size(), 4);
    }

    void demoUserMovesToACompanyOfTheirOwn()
    {
        TestBackend backend;
        const auto demoUser = backend.signIn().signIn(QStringLiteral("jo.brown@globex-east.example"));
        const QString sandboxId = jsonText(
            backend.http().post(QStringLiteral("/onboarding/create-demo-sandbox"), {}, demoUser.accessToken).object(), "id");
        QVERIFY(!sandboxId.isEmpty());

        QJsonObject body = companyForm(QStringLiteral("Globex East"), QStringLiteral("https://globex-east.example/about"));
        // The user_id is sent in upper case, and it must still match the caller, so the ids are
        // compared regardless of letter case.
        body.insert(QStringLiteral("user_id"), jsonText(userOf(demoUser), "id").toUpper());
        const HttpReply connected =
            backend.http().post(QStringLiteral("/onboarding/create-company-and-connect-user"), body, demoUser.accessToken);
        QCOMPARE(connected.status, 200);
        const QJsonObject user = connected.object().value(QLatin1String("user")).toObject();
        const QJsonObject company = connected.object().value(QLatin1String("company")).toObject();
        QCOMPARE(jsonText(user, "id"), jsonText(userOf(demoUser), "id"));
        QCOMPARE(jsonText(user, "company_id"), jsonText(company, "id"));
        // A new company is made; the sandbox is not turned into it.
        QVERIFY(jsonText(company, "id") != sandboxId);
        QCOMPARE(jsonText(company, "name"), QStringLiteral("Globex East"));
        QCOMPARE(jsonText(company, "type"), QStringLiteral("organization"));
        // /auth/verify now returns exactly the body of the connect reply.
        QCOMPARE(backend.http().get(QStringLiteral("/auth/verify"), demoUser.accessToken).object(), connected.object());

        // The demo calendar and knowledge stay behind in the demo workspace, also after a restart.
        QCOMPARE(backend.http().get(QStringLiteral("/calendar/upcoming-meetings"), demoUser.accessToken).array(), QJsonArray());
        QCOMPARE(KnowledgeRequests(backend.http(), demoUser.accessToken).list().array(), QJsonArray());
        // After a restart the calendar is still empty, so the move was stored.
        backend.restart();
        const auto again = backend.signIn().signIn(QStringLiteral("jo.brown@globex-east.example"));
        QCOMPARE(backend.http().get(QStringLiteral("/calendar/upcoming-meetings"), again.accessToken).array(), QJsonArray());
        // Its domain is now taken.
        const auto other = backend.signIn().signIn(QStringLiteral("someone@else.example"));
        // The domain given through the connect route is now taken for registration too.
        QCOMPARE(backend.http()
                     .post(QStringLiteral("/onboarding/register-company"),
                           companyForm(QStringLiteral("X"), QStringLiteral("globex-east.example")), other.accessToken)
                     .status,
                 409);
    }

    void onlyTheCallerIsConnected()
    {
        TestBackend backend;
        const auto caller = backend.signIn().signIn(QStringLiteral("caller@one.example"));
        const auto victim = backend.signIn().signIn(QStringLiteral("victim@two.example"));
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        // Another user's id, the admin's id, and a random UUID that matches no user: the connect
        // route refuses each of them with 403.
        const QStringList foreignIds{jsonText(userOf(victim), "id"), jsonText(userOf(admin), "id"),
                                     QUuid::createUuid().toString(QUuid::WithoutBraces)};

        for (const QString &userId : foreignIds) {
            QJsonObject body = companyForm(QStringLiteral("Hijack"));
            body.insert(QStringLiteral("user_id"), userId);
            const HttpReply refused =
                backend.http().post(QStringLiteral("/onboarding/create-company-and-connect-user"), body, caller.accessToken);
            QCOMPARE(refused.status, 403);
            QVERIFY(!jsonText(refused.object(), "message").isEmpty());
        }
        // Neither signed-in user gained a company, and the admin's company is unchanged.
        for (const auto &session : {caller, victim})
            QVERIFY(!backend.http().get(QStringLiteral("/auth/verify"), session.accessToken).object().contains(QLatin1String("company")));
        QCOMPARE(backend.http().get(QStringLiteral("/auth/verify"), admin.accessToken).object().value(QLatin1String("company")),
                 admin.reply.value(QLatin1String("company")));
    }

    void companyEndpointsNeedSignIn()
    {
        TestBackend backend;
        // Without a token, each creating route answers 401 whatever the body.
        for (const QString &path : {QStringLiteral("/onboarding/register-company"), QStringLiteral("/onboarding/create-demo-sandbox"),
                                    QStringLiteral("/onboarding/create-company-and-connect-user")})
            QCOMPARE(backend.http().post(path, companyForm(QStringLiteral("X"))).status, 401);
    }

    // The web site's legal pages and the tutorial's pictures, without sign-in; only the known
    // picture names are served.
    void publicPagesAndPictures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("terms") << "/legal/terms-of-service" << 200 << QByteArray("text/html; charset=utf-8");
        QTest::newRow("privacy") << "/legal/privacy-policy" << 200 << QByteArray("text/html; charset=utf-8");
        QTest::newRow("help") << "/help" << 200 << QByteArray("text/html; charset=utf-8");
        // One row for each pair of scheme and picture name, so every listed picture must be
        // served.
        for (const QString &scheme : PublicPages::tutorialPictureSchemes()) {
            for (const QString &name : PublicPages::tutorialPictureNames()) {
                const QString path = QStringLiteral("/tutorial/%1/%2").arg(scheme, name);
                QTest::newRow(qPrintable(path)) << path << 200 << QByteArray("image/png");
            }
        }
        QTest::newRow("no scheme") << "/tutorial/meeting_notes.png" << 404 << QByteArray();
        QTest::newRow("unknown scheme") << "/tutorial/sepia/meeting_notes.png" << 404 << QByteArray();
        QTest::newRow("unknown picture") << "/tutorial/light/other.png" << 404 << QByteArray();
        // Encoded slashes and dot-dot segments, in either the name or the scheme position, are not
        // followed to another file; each gets 404.
        QTest::newRow("encoded dot-dot") << "/tutorial/light/..%2Fpublic_pages.cpp" << 404 << QByteArray();
        QTest::newRow("encoded scheme dot-dot") << "/tutorial/..%2Flight/meeting_notes.png" << 404 << QByteArray();
        // A name that decodes to a Qt resource path is not served either.
        QTest::newRow("resource path") << "/tutorial/light/%3A%2Ftutorial%2Flight%2Fmeeting_notes.png" << 404 << QByteArray();
    }

    void publicPagesAndPictures()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        TestBackend backend;
        const HttpReply reply = backend.http().get(path);
        QCOMPARE(reply.status, status);
        // Refused paths have no type or body to check.
        if (status != 200)
            return;
        QCOMPARE(reply.header("Content-Type"), type);
        if (type == "image/png") {
            // Every served picture starts with the fixed 8-byte PNG signature.
            QVERIFY(reply.body.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n")));
        } else {
            QVERIFY(reply.body.contains("<h1>"));
        }
    }

    // Each row gives a bad body for one route, the expected error type, and its location as
    // comma-joined path segments, both handed to expectValidationError.
    void malformedBodiesGetTheValidationBody_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("location");
        const QString registerPath = QStringLiteral("/onboarding/register-company");
        const QString connectPath = QStringLiteral("/onboarding/create-company-and-connect-user");
        const QString pingPath = QStringLiteral("/onboarding/feature-usage-ping");
        // clang-format off
        QTest::newRow("register: not JSON") << registerPath << QByteArray("company_name=X") << "json_invalid" << "body,\\d+";
        QTest::newRow("register: no name") << registerPath << QByteArray(R"({"company_domain":"x.example"})") << "missing" << "body,company_name";
        QTest::newRow("register: name a number") << registerPath << QByteArray(R"({"company_name":5})") << "string_type" << "body,company_name";
        QTest::newRow("register: blank name") << registerPath << QByteArray(R"({"company_name":" \n "})") << "string_too_short" << "body,company_name";
        QTest::newRow("register: domain a number") << registerPath << QByteArray(R"({"company_name":"X","company_domain":1})") << "string_type" << "body,company_domain";
        // A value with a blank is no domain, and a single label such as localhost is refused as
        // well.
        QTest::newRow("register: no domain") << registerPath << QByteArray(R"({"company_name":"X","company_domain":"not a domain"})") << "value_error" << "body,company_domain";
        QTest::newRow("register: single label") << registerPath << QByteArray(R"({"company_name":"X","company_domain":"localhost"})") << "value_error" << "body,company_domain";
        QTest::newRow("sandbox: a list") << "/onboarding/create-demo-sandbox" << QByteArray("[]") << "model_attributes_type" << "body";
        QTest::newRow("connect: no user") << connectPath << QByteArray(R"({"company_name":"X"})") << "missing" << "body,user_id";
        QTest::newRow("connect: user not a UUID") << connectPath << QByteArray(R"({"user_id":"me","company_name":"X"})") << "uuid_parsing" << "body,user_id";
        QTest::newRow("ping: no feature") << pingPath << QByteArray("{}") << "missing" << "body,feature";
        // Feature names match exactly, so Login is not login.
        QTest::newRow("ping: unknown feature") << pingPath << QByteArray(R"({"feature":"Login"})") << "enum" << "body,feature";
        QTest::newRow("ping: data a text") << pingPath << QByteArray(R"({"feature":"login","additional_data":"x"})") << "dict_type" << "body,additional_data";
        // Every additional_data value must be a text, and its location names the key.
        QTest::newRow("ping: data value a number") << pingPath << QByteArray(R"({"feature":"login","additional_data":{"n":1}})") << "string_type" << "body,additional_data,n";
        // A 300-character value is too long for one entry.
        QTest::newRow("ping: data value too long") << pingPath << ping(QJsonObject{{QStringLiteral("n"), QString(300, QLatin1Char('a'))}}) << "string_too_long" << "body,additional_data,n";
        // clang-format on
        QJsonObject many;
        // 21 entries must be too many for additional_data.
        for (int i = 0; i < 21; ++i)
            many.insert(QStringLiteral("k%1").arg(i), QStringLiteral("v"));
        QTest::newRow("ping: too many entries") << pingPath << ping(many) << "too_long" << "body,additional_data";
    }

    void malformedBodiesGetTheValidationBody()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, type);
        QFETCH(QString, location);
        TestBackend backend;
        const auto newcomer = backend.signIn().signIn(QStringLiteral("new@firm.example"));

        // send() passes the raw bytes on, whereas post() takes a JSON object, so invalid JSON
        // reaches the server as it stands.
        expectValidationError(backend.http().send("POST", path, body, HttpClient::bearer(newcomer.accessToken)), type,
                              location);
        // A refused request creates no company and stores no ping.
        QVERIFY(!backend.http().get(QStringLiteral("/auth/verify"), newcomer.accessToken).object().contains(QLatin1String("company")));
        QCOMPARE(storedPings(backend), QStringList());
    }

    void featureUsagePingsNeedNoSignInAndAreStored()
    {
        TestBackend backend;
        const HttpReply first = backend.http().post(
            QStringLiteral("/onboarding/feature-usage-ping"),
            {{QStringLiteral("feature"), QStringLiteral("login_option_selected")},
             {QStringLiteral("additional_data"), QJsonObject{{QStringLiteral("login_provider"), QStringLiteral("GOOGLE")}}}});
        // A ping without any token is served with 204 and an empty body.
        QCOMPARE(first.status, 204);
        QVERIFY(first.body.isEmpty());
        // A stale token does not stand in the way either.
        const HttpReply second = backend.http().send("POST", QStringLiteral("/onboarding/feature-usage-ping"),
                                                     R"({"feature":"sandbox_registration_selected","additional_data":null})",
                                                     HttpClient::bearer(QStringLiteral("expired")));
        QCOMPARE(second.status, 204);

        // The null additional_data is stored as absent, so it reads as the bare feature name.
        QCOMPARE(storedPings(backend), QStringList({QStringLiteral("login_option_selected {\"login_provider\":\"GOOGLE\"}"),
                                                    QStringLiteral("sandbox_registration_selected")}));
    }

    // A web page the user visits may post text or a form to this machine without asking the
    // browser first: a JSON route takes JSON only, and nothing from another site's page.
    void pingsFromOtherSitesAreRefused_data()
    {
        // The requests are written by hand, so the only Content-Type and Origin headers are the
        // ones each row gives.
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("origin"); // "HOST": this backend's own; empty: none
        QTest::addColumn<int>("status");
        QTest::newRow("JSON") << QByteArray("application/json") << QByteArray() << 204;
        QTest::newRow("JSON with a charset") << QByteArray("application/json; charset=utf-8") << QByteArray() << 204;
        QTest::newRow("from this backend's page") << QByteArray("application/json") << QByteArray("HOST") << 204;
        // Anything but JSON, including no type at all, is refused with 415.
        QTest::newRow("plain text") << QByteArray("text/plain") << QByteArray() << 415;
        QTest::newRow("a form") << QByteArray("application/x-www-form-urlencoded") << QByteArray() << 415;
        QTest::newRow("no type") << QByteArray() << QByteArray() << 415;
        QTest::newRow("another site") << QByteArray("application/json") << QByteArray("https://evil.example") << 403;
        // A foreign origin gets 403 even with a text type, so the origin is checked before the
        // type.
        QTest::newRow("another site, as text") << QByteArray("text/plain") << QByteArray("https://evil.example") << 403;
        QTest::newRow("an opaque origin") << QByteArray("application/json") << QByteArray("null") << 403;
        // The same host on another port is another origin.
        QTest::newRow("another port") << QByteArray("application/json") << QByteArray("http://127.0.0.1:1") << 403;
    }

    void pingsFromOtherSitesAreRefused()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, origin);
        QFETCH(int, status);
        TestBackend backend;
        const QByteArray host = "127.0.0.1:" + QByteArray::number(backend.port());
        const QByteArray body = ping(QJsonObject());
        QByteArray request = "POST /onboarding/feature-usage-ping HTTP/1.1\r\nHost: " + host
            + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        if (!contentType.isEmpty())
            request += "Content-Type: " + contentType + "\r\n";
        if (!origin.isEmpty())
            request += "Origin: " + (origin == "HOST" ? "http://" + host : origin) + "\r\n";
        RawConnection raw(backend.port());
        raw.send(request + "\r\n" + body);
        QCOMPARE(raw.readReply().status, status);
        // Only a served request stores its one ping.
        QCOMPARE(storedPings(backend).size(), status == 204 ? 1 : 0);
    }

    // Each client may ping only so often; the rest are refused until its turn comes again.
    void pingsAreRateLimited()
    {
        TestBackend backend;
        // Every ping goes out without a token, so all of them share one client's turns.
        const auto send = [&backend] {
            return backend.http()
                .send("POST", QStringLiteral("/onboarding/feature-usage-ping"), ping(QJsonObject()))
                .status;
        };
        // kPingBurst pings pass at once, and the next one is refused with 429.
        for (int index = 0; index < OnboardingEndpoints::kPingBurst; ++index)
            QCOMPARE(send(), 204);
        QCOMPARE(send(), 429);
        // The test clock moves on by 1000 / kPingsPerSecond, the time one turn takes to come back;
        // with 4 per second that is 250. That earns exactly one more ping.
        backend.clock().advance(qint64(1000 / OnboardingEndpoints::kPingsPerSecond));
        QCOMPARE(send(), 204);
        QCOMPARE(send(), 429);
        // Refused pings are not stored: the burst plus the one later ping.
        QCOMPARE(storedPings(backend).size(), OnboardingEndpoints::kPingBurst + 1);
    }

    // Every process of this machine may use any 127.x.y.z: they are all one client.
    void pingsFromEveryLoopbackAddressShareTheirTurns()
    {
        TestBackend backend;
        const auto sendFrom = [&backend](const char *address) {
            const QByteArray body = ping(QJsonObject());
            // Each ping uses its own raw connection, from the given loopback address.
            RawConnection raw(backend.port(), QHostAddress(QString::fromLatin1(address)));
            raw.send("POST /onboarding/feature-usage-ping HTTP/1.1\r\nHost: 127.0.0.1:"
                     + QByteArray::number(backend.port()) + "\r\nContent-Type: application/json\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            return raw.readReply().status;
        };
        for (int index = 0; index < OnboardingEndpoints::kPingBurst; ++index)
            QCOMPARE(sendFrom(index % 2 ? "127.0.0.1" : "127.0.0.2"), 204);
        // After that, any loopback address is refused, even one never used before, because all of
        // them share one client's turns.
        for (const char *address : {"127.0.0.1", "127.0.0.3", "127.45.67.89"})
            QCOMPARE(sendFrom(address), 429);
        QCOMPARE(storedPings(backend).size(), OnboardingEndpoints::kPingBurst);
    }

    // A signed-in user's pings have turns of their own: another process of this machine that
    // pings without a token, with one that is not valid or with another user's uses up only its
    // own turns, and the user's pings are served while it goes on being refused. A token that is
    // not valid counts as none: it shares the turns of its address.
    void aSignedInUsersPingsHaveTurnsOfTheirOwn_data()
    {
        QTest::addColumn<QString>("flooder");      // "none", "not valid" or "another user"
        QTest::addColumn<bool>("addressHasTurns"); // a ping without a token is served after the flood
        QTest::newRow("without a token") << QStringLiteral("none") << false;
        QTest::newRow("with a token that is not valid") << QStringLiteral("not valid") << false;
        QTest::newRow("with another user's token") << QStringLiteral("another user") << true;
    }

    void aSignedInUsersPingsHaveTurnsOfTheirOwn()
    {
        QFETCH(QString, flooder);
        QFETCH(bool, addressHasTurns);
        TestBackend backend;
        // The token of kAdmin, whose own turns are checked.
        const QString user = backend.signIn().signIn(TestBackend::kAdmin).accessToken;
        QByteArray flooderAuthorization;
        if (flooder == QLatin1String("not valid"))
            flooderAuthorization = HttpClient::bearer(QStringLiteral("not-a-token"));
        else if (flooder == QLatin1String("another user"))
            flooderAuthorization =
                HttpClient::bearer(backend.signIn().signIn(TestBackend::kEnterpriseAdmin).accessToken);
        const auto send = [&backend](const QByteArray &authorization) {
            return backend.http()
                .send("POST", QStringLiteral("/onboarding/feature-usage-ping"), ping(QJsonObject()), authorization)
                .status;
        };

        int served = 0;
        // Pings until the first refusal; the loop fails at once if more than kPingBurst are
        // served.
        while (send(flooderAuthorization) == 204)
            QVERIFY(++served <= OnboardingEndpoints::kPingBurst);
        QCOMPARE(served, OnboardingEndpoints::kPingBurst);
        // While the flooder keeps being refused, the user still gets a full burst, interleaved
        // with the flooder's tries.
        for (int index = 0; index < OnboardingEndpoints::kPingBurst; ++index) {
            QCOMPARE(send(HttpClient::bearer(user)), 204);
            QCOMPARE(send(flooderAuthorization), 429);
        }
        // The user's turns are counted too.
        QCOMPARE(send(HttpClient::bearer(user)), 429);
        // A ping without a token from the same address is served only when the flooder's turns
        // were not the address's own, that is, when it used another user's token.
        QCOMPARE(send({}), addressHasTurns ? 204 : 429);
        // Stored pings are the flooder's burst plus the user's burst, plus the tokenless ping if
        // it was served; with a burst of 5 that makes 10 or 11.
        QCOMPARE(storedPings(backend).size(), 2 * OnboardingEndpoints::kPingBurst + (addressHasTurns ? 1 : 0));
    }

    // Only the newest pings are kept, however many come.
    void onlyTheNewestPingsAreKept()
    {
        QTemporaryDir directory;
        // The store is built directly on a temporary database with the system clock, with no
        // server involved.
        const Database database(directory.filePath(QStringLiteral("pings.sqlite")));
        const UserDirectory users(database);
        const CompanyDomains domains(database);
        const DemoCompanySeeders seeders;
        const SystemClock clock;
        const OnboardingStore store(database, users, domains, seeders, clock);
        // All kKeptPings + 5 inserts run in one transaction, committed before counting.
        Database::Transaction transaction(database);
        for (qint64 index = 0; index < OnboardingStore::kKeptPings + 5; ++index)
            store.recordPing(QStringLiteral("login"), QJsonObject{{QStringLiteral("n"), QString::number(index)}});
        transaction.commit();
        QSqlQuery kept = database.run(QStringLiteral("SELECT COUNT(*) FROM feature_usage_pings"));
        QVERIFY(kept.next());
        // Only kKeptPings rows remain.
        QCOMPARE(kept.value(0).toLongLong(), OnboardingStore::kKeptPings);
        QSqlQuery oldest =
            database.run(QStringLiteral("SELECT additional_data FROM feature_usage_pings ORDER BY id LIMIT 1"));
        QVERIFY(oldest.next());
        // The oldest kept row is n = 5, so pings 0 through 4, the five oldest, were dropped.
        QCOMPARE(oldest.value(0).toString(), QStringLiteral("{\"n\":\"5\"}"));
    }

    void oversizedPingIsRefusedUnread()
    {
        TestBackend backend;
        // The note alone has kMaximumPingBytes characters, so with the rest of the JSON the body
        // is larger than kMaximumPingBytes.
        const QByteArray body =
            ping(QJsonObject{{QStringLiteral("note"), QString(OnboardingEndpoints::kMaximumPingBytes, QLatin1Char('x'))}});
        const HttpReply refused = backend.http().send("POST", QStringLiteral("/onboarding/feature-usage-ping"), body);
        // Refused with 413 and a message, and nothing is stored.
        QCOMPARE(refused.status, 413);
        QVERIFY(!jsonText(refused.object(), "message").isEmpty());
        QCOMPARE(storedPings(backend), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestBackendOnboarding)
#include "tst_backend_onboarding.moc"
