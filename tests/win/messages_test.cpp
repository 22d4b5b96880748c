// Queues across threads: a send from another thread waits for the owner to
// take it, posts never wait, timers fire on the owner's loop, WM_QUIT ends
// GetMessage, focus and capture notifications.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "win/host_windows.h"

namespace
{
std::atomic<std::thread::id> g_ProcThread;
std::atomic<int> g_Received{0};
std::atomic<int> g_Timers{0};
std::atomic<std::thread::id> g_TimerThread;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_USER + 1)
    {
        g_ProcThread = std::this_thread::get_id();
        ++g_Received;
        return static_cast<LRESULT>(wParam * 2);
    }
    if (msg == WM_TIMER)
    {
        g_TimerThread = std::this_thread::get_id();
        ++g_Timers;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeWindow()
{
    static bool registered = []
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = L"WinTestMessages";
        return RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowExW(0, L"WinTestMessages", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr);
}
} // namespace

TEST(CrossThreadSend, CompletesOnlyAfterTheOwnerTakesItInItsLoop)
{
    HWND w = MakeWindow();
    g_Received = 0;
    std::atomic<bool> returned{false};
    std::atomic<LRESULT> result{0};
    std::thread sender(
        [&]
        {
            result = SendMessageW(w, WM_USER + 1, 21, 0);
            returned = true;
        });
    // The owner does not pump: the sender stays blocked whatever the time.
    for (int i = 0; i < 50; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_FALSE(returned.load());
        ASSERT_EQ(g_Received.load(), 0);
    }
    // GetMessage takes the sent message on the owner's thread; it returns the
    // posted message that lets the loop come back.
    std::thread poster(
        [&]
        {
            while (!g_Received)
                std::this_thread::yield();
            PostMessageW(w, WM_USER + 2, 0, 0);
        });
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    sender.join();
    poster.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(g_ProcThread.load(), std::this_thread::get_id());
    DestroyWindow(w);
}

TEST(CrossThreadSend, PeekMessageAlsoAnswersWaitingSenders)
{
    HWND w = MakeWindow();
    g_Received = 0;
    std::thread sender([&] { SendMessageW(w, WM_USER + 1, 1, 0); });
    while (!g_Received)
    {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        std::this_thread::yield();
    }
    sender.join();
    EXPECT_EQ(g_ProcThread.load(), std::this_thread::get_id());
    DestroyWindow(w);
}

TEST(CrossThreadSend, WindowsOfOtherThreadsChangeOnTheirOwnThread)
{
    HWND w = MakeWindow();
    std::atomic<bool> done{false};
    std::thread worker(
        [&]
        {
            // A worker sets the text and hides the window: the owner does it.
            SetWindowTextW(w, L"from worker");
            EnableWindow(w, FALSE);
            InvalidateRect(w, nullptr, TRUE); // never waits
            EXPECT_FALSE(DestroyWindow(w));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
            done = true;
        });
    while (!done)
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        std::this_thread::yield();
    }
    worker.join();
    wchar_t text[32];
    GetWindowTextW(w, text, 32);
    EXPECT_EQ(std::wstring(text), L"from worker");
    EXPECT_FALSE(IsWindowEnabled(w));
    DestroyWindow(w);
}

TEST(PostMessage, NeverWaitsAndKeepsOrder)
{
    HWND w = MakeWindow();
    std::thread poster(
        [&]
        {
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(PostMessageW(w, WM_USER + 10 + i, 0, 0));
        });
    poster.join(); // returned without the owner pumping
    MSG msg;
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 10 + i));
        EXPECT_EQ(msg.hwnd, w);
    }
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(w);
}

TEST(ThreadMessages, PostThreadMessageAndQuit)
{
    DWORD id = 0;
    std::atomic<bool> ready{false};
    std::atomic<UINT> got{0};
    std::atomic<int> exitCode{0};
    std::thread loop(
        [&]
        {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE); // makes the queue
            id = GetCurrentThreadId();
            ready = true;
            while (GetMessageW(&msg, nullptr, 0, 0))
            {
                got = msg.message;
                EXPECT_EQ(msg.hwnd, nullptr);
                PostQuitMessage(7);
            }
            exitCode = static_cast<int>(msg.wParam);
        });
    while (!ready)
        std::this_thread::yield();
    EXPECT_TRUE(PostThreadMessageW(id, WM_APP + 1, 0, 0));
    loop.join();
    EXPECT_EQ(got.load(), static_cast<UINT>(WM_APP + 1));
    EXPECT_EQ(exitCode.load(), 7);
    EXPECT_FALSE(PostThreadMessageW(0x7fffffff, WM_APP, 0, 0));
}

TEST(Timers, FireOnTheOwnerThreadUntilKilled)
{
    HWND w = MakeWindow();
    g_Timers = 0;
    ASSERT_EQ(SetTimer(w, 5, 10, nullptr), 5u);
    std::thread other([&] { EXPECT_EQ(SetTimer(w, 6, 10, nullptr), 0u) << "not its thread"; });
    other.join();
    MSG msg;
    while (g_Timers < 3 && GetMessageW(&msg, nullptr, 0, 0))
    {
        if (msg.message == WM_TIMER)
            EXPECT_EQ(msg.wParam, 5u);
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(g_TimerThread.load(), std::this_thread::get_id());
    EXPECT_TRUE(KillTimer(w, 5));
    EXPECT_FALSE(KillTimer(w, 5));
    DestroyWindow(w);
}

TEST(FocusAndCapture, NotifyTheWindowsConcerned)
{
    static std::vector<std::pair<HWND, UINT>> log;
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT
    {
        if (m == WM_SETFOCUS || m == WM_KILLFOCUS || m == WM_CAPTURECHANGED)
            log.emplace_back(h, m);
        return DefWindowProcW(h, m, wp, lp);
    };
    wc.lpszClassName = L"WinTestFocus";
    RegisterClassW(&wc);
    HWND top = CreateWindowExW(0, L"WinTestFocus", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                               nullptr, nullptr, nullptr, nullptr);
    HWND a = CreateWindowExW(0, L"WinTestFocus", L"", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, top,
                             nullptr, nullptr, nullptr);
    HWND b = CreateWindowExW(0, L"WinTestFocus", L"", WS_CHILD | WS_VISIBLE, 5, 0, 5, 5, top,
                             nullptr, nullptr, nullptr);
    SetFocus(a);
    log.clear();
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    SetCapture(a);
    SetCapture(b);
    ReleaseCapture();
    const std::vector<std::pair<HWND, UINT>> expected = {
        {a, WM_KILLFOCUS}, {b, WM_SETFOCUS}, {a, WM_CAPTURECHANGED}, {b, WM_CAPTURECHANGED}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(GetCapture(), nullptr);
    std::thread other(
        [&]
        {
            EXPECT_EQ(GetFocus(), nullptr) << "focus is per thread";
            EXPECT_EQ(SetFocus(a), nullptr);
        });
    other.join();
    EnableWindow(b, FALSE);
    EXPECT_EQ(GetFocus(), nullptr) << "a disabled window loses the focus";
    DestroyWindow(top);
}
