/*
 * Rethrows the captured failure and takes its text by type. Error is caught first because it
 * derives from std::exception, so its own description wins over what().
 */
#include "app/failure_description.h"

#include "app/error.h"

QString describeFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Error &error) {
        return error.description();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
