// A small application for the host program: its command SHOWDLG shows a
// modal dialog from an in-memory template whose buttons print what happens,
// so that the host's dialog script lines can be watched from outside. The
// dialog has a 50 ms timer that prints its ticks, and a thread that watches the
// cursor as a dialog's hover does: when the cursor is in the dialog's lower
// left corner it posts, and the dialog paints that corner red.
#include <atomic>
#include <thread>
#include <vector>

#include "arx.h"
#include "rx/command_line.h"
#include "support/dialog_template.h"
#include "win.h"

namespace
{
LRESULT CALLBACK ScriptButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_GETDLGCODE:
        return DLGC_UNDEFPUSHBUTTON;
    case WM_LBUTTONUP:
        SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), 0),
                     reinterpret_cast<LPARAM>(hwnd));
        return 0;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

std::thread g_Worker;
std::thread g_Watcher;
std::atomic<bool> g_StopWatching{false};
const RECT kHotCorner = {0, 60, 40, 90};
const UINT kCursorInCorner = WM_APP + 1;

void Watch(HWND dlg)
{
    bool inside = false;
    while (!g_StopWatching)
    {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(dlg, &p);
        const bool now = PtInRect(&kHotCorner, p) != FALSE;
        if (now && !inside)
            PostMessageW(dlg, kCursorInCorner, 0, 0);
        inside = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

INT_PTR CALLBACK ScriptDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_INITDIALOG:
        SetTimer(dlg, 1, 50, nullptr);
        g_StopWatching = false;
        g_Watcher = std::thread(Watch, dlg);
        return TRUE;
    case WM_TIMER:
        acutPrintf(L"\ntick");
        return TRUE;
    case kCursorInCorner:
    {
        HDC dc = GetDC(dlg);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &kHotCorner, red);
        DeleteObject(red);
        ReleaseDC(dlg, dc);
        return TRUE;
    }
    case WM_MOUSEMOVE:
        acutPrintf(L"\nmouse %d %d", GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return TRUE;
    case WM_APP:
        acutPrintf(L"\nworker done");
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam))
        {
        case 10:
            acutPrintf(L"\npressed 10");
            return TRUE;
        case 12:
            // A worker that reports back through the queue after a while.
            g_Worker = std::thread(
                [dlg]
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    PostMessageW(dlg, WM_APP, 0, 0);
                });
            g_Worker.detach();
            return TRUE;
        case 11:
        case IDCANCEL:
            EndDialog(dlg, LOWORD(wParam));
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

void ShowDialog()
{
    static bool registered = []
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ScriptButtonProc;
        wc.lpszClassName = L"ScriptButton";
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    const std::vector<BYTE> tmpl =
        DialogTemplateBuilder(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, 0,
                              120, 60, L"Script dialog")
            .Font(8, L"MS Shell Dlg")
            .Control(L"ScriptButton", 10, L"&Press me", WS_VISIBLE | WS_TABSTOP, 5, 5, 50, 14)
            .Control(L"ScriptButton", 12, L"Work", WS_VISIBLE | WS_TABSTOP, 5, 25, 50, 14)
            .Control(L"ScriptButton", 11, L"Done", WS_VISIBLE | WS_TABSTOP, 65, 5, 50, 14)
            .Control(L"ScriptButton", 13, L"Disabled", WS_VISIBLE | WS_DISABLED, 65, 25, 50, 14)
            .Build();
    const INT_PTR result =
        DialogBoxIndirectParamW(nullptr, AsTemplate(tmpl), GetActiveWindow(), ScriptDialogProc, 0);
    g_StopWatching = true;
    if (g_Watcher.joinable())
        g_Watcher.join();
    acutPrintf(L"\nended %d\n", static_cast<int>(result));
}
} // namespace

ACRX_DEFINE_API_VERSION()

extern "C" __attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode
acrxEntryPoint(AcRx::AppMsgCode msg, void* appId)
{
    if (msg == AcRx::kInitAppMsg)
    {
        acrxDynamicLinker->unlockApplication(appId);
        acedRegCmds->addCommand(L"WINTEST", L"SHOWDLG", L"SHOWDLG", ACRX_CMD_MODAL, ShowDialog);
    }
    else if (msg == AcRx::kUnloadAppMsg)
        acedRegCmds->removeGroup(L"WINTEST");
    return AcRx::kRetOK;
}
