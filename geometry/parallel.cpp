#include "geometry/parallel.h"

#include <cstdlib>
#include <thread>

int EngineWorkerCount()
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
