// The default window procedure: texts, fonts and icons, closing, hit
// testing, the cursor, erasing with the class brush, printing, the frame and
// caption, activation, sizes after a move, control colours.
#include <algorithm>
#include <cstring>

#include "win/window_internal.h"

using namespace winlayer;

namespace
{
HBRUSH ClassBrush(HWND hwnd)
{
    HBRUSH b = reinterpret_cast<HBRUSH>(GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND));
    const ULONG_PTR v = reinterpret_cast<ULONG_PTR>(b);
    // COLOR_x + 1 stands for the system colour's brush.
    if (v > 0 && v <= COLOR_MENUBAR + 1)
        return GetSysColorBrush(static_cast<int>(v - 1));
    return b;
}
} // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_NCCREATE:
    {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
        {
            Guard lock(Lock());
            if (IsLive(hwnd))
                hwnd->text = cs->lpszName;
        }
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SETTEXT:
    {
        bool caption = false;
        {
            Guard lock(Lock());
            if (!IsLive(hwnd))
                return FALSE;
            hwnd->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
            caption = (hwnd->style & WS_CAPTION) == WS_CAPTION;
        }
        if (caption)
            DrawNonClient(hwnd);
        return TRUE;
    }
    case WM_GETTEXT:
    {
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        if (!out || wParam == 0)
            return 0;
        Guard lock(Lock());
        if (!IsLive(hwnd))
            return 0;
        const size_t n = std::min<size_t>(hwnd->text.size(), static_cast<size_t>(wParam) - 1);
        std::copy(hwnd->text.begin(), hwnd->text.begin() + static_cast<std::ptrdiff_t>(n), out);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
    {
        Guard lock(Lock());
        return IsLive(hwnd) ? static_cast<LRESULT>(hwnd->text.size()) : 0;
    }
    case WM_SETFONT:
    {
        {
            Guard lock(Lock());
            if (IsLive(hwnd))
                hwnd->font = reinterpret_cast<HFONT>(wParam);
        }
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_GETFONT:
    {
        Guard lock(Lock());
        return IsLive(hwnd) ? reinterpret_cast<LRESULT>(hwnd->font) : 0;
    }
    case WM_SETICON:
    case WM_GETICON:
    {
        Guard lock(Lock());
        if (!IsLive(hwnd))
            return 0;
        const int which = wParam == ICON_BIG ? 1 : 0;
        HICON old = hwnd->icons[which];
        if (msg == WM_SETICON)
            hwnd->icons[which] = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_NCHITTEST:
    {
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        Guard lock(Lock());
        if (!IsLive(hwnd))
            return HTNOWHERE;
        const RECT wr = WindowRectScreenLocked(hwnd);
        if (!PtInRect(&wr, pt))
            return HTNOWHERE;
        const POINT o = ClientOriginScreenLocked(hwnd);
        const RECT cr{o.x, o.y, o.x + hwnd->client.right - hwnd->client.left,
                      o.y + hwnd->client.bottom - hwnd->client.top};
        if (PtInRect(&cr, pt))
            return HTCLIENT;
        if ((hwnd->style & WS_CAPTION) == WS_CAPTION && pt.y < cr.top && pt.x >= cr.left &&
            pt.x < cr.right)
        {
            const int ch = GetSystemMetrics(SM_CYCAPTION);
            if ((hwnd->style & WS_SYSMENU) && pt.x >= cr.right - ch)
                return HTCLOSE;
            return HTCAPTION;
        }
        return HTBORDER;
    }
    case WM_SETCURSOR:
    {
        // A parent may set the cursor for its children first.
        HWND parent = nullptr;
        HCURSOR cursor = nullptr;
        {
            Guard lock(Lock());
            if (!IsLive(hwnd))
                return FALSE;
            if (hwnd->style & WS_CHILD)
                parent = hwnd->parent;
            cursor = hwnd->wndClass ? hwnd->wndClass->cursor : nullptr;
        }
        if (parent && SendMessageW(parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        const short hit = static_cast<short>(LOWORD(lParam));
        if (hit == HTCLIENT)
        {
            SetCursor(cursor);
            return TRUE;
        }
        if (hit != HTERROR)
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return FALSE;
    }
    case WM_ERASEBKGND:
    {
        HBRUSH brush = ClassBrush(hwnd);
        if (!brush || !wParam)
            return 0;
        RECT r{};
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
        return 1;
    }
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        if (BeginPaint(hwnd, &ps))
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCPAINT:
        DrawNonClient(hwnd);
        return 0;
    case WM_NCACTIVATE:
        DrawNonClient(hwnd);
        return TRUE;
    case WM_PRINT:
    {
        HDC dc = reinterpret_cast<HDC>(wParam);
        if ((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd))
            return 0;
        if (lParam & PRF_ERASEBKGND)
            SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        if (lParam & PRF_CLIENT)
            SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), lParam);
        return 0;
    }
    case WM_PRINTCLIENT:
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(hwnd);
        return 0;
    case WM_MOUSEACTIVATE:
    {
        HWND parent = GetAncestor(hwnd, GA_PARENT);
        if ((GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) && parent)
            if (LRESULT r = SendMessageW(parent, WM_MOUSEACTIVATE, wParam, lParam))
                return r;
        return MA_ACTIVATE;
    }
    case WM_WINDOWPOSCHANGED:
    {
        auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!pos)
            return 0;
        RECT client{};
        POINT origin{};
        {
            Guard lock(Lock());
            if (!IsLive(hwnd))
                return 0;
            client = RECT{0, 0, hwnd->client.right - hwnd->client.left,
                          hwnd->client.bottom - hwnd->client.top};
            origin = POINT{hwnd->rect.left + hwnd->client.left, hwnd->rect.top + hwnd->client.top};
        }
        if (!(pos->flags & SWP_NOSIZE))
            SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        if (!(pos->flags & SWP_NOMOVE))
            SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
        return 0;
    }
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCLOSE)
            SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
    case WM_CANCELMODE:
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    {
        HWND parent = GetAncestor(hwnd, GA_PARENT);
        if ((GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) && parent)
            return SendMessageW(parent, msg, wParam, lParam);
        return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    {
        HDC dc = reinterpret_cast<HDC>(wParam);
        const bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
        SetTextColor(dc, SysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, SysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_3DFACE));
    }
    case WM_QUERYUISTATE:
    case WM_GETDLGCODE:
    case WM_NOTIFYFORMAT:
        return msg == WM_NOTIFYFORMAT ? 2 /* NFR_UNICODE */ : 0;
    case WM_QUERYDRAGICON:
    {
        Guard lock(Lock());
        return IsLive(hwnd) && hwnd->wndClass ? reinterpret_cast<LRESULT>(hwnd->wndClass->icon) : 0;
    }
    default:
        return 0;
    }
}
