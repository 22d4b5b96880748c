// Window records: the host's main window, the desktop and the windows that
// host services create. All records live until the process ends.
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "win/host_windows.h"

namespace
{
std::mutex g_WindowMutex;
// The lists are never destroyed, like the records they point to: a window handle
// stays valid for code that runs while the process ends.
std::set<HWND>& LiveWindows()
{
    static auto* windows = new std::set<HWND>;
    return *windows;
}
std::vector<HWND>& CreationOrder()
{
    static auto* windows = new std::vector<HWND>;
    return *windows;
}
std::atomic<LONG> g_DesktopWidth{1920};
std::atomic<LONG> g_DesktopHeight{1080};

HWND Desktop()
{
    static HWND desktop = acHostCreateWindow(L"#32769", L"", RECT{0, 0, 0, 0});
    return desktop;
}
} // namespace

HWND acHostCreateWindow(const std::wstring& className, const std::wstring& text, RECT rect)
{
    HWND w = new HWND__;
    w->className = className;
    w->text = text;
    w->rect = rect;
    std::lock_guard<std::mutex> lock(g_WindowMutex);
    LiveWindows().insert(w);
    CreationOrder().push_back(w);
    return w;
}

HWND acHostFindWindow(const std::wstring& className)
{
    std::lock_guard<std::mutex> lock(g_WindowMutex);
    for (auto it = CreationOrder().rbegin(); it != CreationOrder().rend(); ++it)
        if ((*it)->className == className)
            return *it;
    return nullptr;
}

HWND acHostMainWindow()
{
    static HWND main = []
    {
        HWND w = acHostCreateWindow(L"AfxFrameOrView", L"Tolvane host",
                                    RECT{0, 0, g_DesktopWidth, g_DesktopHeight});
        w->visible = true;
        return w;
    }();
    return main;
}

void acHostSetDesktopSize(LONG width, LONG height)
{
    g_DesktopWidth = width;
    g_DesktopHeight = height;
}

BOOL IsWindow(HWND hWnd)
{
    std::lock_guard<std::mutex> lock(g_WindowMutex);
    return hWnd && LiveWindows().count(hWnd) ? TRUE : FALSE;
}

HWND GetDesktopWindow()
{
    return Desktop();
}

HWND GetActiveWindow()
{
    return acHostMainWindow();
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    if (!lpRect || !IsWindow(hWnd))
        return FALSE;
    if (hWnd == Desktop())
    {
        *lpRect = RECT{0, 0, g_DesktopWidth, g_DesktopHeight};
        return TRUE;
    }
    std::lock_guard<std::mutex> lock(g_WindowMutex);
    *lpRect = hWnd->rect;
    return TRUE;
}

BOOL SetWindowPos(HWND hWnd, HWND, int X, int Y, int cx, int cy, UINT uFlags)
{
    if (!IsWindow(hWnd) || hWnd == Desktop())
        return FALSE;
    std::lock_guard<std::mutex> lock(g_WindowMutex);
    RECT& r = hWnd->rect;
    if (!(uFlags & SWP_NOMOVE))
    {
        const LONG w = r.right - r.left, h = r.bottom - r.top;
        r = RECT{X, Y, X + w, Y + h};
    }
    if (!(uFlags & SWP_NOSIZE))
    {
        r.right = r.left + cx;
        r.bottom = r.top + cy;
    }
    if (uFlags & SWP_SHOWWINDOW)
        hWnd->visible = true;
    if (uFlags & SWP_HIDEWINDOW)
        hWnd->visible = false;
    return TRUE;
}

LRESULT DefWindowProcW(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}
