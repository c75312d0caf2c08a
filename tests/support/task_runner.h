#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

// Runs a QCoro task to its end in a nested event loop and keeps its value or its exception
// (QCoro 0.8's waitFor loses exceptions and then never returns).
//
//     const auto outcome = TestTasks::run(service.fetchMeeting("abc"));
//     QVERIFY(outcome.finished);
//     const std::optional<APIError> error = outcome.error<APIError>();
namespace TestTasks {

template<typename T>
struct Outcome
{
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    bool finished = false;          // false: the time-out passed first
    std::optional<Value> value;     // set when the task returned
    std::exception_ptr exception;   // set when the task threw

    bool succeeded() const { return finished && !exception; }

    // The exception as E, or none when the task threw something else or nothing.
    template<typename E>
    std::optional<E> error() const
    {
        if (!exception)
            return std::nullopt;
        try {
            std::rethrow_exception(exception);
        } catch (const E &error) {
            return error;
        } catch (...) {
            return std::nullopt;
        }
    }
};

namespace detail {

template<typename T>
QCoro::Task<> capture(QCoro::Task<T> task, Outcome<T> &outcome, QEventLoop &loop)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome.value = std::monostate{};
        } else {
            outcome.value = co_await task;
        }
    } catch (...) {
        outcome.exception = std::current_exception();
    }
    outcome.finished = true;
    loop.quit();
}

} // namespace detail

template<typename T>
Outcome<T> run(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    Outcome<T> outcome;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeout);
    QCoro::Task<> runner = detail::capture<T>(std::move(task), outcome, loop);
    if (!outcome.finished)
        loop.exec();
    return outcome;
}

} // namespace TestTasks
