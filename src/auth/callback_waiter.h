#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

// The one-shot wait of a browser sign-in for its callback address. It settles once: with an
// address, or cancelled by the user; later attempts change nothing.
class CallbackWaiter : public QObject
{
    Q_OBJECT

public:
    // The address it settled with; throws OAuthError userCancelled when it was cancelled.
    QCoro::Task<QString> wait();

    // Each returns whether it settled the waiter (false when it was settled already).
    bool resume(QString address);
    bool cancel();

Q_SIGNALS:
    void settled();

private:
    bool settle(std::optional<QString> address);

    bool m_settled = false;
    std::optional<QString> m_address;
};
