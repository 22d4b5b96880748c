// The "Button" class: push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons. Push buttons, check boxes and radios paint through
// the custom-draw stages the way the themed controls do, so a parent (or the
// control itself, through reflection) can take over any stage.
#include "win/ctl_control.h"

namespace ctl
{
namespace
{

struct ButtonState
{
    HFONT font = nullptr;
    UINT check = BST_UNCHECKED;
    bool hot = false;
    bool pushed = false; // drawn pushed (BST_PUSHED)
    bool focus = false;
    bool mouseDown = false; // left button went down inside and the capture is ours
    bool spaceDown = false; // Space went down while focused
    bool leaveTracked = false;
};

StateStore<ButtonState> g_Buttons;

constexpr int kBoxSize = 13; // check box and radio circle at 96 DPI
constexpr int kBoxGap = 4;   // between the box and the text

UINT TypeOf(HWND hwnd)
{
    return StyleOf(hwnd) & BS_TYPEMASK;
}

bool IsCheckType(UINT type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
           type == BS_AUTO3STATE;
}

bool IsRadioType(UINT type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool IsPushType(UINT type)
{
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX ||
           type == BS_USERBUTTON;
}

std::wstring TextOf(HWND hwnd)
{
    int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    length = GetWindowTextW(hwnd, &text[0], length + 1);
    text.resize(static_cast<size_t>(length > 0 ? length : 0));
    return text;
}

void Redraw(HWND hwnd)
{
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Radios of a group carry the tab stop only while checked, so Tab enters the
// group at its checked radio.
void SetCheck(HWND hwnd, ButtonState& s, UINT check)
{
    UINT type = TypeOf(hwnd);
    if (!IsCheckType(type) && !IsRadioType(type))
        return;
    if (type != BS_3STATE && type != BS_AUTO3STATE && check == BST_INDETERMINATE)
        check = BST_CHECKED;
    if (check > BST_INDETERMINATE)
        check = BST_CHECKED;
    if (IsRadioType(type))
    {
        DWORD style = StyleOf(hwnd);
        DWORD wanted = check ? (style | WS_TABSTOP) : (style & ~static_cast<DWORD>(WS_TABSTOP));
        if (wanted != style)
            SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
    }
    if (s.check != check)
    {
        s.check = check;
        Redraw(hwnd);
    }
}

// The auto radio checks itself and clears the other auto radios of its
// dialog group.
void CheckRadioInGroup(HWND hwnd, ButtonState& s)
{
    SetCheck(hwnd, s, BST_CHECKED);
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    for (HWND other = GetNextDlgGroupItem(parent, hwnd, FALSE); other && other != hwnd;
         other = GetNextDlgGroupItem(parent, other, FALSE))
    {
        if ((SendMessageW(other, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
            (StyleOf(other) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// A completed click: the automatic kinds change their check, then the parent
// hears BN_CLICKED.
void Click(HWND hwnd, ButtonState& s)
{
    switch (TypeOf(hwnd))
    {
    case BS_AUTOCHECKBOX:
        SetCheck(hwnd, s, s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        SetCheck(hwnd, s, (s.check + 1) % 3);
        break;
    case BS_AUTORADIOBUTTON:
        CheckRadioInGroup(hwnd, s);
        break;
    default:
        break;
    }
    NotifyParent(hwnd, BN_CLICKED);
}

void SetPushed(HWND hwnd, ButtonState& s, bool pushed)
{
    if (s.pushed == pushed)
        return;
    s.pushed = pushed;
    Redraw(hwnd);
}

void SetHot(HWND hwnd, ButtonState& s, bool hot)
{
    if (s.hot == hot)
        return;
    s.hot = hot;
    if (hot && !s.leaveTracked)
    {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
        s.leaveTracked = TrackMouseEvent(&track) != FALSE;
    }
    Redraw(hwnd);
}

UINT DrawTextAlignment(DWORD style, UINT type)
{
    UINT flags = DT_SINGLELINE | DT_VCENTER;
    switch (style & BS_CENTER)
    {
    case BS_LEFT:
        return flags | DT_LEFT;
    case BS_RIGHT:
        return flags | DT_RIGHT;
    case BS_CENTER:
        return flags | DT_CENTER;
    default:
        return flags | (IsPushType(type) ? DT_CENTER : DT_LEFT);
    }
}

// The classic face of a push button.
void DrawPushFace(HWND hwnd, const ButtonState& s, HDC dc, RECT rc, bool isDefault)
{
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    if (isDefault)
    {
        FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&rc, -1, -1);
    }
    UINT state = DFCS_BUTTONPUSH | (s.pushed ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE);
    RECT face = rc;
    DrawFrameControl(dc, &face, DFC_BUTTON, state);

    RECT text = rc;
    InflateRect(&text, -3, -3);
    if (s.pushed)
        OffsetRect(&text, 1, 1);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    std::wstring caption = TextOf(hwnd);
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
              DrawTextAlignment(StyleOf(hwnd), BS_PUSHBUTTON));
    if (s.focus)
        DrawFocusRect(dc, &text);
}

// The box or circle and the text of a check box or radio, with the colours
// the parent left in the DC.
void DrawCheckFace(HWND hwnd, const ButtonState& s, HDC dc, RECT rc, bool radio)
{
    DWORD style = StyleOf(hwnd);
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    bool boxRight = (style & BS_LEFTTEXT) != 0;
    int boxTop = rc.top + ((rc.bottom - rc.top) - kBoxSize) / 2;
    RECT box{boxRight ? rc.right - kBoxSize : rc.left, boxTop, 0, boxTop + kBoxSize};
    box.right = box.left + kBoxSize;
    UINT state = (radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK);
    if (s.check == BST_CHECKED)
        state |= DFCS_CHECKED;
    else if (s.check == BST_INDETERMINATE)
        state |= DFCS_CHECKED | DFCS_INACTIVE;
    if (s.pushed)
        state |= DFCS_PUSHED;
    if (!enabled)
        state |= DFCS_INACTIVE;
    DrawFrameControl(dc, &box, DFC_BUTTON, state);

    RECT text = rc;
    if (boxRight)
        text.right -= kBoxSize + kBoxGap;
    else
        text.left += kBoxSize + kBoxGap;
    // A parent that left the system's text colour gets the system's grey for
    // a disabled control; a parent that chose a colour keeps it.
    if (!enabled && GetTextColor(dc) == GetSysColor(COLOR_WINDOWTEXT))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    std::wstring caption = TextOf(hwnd);
    UINT format = DrawTextAlignment(style, TypeOf(hwnd));
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, format);
    if (s.focus && !caption.empty())
    {
        RECT measure = text;
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measure,
                  format | DT_CALCRECT);
        int height = measure.bottom - measure.top;
        RECT focus{text.left - 1, text.top + ((text.bottom - text.top) - height) / 2 - 1,
                   text.left + (measure.right - measure.left) + 1, 0};
        focus.bottom = focus.top + height + 2;
        DrawFocusRect(dc, &focus);
    }
}

// Push buttons, check boxes and radios: pre-erase, erase, post-erase,
// pre-paint, paint and post-paint, each stage offered to the parent.
void PaintCustomDrawn(HWND hwnd, const ButtonState& s, HDC dc, const RECT& rc, UINT type)
{
    HWND parent = GetParent(hwnd);
    NMCUSTOMDRAW cd{};
    cd.hdr.hwndFrom = hwnd;
    cd.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    cd.hdr.code = NM_CUSTOMDRAW;
    cd.hdc = dc;
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    cd.uItemState = (s.hot ? CDIS_HOT : 0) | (s.pushed ? CDIS_SELECTED : 0) |
                    (enabled ? 0 : CDIS_DISABLED) | (s.focus ? CDIS_FOCUS : 0) |
                    (s.check == BST_CHECKED ? CDIS_CHECKED : 0) |
                    (s.check == BST_INDETERMINATE ? CDIS_INDETERMINATE : 0) |
                    (type == BS_DEFPUSHBUTTON ? CDIS_DEFAULT : 0);
    auto stage = [&](DWORD drawStage) -> LRESULT
    {
        if (!parent)
            return CDRF_DODEFAULT;
        cd.dwDrawStage = drawStage;
        cd.rc = rc;
        return SendMessageW(parent, WM_NOTIFY, cd.hdr.idFrom, reinterpret_cast<LPARAM>(&cd));
    };

    bool push = IsPushType(type);
    LRESULT erase = stage(CDDS_PREERASE);
    if (!(erase & CDRF_SKIPDEFAULT))
    {
        HBRUSH brush =
            push ? ColorFromParent(hwnd, dc, WM_CTLCOLORBTN, COLOR_BTNTEXT, COLOR_BTNFACE)
                 : ColorFromParent(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_WINDOWTEXT, COLOR_BTNFACE);
        FillRect(dc, &rc, brush);
        if (erase & CDRF_NOTIFYPOSTERASE)
            stage(CDDS_POSTERASE);
    }
    else if (!push)
    {
        // The text colours still come from the parent when it erased itself.
        ColorFromParent(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_WINDOWTEXT, COLOR_BTNFACE);
    }
    LRESULT paint = stage(CDDS_PREPAINT);
    if (paint & CDRF_SKIPDEFAULT)
        return;
    if (push)
        DrawPushFace(hwnd, s, dc, rc, type == BS_DEFPUSHBUTTON);
    else
        DrawCheckFace(hwnd, s, dc, rc, IsRadioType(type));
    if (paint & CDRF_NOTIFYPOSTPAINT)
        stage(CDDS_POSTPAINT);
}

void PaintOwnerDrawn(HWND hwnd, const ButtonState& s, HDC dc, const RECT& rc)
{
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    FillRect(dc, &rc, ColorFromParent(hwnd, dc, WM_CTLCOLORBTN, COLOR_BTNTEXT, COLOR_BTNFACE));
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (s.pushed ? ODS_SELECTED : 0) | (s.focus ? ODS_FOCUS : 0) |
                    (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = rc;
    SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void PaintGroupBox(HWND hwnd, HDC dc, const RECT& rc)
{
    HBRUSH brush = ColorFromParent(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_WINDOWTEXT, COLOR_BTNFACE);
    std::wstring caption = TextOf(hwnd);
    SIZE extent{0, 0};
    GetTextExtentPoint32W(dc, L"M", 1, &extent);
    RECT frame = rc;
    frame.top += extent.cy / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (caption.empty())
        return;
    RECT text{rc.left + 8, rc.top, rc.right - 8, rc.top + extent.cy};
    RECT measure = text;
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measure,
              DT_SINGLELINE | DT_CALCRECT);
    RECT back{text.left - 2, text.top, measure.right + 2, text.bottom};
    FillRect(dc, &back, brush);
    if (!IsWindowEnabled(hwnd))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_SINGLELINE);
}

void Paint(HWND hwnd, const ButtonState& s, HDC dc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    HGDIOBJ oldFont = SelectObject(dc, FontOrDefault(s.font));
    COLORREF oldText = GetTextColor(dc);
    COLORREF oldBack = GetBkColor(dc);
    int oldMode = GetBkMode(dc);
    UINT type = TypeOf(hwnd);
    if (type == BS_OWNERDRAW)
        PaintOwnerDrawn(hwnd, s, dc, rc);
    else if (type == BS_GROUPBOX)
        PaintGroupBox(hwnd, dc, rc);
    else
        PaintCustomDrawn(hwnd, s, dc, rc, type);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

LRESULT DialogCode(UINT type)
{
    switch (type)
    {
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_PUSHBOX:
    case BS_USERBUTTON:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    default:
        return DLGC_BUTTON;
    }
}

} // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCDESTROY)
    {
        g_Buttons.Erase(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    std::shared_ptr<ButtonState> held = g_Buttons.Get(hwnd);
    ButtonState& s = *held;
    UINT type = TypeOf(hwnd);

    switch (message)
    {
    case WM_GETDLGCODE:
        return DialogCode(type);

    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            Redraw(hwnd);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s.font);

    case WM_SETTEXT:
    {
        LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
        Redraw(hwnd);
        return result;
    }

    case WM_ENABLE:
    case WM_STYLECHANGED:
        Redraw(hwnd);
        return 0;

    case WM_ERASEBKGND:
        return 1; // the paint erases, through the custom-draw stages

    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintWith(hwnd, message, wParam, [&](HDC dc) { Paint(hwnd, s, dc); });
        return 0;

    case WM_NCHITTEST:
        if (type == BS_GROUPBOX)
            return HTTRANSPARENT;
        return DefWindowProcW(hwnd, message, wParam, lParam);

    case WM_SETFOCUS:
        s.focus = true;
        Redraw(hwnd);
        if (StyleOf(hwnd) & BS_NOTIFY)
            NotifyParent(hwnd, BN_SETFOCUS);
        // A radio reached with the keyboard (not by a click) is chosen at once.
        if (IsRadioType(type) && !s.mouseDown && s.check != BST_CHECKED)
            Click(hwnd, s);
        return 0;
    case WM_KILLFOCUS:
        s.focus = false;
        s.spaceDown = false;
        if (s.mouseDown)
        {
            s.mouseDown = false;
            if (GetCapture() == hwnd)
                ReleaseCapture();
        }
        s.pushed = false;
        Redraw(hwnd);
        if (StyleOf(hwnd) & BS_NOTIFY)
            NotifyParent(hwnd, BN_KILLFOCUS);
        return 0;

    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (type == BS_GROUPBOX || !IsWindowEnabled(hwnd))
            return 0;
        s.mouseDown = true;
        SetCapture(hwnd);
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        SetPushed(hwnd, s, true);
        return 0;

    case WM_MOUSEMOVE:
    {
        RECT rc;
        GetClientRect(hwnd, &rc);
        bool inside = Inside(rc, PointOf(lParam));
        if (type != BS_GROUPBOX)
            SetHot(hwnd, s, inside);
        if (s.mouseDown)
            SetPushed(hwnd, s, inside);
        return 0;
    }
    case WM_MOUSELEAVE:
        s.leaveTracked = false;
        SetHot(hwnd, s, false);
        return 0;

    case WM_LBUTTONUP:
    {
        if (!s.mouseDown)
            return 0;
        s.mouseDown = false;
        RECT rc;
        GetClientRect(hwnd, &rc);
        bool inside = Inside(rc, PointOf(lParam));
        SetPushed(hwnd, s, false);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        if (inside)
            Click(hwnd, s);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (s.mouseDown && reinterpret_cast<HWND>(lParam) != hwnd)
        {
            s.mouseDown = false;
            SetPushed(hwnd, s, false);
        }
        return 0;

    case WM_KEYDOWN:
        if (wParam == VK_SPACE && type != BS_GROUPBOX && !s.mouseDown)
        {
            s.spaceDown = true;
            SetPushed(hwnd, s, true);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_KEYUP:
        if (wParam == VK_SPACE && s.spaceDown)
        {
            s.spaceDown = false;
            SetPushed(hwnd, s, false);
            Click(hwnd, s);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);

    case BM_GETCHECK:
        return (IsCheckType(type) || IsRadioType(type)) ? s.check : BST_UNCHECKED;
    case BM_SETCHECK:
        SetCheck(hwnd, s, static_cast<UINT>(wParam));
        return 0;
    case BM_GETSTATE:
        return s.check | (s.pushed ? BST_PUSHED : 0) | (s.focus ? BST_FOCUS : 0) |
               (s.hot ? BST_HOT : 0);
    case BM_SETSTATE:
        SetPushed(hwnd, s, wParam != 0);
        return 0;
    case BM_SETSTYLE:
    {
        DWORD style = StyleOf(hwnd);
        DWORD wanted =
            (style & ~static_cast<DWORD>(BS_TYPEMASK)) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        if (wanted != style)
            SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
        if (LOWORD(lParam))
            Redraw(hwnd);
        return 0;
    }
    case BM_CLICK:
        if (IsWindowEnabled(hwnd) && type != BS_GROUPBOX)
            Click(hwnd, s);
        return 0;

    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace ctl
