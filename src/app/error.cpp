/*
 * Caches the description as UTF-8 so the pointer from what() stays valid.
 */
#include "app/error.h"

const char *Error::what() const noexcept
{
    m_what = description().toUtf8();
    return m_what.constData();
}
