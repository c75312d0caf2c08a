/*
 * Serialises reads, saves and deletes of the sign-in tokens on one keychain item. Each public
 * operation first awaits waitForTurn, which suspends on operationFinished until m_busy clears and
 * then sets it. A Turn then lives until the coroutine returns, and its destructor clears m_busy
 * and emits operationFinished so the waiters check again. Reads are bounded by resultWithin with
 * kReadTimeout, and their item status becomes a TokenValidationResult kind. Saves read first and
 * then choose between add and update.
 */
#include "auth/keychain_service.h"

#include "app/app_identity.h"
#include "app/diagnostics.h"
#include "platform/clock/clock.h"
#include "platform/clock/delay.h"
#include "platform/clock/signal_wait.h"
#include "platform/keychain/secret_service_keychain_item.h"

#include <QCoro/QCoroSignal>

// Holds the item for one operation; the next waiting operation goes on when it ends.
class KeychainService::Turn
{
public:
    explicit Turn(KeychainService &service) : m_service(service) {}
    // This runs on every co_return and on any exception unwinding the coroutine, so the flag
    // cannot stay set after an operation ends.
    ~Turn()
    {
        m_service.m_busy = false;
        Q_EMIT m_service.operationFinished();
    }
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;

private:
    KeychainService &m_service;
};

KeychainService::KeychainService(KeychainItem &item, const Clock &clock, std::shared_ptr<Delay> delay)
    : m_item(item)
    , m_clock(clock)
    , m_delay(delay ? std::move(delay) : std::make_shared<TimerDelay>())
{
}

// These are function-local statics built on the first call. The clock and item are constructed
// before the service, so they are destroyed after it at exit, as the constructor requires.
KeychainService &KeychainService::shared()
{
    static SystemClock clock;
    static SecretServiceKeychainItem item(QLatin1String(AppIdentity::kBundleIdentifier) + QLatin1String(kServiceSuffix),
                                          QLatin1String(kAccount));
    static KeychainService service(item, clock);
    return service;
}

// This is a loop because operationFinished wakes every suspended waiter, and another waiter may
// take the turn before this one resumes.
QCoro::Task<void> KeychainService::waitForTurn()
{
    while (m_busy)
        co_await qCoro(this, &KeychainService::operationFinished);
    m_busy = true;
}

QCoro::Task<TokenValidationResult> KeychainService::retrieveTokens()
{
    co_await waitForTurn();
    const Turn turn(*this);
    // A read that gets no answer within kReadTimeout yields no value and is treated as kNoAnswer,
    // so a silent keychain gives Unavailable rather than Missing.
    const KeychainItem::ReadResult read = (co_await resultWithin(m_item.read(), m_delay, kReadTimeout))
                                              .value_or(KeychainItem::ReadResult{KeychainItem::kNoAnswer, std::nullopt});
    if (read.status == KeychainItem::kItemNotFound)
        co_return TokenValidationResult{TokenValidationResult::Kind::Missing, std::nullopt};
    if (read.status == KeychainItem::kNoAnswer) {
        Diagnostics::print(QStringLiteral("KeychainService: Failed to retrieve tokens - the keychain did not answer"));
        co_return TokenValidationResult{TokenValidationResult::Kind::Unavailable, std::nullopt};
    }
    if (read.status != KeychainItem::kSuccess) {
        Diagnostics::print(QStringLiteral("KeychainService: Failed to retrieve tokens - OSStatus: %1").arg(read.status));
        co_return TokenValidationResult{TokenValidationResult::Kind::Unavailable, std::nullopt};
    }
    // A successful read with no data counts as Invalid, the same as data that does not decode.
    if (!read.data)
        co_return TokenValidationResult{TokenValidationResult::Kind::Invalid, std::nullopt};
    QString error;
    std::optional<AuthTokens> tokens = AuthTokens::fromJson(*read.data, &error);
    if (!tokens) {
        Diagnostics::print(QStringLiteral("KeychainService: Failed to decode tokens - ") + error);
        co_return TokenValidationResult{TokenValidationResult::Kind::Invalid, std::nullopt};
    }
    // Expiry is judged against the injected clock. Only Valid and Expired carry tokens, so callers
    // still get the expired tokens.
    const auto kind = tokens->isExpired(m_clock.now()) ? TokenValidationResult::Kind::Expired
                                                       : TokenValidationResult::Kind::Valid;
    co_return TokenValidationResult{kind, std::move(tokens)};
}

QCoro::Task<bool> KeychainService::saveTokens(AuthTokens tokens)
{
    co_await waitForTurn();
    const Turn turn(*this);
    const QByteArray data = tokens.toJson();
    // Storing runs inside this turn, so storeTokenData and updateTokenData take none of their own.
    // Awaiting waitForTurn there would wait on a signal that fires only after this coroutine ends.
    co_return co_await storeTokenData(data);
}

QCoro::Task<bool> KeychainService::storeTokenData(QByteArray data)
{
    // An existing item is updated rather than added. A kDuplicateItem from add also falls back to
    // update, so both paths end in one update.
    const KeychainItem::ReadResult existing = co_await m_item.read();
    if (existing.status == KeychainItem::kSuccess)
        co_return co_await updateTokenData(std::move(data));
    const int status = co_await m_item.add(data);
    if (status == KeychainItem::kSuccess)
        co_return true;
    if (status == KeychainItem::kDuplicateItem)
        co_return co_await updateTokenData(std::move(data));
    Diagnostics::print(QStringLiteral("KeychainService: Failed to store tokens - OSStatus: %1").arg(status));
    co_return false;
}

QCoro::Task<bool> KeychainService::updateTokenData(QByteArray data)
{
    const int status = co_await m_item.update(std::move(data));
    if (status == KeychainItem::kSuccess)
        co_return true;
    Diagnostics::print(QStringLiteral("KeychainService: Failed to update tokens - OSStatus: %1").arg(status));
    co_return false;
}

QCoro::Task<bool> KeychainService::deleteTokens()
{
    co_await waitForTurn();
    const Turn turn(*this);
    // Deleting an item that is already gone counts as success, so deleteTokens can be repeated.
    const int status = co_await m_item.remove();
    if (status == KeychainItem::kSuccess || status == KeychainItem::kItemNotFound)
        co_return true;
    Diagnostics::print(QStringLiteral("KeychainService: Failed to delete tokens - OSStatus: %1").arg(status));
    co_return false;
}
