#pragma once

#include "platform/clock/delay.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

// Opened once, by an event or by the end of a wait; what opened it first counts.
class WaitGate final : public QObject
{
    Q_OBJECT

public:
    void open(bool byEvent)
    {
        if (m_result)
            return;
        m_result = byEvent;
        Q_EMIT opened();
    }
    const std::optional<bool> &result() const { return m_result; }

Q_SIGNALS:
    void opened();

private:
    std::optional<bool> m_result;
};

namespace SignalWait::detail {

inline QCoro::Task<> openAfter(std::shared_ptr<WaitGate> gate, std::shared_ptr<Delay> delay,
                               std::chrono::milliseconds limit)
{
    co_await delay->wait(limit);
    gate->open(false);
}

template<typename T>
QCoro::Task<> settle(QCoro::Task<T> work, std::shared_ptr<WaitGate> gate, std::shared_ptr<std::optional<T>> result)
{
    T value = co_await std::move(work);
    if (!gate->result()) {
        *result = std::move(value);
        gate->open(true);
    }
}

} // namespace SignalWait::detail

// Waits on the caller's thread until `sender` emits any of `signals` (true) or `delay` has waited
// `limit` (false), whichever comes first. A signal from another thread arrives queued. The sender
// may be destroyed meanwhile: the wait then ends with the delay.
template<typename Sender, typename... Signals>
QCoro::Task<bool> waitForAnySignalOrDelay(Sender *sender, std::shared_ptr<Delay> delay, std::chrono::milliseconds limit,
                                          Signals... signals)
{
    auto gate = std::make_shared<WaitGate>();
    const std::array<QMetaObject::Connection, sizeof...(Signals)> connections{
        QObject::connect(sender, signals, gate.get(), [raw = gate.get()] { raw->open(true); })...};
    SignalWait::detail::openAfter(gate, std::move(delay), limit);
    if (!gate->result())
        co_await qCoro(gate.get(), &WaitGate::opened);
    for (const QMetaObject::Connection &connection : connections)
        QObject::disconnect(connection);
    co_return *gate->result();
}

// Waits on the caller's thread until `sender` emits `signal` (true) or `delay` has waited `limit`
// (false), whichever comes first (see waitForAnySignalOrDelay).
template<typename Sender, typename Signal>
QCoro::Task<bool> waitForSignalOrDelay(Sender *sender, Signal signal, std::shared_ptr<Delay> delay,
                                       std::chrono::milliseconds limit)
{
    return waitForAnySignalOrDelay(sender, std::move(delay), limit, signal);
}

// Waits on the caller's thread for `work`, but no longer than `delay` waiting `limit`: its
// result, or none when the time ran out first. Work that ends later finishes on its own and its
// result is dropped.
template<typename T>
QCoro::Task<std::optional<T>> resultWithin(QCoro::Task<T> work, std::shared_ptr<Delay> delay, std::chrono::milliseconds limit)
{
    auto gate = std::make_shared<WaitGate>();
    auto result = std::make_shared<std::optional<T>>();
    SignalWait::detail::settle(std::move(work), gate, result);
    if (!gate->result())
        SignalWait::detail::openAfter(gate, std::move(delay), limit);
    if (!gate->result())
        co_await qCoro(gate.get(), &WaitGate::opened);
    co_return std::move(*result);
}
