// Dialogs from in-memory templates: modal results, Escape, Enter on the
// default button, WM_CLOSE, Tab order, pixel rectangles from dialog units.
#include <gtest/gtest.h>

#include <vector>

#include "support/dialog_template.h"
#include "win/host_windows.h"

namespace
{
const DWORD kDefPush = 0x00000001; // the push-button type bit of a default button

// A minimal push button of the test's own: tells the dialog manager what it
// is and clicks on the left button's release.
LRESULT CALLBACK TestButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_GETDLGCODE:
        return (GetWindowLongPtrW(hwnd, GWL_STYLE) & kDefPush) ? DLGC_DEFPUSHBUTTON | DLGC_BUTTON
                                                               : DLGC_UNDEFPUSHBUTTON | DLGC_BUTTON;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case WM_LBUTTONUP:
        SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), 0),
                     reinterpret_cast<LPARAM>(hwnd));
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

void RegisterTestButton()
{
    static bool done = []
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = TestButtonProc;
        wc.lpszClassName = L"TestButton";
        return RegisterClassW(&wc) != 0;
    }();
    ASSERT_TRUE(done);
}

// Ends with the id of any command; records what it saw.
struct Seen
{
    std::vector<int> commands;
    HWND initFocus = nullptr;
    HWND focusAfterInit = nullptr;
    std::vector<int> tabOrder;
    LPARAM param = 0;
};
Seen* g_Seen = nullptr;

INT_PTR CALLBACK EndOnCommand(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG)
    {
        g_Seen->initFocus = reinterpret_cast<HWND>(wParam);
        g_Seen->param = lParam;
        return TRUE;
    }
    if (msg == WM_COMMAND)
    {
        g_Seen->commands.push_back(LOWORD(wParam));
        EndDialog(dlg, LOWORD(wParam) == 2 ? 2 : 100 + LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

std::vector<BYTE> ThreeButtons(bool defaultSecond)
{
    return DialogTemplateBuilder(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0,
                                 0, 120, 60, L"Test")
        .Font(8, L"MS Shell Dlg")
        .Control(L"TestButton", 10, L"&First", WS_VISIBLE | WS_TABSTOP, 5, 5, 40, 14)
        .Control(L"TestButton", 11, L"Second",
                 WS_VISIBLE | WS_TABSTOP | (defaultSecond ? kDefPush : 0), 5, 25, 40, 14)
        .Control(L"TestButton", 12, L"Hidden", WS_TABSTOP, 50, 5, 40, 14)
        .Control(L"TestButton", 13, L"Third", WS_VISIBLE | WS_TABSTOP, 50, 25, 40, 14)
        .Build();
}

// Runs a modal dialog whose first idle moment posts `keys` to it.
INT_PTR RunWithKeys(const std::vector<BYTE>& tmpl, std::vector<UINT> keys, Seen& seen)
{
    g_Seen = &seen;
    static std::vector<UINT> pending;
    pending = keys;
    static DLGPROC inner = EndOnCommand;
    DLGPROC proc = [](HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR
    {
        if (msg == WM_INITDIALOG)
        {
            const INT_PTR r = inner(dlg, msg, wParam, lParam);
            SetTimer(dlg, 1, 10, nullptr);
            return r;
        }
        if (msg == WM_TIMER)
        {
            KillTimer(dlg, 1);
            g_Seen->focusAfterInit = GetFocus();
            for (UINT k : pending)
            {
                acHostKeyInput(k, true);
                acHostKeyInput(k, false);
                if (k == VK_TAB)
                {
                    // Record the focus after each Tab once the loop has handled it.
                    PostMessageW(dlg, WM_APP, 0, 0);
                }
            }
            return TRUE;
        }
        if (msg == WM_APP)
        {
            g_Seen->tabOrder.push_back(GetDlgCtrlID(GetFocus()));
            return TRUE;
        }
        return inner(dlg, msg, wParam, lParam);
    };
    return DialogBoxIndirectParamW(nullptr, AsTemplate(tmpl), nullptr, proc, 77);
}
} // namespace

TEST(ModalDialog, EndDialogValueIsTheResultAndEscapeGivesCancel)
{
    RegisterTestButton();
    const auto tmpl = ThreeButtons(true);
    Seen seen;
    EXPECT_EQ(RunWithKeys(tmpl, {VK_ESCAPE}, seen), 2);
    EXPECT_EQ(seen.commands, std::vector<int>{IDCANCEL});
    EXPECT_EQ(seen.param, 77);
    Seen enter;
    EXPECT_EQ(RunWithKeys(tmpl, {VK_TAB, VK_TAB, VK_TAB, VK_RETURN}, enter), 100 + 10)
        << "Enter presses the focused push button";
}

TEST(ModalDialog, EnterPressesTheDefaultButtonWhenNoButtonHasTheFocus)
{
    RegisterTestButton();
    // Focus on a window that is not a button: a dialog whose WM_INITDIALOG
    // returns TRUE puts the focus on the first tab stop, a button; so give
    // the dialog an extra static-like control with the tab stop first.
    static bool reg = []
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"TestField";
        return RegisterClassW(&wc) != 0;
    }();
    ASSERT_TRUE(reg);
    const auto tmpl =
        DialogTemplateBuilder(WS_POPUP | WS_CAPTION | DS_CENTER, 0, 0, 100, 50, L"T")
            .Font(8, L"MS Shell Dlg")
            .Control(L"TestField", 20, L"", WS_VISIBLE | WS_TABSTOP, 2, 2, 30, 10)
            .Control(L"TestButton", 21, L"Plain", WS_VISIBLE | WS_TABSTOP, 2, 20, 30, 10)
            .Control(L"TestButton", 22, L"Default", WS_VISIBLE | WS_TABSTOP | kDefPush, 40, 20, 30,
                     10)
            .Build();
    Seen seen;
    EXPECT_EQ(RunWithKeys(tmpl, {VK_RETURN}, seen), 100 + 22);
    EXPECT_EQ(seen.focusAfterInit, seen.initFocus);
    ASSERT_TRUE(seen.initFocus);
}

TEST(ModalDialog, TabVisitsVisibleTabStopsInTemplateOrderAndWraps)
{
    RegisterTestButton();
    const auto tmpl = ThreeButtons(false);
    Seen seen;
    EXPECT_EQ(RunWithKeys(tmpl, {VK_TAB, VK_TAB, VK_TAB, VK_ESCAPE}, seen), 2);
    ASSERT_TRUE(seen.initFocus);
    EXPECT_EQ(seen.focusAfterInit, seen.initFocus)
        << "WM_INITDIALOG TRUE focuses the first tab stop";
    // From 10: 11, then 13 (12 is hidden), then back to 10.
    const std::vector<int> expected = {11, 13, 10};
    EXPECT_EQ(seen.tabOrder, expected);
}

TEST(ModalDialog, CloseBecomesCancelAndTheOwnerIsDisabledMeanwhile)
{
    RegisterTestButton();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"TestOwner";
    RegisterClassW(&wc);
    HWND owner = CreateWindowExW(0, L"TestOwner", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300,
                                 nullptr, nullptr, nullptr, nullptr);
    static HWND s_Owner;
    static BOOL s_OwnerEnabledInside;
    s_Owner = owner;
    const auto tmpl = ThreeButtons(false);
    Seen seen;
    g_Seen = &seen;
    const INT_PTR r = DialogBoxIndirectParamW(
        nullptr, AsTemplate(tmpl), owner,
        [](HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR
        {
            if (msg == WM_INITDIALOG)
            {
                PostMessageW(dlg, WM_CLOSE, 0, 0);
                return TRUE;
            }
            if (msg == WM_COMMAND)
                s_OwnerEnabledInside = IsWindowEnabled(s_Owner);
            return EndOnCommand(dlg, msg, wParam, lParam);
        },
        0);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(seen.commands, std::vector<int>{IDCANCEL});
    EXPECT_FALSE(s_OwnerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner)) << "enabled again afterwards";
    DestroyWindow(owner);
}

TEST(DialogTemplate, ControlsGetPixelRectanglesFromTheFontsBaseUnits)
{
    RegisterTestButton();
    WNDCLASSW existing{};
    if (!GetClassInfoW(nullptr, L"Static", &existing))
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"Static";
        RegisterClassW(&wc);
    }
    const auto tmpl =
        DialogTemplateBuilder(WS_POPUP | WS_CAPTION, 10, 10, 178, 132, L"Units")
            .Font(8, L"MS Shell Dlg")
            .Control(L"TestButton", 1005, L"EXIT", WS_VISIBLE | WS_TABSTOP, 117, 74, 51, 17)
            .Control(0x0082, 1019, L"", WS_VISIBLE, 104, 0, 1, 97)
            .Build();
    HWND dlg = CreateDialogIndirectParamW(
        nullptr, AsTemplate(tmpl), nullptr,
        [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG; }, 0);
    ASSERT_TRUE(dlg);
    // Base units measured independently from the same font.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(dlg, WM_GETFONT, 0, 0));
    HDC dc = GetDC(nullptr);
    SIZE size{};
    if (!font || !dc || !GetTextExtentPoint32W(dc, L"x", 1, &size))
    {
        if (dc)
            ReleaseDC(nullptr, dc);
        DestroyWindow(dlg);
        GTEST_SKIP() << "fonts are not measurable in this build";
    }
    HGDIOBJ old = SelectObject(dc, font);
    GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const int bx = (size.cx / 26 + 1) / 2, by = size.cy;
    HWND exit = GetDlgItem(dlg, 1005);
    ASSERT_TRUE(exit);
    RECT r{};
    GetWindowRect(exit, &r);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, MulDiv(117, bx, 4));
    EXPECT_EQ(r.top, MulDiv(74, by, 8));
    EXPECT_EQ(r.right - r.left, MulDiv(51, bx, 4));
    EXPECT_EQ(r.bottom - r.top, MulDiv(17, by, 8));
    RECT client{};
    GetClientRect(dlg, &client);
    EXPECT_EQ(client.right, MulDiv(178, bx, 4));
    EXPECT_EQ(client.bottom, MulDiv(132, by, 8));
    RECT mapped{117, 74, 168, 91};
    ASSERT_TRUE(MapDialogRect(dlg, &mapped));
    EXPECT_EQ(mapped.left, r.left);
    wchar_t cls[16];
    GetClassNameW(GetDlgItem(dlg, 1019), cls, 16);
    EXPECT_EQ(std::wstring(cls), L"Static") << "class atom 0x0082";
    GetClassNameW(dlg, cls, 16);
    EXPECT_EQ(std::wstring(cls), L"#32770");
    DestroyWindow(dlg);
}

TEST(DialogTemplate, DamagedTemplatesFailWithoutCrashing)
{
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(999), nullptr, EndOnCommand, 0), -1)
        << "no such resource";
    HWND dlg = CreateDialogIndirectParamW(nullptr, nullptr, nullptr, EndOnCommand, 0);
    EXPECT_EQ(dlg, nullptr);
}
