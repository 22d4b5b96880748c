// The window framework: message maps with alternate maps and chaining,
// reflection of a child's notifications to its CWindowImpl subclass,
// CDialogImpl ending with its EndDialog value, subclassing and its undoing.
#include <gtest/gtest.h>

#include <vector>

#include "support/dialog_template.h"
#include "win/host_windows.h"

namespace
{
const UINT kNotifyCode = 0x8000;

// A child control subclassed by the framework: sees what its parent reflects.
class CReflectedChild : public CWindowImpl<CReflectedChild>
{
public:
    std::vector<UINT> seen;
    BEGIN_MSG_MAP(CReflectedChild)
    REFLECTED_NOTIFY_CODE_HANDLER(kNotifyCode, OnNotify)
    REFLECTED_COMMAND_CODE_HANDLER(5, OnCommand)
    MESSAGE_HANDLER(WM_USER + 3, OnOwn)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    LRESULT OnNotify(int, LPNMHDR hdr, BOOL&)
    {
        seen.push_back(OCM_NOTIFY);
        return hdr->idFrom == 9 ? 123 : 0;
    }
    LRESULT OnCommand(WORD code, WORD id, HWND, BOOL&)
    {
        seen.push_back(OCM_COMMAND);
        return id + code;
    }
    LRESULT OnOwn(UINT, WPARAM, LPARAM, BOOL& handled)
    {
        seen.push_back(WM_USER + 3);
        handled = FALSE; // falls through to the window's own procedure
        return 0;
    }
};

int g_ChildOwnCalls = 0;
LRESULT CALLBACK ChildOwnProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER + 3)
        ++g_ChildOwnCalls;
    return DefWindowProcW(h, m, w, l);
}

class CReflectingParent
    : public CWindowImpl<CReflectingParent, CWindow, CWinTraits<WS_POPUP | WS_VISIBLE>>
{
public:
    int altCalls = 0;
    BEGIN_MSG_MAP(CReflectingParent)
    REFLECT_NOTIFICATIONS()
    ALT_MSG_MAP(1)
    MESSAGE_HANDLER(WM_USER + 9, OnAlt)
    END_MSG_MAP()
    LRESULT OnAlt(UINT, WPARAM, LPARAM, BOOL&)
    {
        ++altCalls;
        return 9;
    }
};

class CTestDlg : public CDialogImpl<CTestDlg>
{
public:
    enum
    {
        IDD = 555
    };
    int finalMessages = 0;
    BEGIN_MSG_MAP(CTestDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInit)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    END_MSG_MAP()
    LRESULT OnInit(UINT, WPARAM, LPARAM, BOOL&)
    {
        PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        return TRUE;
    }
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&)
    {
        EndDialog(41);
        return 0;
    }
    void OnFinalMessage(HWND) override { ++finalMessages; }
};
} // namespace

TEST(Framework, ParentReflectsNotificationsToTheSubclassedChild)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = ChildOwnProc;
    wc.lpszClassName = L"WinTestChildOwn";
    RegisterClassW(&wc);
    CReflectingParent parent;
    RECT rc{0, 0, 100, 100};
    ASSERT_TRUE(parent.Create(nullptr, rc));
    HWND childWnd = CreateWindowExW(0, L"WinTestChildOwn", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                    parent, reinterpret_cast<HMENU>(9), nullptr, nullptr);
    CReflectedChild child;
    ASSERT_TRUE(child.SubclassWindow(childWnd));
    NMHDR hdr{childWnd, 9, kNotifyCode};
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 9, reinterpret_cast<LPARAM>(&hdr)), 123);
    EXPECT_EQ(parent.SendMessage(WM_COMMAND, MAKEWPARAM(9, 5), reinterpret_cast<LPARAM>(childWnd)),
              14);
    // An unhandled reflected message reaches the control's default procedure.
    EXPECT_EQ(parent.SendMessage(WM_COMMAND, MAKEWPARAM(9, 6), reinterpret_cast<LPARAM>(childWnd)),
              0);
    ::SendMessageW(childWnd, WM_USER + 3, 0, 0);
    const std::vector<UINT> expected = {OCM_NOTIFY, OCM_COMMAND, WM_USER + 3};
    EXPECT_EQ(child.seen, expected);
    EXPECT_EQ(g_ChildOwnCalls, 1) << "unhandled messages reach the subclassed procedure";
    LRESULT alt = 0;
    EXPECT_TRUE(parent.ProcessWindowMessage(parent, WM_USER + 9, 0, 0, alt, 1));
    EXPECT_EQ(alt, 9);
    EXPECT_FALSE(parent.ProcessWindowMessage(parent, WM_USER + 9, 0, 0, alt, 0));
    EXPECT_EQ(child.UnsubclassWindow(), childWnd);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(childWnd, GWLP_WNDPROC)), ChildOwnProc);
    parent.DestroyWindow();
    EXPECT_EQ(parent.m_hWnd, nullptr) << "the final message clears the handle";
}

TEST(Framework, DialogImplEndsWithItsValue)
{
    const auto tmpl = DialogTemplateBuilder(WS_POPUP | WS_CAPTION | DS_CENTER, 0, 0, 80, 40, L"Dlg")
                          .Font(8, L"MS Shell Dlg")
                          .Build();
    CTestDlg dlg;
    // What DoModal does with a template of the module, here from memory.
    AtlAddCreateWndData(&dlg);
    const INT_PTR r =
        DialogBoxIndirectParamW(nullptr, AsTemplate(tmpl), nullptr, CTestDlg::StartDialogProc, 0);
    AtlExtractCreateWndData();
    EXPECT_EQ(r, 41);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.finalMessages, 1);
}
