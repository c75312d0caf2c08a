#pragma once

#include "auth/token_validation_result.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>

class Clock;
class Delay;
class KeychainItem;

// Keeps the one stored set of sign-in tokens in the keychain item "<bundle id>.auth" /
// "user_session". Holds no copy of the tokens: every operation goes to the item, and
// operations run one after another, so each sees the item whole. Never throws; failures are
// told by the result and one diagnostics line. Reading gives up after kReadTimeout (a locked
// or hung Secret Service may never answer) and then leaves the item alone.
class KeychainService : public QObject
{
    Q_OBJECT

public:
    static constexpr char kServiceSuffix[] = ".auth";
    static constexpr char kAccount[] = "user_session";

    static constexpr std::chrono::milliseconds kReadTimeout{15000};

    // Neither the item nor the clock is owned; both must outlive the service. The delay times
    // reads.
    KeychainService(KeychainItem &item, const Clock &clock, std::shared_ptr<Delay> delay = nullptr);

    QCoro::Task<TokenValidationResult> retrieveTokens();
    QCoro::Task<bool> saveTokens(AuthTokens tokens);
    QCoro::Task<bool> deleteTokens();

    // The store on the desktop's Secret Service.
    static KeychainService &shared();

Q_SIGNALS:
    void operationFinished();

private:
    class Turn;

    QCoro::Task<void> waitForTurn();
    QCoro::Task<bool> storeTokenData(QByteArray data);
    QCoro::Task<bool> updateTokenData(QByteArray data);

    KeychainItem &m_item;
    const Clock &m_clock;
    std::shared_ptr<Delay> m_delay;
    bool m_busy = false;
};
