// Windows: creation and destruction order, window data, geometry, destroyed
// handles, invalidation and WM_PAINT.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/host_windows.h"

namespace
{
std::vector<std::pair<HWND, UINT>> g_Log;

LRESULT CALLBACK LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE || msg == WM_DESTROY || msg == WM_NCDESTROY || msg == WM_PAINT ||
        msg == WM_SIZE || msg == WM_MOVE)
        g_Log.emplace_back(hwnd, msg);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

RECT g_PaintRect;
int g_Paints = 0;
LRESULT CALLBACK PaintProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT)
    {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        g_PaintRect = ps.rcPaint;
        ++g_Paints;
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterOnce(const wchar_t* name, WNDPROC proc)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&wc);
}

HWND Popup(const wchar_t* cls, RECT r, DWORD style = WS_POPUP | WS_VISIBLE)
{
    return CreateWindowExW(0, cls, L"top", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           nullptr, nullptr, nullptr, nullptr);
}

void Pump()
{
    acHostPumpUntilIdle();
}
} // namespace

TEST(WindowClasses, NamesAreCaseInsensitiveAndRegisteredOnce)
{
    RegisterOnce(L"WinTestLog", LoggingProc);
    WNDCLASSW wc{};
    wc.lpfnWndProc = LoggingProc;
    wc.lpszClassName = L"WINTESTLOG";
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    HWND w = CreateWindowExW(0, L"wintestlog", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_TRUE(w);
    EXPECT_FALSE(UnregisterClassW(L"WinTestLog", nullptr)) << "a class with windows stays";
    DestroyWindow(w);
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST(WindowLifetime, DestroyGoesParentFirstThenNcDestroyChildrenFirst)
{
    RegisterOnce(L"WinTestLog", LoggingProc);
    HWND parent = Popup(L"WinTestLog", RECT{0, 0, 100, 100});
    HWND child = CreateWindowExW(0, L"WinTestLog", L"", WS_CHILD | WS_VISIBLE, 1, 1, 5, 5, parent,
                                 reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_TRUE(child);
    g_Log.clear();
    ASSERT_TRUE(DestroyWindow(parent));
    const std::vector<std::pair<HWND, UINT>> expected = {
        {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
    EXPECT_EQ(g_Log, expected);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
}

TEST(WindowLifetime, DestroyedHandlesFailWithInvalidWindowHandle)
{
    RegisterOnce(L"WinTestLog", LoggingProc);
    HWND w = Popup(L"WinTestLog", RECT{0, 0, 10, 10});
    DestroyWindow(w);
    RECT r{};
    POINT pt{};
    wchar_t text[8] = L"x";
    struct Case
    {
        const char* call;
        bool result;
    };
    const Case cases[] = {
        {"GetWindowRect", GetWindowRect(w, &r) != 0},
        {"GetClientRect", GetClientRect(w, &r) != 0},
        {"SetWindowTextW", SetWindowTextW(w, L"a") != 0},
        {"GetWindowTextW", GetWindowTextW(w, text, 8) != 0},
        {"ShowWindow", ShowWindow(w, SW_SHOW) != 0},
        {"EnableWindow", EnableWindow(w, FALSE) != 0},
        {"DestroyWindow", DestroyWindow(w) != 0},
        {"PostMessageW", PostMessageW(w, WM_USER, 0, 0) != 0},
        {"SendMessageW", SendMessageW(w, WM_GETTEXTLENGTH, 0, 0) != 0},
        {"SetWindowPos", SetWindowPos(w, nullptr, 0, 0, 1, 1, 0) != 0},
        {"InvalidateRect", InvalidateRect(w, nullptr, TRUE) != 0},
        {"ClientToScreen", ClientToScreen(w, &pt) != 0},
        {"GetWindowLongPtrW", GetWindowLongPtrW(w, GWL_STYLE) != 0},
        {"GetDlgItem", GetDlgItem(w, 1) != nullptr},
        {"GetParent", GetParent(w) != nullptr},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(c.result) << c.call;
    SetLastError(0);
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_FALSE(GetWindowRect(w, &r));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(text[0], L'\0');
}

TEST(WindowData, LongsTextsAndRelations)
{
    RegisterOnce(L"WinTestLog", LoggingProc);
    HWND owner = Popup(L"WinTestLog", RECT{0, 0, 50, 50});
    HWND popup = CreateWindowExW(WS_EX_TOOLWINDOW, L"WinTestLog", L"caption", WS_POPUP, 0, 0, 20,
                                 20, owner, nullptr, nullptr, nullptr);
    HWND a = CreateWindowExW(0, L"WinTestLog", L"", WS_CHILD, 0, 0, 5, 5, owner,
                             reinterpret_cast<HMENU>(11), nullptr, nullptr);
    HWND b = CreateWindowExW(0, L"WinTestLog", L"", WS_CHILD, 0, 0, 5, 5, owner,
                             reinterpret_cast<HMENU>(12), nullptr, nullptr);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    EXPECT_EQ(GetParent(popup), owner) << "a popup's parent is its owner";
    EXPECT_EQ(GetAncestor(popup, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetParent(a), owner);
    EXPECT_EQ(GetWindow(owner, GW_CHILD), a) << "children in creation order";
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
    EXPECT_EQ(GetDlgItem(owner, 12), b);
    EXPECT_EQ(GetDlgCtrlID(a), 11);
    EXPECT_TRUE(IsChild(owner, b));
    EXPECT_FALSE(IsChild(owner, popup));
    EXPECT_EQ(GetWindowLongPtrW(popup, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);
    EXPECT_EQ(SetWindowLongPtrW(a, GWLP_USERDATA, 42), 0);
    EXPECT_EQ(GetWindowLongPtrW(a, GWLP_USERDATA), 42);
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(a, 0), 0) << "no extra bytes";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    wchar_t text[4];
    EXPECT_EQ(GetWindowTextLengthW(popup), 7);
    EXPECT_EQ(GetWindowTextW(popup, text, 4), 3) << "cut to the buffer";
    EXPECT_EQ(std::wstring(text), L"cap");
    SetWindowTextW(popup, L"new");
    EXPECT_EQ(GetWindowTextLengthW(popup), 3);
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(popup)) << "owned windows go with their owner";
}

TEST(WindowGeometry, ChildRectanglesFollowTheParentAndMapPoints)
{
    RegisterOnce(L"WinTestLog", LoggingProc);
    HWND top = Popup(L"WinTestLog", RECT{100, 50, 400, 250}, WS_POPUP | WS_VISIBLE | WS_CAPTION);
    RECT client{};
    GetClientRect(top, &client);
    RECT adjusted{0, 0, client.right, client.bottom};
    AdjustWindowRectEx(&adjusted, WS_POPUP | WS_CAPTION, FALSE, 0);
    EXPECT_EQ(adjusted.right - adjusted.left, 300);
    EXPECT_EQ(adjusted.bottom - adjusted.top, 200);
    HWND child = CreateWindowExW(0, L"WinTestLog", L"", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, top,
                                 nullptr, nullptr, nullptr);
    POINT origin{0, 0};
    ClientToScreen(top, &origin);
    RECT r{};
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, origin.x + 10);
    EXPECT_EQ(r.top, origin.y + 20);
    EXPECT_EQ(r.right - r.left, 30);
    POINT p{5, 6};
    MapWindowPoints(child, top, &p, 1);
    EXPECT_EQ(p.x, 15);
    EXPECT_EQ(p.y, 26);
    g_Log.clear();
    MoveWindow(top, 0, 0, 300, 200, TRUE);
    GetWindowRect(child, &r);
    ClientToScreen(top, &(origin = POINT{0, 0}));
    EXPECT_EQ(r.left, origin.x + 10) << "children move with their parent";
    EXPECT_TRUE(std::find(g_Log.begin(), g_Log.end(),
                          std::make_pair(top, static_cast<UINT>(WM_MOVE))) != g_Log.end());
    POINT inChild{r.left + 1, r.top + 1};
    EXPECT_EQ(WindowFromPoint(inChild), child);
    POINT clientPoint{11, 21};
    EXPECT_EQ(ChildWindowFromPoint(top, clientPoint), child);
    DestroyWindow(top);
}

TEST(WindowPaint, InvalidationGivesOnePaintWithTheUnionOfTheRectangles)
{
    RegisterOnce(L"WinTestPaint", PaintProc);
    HWND w = Popup(L"WinTestPaint", RECT{0, 0, 200, 100});
    Pump();
    g_Paints = 0;
    RECT a{10, 10, 20, 20}, b{50, 30, 60, 40};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, TRUE);
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
    Pump();
    EXPECT_EQ(g_Paints, 1);
    EXPECT_EQ(g_PaintRect.left, 10);
    EXPECT_EQ(g_PaintRect.top, 10);
    EXPECT_EQ(g_PaintRect.right, 60);
    EXPECT_EQ(g_PaintRect.bottom, 40);
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
    ValidateRect(w, nullptr);
    RECT outside{300, 300, 400, 400};
    InvalidateRect(w, &outside, TRUE);
    Pump();
    EXPECT_EQ(g_Paints, 1) << "nothing of the window was invalid";
    ShowWindow(w, SW_HIDE);
    InvalidateRect(w, nullptr, TRUE);
    Pump();
    EXPECT_EQ(g_Paints, 1) << "a hidden window is not painted";
    DestroyWindow(w);
}

TEST(WindowPaint, ParentsPaintBeforeChildren)
{
    RegisterOnce(L"WinTestLog", LoggingProc);
    HWND top = Popup(L"WinTestLog", RECT{0, 0, 100, 100});
    HWND child = CreateWindowExW(0, L"WinTestLog", L"", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, top,
                                 nullptr, nullptr, nullptr);
    Pump();
    g_Log.clear();
    InvalidateRect(top, nullptr, TRUE);
    Pump();
    std::vector<HWND> painted;
    for (auto& e : g_Log)
        if (e.second == WM_PAINT)
            painted.push_back(e.first);
    const std::vector<HWND> expected = {top, child};
    EXPECT_EQ(painted, expected);
    DestroyWindow(top);
}
