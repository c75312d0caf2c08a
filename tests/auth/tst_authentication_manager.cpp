/*
 * Tests the authentication manager from start-up through sign-in, renewal and sign-out, against a
 * fake backend, an in-memory keychain item, a fake clock and a fake delay. Each test builds a
 * Fixture, sets canned replies per method and path, seeds or breaks the keychain item, and drives
 * the manager's coroutine tasks to their end. It then checks the state, the last error, the
 * ordered requests the backend saw, what the item holds afterwards, the authorization header and
 * the session signals counted by the Fixture. The start-up helper needs the fake delay released
 * before the status check can decide anything.
 */
#include "support/auth_fixture.h"
#include "support/auth_replies.h"
#include "support/diagnostic_capture.h"
#include "support/fake_delay.h"
#include "support/metatypes.h"
#include "support/task_runner.h"

#include <QNetworkReply>
#include <QTest>

using State = AuthenticationState;
using ErrorCase = AuthenticationError::Case;
// Lets FakeReply travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// Marks an "error" column entry that expects no lastError; real cases are stored as the int value
// of AuthenticationError::Case.
constexpr int kNoError = -1;

// Adds counters for the manager's sessionStarted and signedOut signals, so tests can check how
// many sessions began or ended.
struct Fixture : AuthFixture
{
    int sessionsStarted = 0;
    int signOuts = 0;

    Fixture()
    {
        QObject::connect(&manager, &AuthenticationManager::sessionStarted, [this] { ++sessionsStarted; });
        QObject::connect(&manager, &AuthenticationManager::signedOut, [this] { ++signOuts; });
    }

    // Serializes a token set as the keychain item would hold it, with token type "Bearer" and the
    // current fake time in its last field. Given secondsLeft, expiresAt is that many seconds after
    // now; with nullopt the set has no expiry.
    QByteArray storedTokens(const QString &access, std::optional<QString> refresh,
                            std::optional<qint64> secondsLeft) const
    {
        AuthTokens tokens{access, std::move(refresh), QStringLiteral("Bearer"), std::nullopt, clock.now()};
        if (secondsLeft)
            tokens.expiresAt = clock.now().addSecs(*secondsLeft);
        return tokens.toJson();
    }

    // Reads the item back as the manager would: nullopt when nothing is stored or the stored bytes
    // do not parse as AuthTokens.
    std::optional<QString> storedAccessToken() const
    {
        if (!item.stored())
            return std::nullopt;
        const std::optional<AuthTokens> tokens = AuthTokens::fromJson(*item.stored());
        return tokens ? std::optional(tokens->accessToken) : std::nullopt;
    }

    // Turns the backend's request log into "METHOD path" strings in arrival order, e.g. "GET
    // /auth/verify", so rows can compare the whole sequence.
    QStringList requestLines() const
    {
        QStringList lines;
        for (const RecordedRequest &request : backend.requests())
            lines.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
        return lines;
    }

    // Runs one status check and pins its ordering: the state turns to checking at once, a single
    // 500 ms pause is requested, and only then is the item read.
    void checkAuthenticationStatus()
    {
        auto task = manager.checkAuthenticationStatus();
        QCOMPARE(manager.authenticationState(), State::checking);
        QCOMPARE(delay.requested(), QList<std::chrono::milliseconds>{std::chrono::milliseconds(500)});
        // The keychain is read during the pause; nothing is decided before it ends.
        QCOMPARE(item.operations(), QList<MemoryKeychainItem::Operation>{MemoryKeychainItem::Operation::Read});
        QCOMPARE(manager.authenticationState(), State::checking);
        // No backend request may go out before the pause ends.
        QVERIFY(backend.requests().isEmpty());
        // Releasing the delay lets the check go on to verify, renew or give up.
        delay.elapse();
        QVERIFY(TestTasks::run(std::move(task)).succeeded());
    }

    // A sign-in with Google that the browser calls back, or that the user cancels, run to its end.
    void signInThroughTheBrowser(bool cancel)
    {
        auto task = manager.signIn(OAuthProvider::google);
        QCOMPARE(manager.authenticationState(), State::authenticating);
        // Waits for the browser step; the task may already be ready instead, e.g. when the
        // login-address request failed and no browser was opened.
        QVERIFY(QTest::qWaitFor([&] { return oauth.isWaitingForCallback() || task.isReady(); }));
        if (cancel)
            oauth.cancel();
        else
            oauth.handleCallback(QStringLiteral("verbalo://oauth/callback?code=c&state=st"));
        QVERIFY(TestTasks::run(std::move(task)).succeeded());
    }

    // expected is either kNoError or an int produced from an ErrorCase, cast back here for the
    // comparison.
    void verifyError(int expected) const
    {
        if (expected == kNoError)
            QVERIFY(!manager.lastError());
        else
            QCOMPARE(manager.lastError(), std::optional(AuthenticationError(ErrorCase(expected))));
    }
};

// Delegates to an item in memory, but holds every removal until the test lets it go, as the
// Secret Service may take its time.
class HeldRemovalItem final : public KeychainItem
{
public:
    QCoro::Task<ReadResult> read() override { return memory.read(); }
    QCoro::Task<int> add(QByteArray data) override { return memory.add(std::move(data)); }
    QCoro::Task<int> update(QByteArray data) override { return memory.update(std::move(data)); }
    // Removal first waits on the gate, then removes from the memory item, so the test can keep a
    // deletion in progress while other work runs.
    QCoro::Task<int> remove() override
    {
        // A zero-length wait still shows up in gate.requested(), which is how the test notices the
        // removal has started; it finishes only once the test calls gate.elapse().
        const std::chrono::milliseconds held{0};
        co_await gate.wait(held);
        co_return co_await memory.remove();
    }

    MemoryKeychainItem memory;
    FakeDelay gate;
};

// Reply for endpoints a row must not call; a call is caught by the request-line comparison rather
// than by this reply.
const FakeReply kNotUsed = FakeReply::json(599, QByteArray(R"({"message":"not expected"})"));

} // namespace

class AuthenticationManagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows cover start-up from each stored state. Transient backend failures (503, 502, 408, 429)
    // end in networkError with the stored set kept, while a 401 or 400 on renewal ends in
    // refreshFailed with the item cleared.
    void startUp_data()
    {
        // "", "corrupt", "<expiry>/<refresh token>", or that with "/locked" (the keychain fails every read)
        QTest::addColumn<QString>("stored");
        // Reply to GET /auth/verify.
        QTest::addColumn<FakeReply>("verify");
        // Reply to POST /auth/refresh.
        QTest::addColumn<FakeReply>("refresh");
        QTest::addColumn<State>("state");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("storedAfter"); // access token in the item afterwards, "" when none
        QTest::addColumn<QStringList>("requests");

        const FakeReply ok = FakeReply::json(200, AuthReplies::verification());
        const FakeReply renewed = FakeReply::json(
            200, AuthReplies::authentication("renewed", ",\"refresh_token\":\"r2\",\"expires_in\":3600"));
        const FakeReply rejected = FakeReply::json(401, QByteArray("{}"));
        const FakeReply unavailable = FakeReply::json(503, QByteArray("{}"));
        const QString verify = QStringLiteral("GET /auth/verify");
        const QString refresh = QStringLiteral("POST /auth/refresh");

        QTest::newRow("nothing stored") << "" << kNotUsed << kNotUsed << State::unauthenticated << kNoError << ""
                                        << QStringList();
        QTest::newRow("corrupted") << "corrupt" << kNotUsed << kNotUsed << State::unauthenticated
                                   << int(ErrorCase::corruptedTokens) << "" << QStringList();
        QTest::newRow("keychain locked or missing")
            << "valid/r/locked" << kNotUsed << kNotUsed << State::unauthenticated << int(ErrorCase::keychainUnavailable)
            << "stored" << QStringList();
        QTest::newRow("valid and accepted")
            << "valid/r" << ok << kNotUsed << State::authenticated << kNoError << "stored" << QStringList{verify};
        // With 100 seconds left the set counts as expired, so it is renewed straight away and
        // never verified.
        QTest::newRow("expired, renewed without verifying")
            << "expired/r" << kNotUsed << renewed << State::authenticated << kNoError << "renewed"
            << QStringList{refresh};
        QTest::newRow("expired without refresh token") << "expired/-" << kNotUsed << kNotUsed << State::unauthenticated
                                                       << int(ErrorCase::noRefreshToken) << "" << QStringList();
        // The refresh token is an empty string, not absent; after the rejections no refresh
        // request goes out.
        QTest::newRow("rejected, empty refresh token")
            << "valid/" << rejected << kNotUsed << State::unauthenticated << int(ErrorCase::tokenVerificationFailed)
            << "" << QStringList{verify, verify};
        // A rejected verification is sent a second time before the refresh request.
        QTest::newRow("rejected, renewed") << "valid/r" << rejected << renewed << State::authenticated << kNoError
                                           << "renewed" << QStringList{verify, verify, refresh};
        QTest::newRow("rejected, renewal rejected")
            << "valid/r" << rejected << rejected << State::unauthenticated << int(ErrorCase::refreshFailed) << ""
            << QStringList{verify, verify, refresh};
        QTest::newRow("backend unavailable at verify")
            << "valid/r" << unavailable << kNotUsed << State::unauthenticated << int(ErrorCase::networkError)
            << "stored" << QStringList{verify};
        QTest::newRow("backend unavailable at renewal")
            << "expired/r" << kNotUsed << FakeReply::json(502, QByteArray("{}")) << State::unauthenticated
            << int(ErrorCase::networkError) << "stored" << QStringList{refresh};
        QTest::newRow("backend timed out at verify")
            << "valid/r" << FakeReply::json(408, QByteArray("{}")) << kNotUsed << State::unauthenticated
            << int(ErrorCase::networkError) << "stored" << QStringList{verify};
        QTest::newRow("renewal throttled")
            << "expired/r" << kNotUsed << FakeReply::json(429, QByteArray("{}")) << State::unauthenticated
            << int(ErrorCase::networkError) << "stored" << QStringList{refresh};
        QTest::newRow("renewal refused as a bad request")
            << "expired/r" << kNotUsed << FakeReply::json(400, QByteArray("{}")) << State::unauthenticated
            << int(ErrorCase::refreshFailed) << "" << QStringList{refresh};
    }

    void startUp()
    {
        QFETCH(QString, stored);
        QFETCH(FakeReply, verify);
        QFETCH(FakeReply, refresh);
        QFETCH(State, state);
        QFETCH(int, error);
        QFETCH(QString, storedAfter);
        Fixture f;
        f.backend.setReply("GET", "/auth/verify", verify);
        f.backend.setReply("POST", "/auth/refresh", refresh);
        // "corrupt" stores JSON holding only an access token, which the manager must treat as a
        // corrupted set.
        if (stored == QLatin1String("corrupt")) {
            f.item.setStored(QByteArray(R"({"accessToken":"stored"})"));
        } else if (!stored.isEmpty()) {
            // "expired/r" splits into ["expired", "r"], giving 100 seconds left and refresh token
            // "r"; "valid/" gives 3600 seconds and an empty refresh token; "expired/-" gives no
            // refresh token.
            const QStringList parts = stored.split(QLatin1Char('/'));
            const std::optional<qint64> secondsLeft = parts[0] == QLatin1String("valid") ? 3600 : 100;
            const std::optional<QString> refreshToken =
                parts[1] == QLatin1String("-") ? std::nullopt : std::optional(parts[1]);
            f.item.setStored(f.storedTokens(QStringLiteral("stored"), refreshToken, secondsLeft));
            // parts.value(2) yields an empty string for two-part entries, so only "…/locked" makes
            // every read fail.
            if (parts.value(2) == QLatin1String("locked"))
                f.item.failWith(MemoryKeychainItem::Operation::Read, 7);
        }

        // Catches diagnostic lines written during the check; the corrupted row expects exactly
        // one.
        DiagnosticCapture capture;
        f.checkAuthenticationStatus();
        QCOMPARE(f.manager.authenticationState(), state);
        f.verifyError(error);
        QTEST(f.requestLines(), "requests");
        QCOMPARE(f.storedAccessToken().value_or(QString()), storedAfter);
        QCOMPARE(f.sessionsStarted, state == State::authenticated ? 1 : 0);
        // A header exists only when signed in, and then carries the access token that ended up in
        // the item.
        QCOMPARE(f.manager.authorizationHeader().has_value(), state == State::authenticated);
        if (state == State::authenticated)
            QCOMPARE(*f.manager.authorizationHeader(), QStringLiteral("Bearer ") + storedAfter);
        if (stored == QLatin1String("corrupt"))
            QCOMPARE(capture.lines().size(), 1);
    }

    // A renewal that succeeds on the backend but cannot be written to the keychain must not leave
    // a half-kept session: the state is unauthenticated, the item is cleared and the manager holds
    // no tokens.
    void renewedSetThatCannotBeStored()
    {
        Fixture f;
        f.item.setStored(f.storedTokens(QStringLiteral("stored"), QStringLiteral("r"), 100));
        // Only updates fail, so the initial read works and the failure hits when the renewed set
        // is written over the stored one.
        f.item.failWith(MemoryKeychainItem::Operation::Update, 9);
        f.backend.setReply("POST", "/auth/refresh", FakeReply::json(200, AuthReplies::authentication("renewed")));
        f.checkAuthenticationStatus();
        QCOMPARE(f.manager.authenticationState(), State::unauthenticated);
        f.verifyError(int(ErrorCase::keychainStoreFailed));
        QVERIFY(!f.item.stored());
        QVERIFY(!f.manager.currentTokens());
    }

    // "error" holds the user-facing description text, empty when the manager keeps no error.
    void signIn_data()
    {
        QTest::addColumn<FakeReply>("login");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("keychainFails");
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("error");

        // An http address on loopback is one sign-in accepts; the expiry is double the current
        // epoch seconds so the address is well in the future.
        const FakeReply login = FakeReply::json(
            200,
            AuthReplies::authorization("http://127.0.0.1:1/sign-in", "st", QDateTime::currentSecsSinceEpoch() * 2));
        // clang-format off
        QTest::newRow("signed in") << login << false << false << State::authenticated << "";
        QTest::newRow("back to login") << login << true << false << State::unauthenticated << "";
        QTest::newRow("backend fails") << FakeReply::json(500, QByteArray("oops")) << false << false << State::unauthenticated << "Authentication failed: Server error (500)";
        // The first store is an add, so failing Add makes the sign-in fail at the keychain.
        QTest::newRow("keychain refuses") << login << false << true << State::unauthenticated << "Failed to securely store authentication data.";
        // clang-format on
    }

    void signIn()
    {
        QFETCH(FakeReply, login);
        QFETCH(bool, cancel);
        QFETCH(bool, keychainFails);
        QFETCH(State, state);
        QFETCH(QString, error);
        Fixture f;
        f.backend.setReply("POST", "/auth/login-url/google", login);
        f.backend.setReply("POST", "/auth/callback/google",
                           FakeReply::json(200, AuthReplies::authentication("fresh", ",\"expires_in\":3600")));
        // No item exists yet, so the fresh set would be added, not updated.
        if (keychainFails)
            f.item.failWith(MemoryKeychainItem::Operation::Add, 4);

        f.signInThroughTheBrowser(cancel);
        // A failed QVERIFY inside the helper returns only from the helper, so the test must stop
        // here itself.
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(f.manager.authenticationState(), state);
        QCOMPARE(f.manager.lastError() ? f.manager.lastError()->description() : QString(), error);
        const bool signedIn = state == State::authenticated;
        QCOMPARE(f.storedAccessToken(), signedIn ? std::optional<QString>(QStringLiteral("fresh")) : std::nullopt);
        QCOMPARE(f.manager.authorizationHeader(),
                 signedIn ? std::optional<QString>(QStringLiteral("Bearer fresh")) : std::nullopt);
        QCOMPARE(f.sessionsStarted, signedIn ? 1 : 0);
    }

    // A signed-in user who signs in again (to move to another account): only a success
    // replaces the session; otherwise the old one stays as it was.
    void signInWhileSignedIn_data() { signIn_data(); }

    // In every row the state stays authenticated; only a successful row swaps the stored token and
    // starts a second session, and no row signs out.
    void signInWhileSignedIn()
    {
        QFETCH(FakeReply, login);
        QFETCH(bool, cancel);
        QFETCH(bool, keychainFails);
        QFETCH(QString, error);
        Fixture f;
        f.item.setStored(f.storedTokens(QStringLiteral("stored"), QStringLiteral("r"), 3600));
        f.backend.setReply("GET", "/auth/verify", FakeReply::json(200, AuthReplies::verification()));
        f.checkAuthenticationStatus();
        QCOMPARE(f.manager.authenticationState(), State::authenticated);
        f.backend.setReply("POST", "/auth/login-url/google", login);
        f.backend.setReply("POST", "/auth/callback/google",
                           FakeReply::json(200, AuthReplies::authentication("fresh", ",\"expires_in\":3600")));
        // An item already exists, so storing the new set is an update.
        if (keychainFails)
            f.item.failWith(MemoryKeychainItem::Operation::Update, 4);

        f.signInThroughTheBrowser(cancel);
        if (QTest::currentTestFailed())
            return;

        // Only a row with no error and no cancel replaces the session.
        const bool replaced = error.isEmpty() && !cancel;
        QCOMPARE(f.manager.authenticationState(), State::authenticated);
        QCOMPARE(f.manager.lastError() ? f.manager.lastError()->description() : QString(), error);
        const QString token = replaced ? QStringLiteral("fresh") : QStringLiteral("stored");
        QCOMPARE(f.storedAccessToken(), std::optional<QString>(token));
        QCOMPARE(f.manager.authorizationHeader(), std::optional<QString>(QStringLiteral("Bearer ") + token));
        QCOMPARE(f.sessionsStarted, replaced ? 2 : 1);
        QCOMPARE(f.signOuts, 0);
    }

    // Starting a second sign-in while the first waits for the browser ends the first without error
    // and without leaving the authenticating state; the second then completes normally.
    void laterSignInTakesOver()
    {
        Fixture f;
        f.backend.setReply("POST", "/auth/login-url/google",
                           FakeReply::json(200, AuthReplies::authorization("https://a.test/", "st", 4'000'000'000)));
        f.backend.setReply("POST", "/auth/callback/google", FakeReply::json(200, AuthReplies::authentication("fresh")));
        auto first = f.manager.signIn(OAuthProvider::google);
        QVERIFY(QTest::qWaitFor([&] { return f.oauth.isWaitingForCallback(); }));
        auto second = f.manager.signIn(OAuthProvider::google);
        QVERIFY(TestTasks::run(std::move(first)).succeeded());
        // The first task has ended, yet the second still holds the manager in authenticating.
        QCOMPARE(f.manager.authenticationState(), State::authenticating);
        QVERIFY(QTest::qWaitFor([&] { return f.oauth.isWaitingForCallback(); }));
        f.oauth.handleCallback(QStringLiteral("verbalo://oauth/callback?code=c&state=st"));
        QVERIFY(TestTasks::run(std::move(second)).succeeded());
        QCOMPARE(f.manager.authenticationState(), State::authenticated);
        QVERIFY(!f.manager.lastError());
    }

    // A logout the backend never answers still signs the user out locally, logs one diagnostic
    // line and leaves no lastError.
    void signOutWhileOffline()
    {
        Fixture f;
        f.item.setStored(f.storedTokens(QStringLiteral("stored"), QStringLiteral("r"), 3600));
        f.backend.setReply("GET", "/auth/verify", FakeReply::json(200, AuthReplies::verification()));
        f.checkAuthenticationStatus();
        QCOMPARE(f.manager.authenticationState(), State::authenticated);

        // drop() makes the logout request fail with a network error.
        f.backend.setReply("POST", "/auth/logout", FakeReply::drop());
        DiagnosticCapture capture;
        QVERIFY(TestTasks::run(f.manager.signOut()).succeeded());
        // QTRY_COMPARE because the log line may arrive after the sign-out task has returned.
        QTRY_COMPARE(capture.lines().size(), 1);
        QVERIFY(capture.lines().first().startsWith(QStringLiteral("Failed to call logout endpoint: Network error: ")));
        // The logout request carried the session's access token as a bearer header.
        QCOMPARE(f.backend.requestsTo("POST", "/auth/logout").first().header("Authorization"),
                 QByteArray("Bearer stored"));
        QCOMPARE(f.manager.authenticationState(), State::unauthenticated);
        QVERIFY(!f.manager.lastError());
        QVERIFY(!f.manager.currentTokens());
        QVERIFY(!f.item.stored());
        QCOMPARE(f.signOuts, 1);
    }

    // Both rows end with the item being deleted: either by sign-out, or by start-up after a
    // rejected verification with an empty refresh token.
    void renewalWhileTheStoredItemIsDeleted_data()
    {
        QTest::addColumn<bool>("signOut"); // else the stored set is rejected at start-up
        QTest::addColumn<int>("error");
        QTest::newRow("sign-out") << true << kNoError;
        QTest::newRow("rejected at start-up") << false << int(ErrorCase::tokenVerificationFailed);
    }

    // A renewal that races a deletion held in progress must not bring the session back or store
    // the renewed set.
    void renewalWhileTheStoredItemIsDeleted()
    {
        QFETCH(bool, signOut);
        QFETCH(int, error);
        Fixture f;
        HeldRemovalItem item;
        KeychainService keychain{item, f.clock};
        // A separate manager built on the held-removal item, sharing the fixture's API, OAuth
        // service, clock and delay.
        AuthenticationManager manager{keychain, f.api, f.oauth, f.clock, f.delay};
        // Registers this manager as the shared AuthorizationSource for as long as the registration
        // lives.
        const SharedInstance<AuthorizationSource>::Registration registration(manager);
        // Signed in; when rejected, the set has an empty refresh token, so no renewal follows by itself.
        item.memory.setStored(
            f.storedTokens(QStringLiteral("stored"), signOut ? QStringLiteral("r") : QString(), 3600));
        f.backend.setReply("GET", "/auth/verify", FakeReply::json(signOut ? 200 : 401, AuthReplies::verification()));
        f.backend.setReply("POST", "/auth/logout", FakeReply::empty(204));
        f.backend.setReply("POST", "/auth/refresh",
                           FakeReply::json(200, AuthReplies::authentication("renewed", ",\"expires_in\":3600")));
        // Rejected row: this task stays in progress while the item's removal is held.
        auto ending = manager.checkAuthenticationStatus();
        f.delay.elapse();
        if (signOut) {
            QVERIFY(TestTasks::run(std::move(ending)).succeeded());
            QCOMPARE(manager.authenticationState(), State::authenticated);
            // Sign-out row: the sign-out task takes over as the one whose deletion is held.
            ending = manager.signOut();
        }

        // While the stored item is being deleted, the set comes close to expiry and a request meets a 401.
        QVERIFY(QTest::qWaitFor([&] { return item.gate.requested().size() == 1; }));
        // Refresh requests reaching the backend are held too, so the test controls when the answer
        // comes back.
        f.backend.hold("POST", "/auth/refresh");
        QStringList answered; // the paths whose answers the app has taken in
        // Records each reply the network manager reports as finished, by path.
        QObject::connect(&f.network, &QNetworkAccessManager::finished,
                         [&answered](QNetworkReply *reply) { answered.append(reply->url().path()); });
        // 3500 seconds of a 3600-second lifetime leaves 100 seconds, the same margin the start-up
        // rows treat as expired.
        f.clock.advance(3500 * 1000);
        auto renewal = manager.refreshTokensIfNeeded();
        // A renewal that went out is answered, and its answer taken in, before the deletion ends.
        QVERIFY2(QTest::qWaitFor([&] { return renewal.isReady() || f.backend.heldCount("POST", "/auth/refresh") == 1; }),
                 "the renewal neither ended nor reached the backend");
        // The renewal did go out: release it and wait until its answer has been taken in, while
        // the deletion is still held.
        if (f.backend.heldCount("POST", "/auth/refresh") == 1) {
            QVERIFY(f.backend.release("POST", "/auth/refresh"));
            QVERIFY2(QTest::qWaitFor([&] { return answered.contains(QStringLiteral("/auth/refresh")); }),
                     "the renewal's answer did not come back");
        }
        // Keeps releasing the gate until both the deletion's task and the renewal have ended.
        QVERIFY(QTest::qWaitFor([&] {
            item.gate.elapse();
            return ending.isReady() && renewal.isReady();
        }));

        // Whatever the renewal returned, the session ends signed out with no tokens held or
        // stored.
        QCOMPARE(manager.authenticationState(), State::unauthenticated);
        QCOMPARE(manager.lastError(),
                 error == kNoError ? std::nullopt : std::optional(AuthenticationError(ErrorCase(error))));
        QVERIFY(!manager.currentTokens());
        QVERIFY(!item.memory.stored());
    }

    // Renewal happens with 240 seconds left but not with 600, and never when the set has no
    // expiry.
    void refreshWhenNeeded_data()
    {
        QTest::addColumn<bool>("hasExpiry");
        QTest::addColumn<qint64>("secondsLeft");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("ten minutes left") << true << qint64(600) << 0;
        QTest::newRow("four minutes left") << true << qint64(240) << 1;
        QTest::newRow("no expiry time") << false << qint64(0) << 0;
    }

    void refreshWhenNeeded()
    {
        QFETCH(bool, hasExpiry);
        QFETCH(qint64, secondsLeft);
        QFETCH(int, refreshes);
        Fixture f;
        // Signed in with a lifetime of an hour, or none; then the clock moves on.
        f.backend.setReply("POST", "/auth/login-url/google",
                           FakeReply::json(200, AuthReplies::authorization("https://a.test/", "st", 4'000'000'000)));
        f.backend.setReply(
            "POST", "/auth/callback/google",
            FakeReply::json(200,
                            AuthReplies::authentication("fresh",
                                                        hasExpiry ? ",\"refresh_token\":\"r\",\"expires_in\":3600"
                                                                  : ",\"refresh_token\":\"r\"")));
        // Signs in through the browser so the set starts with a fresh one-hour lifetime, or none.
        auto signIn = f.manager.signIn(OAuthProvider::google);
        QVERIFY(QTest::qWaitFor([&] { return f.oauth.isWaitingForCallback(); }));
        f.oauth.handleCallback(QStringLiteral("verbalo://oauth/callback?code=c&state=st"));
        QVERIFY(TestTasks::run(std::move(signIn)).succeeded());
        // Advances the clock in milliseconds, e.g. 240 seconds left means 3360 seconds pass.
        f.clock.advance((3600 - secondsLeft) * 1000);

        f.backend.setReply("POST", "/auth/refresh",
                           FakeReply::json(200, AuthReplies::authentication("renewed", ",\"refresh_token\":\"r2\"")));
        // Several requests meet a 401 at once: their renewals join one refresh request.
        auto first = f.manager.refreshTokensIfNeeded();
        auto second = f.manager.refreshTokensIfNeeded();
        auto third = f.manager.refreshTokensIfNeeded();
        QVERIFY(TestTasks::run(std::move(first)).succeeded());
        QVERIFY(TestTasks::run(std::move(second)).succeeded());
        QVERIFY(TestTasks::run(std::move(third)).succeeded());
        // Three overlapping calls produce at most one refresh request: 1 for the four-minute row,
        // 0 for the others.
        QCOMPARE(f.backend.requestsTo("POST", "/auth/refresh").size(), refreshes);
        QCOMPARE(f.manager.authenticationState(), State::authenticated);
        // The header follows the renewed access token only when a refresh happened.
        QCOMPARE(*f.manager.authorizationHeader(),
                 refreshes ? QStringLiteral("Bearer renewed") : QStringLiteral("Bearer fresh"));
        QCOMPARE(f.storedAccessToken(),
                 std::optional<QString>(refreshes ? QStringLiteral("renewed") : QStringLiteral("fresh")));
    }
};

QTEST_GUILESS_MAIN(AuthenticationManagerTest)
#include "tst_authentication_manager.moc"
