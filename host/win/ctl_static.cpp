// The "Static" class: text labels, filled and framed rectangles and etched
// lines.
#include <string>

#include "win/ctl_control.h"

namespace ctl
{
namespace
{

struct StaticState
{
    HFONT font = nullptr;
};

StateStore<StaticState> g_Statics;

bool IsTextType(DWORD type)
{
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE ||
           type == SS_LEFTNOWORDWRAP;
}

std::wstring TextOf(HWND hwnd)
{
    int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    length = GetWindowTextW(hwnd, &text[0], length + 1);
    text.resize(static_cast<size_t>(length > 0 ? length : 0));
    return text;
}

UINT TextFormat(DWORD style)
{
    DWORD type = style & SS_TYPEMASK;
    UINT format = DT_EXPANDTABS;
    switch (type)
    {
    case SS_CENTER:
        format |= DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format |= DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
        format |= DT_LEFT | DT_SINGLELINE;
        break;
    default:
        format |= DT_LEFT | DT_WORDBREAK;
        break;
    }
    // Vertical centring applies to one line of text only.
    if (style & SS_CENTERIMAGE)
        format = (format & ~static_cast<UINT>(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    switch (style & SS_ELLIPSISMASK)
    {
    case SS_ENDELLIPSIS:
        format |= DT_END_ELLIPSIS;
        break;
    case SS_PATHELLIPSIS:
        format |= DT_PATH_ELLIPSIS;
        break;
    case SS_WORDELLIPSIS:
        format |= DT_WORD_ELLIPSIS;
        break;
    default:
        break;
    }
    return format;
}

void PaintText(HWND hwnd, const StaticState& s, HDC dc, const RECT& rc, DWORD style)
{
    HBRUSH brush = ColorFromParent(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_WINDOWTEXT, COLOR_BTNFACE);
    FillRect(dc, &rc, brush);
    if (!IsWindowEnabled(hwnd))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    std::wstring text = TextOf(hwnd);
    if (text.empty())
        return;
    HGDIOBJ oldFont = SelectObject(dc, FontOrDefault(s.font));
    RECT box = rc;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, TextFormat(style));
    SelectObject(dc, oldFont);
}

void FillWith(HDC dc, const RECT& rc, int color)
{
    FillRect(dc, &rc, GetSysColorBrush(color));
}

void FrameWith(HDC dc, const RECT& rc, int color)
{
    FrameRect(dc, &rc, GetSysColorBrush(color));
}

void Paint(HWND hwnd, const StaticState& s, HDC dc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    DWORD style = StyleOf(hwnd);
    DWORD type = style & SS_TYPEMASK;
    COLORREF oldText = GetTextColor(dc);
    COLORREF oldBack = GetBkColor(dc);
    int oldMode = GetBkMode(dc);
    switch (type)
    {
    case SS_BLACKRECT:
        FillWith(dc, rc, COLOR_WINDOWFRAME);
        break;
    case SS_GRAYRECT:
        FillWith(dc, rc, COLOR_BTNSHADOW);
        break;
    case SS_WHITERECT:
        FillWith(dc, rc, COLOR_WINDOW);
        break;
    case SS_BLACKFRAME:
        FrameWith(dc, rc, COLOR_WINDOWFRAME);
        break;
    case SS_GRAYFRAME:
        FrameWith(dc, rc, COLOR_BTNSHADOW);
        break;
    case SS_WHITEFRAME:
        FrameWith(dc, rc, COLOR_WINDOW);
        break;
    case SS_ETCHEDFRAME:
    {
        RECT frame = rc;
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        break;
    }
    case SS_ETCHEDHORZ:
    {
        RECT line = rc;
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        break;
    }
    case SS_ETCHEDVERT:
    {
        RECT line = rc;
        DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
        break;
    }
    case SS_OWNERDRAW:
    {
        HWND parent = GetParent(hwnd);
        if (!parent)
            break;
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_STATIC;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = rc;
        SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        break;
    }
    default:
        if (IsTextType(type))
            PaintText(hwnd, s, dc, rc, style);
        break;
    }
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    SetBkMode(dc, oldMode);
}

} // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCDESTROY)
    {
        g_Statics.Erase(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    std::shared_ptr<StaticState> held = g_Statics.Get(hwnd);
    StaticState& s = *held;

    switch (message)
    {
    case WM_GETDLGCODE:
        return DLGC_STATIC;

    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s.font);

    case WM_SETTEXT:
    {
        LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return result;
    }

    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        if (StyleOf(hwnd) & SS_NOTIFY)
            NotifyParent(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
        return 0;
    case WM_STYLECHANGED:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;

    case WM_ERASEBKGND:
        // Text statics fill their background while painting; frames and
        // lines leave the parent's picture inside them.
        return 1;

    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintWith(hwnd, message, wParam, [&](HDC dc) { Paint(hwnd, s, dc); });
        return 0;

    case WM_NCHITTEST:
        // Only a static that reports clicks takes the mouse from its parent.
        if (!(StyleOf(hwnd) & SS_NOTIFY))
            return HTTRANSPARENT;
        return DefWindowProcW(hwnd, message, wParam, lParam);

    case WM_LBUTTONDOWN:
        if (StyleOf(hwnd) & SS_NOTIFY)
            NotifyParent(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (StyleOf(hwnd) & SS_NOTIFY)
            NotifyParent(hwnd, STN_DBLCLK);
        return 0;

    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace ctl
