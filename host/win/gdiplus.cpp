// GDI+ start-up and shutdown.
#include <mutex>
#include <set>

#include "win/gdiplus_native.h"
#include "win/host_windows.h"

namespace
{
std::mutex g_GdiplusMutex;
std::set<ULONG_PTR> g_GdiplusTokens;
ULONG_PTR g_NextGdiplusToken = 1;
} // namespace

namespace Gdiplus
{
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                      GdiplusStartupOutput* output)
{
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    if (input->SuppressBackgroundThread && !output)
        return InvalidParameter;
    if (output)
        *output = GdiplusStartupOutput{nullptr, nullptr};
    std::lock_guard<std::mutex> lock(g_GdiplusMutex);
    *token = g_NextGdiplusToken++;
    g_GdiplusTokens.insert(*token);
    return Ok;
}

void GdiplusShutdown(ULONG_PTR token)
{
    std::lock_guard<std::mutex> lock(g_GdiplusMutex);
    g_GdiplusTokens.erase(token);
}
} // namespace Gdiplus

int acHostGdiplusStartups()
{
    std::lock_guard<std::mutex> lock(g_GdiplusMutex);
    return static_cast<int>(g_GdiplusTokens.size());
}

namespace Gdiplus
{
bool GdiplusRunning()
{
    std::lock_guard<std::mutex> lock(g_GdiplusMutex);
    return !g_GdiplusTokens.empty();
}
} // namespace Gdiplus
