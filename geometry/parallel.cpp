#include "geometry/parallel.h"

#include <cstdlib>
#include <thread>

namespace
{
// The calling thread's EngineWorkerLimit; 0 while it has none.
int& WorkerLimit()
{
    static thread_local int limit = 0;
    return limit;
}

int ConfiguredWorkerCount()
{
    if (const char* value = std::getenv("TOLVANE_THREADS"))
    {
        char* end = NULL;
        const long count = std::strtol(value, &end, 10);
        if (end != value && *end == '\0' && count > 0)
            return count > 1024 ? 1024 : int(count);
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? int(hardware) : 1;
}
} // namespace

int EngineWorkerCount()
{
    const int count = ConfiguredWorkerCount();
    const int limit = WorkerLimit();
    return limit > 0 && limit < count ? limit : count;
}

EngineWorkerLimit::EngineWorkerLimit(int most) : m_Saved(WorkerLimit())
{
    if (most > 0 && (m_Saved == 0 || most < m_Saved))
        WorkerLimit() = most;
}

EngineWorkerLimit::~EngineWorkerLimit()
{
    WorkerLimit() = m_Saved;
}

bool& InParallelChunks()
{
    static thread_local bool inside = false;
    return inside;
}

int& LentWorkers()
{
    static thread_local int lent = 0;
    return lent;
}
