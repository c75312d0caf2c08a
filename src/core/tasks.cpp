/*
 * Runs a launched task to its end and turns any exception it throws into one diagnostics line that
 * names the work which failed.
 */
#include "core/tasks.h"

#include "core/diagnostics.h"
#include "core/failure_description.h"

#include <exception>

namespace Tasks::detail {

QCoro::Task<void> guarded(QString what, QCoro::Task<void> task)
{
    std::exception_ptr failure;
    try {
        co_await std::move(task);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only when the task threw, because a normal end returns at the co_return above.
    Diagnostics::print(QStringLiteral("⚠️ ") + what + QStringLiteral(" failed: ") + describeFailure(failure));
}

} // namespace Tasks::detail
