// Per-thread message queues: sent messages (direct on the window's thread,
// queued to it from other threads with the sender waiting for the reply),
// posted and thread messages, WM_QUIT, WM_PAINT and WM_TIMER generated when the
// queue is otherwise empty, and the framework's window thunks.
#include <algorithm>
#include <map>
#include <unordered_map>

#include "win/window_internal.h"

using namespace winlayer;

// The framework's thunk: a value that stands for a procedure bound to an
// object. The window layer calls proc((HWND)object, ...) where the platform's
// executable thunk would jump.
struct AtlThunkData_t
{
    void* proc = nullptr;
    size_t object = 0;
    bool live = true;
};

namespace
{
std::mutex g_ThunkMutex;
std::unordered_map<const void*, AtlThunkData_t*>& Thunks()
{
    static auto* thunks = new std::unordered_map<const void*, AtlThunkData_t*>;
    return *thunks;
}

bool InRange(UINT message, UINT min, UINT max)
{
    if (min == 0 && max == 0)
        return true;
    return message >= min && message <= max;
}

bool MatchesWindow(HWND msgWindow, HWND filter)
{
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(-1))
        return msgWindow == nullptr;
    return msgWindow == filter || IsChildLocked(filter, msgWindow);
}

std::chrono::steady_clock::time_point Now()
{
    return std::chrono::steady_clock::now();
}

// Takes the next message for the filter; false when none is waiting (and
// `wait` is off) or, with `wait`, never.
bool NextMessage(MSG* out, HWND filter, UINT min, UINT max, UINT remove, bool wait)
{
    ThreadQueue* q = CurrentQueue();
    Guard lock(Lock());
    for (;;)
    {
        if (ReceiveSentLocked(lock, q))
            continue;
        for (auto it = q->posted.begin(); it != q->posted.end(); ++it)
        {
            if (!InRange(it->message, min, max) || !MatchesWindow(it->hwnd, filter))
                continue;
            *out = *it;
            if (remove & PM_REMOVE)
                q->posted.erase(it);
            q->lastMsg = *out;
            return true;
        }
        if (q->quit && InRange(WM_QUIT, min, max))
        {
            *out = MSG{};
            out->message = WM_QUIT;
            out->wParam = static_cast<WPARAM>(q->quitCode);
            if (remove & PM_REMOVE)
                q->quit = false;
            return true;
        }
        HWND paint = nullptr;
        if (InRange(WM_PAINT, min, max) && FindPaintWindowLocked(q, filter, &paint))
        {
            *out = MSG{};
            out->hwnd = paint;
            out->message = WM_PAINT;
            out->time = GetTickCount();
            q->lastMsg = *out;
            return true;
        }
        const auto now = Now();
        if (InRange(WM_TIMER, min, max))
        {
            TimerRecord* due = nullptr;
            for (auto& t : q->timers)
                if (t.due <= now && MatchesWindow(t.hwnd, filter) && (!due || t.due < due->due))
                    due = &t;
            if (due)
            {
                *out = MSG{};
                out->hwnd = due->hwnd;
                out->message = WM_TIMER;
                out->wParam = due->id;
                out->lParam = reinterpret_cast<LPARAM>(due->proc);
                out->time = GetTickCount();
                if (remove & PM_REMOVE)
                {
                    due->due = now + std::chrono::milliseconds(due->elapse);
                    due->taken = now;
                }
                q->lastMsg = *out;
                return true;
            }
        }
        if (!wait)
            return false;
        if (!q->modalDialogs.empty() || q->capture)
        {
            lock.unlock();
            const bool ran = DialogIdleScript(q);
            lock.lock();
            if (ran)
                continue;
        }
        auto next = std::chrono::steady_clock::time_point::max();
        for (auto& t : q->timers)
            next = std::min(next, t.due);
        const unsigned seen = q->changes;
        if (next == std::chrono::steady_clock::time_point::max())
            q->wake.wait(lock, [&] { return q->changes != seen; });
        else
            q->wake.wait_until(lock, next, [&] { return q->changes != seen; });
    }
}
} // namespace

// ---------------------------------------------------------------------------
// Thunks.

AtlThunkData_t* AtlThunk_AllocateData()
{
    auto* t = new AtlThunkData_t;
    std::lock_guard<std::mutex> lock(g_ThunkMutex);
    Thunks()[t] = t;
    return t;
}

void AtlThunk_InitData(AtlThunkData_t* thunk, void* proc, size_t firstParameter)
{
    if (!thunk)
        return;
    std::lock_guard<std::mutex> lock(g_ThunkMutex);
    thunk->proc = proc;
    thunk->object = firstParameter;
    thunk->live = true;
}

WNDPROC AtlThunk_DataToCode(AtlThunkData_t* thunk)
{
    return reinterpret_cast<WNDPROC>(thunk);
}

void AtlThunk_FreeData(AtlThunkData_t* thunk)
{
    // The memory stays: a window that still holds the code calls the default
    // procedure instead of a freed object.
    if (!thunk)
        return;
    std::lock_guard<std::mutex> lock(g_ThunkMutex);
    thunk->live = false;
}

namespace winlayer
{
LRESULT InvokeProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!proc)
        return 0;
    void* target = nullptr;
    size_t object = 0;
    bool isThunk = false, live = false;
    {
        std::lock_guard<std::mutex> lock(g_ThunkMutex);
        auto it = Thunks().find(reinterpret_cast<const void*>(proc));
        if (it != Thunks().end())
        {
            isThunk = true;
            live = it->second->live;
            target = it->second->proc;
            object = it->second->object;
        }
    }
    if (!isThunk)
        return proc(hwnd, message, wParam, lParam);
    if (!live || !target)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return reinterpret_cast<WNDPROC>(target)(reinterpret_cast<HWND>(object), message, wParam,
                                             lParam);
}

bool ReceiveSentLocked(Guard& lock, ThreadQueue* q)
{
    if (q->incoming.empty())
        return false;
    while (!q->incoming.empty())
    {
        std::shared_ptr<SentMessage> sent = q->incoming.front();
        q->incoming.pop_front();
        WNDPROC proc = IsLive(sent->hwnd) ? sent->hwnd->proc : nullptr;
        ++q->inSend;
        lock.unlock();
        LRESULT result = 0;
        if (sent->call)
            result = sent->call();
        else if (proc)
            result = InvokeProc(proc, sent->hwnd, sent->message, sent->wParam, sent->lParam);
        lock.lock();
        --q->inSend;
        sent->result = result;
        sent->done = true;
        if (sent->sender)
            WakeLocked(sent->sender);
    }
    return true;
}

LRESULT CallOnOwner(HWND hwnd, std::function<LRESULT()> call)
{
    ThreadQueue* q = CurrentQueue();
    Guard lock(Lock());
    if (!IsLive(hwnd))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    ThreadQueue* owner = hwnd->thread;
    if (!owner || owner == q)
    {
        lock.unlock();
        return call();
    }
    if (!owner->alive)
        return 0;
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->call = std::move(call);
    sent->sender = q;
    owner->incoming.push_back(sent);
    WakeLocked(owner);
    while (!sent->done)
    {
        if (ReceiveSentLocked(lock, q))
            continue;
        const unsigned seen = q->changes;
        q->wake.wait(lock, [&] { return sent->done || q->changes != seen; });
    }
    return sent->result;
}
} // namespace winlayer

// ---------------------------------------------------------------------------
// Sending and posting.

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ThreadQueue* q = CurrentQueue();
    Guard lock(Lock());
    if (!Checked(hwnd))
        return 0;
    ThreadQueue* owner = hwnd->thread;
    if (!owner || owner == q)
    {
        WNDPROC proc = hwnd->proc;
        lock.unlock();
        return InvokeProc(proc, hwnd, message, wParam, lParam);
    }
    if (!owner->alive)
        return 0;
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->sender = q;
    owner->incoming.push_back(sent);
    WakeLocked(owner);
    // While waiting, this thread still answers what others send to it.
    while (!sent->done)
    {
        if (ReceiveSentLocked(lock, q))
            continue;
        const unsigned seen = q->changes;
        q->wake.wait(lock, [&] { return sent->done || q->changes != seen; });
    }
    return sent->result;
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT,
                            DWORD_PTR* result)
{
    if (!IsWindow(hwnd))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const LRESULT r = SendMessageW(hwnd, message, wParam, lParam);
    if (result)
        *result = static_cast<DWORD_PTR>(r);
    return 1;
}

BOOL SendNotifyMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ThreadQueue* q = CurrentQueue();
    {
        Guard lock(Lock());
        if (!Checked(hwnd))
            return FALSE;
        ThreadQueue* owner = hwnd->thread;
        if (owner && owner != q)
        {
            if (!owner->alive)
                return FALSE;
            auto sent = std::make_shared<SentMessage>();
            sent->hwnd = hwnd;
            sent->message = message;
            sent->wParam = wParam;
            sent->lParam = lParam;
            owner->incoming.push_back(sent);
            WakeLocked(owner);
            return TRUE;
        }
    }
    SendMessageW(hwnd, message, wParam, lParam);
    return TRUE;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!hwnd)
        return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
    const POINT pt = CursorPoint();
    Guard lock(Lock());
    if (!Checked(hwnd))
        return FALSE;
    ThreadQueue* owner = hwnd->thread;
    if (!owner || !owner->alive)
        return TRUE; // a window of no thread takes posted messages and drops them
    MSG m{hwnd, message, wParam, lParam, GetTickCount(), pt};
    owner->posted.push_back(m);
    WakeLocked(owner);
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    ThreadQueue* target =
        threadId == GetCurrentThreadId() ? CurrentQueue() : QueueOfThread(threadId);
    Guard lock(Lock());
    if (!target || !target->alive)
    {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    MSG m{nullptr, message, wParam, lParam, GetTickCount(), POINT{0, 0}};
    target->posted.push_back(m);
    WakeLocked(target);
    return TRUE;
}

void PostQuitMessage(int code)
{
    ThreadQueue* q = CurrentQueue();
    Guard lock(Lock());
    q->quit = true;
    q->quitCode = code;
    WakeLocked(q);
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT min, UINT max)
{
    if (!msg)
        return -1;
    if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    NextMessage(msg, hwnd, min, max, PM_REMOVE, true);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT min, UINT max, UINT remove)
{
    if (!msg)
        return FALSE;
    return NextMessage(msg, hwnd, min, max, remove, false) ? TRUE : FALSE;
}

BOOL WaitMessage()
{
    ThreadQueue* q = CurrentQueue();
    Guard lock(Lock());
    for (;;)
    {
        if (ReceiveSentLocked(lock, q))
            continue;
        HWND paint = nullptr;
        const auto now = Now();
        bool timerDue = false;
        auto next = std::chrono::steady_clock::time_point::max();
        for (auto& t : q->timers)
        {
            timerDue = timerDue || t.due <= now;
            next = std::min(next, t.due);
        }
        if (!q->posted.empty() || q->quit || timerDue || FindPaintWindowLocked(q, nullptr, &paint))
            return TRUE;
        if (!q->modalDialogs.empty() || q->capture)
        {
            lock.unlock();
            const bool ran = DialogIdleScript(q);
            lock.lock();
            if (ran)
                continue;
        }
        const unsigned seen = q->changes;
        if (next == std::chrono::steady_clock::time_point::max())
            q->wake.wait(lock, [&] { return q->changes != seen; });
        else
            q->wake.wait_until(lock, next, [&] { return q->changes != seen; });
    }
}

DWORD GetQueueStatus(UINT flags)
{
    ThreadQueue* q = CurrentQueue();
    Guard lock(Lock());
    DWORD status = 0;
    if (!q->posted.empty())
        status |= QS_POSTMESSAGE;
    if (!q->incoming.empty())
        status |= QS_SENDMESSAGE;
    HWND paint = nullptr;
    if (FindPaintWindowLocked(q, nullptr, &paint))
        status |= QS_PAINT;
    const auto now = Now();
    for (auto& t : q->timers)
        if (t.due <= now)
            status |= QS_TIMER;
    status &= flags;
    return MAKELONG(status, status);
}

BOOL InSendMessage()
{
    ThreadQueue* q = CurrentQueue();
    Guard lock(Lock());
    return q->inSend > 0 ? TRUE : FALSE;
}

DWORD InSendMessageEx(LPVOID)
{
    return InSendMessage() ? ISMEX_SEND : ISMEX_NOSEND;
}

BOOL ReplyMessage(LRESULT)
{
    return InSendMessage();
}

DWORD GetMessageTime()
{
    ThreadQueue* q = CurrentQueue();
    Guard lock(Lock());
    return q->lastMsg.time;
}

DWORD GetMessagePos()
{
    ThreadQueue* q = CurrentQueue();
    Guard lock(Lock());
    return static_cast<DWORD>(
        MAKELONG(static_cast<WORD>(q->lastMsg.pt.x), static_cast<WORD>(q->lastMsg.pt.y)));
}

UINT RegisterWindowMessageW(LPCWSTR name)
{
    static std::mutex mutex;
    static auto* names = new std::map<std::wstring, UINT>;
    if (!name || !*name)
        return 0;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = names->find(name);
    if (it != names->end())
        return it->second;
    const UINT id = 0xC000 + static_cast<UINT>(names->size());
    (*names)[name] = id;
    return id;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return InvokeProc(proc, hwnd, message, wParam, lParam);
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    const UINT vk = static_cast<UINT>(msg->wParam);
    wchar_t c = 0;
    if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_SPACE ||
        (vk >= '0' && vk <= '9'))
        c = static_cast<wchar_t>(vk);
    else if (vk >= 'A' && vk <= 'Z')
        c = static_cast<wchar_t>((GetKeyState(VK_SHIFT) & 0x8000) ? vk : vk - 'A' + 'a');
    if (!c)
        return TRUE;
    Guard lock(Lock());
    if (!IsLive(msg->hwnd) || !msg->hwnd->thread)
        return TRUE;
    MSG m{msg->hwnd,
          msg->message == WM_KEYDOWN ? static_cast<UINT>(WM_CHAR) : static_cast<UINT>(WM_SYSCHAR),
          static_cast<WPARAM>(c),
          msg->lParam,
          msg->time,
          msg->pt};
    // The character comes next, before anything posted later.
    msg->hwnd->thread->posted.push_front(m);
    WakeLocked(msg->hwnd->thread);
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam)
    {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    WNDPROC proc = nullptr;
    {
        Guard lock(Lock());
        if (!Checked(msg->hwnd))
            return 0;
        if (msg->hwnd->thread && msg->hwnd->thread != CurrentQueue())
            return 0;
        proc = msg->hwnd->proc;
    }
    return InvokeProc(proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// ---------------------------------------------------------------------------
// Timers.

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    ThreadQueue* q = CurrentQueue();
    Guard lock(Lock());
    if (hwnd)
    {
        if (!Checked(hwnd))
            return 0;
        if (hwnd->thread != q)
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    else
    {
        static UINT_PTR nextThreadTimer = 0x7F00;
        id = ++nextThreadTimer;
    }
    elapse = std::max<UINT>(elapse, 10);
    const auto due = Now() + std::chrono::milliseconds(elapse);
    for (auto& t : q->timers)
        if (t.hwnd == hwnd && t.id == id)
        {
            t.elapse = elapse;
            t.proc = proc;
            t.due = due;
            WakeLocked(q);
            return id ? id : 1;
        }
    q->timers.push_back(TimerRecord{hwnd, id, elapse, proc, due});
    WakeLocked(q);
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    ThreadQueue* q = CurrentQueue();
    Guard lock(Lock());
    auto& timers = q->timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const TimerRecord& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end())
        return FALSE;
    timers.erase(it);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Host pumping.

void acHostPumpUntilIdle()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        bool handled = false;
        const std::vector<HWND> dialogs = acHostModalDialogs();
        for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
            if (IsWindow(*it) && IsDialogMessageW(*it, &msg))
            {
                handled = true;
                break;
            }
        if (!handled)
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}
