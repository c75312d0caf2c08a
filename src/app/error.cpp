#include "app/error.h"

const char *Error::what() const noexcept
{
    m_what = description().toUtf8();
    return m_what.constData();
}

QString Error::describe(const std::exception_ptr &failure)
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
