#pragma once

#include <QtGlobal>

// Gives the system back what freed replies leave in the allocator's heaps: the allocator keeps
// freed memory for later use, so after a burst of large replies the process would go on holding
// it. Once enough has been freed, the next look gives it back.
class MemoryReturn
{
public:
    explicit MemoryReturn(qint64 everyBytes);

    void freed(qint64 bytes) { m_freed += bytes; }
    // Gives the free memory back when at least everyBytes were freed since the last time.
    void returnIfDue();

private:
    qint64 m_everyBytes;
    qint64 m_freed = 0;
};
