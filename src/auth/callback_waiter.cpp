/*
 * A settled waiter makes wait return at once; otherwise wait suspends on the settled signal.
 * settle lets through only the first resume or cancel, and an empty address makes wait throw
 * userCancelled.
 */
#include "auth/callback_waiter.h"

#include "auth/oauth_error.h"

#include <QCoro/QCoroSignal>

QCoro::Task<QString> CallbackWaiter::wait()
{
    // This check is needed because a waiter settled before wait was called has already emitted its
    // signal, so waiting on the signal would never resume.
    if (!m_settled)
        co_await qCoro(this, &CallbackWaiter::settled);
    if (!m_address)
        throw OAuthError(OAuthError::Case::userCancelled);
    co_return *m_address;
}

bool CallbackWaiter::resume(QString address)
{
    return settle(std::move(address));
}

bool CallbackWaiter::cancel()
{
    return settle(std::nullopt);
}

bool CallbackWaiter::settle(std::optional<QString> address)
{
    if (m_settled)
        return false;
    m_settled = true;
    m_address = std::move(address);
    Q_EMIT settled();
    return true;
}

#include "moc_callback_waiter.cpp"
