// Internals of the window manager shared by its translation units: the lock,
// classes, thread queues, dialog records and the helpers that call window
// procedures. Host-side only.
#pragma once
#include <cairo.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/gdi_surface.h"
#include "win/host_windows.h"

struct WindowClassRecord
{
    std::wstring name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::vector<unsigned char> extra;
    int windows = 0;
    bool registered = false;
};

// A message sent to a window of another thread, or a call the owner thread
// must make itself; the sender waits until `done`.
struct SentMessage
{
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::function<LRESULT()> call;
    LRESULT result = 0;
    bool done = false;
    ThreadQueue* sender = nullptr;
};

struct TimerRecord
{
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    std::chrono::steady_clock::time_point due;
    // When the thread last took this timer's WM_TIMER; the epoch until then.
    std::chrono::steady_clock::time_point taken{};
};

struct ThreadQueue
{
    DWORD threadId = 0;
    bool alive = true;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> incoming;
    std::condition_variable wake;
    unsigned changes = 0; // bumped on every new message or paint, for WaitMessage
    bool quit = false;
    int quitCode = 0;
    std::vector<TimerRecord> timers;
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    HWND leaveTracking = nullptr; // TrackMouseEvent(TME_LEAVE)
    HWND lastMouseWindow = nullptr;
    std::vector<HWND> modalDialogs;
    // When the dialog script last ran a line on this thread.
    std::chrono::steady_clock::time_point scriptLineAt{};
    int inSend = 0; // handling a message another thread sent
    MSG lastMsg{};
    // Double clicks.
    HWND lastDownWindow = nullptr;
    UINT lastDownMessage = 0;
    std::chrono::steady_clock::time_point lastDownTime{};
    POINT lastDownPoint{0, 0};
};

struct DialogRecord
{
    DLGPROC proc = nullptr;
    HFONT font = nullptr;
    bool ownsFont = false;
    int baseX = 0;
    int baseY = 0;
    int defId = 0;
    bool hasDefId = false;
    std::atomic<bool> ended{false};
    bool modal = false;
    std::atomic<INT_PTR> result{0};
    HWND lastFocus = nullptr;
    bool scriptIdleSeen = false;
    std::vector<int> baselineThreads;
};

namespace winlayer
{
std::mutex& Lock();
using Guard = std::unique_lock<std::mutex>;

// The calling thread's queue (created on first use).
ThreadQueue* CurrentQueue();
// A live window, or null with ERROR_INVALID_WINDOW_HANDLE set. Lock held.
HWND Checked(HWND hwnd);
bool IsLive(HWND hwnd); // lock held
HWND Desktop();
void WakeLocked(ThreadQueue* q);

// Calls a window procedure (or a framework thunk) without the lock.
LRESULT InvokeProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Runs `call` on the thread of `hwnd`: directly on that thread, else queued to
// it with the caller waiting until it has run. 0 when the thread is gone.
LRESULT CallOnOwner(HWND hwnd, std::function<LRESULT()> call);
// Handles the messages other threads sent to this one. Lock held; released
// while a procedure runs. True when any was handled.
bool ReceiveSentLocked(Guard& lock, ThreadQueue* q);

// Geometry (lock held).
RECT WindowRectScreenLocked(HWND hwnd);
POINT ClientOriginScreenLocked(HWND hwnd);
RECT NonClientInsets(DWORD style, DWORD exStyle);
bool IsVisibleLocked(HWND hwnd);
HWND RootLocked(HWND hwnd);
bool IsChildLocked(HWND parent, HWND hwnd);
ThreadQueue* QueueOfThread(DWORD id);
void ComputeClientLocked(HWND w);

// Painting.
void InvalidateLocked(HWND hwnd, const RECT* rect, bool erase, bool frame, bool allChildren,
                      bool noChildren);
bool FindPaintWindowLocked(ThreadQueue* q, HWND filter, HWND* out);
void EnsureSurfaceLocked(HWND root);
void DrawNonClient(HWND hwnd);
void PaintNowRecursive(HWND hwnd, bool children);

// System colours.
COLORREF SysColor(int index);

// Dialogs.
LRESULT DefDlgProcImpl(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool DialogIdleScript(ThreadQueue* q);

// Key state of the (single) keyboard.
void SetKeyDown(UINT vk, bool down);
// The cursor as the layer itself reads it; GetCursorPos is the callers' read.
POINT CursorPoint();
// How often each system thread (by its id) has called GetCursorPos, so that
// the script can tell when a thread that polls the cursor has looked again.
std::map<int, unsigned long> CursorReads();
} // namespace winlayer
