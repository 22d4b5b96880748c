// GDI objects, common controls and GDI+ start-up: the bookkeeping that the
// plug-in's start-up and shutdown rely on.
#include <atomic>
#include <mutex>
#include <set>

#include "win/host_windows.h"

struct HGDIOBJ__
{
    enum Kind
    {
        kBrush
    } kind;
    COLORREF color;
};

namespace
{
std::mutex g_GdiMutex;
std::set<HGDIOBJ>& LiveObjects()
{
    static std::set<HGDIOBJ> objects;
    return objects;
}
std::atomic<DWORD> g_CommonControls{0};
std::mutex g_GdiplusMutex;
std::set<ULONG_PTR> g_GdiplusTokens;
ULONG_PTR g_NextGdiplusToken = 1;
} // namespace

HBRUSH CreateSolidBrush(COLORREF color)
{
    HGDIOBJ brush = new HGDIOBJ__{HGDIOBJ__::kBrush, color};
    std::lock_guard<std::mutex> lock(g_GdiMutex);
    LiveObjects().insert(brush);
    return brush;
}

BOOL DeleteObject(HGDIOBJ ho)
{
    std::lock_guard<std::mutex> lock(g_GdiMutex);
    if (!ho || !LiveObjects().erase(ho))
        return FALSE;
    delete ho;
    return TRUE;
}

int acHostLiveGdiObjects()
{
    std::lock_guard<std::mutex> lock(g_GdiMutex);
    return static_cast<int>(LiveObjects().size());
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce)
{
    if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    g_CommonControls |= picce->dwICC;
    return TRUE;
}

DWORD acHostCommonControlClasses()
{
    return g_CommonControls;
}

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
