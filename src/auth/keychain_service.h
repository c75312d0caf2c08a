#pragma once

#include "auth/token_validation_result.h"

#include <QCoro/QCoroTask>
#include <QObject>

class Clock;
class KeychainItem;

// Keeps the one stored set of sign-in tokens in the keychain item "<bundle id>.auth" /
// "user_session". Holds no copy of the tokens: every operation goes to the item, and
// operations run one after another, so each sees the item whole. Never throws; failures are
// told by the result and one diagnostics line.
class KeychainService : public QObject
{
    Q_OBJECT

public:
    static constexpr char kServiceSuffix[] = ".auth";
    static constexpr char kAccount[] = "user_session";

    // Neither is owned; both must outlive the service.
    KeychainService(KeychainItem &item, const Clock &clock);

    QCoro::Task<TokenValidationResult> retrieveTokens();
    QCoro::Task<bool> saveTokens(AuthTokens tokens);
    QCoro::Task<bool> deleteTokens();

    // The registered store: the one on the desktop's Secret Service in the app.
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
    bool m_busy = false;
};
