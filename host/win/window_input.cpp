// Input and the system's settings: focus, activation and capture per thread,
// the cursor, mouse and keyboard input as the system makes it, system
// metrics, the classic system colours, system parameters and the one monitor.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/types.h>
#include <unistd.h>

#include "win/window_internal.h"

using namespace winlayer;

namespace
{
std::atomic<LONG> g_CursorX{0};
std::atomic<LONG> g_CursorY{0};
std::array<std::atomic<bool>, 256> g_KeyDown{};
std::atomic<HCURSOR> g_Cursor{nullptr};
std::atomic<int> g_CursorShown{0};
std::mutex g_CursorReadsMutex;
std::map<int, unsigned long> g_CursorReads;

const int kCursorIds[] = {32512, 32513, 32514, 32515, 32516, 32646, 32648, 32649, 32650, 32651};
int g_CursorObjects[sizeof(kCursorIds) / sizeof(kCursorIds[0])];

WPARAM MouseKeys()
{
    WPARAM keys = 0;
    if (g_KeyDown[VK_LBUTTON])
        keys |= MK_LBUTTON;
    if (g_KeyDown[VK_RBUTTON])
        keys |= MK_RBUTTON;
    if (g_KeyDown[VK_MBUTTON])
        keys |= MK_MBUTTON;
    if (g_KeyDown[VK_SHIFT])
        keys |= MK_SHIFT;
    if (g_KeyDown[VK_CONTROL])
        keys |= MK_CONTROL;
    return keys;
}

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    PostMessageW(hwnd, message, wParam, lParam);
}
} // namespace

namespace winlayer
{
void SetKeyDown(UINT vk, bool down)
{
    if (vk < g_KeyDown.size())
        g_KeyDown[vk] = down;
}
} // namespace winlayer

// ---------------------------------------------------------------------------
// Focus, activation, capture.

HWND GetFocus()
{
    ThreadQueue* q = CurrentQueue();
    Guard lock(Lock());
    return q->focus && IsLive(q->focus) ? q->focus : nullptr;
}

HWND SetFocus(HWND hwnd)
{
    ThreadQueue* q = CurrentQueue();
    HWND old = nullptr, root = nullptr;
    {
        Guard lock(Lock());
        old = IsLive(q->focus) ? q->focus : nullptr;
        if (hwnd)
        {
            if (!Checked(hwnd))
                return nullptr;
            if (hwnd->thread != q)
                return nullptr;
            root = RootLocked(hwnd);
        }
    }
    if (root && GetActiveWindow() != root)
        SetActiveWindow(root);
    if (old == hwnd)
        return old;
    if (old)
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    {
        Guard lock(Lock());
        if (hwnd && !IsLive(hwnd))
            return old;
        q->focus = hwnd;
    }
    if (hwnd)
        SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetActiveWindow()
{
    ThreadQueue* q = CurrentQueue();
    Guard lock(Lock());
    if (q->active && IsLive(q->active))
        return q->active;
    lock.unlock();
    // The host's main window is the active window of its command thread.
    if (static_cast<pid_t>(gettid()) == getpid())
        return acHostMainWindow();
    return nullptr;
}

HWND SetActiveWindow(HWND hwnd)
{
    ThreadQueue* q = CurrentQueue();
    HWND old = nullptr;
    {
        Guard lock(Lock());
        if (hwnd)
        {
            if (!Checked(hwnd))
                return nullptr;
            hwnd = RootLocked(hwnd);
            if (hwnd->thread != q)
                return nullptr;
        }
        old = IsLive(q->active) ? q->active : nullptr;
        if (old == hwnd)
            return old;
        q->active = hwnd;
    }
    if (old)
    {
        SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    }
    if (hwnd)
    {
        SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0);
        SendMessageW(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    }
    else
    {
        Guard lock(Lock());
        q->focus = nullptr;
    }
    return old;
}

HWND GetForegroundWindow()
{
    return GetActiveWindow();
}

BOOL SetForegroundWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return FALSE;
    SetActiveWindow(hwnd);
    return TRUE;
}

HWND SetCapture(HWND hwnd)
{
    ThreadQueue* q = CurrentQueue();
    HWND old = nullptr;
    {
        Guard lock(Lock());
        if (hwnd && (!Checked(hwnd) || hwnd->thread != q))
            return nullptr;
        old = IsLive(q->capture) ? q->capture : nullptr;
        q->capture = hwnd;
        WakeLocked(q);
    }
    if (old && old != hwnd)
        SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture()
{
    ThreadQueue* q = CurrentQueue();
    HWND old = nullptr;
    {
        Guard lock(Lock());
        old = IsLive(q->capture) ? q->capture : nullptr;
        q->capture = nullptr;
        WakeLocked(q);
    }
    if (old)
        SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    ThreadQueue* q = CurrentQueue();
    Guard lock(Lock());
    return IsLive(q->capture) ? q->capture : nullptr;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme)
{
    if (!tme || tme->cbSize != sizeof(TRACKMOUSEEVENT))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ThreadQueue* q = CurrentQueue();
    Guard lock(Lock());
    if (tme->dwFlags & TME_QUERY)
    {
        tme->dwFlags = q->leaveTracking ? TME_LEAVE : 0;
        tme->hwndTrack = q->leaveTracking;
        return TRUE;
    }
    if (!Checked(tme->hwndTrack))
        return FALSE;
    if (tme->dwFlags & TME_CANCEL)
    {
        if ((tme->dwFlags & TME_LEAVE) && q->leaveTracking == tme->hwndTrack)
            q->leaveTracking = nullptr;
        return TRUE;
    }
    if (!(tme->dwFlags & TME_LEAVE))
        return TRUE;
    // A window the cursor is not over gets its WM_MOUSELEAVE at once.
    const POINT pt{g_CursorX, g_CursorY};
    const RECT r = WindowRectScreenLocked(tme->hwndTrack);
    if (!PtInRect(&r, pt))
    {
        HWND w = tme->hwndTrack;
        lock.unlock();
        Post(w, WM_MOUSELEAVE, 0, 0);
        return TRUE;
    }
    q->leaveTracking = tme->hwndTrack;
    return TRUE;
}

SHORT GetKeyState(int vk)
{
    if (vk < 0 || vk >= 256)
        return 0;
    return g_KeyDown[static_cast<size_t>(vk)] ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int vk)
{
    return GetKeyState(vk);
}

UINT GetDoubleClickTime()
{
    return 500;
}

// ---------------------------------------------------------------------------
// Cursor.

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    if (instance || !IS_INTRESOURCE(name))
        return nullptr;
    const int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
    for (size_t i = 0; i < sizeof(kCursorIds) / sizeof(kCursorIds[0]); ++i)
        if (kCursorIds[i] == id)
            return reinterpret_cast<HCURSOR>(&g_CursorObjects[i]);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    return g_Cursor.exchange(cursor);
}

HCURSOR GetCursor()
{
    return g_Cursor;
}

BOOL GetCursorPos(LPPOINT pt)
{
    if (!pt)
        return FALSE;
    *pt = CursorPoint();
    std::lock_guard<std::mutex> lock(g_CursorReadsMutex);
    ++g_CursorReads[static_cast<int>(gettid())];
    return TRUE;
}

namespace winlayer
{
POINT CursorPoint()
{
    return POINT{g_CursorX, g_CursorY};
}

std::map<int, unsigned long> CursorReads()
{
    std::lock_guard<std::mutex> lock(g_CursorReadsMutex);
    return g_CursorReads;
}
} // namespace winlayer

BOOL SetCursorPos(int x, int y)
{
    acHostMouseInput(WM_MOUSEMOVE, POINT{x, y});
    return TRUE;
}

int ShowCursor(BOOL show)
{
    return show ? ++g_CursorShown : --g_CursorShown;
}

void acHostSetCursorPos(POINT screen)
{
    g_CursorX = screen.x;
    g_CursorY = screen.y;
}

// ---------------------------------------------------------------------------
// Mouse and keyboard input.

void acHostMouseInput(UINT message, POINT screen)
{
    acHostSetCursorPos(screen);
    switch (message)
    {
    case WM_LBUTTONDOWN:
        g_KeyDown[VK_LBUTTON] = true;
        break;
    case WM_LBUTTONUP:
        g_KeyDown[VK_LBUTTON] = false;
        break;
    case WM_RBUTTONDOWN:
        g_KeyDown[VK_RBUTTON] = true;
        break;
    case WM_RBUTTONUP:
        g_KeyDown[VK_RBUTTON] = false;
        break;
    default:
        break;
    }
    ThreadQueue* q = CurrentQueue();
    HWND capture = GetCapture();
    HWND target = capture;
    if (!target)
    {
        target = WindowFromPoint(screen);
        if (target == GetDesktopWindow())
            target = nullptr;
    }
    HWND leave = nullptr;
    {
        Guard lock(Lock());
        if (q->leaveTracking && q->leaveTracking != target)
        {
            leave = q->leaveTracking;
            q->leaveTracking = nullptr;
        }
    }
    if (leave)
        Post(leave, WM_MOUSELEAVE, 0, 0);
    if (!target)
        return;
    LRESULT hit = HTCLIENT;
    if (!capture)
    {
        // A transparent hit falls through to the parent.
        for (;;)
        {
            hit = SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
            HWND parent = GetAncestor(target, GA_PARENT);
            if (hit != HTTRANSPARENT || !parent || parent == GetDesktopWindow())
                break;
            target = parent;
        }
        // Input goes nowhere while a window or one of its parents is disabled (a
        // modal dialog's owner); the cursor still asks.
        bool disabled = false;
        for (HWND w = target; w && w != GetDesktopWindow(); w = GetAncestor(w, GA_PARENT))
            if (!IsWindowEnabled(w))
                disabled = true;
        SendMessageW(
            target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
            MAKELPARAM(disabled ? static_cast<WORD>(HTERROR) : static_cast<WORD>(hit), message));
        if (disabled)
            return;
    }
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)
    {
        Guard lock(Lock());
        const auto now = std::chrono::steady_clock::now();
        const bool dbl = IsLive(target) && target->wndClass &&
                         (target->wndClass->style & CS_DBLCLKS) && q->lastDownWindow == target &&
                         q->lastDownMessage == message &&
                         now - q->lastDownTime < std::chrono::milliseconds(GetDoubleClickTime()) &&
                         std::abs(screen.x - q->lastDownPoint.x) <= 2 &&
                         std::abs(screen.y - q->lastDownPoint.y) <= 2;
        if (dbl)
        {
            message = message == WM_LBUTTONDOWN ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
            q->lastDownWindow = nullptr;
        }
        else
        {
            q->lastDownWindow = target;
            q->lastDownMessage = message;
            q->lastDownTime = now;
            q->lastDownPoint = screen;
        }
    }
    if (hit == HTCLIENT)
    {
        POINT pt = screen;
        ScreenToClient(target, &pt);
        Post(target, message, MouseKeys(), MAKELPARAM(pt.x, pt.y));
    }
    else
        Post(target, message - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit),
             MAKELPARAM(screen.x, screen.y));
    Guard lock(Lock());
    q->lastMouseWindow = target;
}

void acHostClick(POINT screen)
{
    acHostMouseInput(WM_MOUSEMOVE, screen);
    acHostMouseInput(WM_LBUTTONDOWN, screen);
    acHostMouseInput(WM_LBUTTONUP, screen);
}

void acHostKeyInput(UINT vk, bool down)
{
    SetKeyDown(vk, down);
    HWND target = GetCapture();
    if (!target)
        target = GetFocus();
    if (!target)
    {
        ThreadQueue* q = CurrentQueue();
        Guard lock(Lock());
        target = IsLive(q->active) ? q->active : nullptr;
    }
    if (!target)
        return;
    const LPARAM lParam = down ? 1 : static_cast<LPARAM>(static_cast<LONG>(0xC0000001u));
    Post(target, down ? WM_KEYDOWN : WM_KEYUP, vk, lParam);
}

void acHostCharInput(wchar_t c)
{
    HWND target = GetFocus();
    if (target)
        Post(target, WM_CHAR, static_cast<WPARAM>(c), 1);
}

BOOL MessageBeep(UINT)
{
    return TRUE;
}

// ---------------------------------------------------------------------------
// System metrics and colours.

int GetSystemMetrics(int index)
{
    RECT desktop{};
    switch (index)
    {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXFULLSCREEN:
        GetWindowRect(GetDesktopWindow(), &desktop);
        return desktop.right;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        GetWindowRect(GetDesktopWindow(), &desktop);
        return desktop.bottom;
    case SM_CYFULLSCREEN:
        GetWindowRect(GetDesktopWindow(), &desktop);
        return desktop.bottom - 40 - 22;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
        return 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 17;
    case SM_CYCAPTION:
        return 22;
    case SM_CYSMCAPTION:
        return 17;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return 20;
    case SM_CXSIZE:
    case SM_CYSIZE:
    case SM_CXSMSIZE:
    case SM_CYSMSIZE:
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
        return 18;
    case SM_MOUSEPRESENT:
    case SM_CMONITORS:
        return 1;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return 27;
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMINTRACK:
        return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 75;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER:
        return 1;
    default: // SM_CXPADDEDBORDER, SM_SWAPBUTTON and SM_REMOTESESSION among them
        return 0;
    }
}

namespace winlayer
{
COLORREF SysColor(int index)
{
    // The classic scheme.
    static const COLORREF colors[] = {
        RGB(212, 208, 200), // COLOR_SCROLLBAR
        RGB(58, 110, 165),  // COLOR_BACKGROUND
        RGB(10, 36, 106),   // COLOR_ACTIVECAPTION
        RGB(128, 128, 128), // COLOR_INACTIVECAPTION
        RGB(212, 208, 200), // COLOR_MENU
        RGB(255, 255, 255), // COLOR_WINDOW
        RGB(0, 0, 0),       // COLOR_WINDOWFRAME
        RGB(0, 0, 0),       // COLOR_MENUTEXT
        RGB(0, 0, 0),       // COLOR_WINDOWTEXT
        RGB(255, 255, 255), // COLOR_CAPTIONTEXT
        RGB(212, 208, 200), // COLOR_ACTIVEBORDER
        RGB(212, 208, 200), // COLOR_INACTIVEBORDER
        RGB(128, 128, 128), // COLOR_APPWORKSPACE
        RGB(10, 36, 106),   // COLOR_HIGHLIGHT
        RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
        RGB(212, 208, 200), // COLOR_BTNFACE
        RGB(128, 128, 128), // COLOR_BTNSHADOW
        RGB(128, 128, 128), // COLOR_GRAYTEXT
        RGB(0, 0, 0),       // COLOR_BTNTEXT
        RGB(212, 208, 200), // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
        RGB(64, 64, 64),    // COLOR_3DDKSHADOW
        RGB(212, 208, 200), // COLOR_3DLIGHT
        RGB(0, 0, 0),       // COLOR_INFOTEXT
        RGB(255, 255, 225), // COLOR_INFOBK
        RGB(181, 181, 181), // 25, unused
        RGB(0, 0, 128),     // COLOR_HOTLIGHT
        RGB(166, 202, 240), // COLOR_GRADIENTACTIVECAPTION
        RGB(192, 192, 192), // COLOR_GRADIENTINACTIVECAPTION
        RGB(10, 36, 106),   // COLOR_MENUHILIGHT
        RGB(212, 208, 200), // COLOR_MENUBAR
    };
    if (index < 0 || index >= static_cast<int>(sizeof(colors) / sizeof(colors[0])))
        return 0;
    return colors[index];
}
} // namespace winlayer

DWORD GetSysColor(int index)
{
    return SysColor(index);
}

HBRUSH GetSysColorBrush(int index)
{
    static std::mutex mutex;
    static HBRUSH brushes[COLOR_MENUBAR + 1] = {};
    if (index < 0 || index > COLOR_MENUBAR)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    if (!brushes[index])
        brushes[index] = acHostCreateStockSolidBrush(SysColor(index));
    return brushes[index];
}

// ---------------------------------------------------------------------------
// System parameters and the monitor.

namespace
{
RECT WorkArea()
{
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    desktop.bottom = std::max<LONG>(desktop.top, desktop.bottom - 40);
    return desktop;
}

int g_Monitor;
HMONITOR TheMonitor()
{
    return reinterpret_cast<HMONITOR>(&g_Monitor);
}
} // namespace

BOOL SystemParametersInfoW(UINT action, UINT param, PVOID out, UINT)
{
    switch (action)
    {
    case SPI_GETWORKAREA:
        if (!out)
            return FALSE;
        *static_cast<RECT*>(out) = WorkArea();
        return TRUE;
    case SPI_GETFLATMENU:
    case SPI_GETDROPSHADOW:
        if (!out)
            return FALSE;
        *static_cast<BOOL*>(out) = FALSE; // the classic look
        return TRUE;
    case SPI_GETKEYBOARDCUES:
    case SPI_GETFONTSMOOTHING:
        if (!out)
            return FALSE;
        *static_cast<BOOL*>(out) = TRUE;
        return TRUE;
    case SPI_GETBORDER:
        if (!out)
            return FALSE;
        *static_cast<int*>(out) = 1;
        return TRUE;
    case SPI_GETNONCLIENTMETRICS:
    {
        auto* m = static_cast<NONCLIENTMETRICSW*>(out);
        if (!m || m->cbSize != sizeof(NONCLIENTMETRICSW) ||
            (param && param != sizeof(NONCLIENTMETRICSW)))
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        auto font = [](LONG height, LONG weight)
        {
            LOGFONTW lf{};
            lf.lfHeight = height;
            lf.lfWeight = weight;
            lf.lfCharSet = 1; // DEFAULT_CHARSET
            const wchar_t face[] = L"MS Shell Dlg 2";
            std::copy(face, face + sizeof(face) / sizeof(face[0]), lf.lfFaceName);
            return lf;
        };
        m->iBorderWidth = 1;
        m->iScrollWidth = m->iScrollHeight = GetSystemMetrics(SM_CXVSCROLL);
        m->iCaptionWidth = m->iCaptionHeight = GetSystemMetrics(SM_CYCAPTION) - 1;
        m->lfCaptionFont = font(-12, 700);
        m->iSmCaptionWidth = m->iSmCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION) - 1;
        m->lfSmCaptionFont = font(-12, 700);
        m->iMenuWidth = m->iMenuHeight = GetSystemMetrics(SM_CYMENU) - 1;
        m->lfMenuFont = font(-12, 400);
        m->lfStatusFont = font(-12, 400);
        m->lfMessageFont = font(-12, 400); // 9 points at 96 dots per inch
        m->iPaddedBorderWidth = 0;
        return TRUE;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags)
{
    if (hwnd && !IsWindow(hwnd))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : TheMonitor();
    return TheMonitor();
}

HMONITOR MonitorFromPoint(POINT pt, DWORD flags)
{
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    if (flags == MONITOR_DEFAULTTONULL && !PtInRect(&desktop, pt))
        return nullptr;
    return TheMonitor();
}

HMONITOR MonitorFromRect(const RECT* rc, DWORD flags)
{
    RECT desktop{}, i{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    if (flags == MONITOR_DEFAULTTONULL && (!rc || !IntersectRect(&i, rc, &desktop)))
        return nullptr;
    return TheMonitor();
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info)
{
    if (monitor != TheMonitor() || !info || info->cbSize < sizeof(MONITORINFO))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    GetWindowRect(GetDesktopWindow(), &info->rcMonitor);
    info->rcWork = WorkArea();
    info->dwFlags = MONITORINFOF_PRIMARY;
    return TRUE;
}

BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info)
{
    return GetMonitorInfoW(monitor, info);
}
