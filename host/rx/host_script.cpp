#include "rx/host_script.h"

#include <deque>
#include <mutex>

namespace
{
std::mutex g_ScriptMutex;
std::deque<std::wstring> g_ScriptLines;
} // namespace

void acHostAppendScriptLines(const std::vector<std::wstring>& lines)
{
    std::lock_guard<std::mutex> lock(g_ScriptMutex);
    g_ScriptLines.insert(g_ScriptLines.end(), lines.begin(), lines.end());
}

bool acHostNextScriptLine(std::wstring& line)
{
    std::lock_guard<std::mutex> lock(g_ScriptMutex);
    line.clear();
    if (g_ScriptLines.empty())
        return false;
    line = std::move(g_ScriptLines.front());
    g_ScriptLines.pop_front();
    return true;
}

void acHostPushBackScriptLine(const std::wstring& line)
{
    std::lock_guard<std::mutex> lock(g_ScriptMutex);
    g_ScriptLines.push_front(line);
}

size_t acHostPendingScriptLines()
{
    std::lock_guard<std::mutex> lock(g_ScriptMutex);
    return g_ScriptLines.size();
}

void acHostClearScript()
{
    std::lock_guard<std::mutex> lock(g_ScriptMutex);
    g_ScriptLines.clear();
}
