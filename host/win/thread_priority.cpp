// Thread priorities of the Windows stand-in: recorded per thread handle.
#include "win/windows.h"

#include <map>
#include <mutex>

namespace
{
std::mutex g_PriorityMutex;
std::map<HANDLE, int> g_Priorities;

bool IsKnownPriority(int priority)
{
    return priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST;
}
} // namespace

BOOL SetThreadPriority(HANDLE hThread, int nPriority)
{
    if (hThread == nullptr || !IsKnownPriority(nPriority))
    {
        SetLastError(87); // ERROR_INVALID_PARAMETER
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(g_PriorityMutex);
    g_Priorities[hThread] = nPriority;
    return TRUE;
}

int GetThreadPriority(HANDLE hThread)
{
    std::lock_guard<std::mutex> lock(g_PriorityMutex);
    const auto it = g_Priorities.find(hThread);
    return it == g_Priorities.end() ? THREAD_PRIORITY_NORMAL : it->second;
}
