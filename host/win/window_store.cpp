// Window records and classes: creation and destruction, styles and window
// data, parents, owners and z-order, texts, visibility and enabling,
// rectangles and coordinates. Every record lives until the process ends; a
// destroyed handle fails as the platform's does (ERROR_INVALID_WINDOW_HANDLE).
#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwctype>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

#include "win/system_controls.h"
#include "win/window_internal.h"

using namespace winlayer;

namespace
{
std::atomic<LONG> g_DesktopWidth{1920};
std::atomic<LONG> g_DesktopHeight{1080};

// Lists never destroyed, like the records they point to: a handle stays valid
// for code that runs while the process ends.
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
std::vector<WindowClassRecord*>& Classes()
{
    static auto* classes = new std::vector<WindowClassRecord*>;
    return *classes;
}
ATOM g_NextAtom = 0xC000;

std::mutex g_QueueListMutex;
std::map<DWORD, ThreadQueue*>& QueuesById()
{
    static auto* queues = new std::map<DWORD, ThreadQueue*>;
    return *queues;
}
// Every queue ever made: windows keep pointing at the queue of their thread
// after it ended.
std::vector<ThreadQueue*>& AllQueues()
{
    static auto* queues = new std::vector<ThreadQueue*>;
    return *queues;
}

// The queue of the calling thread; when the thread ends, senders waiting on
// it are released with 0 and its timers stop.
struct QueueHolder
{
    ThreadQueue* queue = nullptr;
    ~QueueHolder()
    {
        if (!queue)
            return;
        Guard lock(Lock());
        queue->alive = false;
        for (auto& sent : queue->incoming)
        {
            sent->done = true;
            if (sent->sender)
                WakeLocked(sent->sender);
        }
        queue->incoming.clear();
        queue->timers.clear();
        queue->posted.clear();
        lock.unlock();
        std::lock_guard<std::mutex> list(g_QueueListMutex);
        auto it = QueuesById().find(queue->threadId);
        if (it != QueuesById().end() && it->second == queue)
            QueuesById().erase(it);
    }
};
thread_local QueueHolder t_Queue;

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

WindowClassRecord* FindClassLocked(LPCWSTR name)
{
    if (!name)
        return nullptr;
    if (IS_INTRESOURCE(name))
    {
        const ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        for (auto* c : Classes())
            if (c->registered && c->atom == atom)
                return c;
        return nullptr;
    }
    const std::wstring wanted(name);
    for (auto* c : Classes())
        if (c->registered && EqualNoCase(c->name, wanted))
            return c;
    return nullptr;
}

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::once_flag g_ClassesOnce;

void RegisterBuiltInClasses()
{
    std::call_once(g_ClassesOnce,
                   []
                   {
                       WNDCLASSW dialog{};
                       dialog.style = CS_DBLCLKS | CS_SAVEBITS;
                       dialog.lpfnWndProc = DefDlgProcW;
                       dialog.cbWndExtra = DLGWINDOWEXTRA;
                       dialog.hCursor = LoadCursorW(nullptr, IDC_ARROW);
                       dialog.lpszClassName = L"#32770";
                       RegisterClassW(&dialog);
                       acHostRegisterSystemClasses();
                   });
}

RECT SizeRect(const RECT& r)
{
    return RECT{0, 0, r.right - r.left, r.bottom - r.top};
}

void SetVisibleBitLocked(HWND w, bool visible)
{
    w->visible = visible;
    if (visible)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~WS_VISIBLE;
}

void UnlinkLocked(HWND w)
{
    if (w->parent)
    {
        auto& siblings = w->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
    }
}

HWND NewRecordLocked(const std::wstring& className, const std::wstring& text, RECT rect)
{
    HWND w = new HWND__;
    w->className = className;
    w->text = text;
    w->rect = rect;
    w->live = true;
    w->proc = MainWindowProc;
    LiveWindows().insert(w);
    CreationOrder().push_back(w);
    return w;
}

// Sends WM_DESTROY to a window and then to its children, top down.
void SendDestroyTree(HWND w)
{
    SendMessageW(w, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        Guard lock(Lock());
        children = w->children;
    }
    for (HWND c : children)
    {
        {
            Guard lock(Lock());
            if (!IsLive(c) || c->destroying)
                continue;
            c->destroying = true;
        }
        SendDestroyTree(c);
    }
}

// WM_NCDESTROY bottom up, then the records are retired.
void FinishDestroyTree(HWND w)
{
    std::vector<HWND> children;
    {
        Guard lock(Lock());
        children = w->children;
    }
    for (HWND c : children)
        FinishDestroyTree(c);
    SendMessageW(w, WM_NCDESTROY, 0, 0);
    Guard lock(Lock());
    if (!w->live)
        return;
    ThreadQueue* q = w->thread;
    if (q)
    {
        auto& timers = q->timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(),
                                    [w](const TimerRecord& t) { return t.hwnd == w; }),
                     timers.end());
        auto& posted = q->posted;
        posted.erase(
            std::remove_if(posted.begin(), posted.end(), [w](const MSG& m) { return m.hwnd == w; }),
            posted.end());
        if (q->focus == w)
            q->focus = nullptr;
        if (q->active == w)
            q->active = nullptr;
        if (q->capture == w)
            q->capture = nullptr;
        if (q->leaveTracking == w)
            q->leaveTracking = nullptr;
        if (q->lastMouseWindow == w)
            q->lastMouseWindow = nullptr;
    }
    UnlinkLocked(w);
    w->live = false;
    w->visible = false;
    w->children.clear();
    if (w->wndClass)
        --w->wndClass->windows;
    LiveWindows().erase(w);
    if (w->surface)
    {
        cairo_surface_destroy(w->surface);
        w->surface = nullptr;
    }
}
} // namespace

namespace winlayer
{
std::mutex& Lock()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

ThreadQueue* CurrentQueue()
{
    if (!t_Queue.queue)
    {
        auto* q = new ThreadQueue;
        q->threadId = GetCurrentThreadId();
        t_Queue.queue = q;
        std::lock_guard<std::mutex> lock(g_QueueListMutex);
        QueuesById()[q->threadId] = q;
        AllQueues().push_back(q);
    }
    return t_Queue.queue;
}

ThreadQueue* QueueOfThread(DWORD id)
{
    std::lock_guard<std::mutex> lock(g_QueueListMutex);
    auto it = QueuesById().find(id);
    return it == QueuesById().end() ? nullptr : it->second;
}

bool IsLive(HWND hwnd)
{
    return hwnd && LiveWindows().count(hwnd) && hwnd->live;
}

HWND Checked(HWND hwnd)
{
    if (IsLive(hwnd))
        return hwnd;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

HWND Desktop()
{
    // Made while the library loads (below), never first under the lock.
    static HWND desktop = []
    {
        Guard lock(Lock());
        HWND w = NewRecordLocked(L"#32769", L"", RECT{0, 0, g_DesktopWidth, g_DesktopHeight});
        w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
        w->visible = true;
        w->client = SizeRect(w->rect);
        return w;
    }();
    return desktop;
}

// The desktop is made while the library loads: its first use may come from
// code that already holds the window lock (the paint search of a thread's
// first PeekMessage), and making it there would wait on that same lock.
const HWND g_DesktopAtLoad = Desktop();

void WakeLocked(ThreadQueue* q)
{
    if (!q)
        return;
    ++q->changes;
    q->wake.notify_all();
}

RECT NonClientInsets(DWORD style, DWORD exStyle)
{
    int border = 0;
    if (style & WS_THICKFRAME)
        border = GetSystemMetrics(SM_CXFRAME);
    else if ((exStyle & WS_EX_DLGMODALFRAME) || (style & WS_DLGFRAME))
        border = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        border = GetSystemMetrics(SM_CXBORDER);
    int top = border;
    if ((style & WS_CAPTION) == WS_CAPTION)
        top += GetSystemMetrics(SM_CYCAPTION);
    int edge = 0;
    if (exStyle & WS_EX_CLIENTEDGE)
        edge += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE)
        edge += GetSystemMetrics(SM_CXBORDER);
    return RECT{border + edge, top + edge, border + edge, border + edge};
}

void ComputeClientLocked(HWND w)
{
    const RECT in = NonClientInsets(w->style, w->exStyle);
    const LONG width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    w->client =
        RECT{std::min<LONG>(in.left, width), std::min<LONG>(in.top, height),
             std::max<LONG>(in.left, width - in.right), std::max<LONG>(in.top, height - in.bottom)};
}

HWND RootLocked(HWND hwnd)
{
    HWND w = hwnd;
    while (w && w->parent && w->parent != Desktop())
        w = w->parent;
    return w;
}

POINT ClientOriginScreenLocked(HWND hwnd)
{
    if (!hwnd || hwnd == Desktop())
        return POINT{0, 0};
    const RECT r = WindowRectScreenLocked(hwnd);
    return POINT{r.left + hwnd->client.left, r.top + hwnd->client.top};
}

RECT WindowRectScreenLocked(HWND hwnd)
{
    if (!hwnd)
        return RECT{0, 0, 0, 0};
    if (hwnd == Desktop())
        return RECT{0, 0, g_DesktopWidth, g_DesktopHeight};
    RECT r = hwnd->rect;
    if (hwnd->parent && hwnd->parent != Desktop())
    {
        const POINT o = ClientOriginScreenLocked(hwnd->parent);
        OffsetRect(&r, o.x, o.y);
    }
    return r;
}

bool IsVisibleLocked(HWND hwnd)
{
    for (HWND w = hwnd; w && w != Desktop(); w = w->parent)
        if (!w->visible)
            return false;
    return hwnd != nullptr;
}
} // namespace winlayer

// ---------------------------------------------------------------------------
// Host records.

HWND acHostCreateWindow(const std::wstring& className, const std::wstring& text, RECT rect)
{
    HWND desktop = Desktop();
    Guard lock(Lock());
    HWND w = NewRecordLocked(className, text, rect);
    w->style = WS_POPUP;
    w->parent = desktop;
    w->client = SizeRect(rect);
    desktop->children.insert(desktop->children.begin(), w);
    return w;
}

HWND acHostFindWindow(const std::wstring& className)
{
    Guard lock(Lock());
    for (auto it = CreationOrder().rbegin(); it != CreationOrder().rend(); ++it)
        if (IsLive(*it) && (*it)->className == className)
            return *it;
    return nullptr;
}

HWND acHostMainWindow()
{
    static HWND main = []
    {
        HWND w = acHostCreateWindow(L"AfxFrameOrView", L"Tolvane host",
                                    RECT{0, 0, g_DesktopWidth, g_DesktopHeight});
        Guard lock(Lock());
        w->style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        SetVisibleBitLocked(w, true);
        return w;
    }();
    return main;
}

void acHostSetDesktopSize(LONG width, LONG height)
{
    g_DesktopWidth = width;
    g_DesktopHeight = height;
    HWND d = Desktop();
    Guard lock(Lock());
    d->rect = RECT{0, 0, width, height};
    d->client = d->rect;
}

std::vector<HWND> acHostControlsOf(HWND hwnd)
{
    std::vector<HWND> out;
    Guard lock(Lock());
    if (!IsLive(hwnd))
        return out;
    std::function<void(HWND)> walk = [&](HWND w)
    {
        for (HWND c : w->children)
        {
            out.push_back(c);
            walk(c);
        }
    };
    walk(hwnd);
    return out;
}

// ---------------------------------------------------------------------------
// Classes.

ATOM RegisterClassExW(const WNDCLASSEXW* wc)
{
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpszClassName || !wc->lpfnWndProc ||
        wc->cbClsExtra < 0 || wc->cbWndExtra < 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Guard lock(Lock());
    if (FindClassLocked(wc->lpszClassName))
    {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto* c = new WindowClassRecord;
    c->name = IS_INTRESOURCE(wc->lpszClassName) ? L"" : wc->lpszClassName;
    c->atom = g_NextAtom++;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->clsExtra = wc->cbClsExtra;
    c->wndExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->iconSmall = wc->hIconSm;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    c->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
    c->registered = true;
    Classes().push_back(c);
    return c->atom;
}

ATOM RegisterClassW(const WNDCLASSW* wc)
{
    if (!wc)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXW ex{};
    ex.cbSize = sizeof(ex);
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR name, HINSTANCE)
{
    Guard lock(Lock());
    WindowClassRecord* c = FindClassLocked(name);
    if (!c)
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (c->windows > 0)
    {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    c->registered = false;
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR name, LPWNDCLASSEXW out)
{
    RegisterBuiltInClasses();
    Guard lock(Lock());
    WindowClassRecord* c = FindClassLocked(name);
    if (!c || !out)
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = c->clsExtra;
    out->cbWndExtra = c->wndExtra;
    out->hInstance = c->instance;
    out->hIcon = c->icon;
    out->hIconSm = c->iconSmall;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    out->lpszMenuName = nullptr;
    out->lpszClassName = name;
    return c->atom;
}

BOOL GetClassInfoW(HINSTANCE inst, LPCWSTR name, LPWNDCLASSW out)
{
    WNDCLASSEXW ex{};
    ex.cbSize = sizeof(ex);
    if (!out || !GetClassInfoExW(inst, name, &ex))
        return FALSE;
    out->style = ex.style;
    out->lpfnWndProc = ex.lpfnWndProc;
    out->cbClsExtra = ex.cbClsExtra;
    out->cbWndExtra = ex.cbWndExtra;
    out->hInstance = ex.hInstance;
    out->hIcon = ex.hIcon;
    out->hCursor = ex.hCursor;
    out->hbrBackground = ex.hbrBackground;
    out->lpszMenuName = nullptr;
    out->lpszClassName = name;
    return TRUE;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int max)
{
    Guard lock(Lock());
    if (!Checked(hwnd) || !buffer || max <= 0)
        return 0;
    const std::wstring& name = hwnd->className;
    const int n = std::min<int>(static_cast<int>(name.size()), max - 1);
    std::copy(name.begin(), name.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}

ULONG_PTR GetClassLongPtrW(HWND hwnd, int index)
{
    Guard lock(Lock());
    if (!Checked(hwnd) || !hwnd->wndClass)
        return 0;
    WindowClassRecord* c = hwnd->wndClass;
    switch (index)
    {
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<ULONG_PTR>(c->background);
    case GCLP_HCURSOR:
        return reinterpret_cast<ULONG_PTR>(c->cursor);
    case GCLP_HICON:
        return reinterpret_cast<ULONG_PTR>(c->icon);
    case GCLP_HICONSM:
        return reinterpret_cast<ULONG_PTR>(c->iconSmall);
    case GCLP_HMODULE:
        return reinterpret_cast<ULONG_PTR>(c->instance);
    case GCLP_WNDPROC:
        return reinterpret_cast<ULONG_PTR>(c->proc);
    case GCL_STYLE:
        return c->style;
    case GCL_CBWNDEXTRA:
        return static_cast<ULONG_PTR>(c->wndExtra);
    case GCL_CBCLSEXTRA:
        return static_cast<ULONG_PTR>(c->clsExtra);
    case GCW_ATOM:
        return c->atom;
    default:
        if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c->extra.size())
        {
            ULONG_PTR v;
            std::memcpy(&v, c->extra.data() + index, sizeof(v));
            return v;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    const ULONG_PTR old = GetClassLongPtrW(hwnd, index);
    Guard lock(Lock());
    if (!Checked(hwnd) || !hwnd->wndClass)
        return 0;
    WindowClassRecord* c = hwnd->wndClass;
    switch (index)
    {
    case GCLP_HBRBACKGROUND:
        c->background = reinterpret_cast<HBRUSH>(value);
        break;
    case GCLP_HCURSOR:
        c->cursor = reinterpret_cast<HCURSOR>(value);
        break;
    case GCLP_HICON:
        c->icon = reinterpret_cast<HICON>(value);
        break;
    case GCLP_HICONSM:
        c->iconSmall = reinterpret_cast<HICON>(value);
        break;
    case GCLP_WNDPROC:
        c->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GCL_STYLE:
        c->style = static_cast<UINT>(value);
        break;
    default:
        if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c->extra.size())
            std::memcpy(c->extra.data() + index, &value, sizeof(value));
        break;
    }
    return old;
}

DWORD GetClassLongW(HWND hwnd, int index)
{
    return static_cast<DWORD>(GetClassLongPtrW(hwnd, index));
}

// ---------------------------------------------------------------------------
// Creation and destruction.

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parentArg, HMENU menu, HINSTANCE instance,
                     LPVOID param)
{
    RegisterBuiltInClasses();
    HWND desktop = Desktop();
    ThreadQueue* q = CurrentQueue();
    HWND w = nullptr;
    CREATESTRUCTW cs{};
    {
        Guard lock(Lock());
        WindowClassRecord* c = FindClassLocked(className);
        if (!c)
        {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        HWND parent = nullptr, owner = nullptr;
        if (style & WS_CHILD)
        {
            if (!parentArg || parentArg == HWND_MESSAGE)
            {
                SetLastError(ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
            if (!Checked(parentArg))
                return nullptr;
            parent = parentArg;
        }
        else
        {
            if (parentArg && parentArg != HWND_MESSAGE)
            {
                if (!Checked(parentArg))
                    return nullptr;
                owner = RootLocked(parentArg);
            }
            parent = desktop;
        }
        const bool overlapped = !(style & (WS_CHILD | WS_POPUP));
        if (overlapped)
        {
            style |= WS_CLIPSIBLINGS | WS_CAPTION;
            if (x == CW_USEDEFAULT)
                x = y = 26;
            if (width == CW_USEDEFAULT)
            {
                width = g_DesktopWidth * 3 / 4;
                height = g_DesktopHeight * 3 / 4;
            }
        }
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT)
            width = height = 0;
        if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME) ||
            (exStyle & WS_EX_DLGMODALFRAME))
            exStyle |= WS_EX_WINDOWEDGE;
        const std::wstring text = windowName && !IS_INTRESOURCE(windowName) ? windowName : L"";
        w = NewRecordLocked(c->name, text,
                            RECT{x, y, x + std::max(0, width), y + std::max(0, height)});
        w->wndClass = c;
        ++c->windows;
        w->thread = q;
        w->parent = parent;
        w->owner = owner;
        w->style = style & ~WS_VISIBLE;
        w->exStyle = exStyle;
        w->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
        w->proc = c->proc;
        w->instance = instance;
        w->extra.assign(static_cast<size_t>(c->wndExtra), 0);
        ComputeClientLocked(w);
        if (style & WS_CHILD)
            parent->children.push_back(w); // dialog controls keep their template order
        else
            parent->children.insert(parent->children.begin(), w);
        cs.lpCreateParams = param;
        cs.hInstance = instance;
        cs.hMenu = menu;
        cs.hwndParent = parentArg;
        cs.cx = width;
        cs.cy = height;
        cs.x = x;
        cs.y = y;
        cs.style = static_cast<LONG>(style);
        cs.lpszName = windowName;
        cs.lpszClass = className;
        cs.dwExStyle = exStyle;
    }
    if (!SendMessageW(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)))
    {
        FinishDestroyTree(w);
        return nullptr;
    }
    if (SendMessageW(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)
    {
        DestroyWindow(w);
        return nullptr;
    }
    RECT client{};
    POINT origin{};
    HWND notify = nullptr;
    {
        Guard lock(Lock());
        if (!IsLive(w))
            return nullptr;
        client = SizeRect(w->client);
        origin = POINT{w->rect.left + w->client.left, w->rect.top + w->client.top};
        if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY))
            notify = w->parent;
    }
    SendMessageW(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    SendMessageW(w, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    if (notify)
        SendMessageW(notify, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, LOWORD(w->id)),
                     reinterpret_cast<LPARAM>(w));
    if (style & WS_VISIBLE)
        ShowWindow(w, (style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
    return IsWindow(w) ? w : nullptr;
}

BOOL DestroyWindow(HWND hwnd)
{
    HWND notify = nullptr;
    UINT id = 0;
    std::vector<HWND> owned;
    {
        Guard lock(Lock());
        if (!Checked(hwnd))
            return FALSE;
        if (hwnd == Desktop())
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (hwnd->thread && hwnd->thread != CurrentQueue())
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (hwnd->destroying)
            return TRUE;
        hwnd->destroying = true;
        if ((hwnd->style & WS_CHILD) && !(hwnd->exStyle & WS_EX_NOPARENTNOTIFY))
        {
            notify = hwnd->parent;
            id = LOWORD(hwnd->id);
        }
        for (HWND w : LiveWindows())
            if (w->owner == hwnd)
                owned.push_back(w);
    }
    // Hidden first, so that what lay beneath is painted again.
    if (IsWindowVisible(hwnd))
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND w : owned)
        DestroyWindow(w);
    if (notify)
        SendMessageW(notify, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, id),
                     reinterpret_cast<LPARAM>(hwnd));
    {
        Guard lock(Lock());
        ThreadQueue* q = hwnd->thread;
        if (q && q->capture && (q->capture == hwnd || IsChildLocked(hwnd, q->capture)))
        {
            HWND old = q->capture;
            q->capture = nullptr;
            lock.unlock();
            SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
        }
    }
    {
        Guard lock(Lock());
        ThreadQueue* q = hwnd->thread;
        if (q && q->focus && (q->focus == hwnd || IsChildLocked(hwnd, q->focus)))
            q->focus = nullptr;
        if (q && q->active == hwnd)
            q->active = hwnd->owner && IsLive(hwnd->owner) ? hwnd->owner : nullptr;
    }
    SendDestroyTree(hwnd);
    FinishDestroyTree(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    Guard lock(Lock());
    return IsLive(hwnd) ? TRUE : FALSE;
}

namespace winlayer
{
bool IsChildLocked(HWND parent, HWND hwnd)
{
    if (!parent || !hwnd)
        return false;
    for (HWND w = hwnd; w && (w->style & WS_CHILD); w = w->parent)
        if (w->parent == parent)
            return true;
    return false;
}
} // namespace winlayer

BOOL IsChild(HWND parent, HWND hwnd)
{
    Guard lock(Lock());
    return IsLive(parent) && IsLive(hwnd) && IsChildLocked(parent, hwnd) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// Window data.

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
    Guard lock(Lock());
    if (!Checked(hwnd))
        return 0;
    switch (index)
    {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(hwnd->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(hwnd->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>((hwnd->style & WS_CHILD) ? hwnd->parent : hwnd->owner);
    case GWLP_ID:
        return hwnd->id;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(hwnd->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(hwnd->exStyle));
    case GWLP_USERDATA:
        return hwnd->userData;
    default:
        if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= hwnd->extra.size())
        {
            LONG_PTR v;
            std::memcpy(&v, hwnd->extra.data() + index, sizeof(v));
            return v;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    Guard lock(Lock());
    if (!Checked(hwnd))
        return 0;
    LONG_PTR old = 0;
    switch (index)
    {
    case GWLP_WNDPROC:
        if (!value)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        old = reinterpret_cast<LONG_PTR>(hwnd->proc);
        hwnd->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(hwnd->instance);
        hwnd->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT:
        if (hwnd->style & WS_CHILD)
            return reinterpret_cast<LONG_PTR>(hwnd->parent);
        old = reinterpret_cast<LONG_PTR>(hwnd->owner);
        hwnd->owner = IsLive(reinterpret_cast<HWND>(value))
                          ? RootLocked(reinterpret_cast<HWND>(value))
                          : nullptr;
        return old;
    case GWLP_ID:
        old = hwnd->id;
        hwnd->id = value;
        return old;
    case GWL_STYLE:
    {
        old = static_cast<LONG>(hwnd->style);
        // WS_VISIBLE follows the record; the frame changes with SWP_FRAMECHANGED.
        hwnd->style = static_cast<DWORD>(value);
        hwnd->visible = (hwnd->style & WS_VISIBLE) != 0;
        return old;
    }
    case GWL_EXSTYLE:
        old = static_cast<LONG>(hwnd->exStyle);
        hwnd->exStyle = static_cast<DWORD>(value);
        return old;
    case GWLP_USERDATA:
        old = hwnd->userData;
        hwnd->userData = value;
        return old;
    default:
        if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= hwnd->extra.size())
        {
            std::memcpy(&old, hwnd->extra.data() + index, sizeof(old));
            std::memcpy(hwnd->extra.data() + index, &value, sizeof(value));
            return old;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG GetWindowLongW(HWND hwnd, int index)
{
    if (index >= 0)
    {
        Guard lock(Lock());
        if (!Checked(hwnd))
            return 0;
        if (static_cast<size_t>(index) + sizeof(LONG) > hwnd->extra.size())
        {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG v;
        std::memcpy(&v, hwnd->extra.data() + index, sizeof(v));
        return v;
    }
    return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value)
{
    if (index >= 0)
    {
        Guard lock(Lock());
        if (!Checked(hwnd))
            return 0;
        if (static_cast<size_t>(index) + sizeof(LONG) > hwnd->extra.size())
        {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG old;
        std::memcpy(&old, hwnd->extra.data() + index, sizeof(old));
        std::memcpy(hwnd->extra.data() + index, &value, sizeof(value));
        return old;
    }
    return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data)
{
    Guard lock(Lock());
    if (!Checked(hwnd) || !name)
        return FALSE;
    hwnd->props[IS_INTRESOURCE(name) ? std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : name] =
        data;
    return TRUE;
}

HANDLE GetPropW(HWND hwnd, LPCWSTR name)
{
    Guard lock(Lock());
    if (!Checked(hwnd) || !name)
        return nullptr;
    auto it =
        hwnd->props.find(IS_INTRESOURCE(name) ? std::to_wstring(reinterpret_cast<ULONG_PTR>(name))
                                              : std::wstring(name));
    return it == hwnd->props.end() ? nullptr : it->second;
}

HANDLE RemovePropW(HWND hwnd, LPCWSTR name)
{
    Guard lock(Lock());
    if (!Checked(hwnd) || !name)
        return nullptr;
    auto key = IS_INTRESOURCE(name) ? std::to_wstring(reinterpret_cast<ULONG_PTR>(name))
                                    : std::wstring(name);
    auto it = hwnd->props.find(key);
    if (it == hwnd->props.end())
        return nullptr;
    HANDLE h = it->second;
    hwnd->props.erase(it);
    return h;
}

// ---------------------------------------------------------------------------
// Texts.

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    {
        Guard lock(Lock());
        if (!Checked(hwnd))
            return FALSE;
    }
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE
                                                                                          : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int max)
{
    {
        Guard lock(Lock());
        if (!Checked(hwnd))
        {
            if (buffer && max > 0)
                buffer[0] = 0;
            return 0;
        }
    }
    if (!buffer || max <= 0)
        return 0;
    buffer[0] = 0;
    return static_cast<int>(
        SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd)
{
    {
        Guard lock(Lock());
        if (!Checked(hwnd))
            return 0;
    }
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---------------------------------------------------------------------------
// Relations.

HWND GetParent(HWND hwnd)
{
    Guard lock(Lock());
    if (!Checked(hwnd))
        return nullptr;
    if (hwnd->style & WS_CHILD)
        return hwnd->parent;
    if (hwnd->style & WS_POPUP)
        return hwnd->owner;
    return nullptr;
}

HWND SetParent(HWND child, HWND newParent)
{
    Guard lock(Lock());
    if (!Checked(child))
        return nullptr;
    if (newParent && !Checked(newParent))
        return nullptr;
    HWND old = child->parent;
    UnlinkLocked(child);
    child->parent = newParent ? newParent : Desktop();
    if (child->style & WS_CHILD)
        child->parent->children.push_back(child);
    else
        child->parent->children.insert(child->parent->children.begin(), child);
    return old;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    Guard lock(Lock());
    if (!Checked(hwnd) || hwnd == Desktop())
        return nullptr;
    switch (flags)
    {
    case GA_PARENT:
        return hwnd->parent;
    case GA_ROOT:
        return RootLocked(hwnd);
    case GA_ROOTOWNER:
    {
        HWND w = RootLocked(hwnd);
        while (w->owner && IsLive(w->owner))
            w = RootLocked(w->owner);
        return w;
    }
    default:
        return nullptr;
    }
}

HWND GetWindow(HWND hwnd, UINT cmd)
{
    Guard lock(Lock());
    if (!Checked(hwnd))
        return nullptr;
    const std::vector<HWND>* siblings = hwnd->parent ? &hwnd->parent->children : nullptr;
    switch (cmd)
    {
    case GW_CHILD:
        return hwnd->children.empty() ? nullptr : hwnd->children.front();
    case GW_OWNER:
        return hwnd->owner;
    case GW_HWNDFIRST:
        return siblings && !siblings->empty() ? siblings->front() : nullptr;
    case GW_HWNDLAST:
        return siblings && !siblings->empty() ? siblings->back() : nullptr;
    case GW_HWNDNEXT:
    case GW_HWNDPREV:
    {
        if (!siblings)
            return nullptr;
        auto it = std::find(siblings->begin(), siblings->end(), hwnd);
        if (it == siblings->end())
            return nullptr;
        if (cmd == GW_HWNDNEXT)
            return ++it == siblings->end() ? nullptr : *it;
        return it == siblings->begin() ? nullptr : *(it - 1);
    }
    case GW_ENABLEDPOPUP:
        for (HWND w : Desktop()->children)
            if (w->owner == hwnd && w->visible && !(w->style & WS_DISABLED))
                return w;
        return nullptr;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    return GetWindow(hwnd ? hwnd : Desktop(), GW_CHILD);
}

HWND GetDesktopWindow()
{
    return Desktop();
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName)
{
    Guard lock(Lock());
    for (HWND w : Desktop()->children)
    {
        if (className && !IS_INTRESOURCE(className) && !EqualNoCase(w->className, className))
            continue;
        if (windowName && w->text != windowName)
            continue;
        return w;
    }
    return nullptr;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc)
        return FALSE;
    for (HWND w : acHostControlsOf(parent ? parent : Desktop()))
        if (IsWindow(w) && !proc(w, lParam))
            break;
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    std::vector<HWND> top;
    {
        Guard lock(Lock());
        top = Desktop()->children;
    }
    for (HWND w : top)
        if (IsWindow(w) && !proc(w, lParam))
            break;
    return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam)
{
    std::vector<HWND> top;
    {
        Guard lock(Lock());
        for (HWND w : Desktop()->children)
            if (w->thread && w->thread->threadId == threadId)
                top.push_back(w);
    }
    for (HWND w : top)
        if (IsWindow(w) && !proc(w, lParam))
            break;
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD process)
{
    Guard lock(Lock());
    if (!Checked(hwnd))
        return 0;
    if (process)
        *process = static_cast<DWORD>(getpid());
    return hwnd->thread ? hwnd->thread->threadId : 0;
}

// ---------------------------------------------------------------------------
// Visibility, enabling and position: made on the window's own thread, as the
// messages they send must be.

BOOL IsWindowVisible(HWND hwnd)
{
    Guard lock(Lock());
    return IsLive(hwnd) && IsVisibleLocked(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    Guard lock(Lock());
    return Checked(hwnd) && !(hwnd->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd)
{
    Guard lock(Lock());
    return Checked(hwnd) && (hwnd->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd)
{
    Guard lock(Lock());
    return Checked(hwnd) && (hwnd->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int cmd)
{
    bool wasVisible = false, topLevel = false;
    {
        Guard lock(Lock());
        if (!Checked(hwnd))
            return FALSE;
        if (hwnd->thread && hwnd->thread != CurrentQueue())
        {
            lock.unlock();
            return static_cast<BOOL>(CallOnOwner(hwnd, [=] { return ShowWindow(hwnd, cmd); }));
        }
        wasVisible = hwnd->visible;
        topLevel = !(hwnd->style & WS_CHILD);
    }
    const bool show = cmd != SW_HIDE;
    if (show != wasVisible)
    {
        SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
        flags |= show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, flags);
    }
    if (topLevel && show && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE &&
        cmd != SW_SHOWMINNOACTIVE && IsWindow(hwnd))
        SetActiveWindow(hwnd);
    if (topLevel && !show && wasVisible && GetActiveWindow() == hwnd)
    {
        HWND owner = GetWindow(hwnd, GW_OWNER);
        if (owner && IsWindow(owner))
            SetActiveWindow(owner);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL ShowWindowAsync(HWND hwnd, int cmd)
{
    {
        Guard lock(Lock());
        if (!Checked(hwnd))
            return FALSE;
        if (hwnd->thread && hwnd->thread != CurrentQueue())
        {
            // Queued to the owner; the caller does not wait.
            auto sent = std::make_shared<SentMessage>();
            sent->call = [=] { return static_cast<LRESULT>(ShowWindow(hwnd, cmd)); };
            hwnd->thread->incoming.push_back(sent);
            WakeLocked(hwnd->thread);
            return TRUE;
        }
    }
    ShowWindow(hwnd, cmd);
    return TRUE;
}

BOOL CloseWindow(HWND hwnd)
{
    return ShowWindow(hwnd, SW_MINIMIZE) || IsWindow(hwnd);
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    bool wasDisabled = false;
    {
        Guard lock(Lock());
        if (!Checked(hwnd))
            return FALSE;
        if (hwnd->thread && hwnd->thread != CurrentQueue())
        {
            lock.unlock();
            return static_cast<BOOL>(CallOnOwner(hwnd, [=] { return EnableWindow(hwnd, enable); }));
        }
        wasDisabled = (hwnd->style & WS_DISABLED) != 0;
        if (wasDisabled == !enable)
            return wasDisabled ? TRUE : FALSE;
        if (enable)
            hwnd->style &= ~WS_DISABLED;
        else
            hwnd->style |= WS_DISABLED;
    }
    if (!enable)
    {
        HWND focus = GetFocus();
        if (focus && (focus == hwnd || IsChild(hwnd, focus)))
            SetFocus(nullptr);
        if (GetCapture() == hwnd)
            ReleaseCapture();
    }
    SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    WINDOWPOS pos{hwnd, after, x, y, cx, cy, flags};
    {
        Guard lock(Lock());
        if (!Checked(hwnd))
            return FALSE;
        if (hwnd == Desktop())
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (hwnd->thread && hwnd->thread != CurrentQueue())
        {
            lock.unlock();
            return static_cast<BOOL>(
                CallOnOwner(hwnd, [=] { return SetWindowPos(hwnd, after, x, y, cx, cy, flags); }));
        }
    }
    if (!(flags & SWP_NOSENDCHANGING))
        SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    flags = pos.flags;
    bool moved = false, sized = false, shown = false, hidden = false;
    {
        Guard lock(Lock());
        if (!IsLive(hwnd))
            return FALSE;
        RECT old = hwnd->rect;
        RECT oldScreen = WindowRectScreenLocked(hwnd);
        const bool wasVisible = IsVisibleLocked(hwnd);
        RECT r = old;
        if (!(flags & SWP_NOMOVE))
        {
            OffsetRect(&r, pos.x - r.left, pos.y - r.top);
            moved = r.left != old.left || r.top != old.top;
        }
        if (!(flags & SWP_NOSIZE))
        {
            r.right = r.left + std::max(0, pos.cx);
            r.bottom = r.top + std::max(0, pos.cy);
            sized = (r.right - r.left) != (old.right - old.left) ||
                    (r.bottom - r.top) != (old.bottom - old.top);
        }
        hwnd->rect = r;
        if (flags & SWP_FRAMECHANGED)
        {
            ComputeClientLocked(hwnd);
            hwnd->needsFrame = true;
        }
        else if (sized)
            ComputeClientLocked(hwnd);
        if (!(flags & SWP_NOZORDER) && hwnd->parent)
        {
            auto& siblings = hwnd->parent->children;
            HWND a = pos.hwndInsertAfter;
            if (a == HWND_TOP || a == HWND_TOPMOST || a == HWND_NOTOPMOST || a == HWND_BOTTOM ||
                (IsLive(a) && a->parent == hwnd->parent && a != hwnd))
            {
                siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
                if (a == HWND_BOTTOM)
                    siblings.push_back(hwnd);
                else if (a == HWND_TOP || a == HWND_TOPMOST || a == HWND_NOTOPMOST)
                    siblings.insert(siblings.begin(), hwnd);
                else
                    siblings.insert(std::find(siblings.begin(), siblings.end(), a) + 1, hwnd);
            }
        }
        if ((flags & SWP_SHOWWINDOW) && !hwnd->visible)
        {
            SetVisibleBitLocked(hwnd, true);
            shown = true;
        }
        if ((flags & SWP_HIDEWINDOW) && hwnd->visible)
        {
            SetVisibleBitLocked(hwnd, false);
            hidden = true;
        }
        if (!hwnd->parent || hwnd->parent == Desktop())
        {
            if (hwnd->surface && sized)
                EnsureSurfaceLocked(hwnd);
        }
        const bool nowVisible = IsVisibleLocked(hwnd);
        if (!(flags & SWP_NOREDRAW) || shown || hidden)
        {
            // What the window uncovered in its parent is painted again, and the
            // window itself when it appears, moves or changes size.
            if (wasVisible && (moved || sized || hidden) && hwnd->parent &&
                hwnd->parent != Desktop())
            {
                const POINT o = ClientOriginScreenLocked(hwnd->parent);
                RECT inParent = oldScreen;
                OffsetRect(&inParent, -o.x, -o.y);
                InvalidateLocked(hwnd->parent, &inParent, true, false, false, false);
            }
            if (nowVisible && (moved || sized || shown || (flags & SWP_FRAMECHANGED)))
                InvalidateLocked(hwnd, nullptr, true, true, true, false);
        }
        pos.x = hwnd->rect.left;
        pos.y = hwnd->rect.top;
        pos.cx = hwnd->rect.right - hwnd->rect.left;
        pos.cy = hwnd->rect.bottom - hwnd->rect.top;
        if (!moved)
            pos.flags |= SWP_NOMOVE;
        if (!sized)
            pos.flags |= SWP_NOSIZE;
    }
    SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (!(flags & SWP_NOACTIVATE) && IsWindowVisible(hwnd) &&
        !(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD))
        SetActiveWindow(hwnd);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd)
{
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// ---------------------------------------------------------------------------
// Rectangles and coordinates.

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    Guard lock(Lock());
    if (!Checked(hwnd) || !rect)
        return FALSE;
    *rect = WindowRectScreenLocked(hwnd);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    Guard lock(Lock());
    if (!Checked(hwnd) || !rect)
        return FALSE;
    *rect = SizeRect(hwnd->client);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt)
{
    Guard lock(Lock());
    if (!Checked(hwnd) || !pt)
        return FALSE;
    const POINT o = ClientOriginScreenLocked(hwnd);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt)
{
    Guard lock(Lock());
    if (!Checked(hwnd) || !pt)
        return FALSE;
    const POINT o = ClientOriginScreenLocked(hwnd);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    Guard lock(Lock());
    if ((from && !Checked(from)) || (to && !Checked(to)))
        return 0;
    const POINT a = ClientOriginScreenLocked(from);
    const POINT b = ClientOriginScreenLocked(to);
    const LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i)
    {
        points[i].x += dx;
        points[i].y += dy;
    }
    SetLastError(0);
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

namespace
{
// The deepest visible child of `w` under the screen point (w itself when none).
HWND DeepestAtLocked(HWND w, POINT screen, bool skipDisabled)
{
    for (HWND c : w->children)
    {
        if (!c->visible || !c->live)
            continue;
        if (skipDisabled && (c->style & WS_DISABLED))
            continue;
        const RECT r = WindowRectScreenLocked(c);
        if (PtInRect(&r, screen))
            return DeepestAtLocked(c, screen, skipDisabled);
    }
    return w;
}
} // namespace

HWND WindowFromPoint(POINT pt)
{
    Guard lock(Lock());
    for (HWND w : Desktop()->children)
    {
        if (!w->visible || !w->live || !w->thread)
            continue;
        const RECT r = WindowRectScreenLocked(w);
        if (PtInRect(&r, pt))
            return DeepestAtLocked(w, pt, false);
    }
    return Desktop();
}

HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags)
{
    Guard lock(Lock());
    if (!Checked(parent))
        return nullptr;
    const POINT o = ClientOriginScreenLocked(parent);
    POINT screen{pt.x + o.x, pt.y + o.y};
    const RECT client{o.x, o.y, o.x + parent->client.right - parent->client.left,
                      o.y + parent->client.bottom - parent->client.top};
    if (!PtInRect(&client, screen))
        return nullptr;
    for (HWND c : parent->children)
    {
        if ((flags & CWP_SKIPINVISIBLE) && !c->visible)
            continue;
        if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED))
            continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT))
            continue;
        const RECT r = WindowRectScreenLocked(c);
        if (PtInRect(&r, screen))
            return c;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt)
{
    return ChildWindowFromPointEx(parent, pt, CWP_ALL);
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    const RECT in = NonClientInsets(style, exStyle);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

BOOL SetRect(LPRECT r, int l, int t, int rr, int b)
{
    if (!r)
        return FALSE;
    *r = RECT{l, t, rr, b};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT r)
{
    return SetRect(r, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT dst, const RECT* src)
{
    if (!dst || !src)
        return FALSE;
    *dst = *src;
    return TRUE;
}

BOOL InflateRect(LPRECT r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}

BOOL OffsetRect(LPRECT r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* r)
{
    return !r || r->right <= r->left || r->bottom <= r->top;
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

BOOL PtInRect(const RECT* r, POINT pt)
{
    return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r))
    {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    if (IsRectEmpty(a))
        *dst = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
    else if (IsRectEmpty(b))
        *dst = *a;
    else
        *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                    std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    return !IsRectEmpty(dst);
}

BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    RECT r = *a;
    RECT i;
    if (IntersectRect(&i, a, b))
    {
        if (i.top == r.top && i.bottom == r.bottom)
        {
            if (i.left == r.left)
                r.left = i.right;
            else if (i.right == r.right)
                r.right = i.left;
        }
        else if (i.left == r.left && i.right == r.right)
        {
            if (i.top == r.top)
                r.top = i.bottom;
            else if (i.bottom == r.bottom)
                r.bottom = i.top;
        }
    }
    *dst = IsRectEmpty(&r) ? RECT{0, 0, 0, 0} : r;
    return !IsRectEmpty(dst);
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long p = static_cast<long long>(number) * numerator;
    long long q = (std::llabs(p) + std::llabs(static_cast<long long>(denominator)) / 2) /
                  std::llabs(static_cast<long long>(denominator));
    if ((p < 0) != (denominator < 0))
        q = -q;
    if (q > INT32_MAX || q < INT32_MIN)
        return -1;
    return static_cast<int>(q);
}
