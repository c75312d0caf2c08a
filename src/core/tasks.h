#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// The one way to start a coroutine from a slot, a timer or main(), where nobody awaits it. The
// task runs to its end; an exception that escapes it is printed as one diagnostics line
// ("⚠️ <what> failed: <description>") instead of vanishing with the task.
//
//     connect(signOut, &QPushButton::clicked, viewModel, [viewModel] {
//         Tasks::launch(QStringLiteral("Sign-out"), viewModel->signOut());
//     });
//
// Coroutines still guard their own object after every co_await: the launcher keeps the task
// alive, not the object it runs on.
namespace Tasks {

namespace detail {
QCoro::Task<void> guarded(QString what, QCoro::Task<void> task);
} // namespace detail

inline void launch(QString what, QCoro::Task<void> task)
{
    detail::guarded(std::move(what), std::move(task));
}

// A task with a value: the value is dropped, an error is printed.
template<typename T>
void launch(QString what, QCoro::Task<T> task)
{
    launch(std::move(what), [](QCoro::Task<T> valued) -> QCoro::Task<void> { co_await std::move(valued); }(std::move(task)));
}

} // namespace Tasks
