/*
 * Once freed bytes reach the threshold, resets the count and calls malloc_trim(0).
 */
#include "http/memory_return.h"

#include <malloc.h>

MemoryReturn::MemoryReturn(qint64 everyBytes)
    : m_everyBytes(everyBytes)
{
}

void MemoryReturn::returnIfDue()
{
    if (m_freed < m_everyBytes)
        return;
    m_freed = 0;
    ::malloc_trim(0);
}
