#include "core/tasks.h"

#include "core/diagnostics.h"
#include "core/error.h"

#include <exception>

namespace Tasks::detail {

QCoro::Task<void> guarded(QString what, QCoro::Task<void> task)
{
    QString failure;
    try {
        co_await std::move(task);
        co_return;
    } catch (const Error &error) {
        failure = error.description();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    Diagnostics::print(QStringLiteral("⚠️ ") + what + QStringLiteral(" failed: ") + failure);
}

} // namespace Tasks::detail
