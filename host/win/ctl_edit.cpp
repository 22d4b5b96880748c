// The "Edit" class, single-line: text, selection and caret, typing, the
// parent's colours, and a sunken border when the window layer drew none.
#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "win/ctl_control.h"

namespace ctl
{
namespace
{

constexpr int kDefaultLimit = 32767;
constexpr int kMaximumLimit = 0x7FFFFFFE;
constexpr int kDefaultMargin = 1;
constexpr int kBorder = 2; // a sunken edge is two pixels wide

struct EditState
{
    bool loaded = false;
    std::wstring text;
    int anchor = 0; // the end of the selection that stays
    int caret = 0;  // the end of the selection that moves
    int first = 0;  // first visible character
    int limit = kDefaultLimit;
    int leftMargin = kDefaultMargin;
    int rightMargin = kDefaultMargin;
    bool focus = false;
    bool dragging = false;
    bool modified = false;
    HFONT font = nullptr;
};

StateStore<EditState> g_Edits;

int Length(const EditState& s)
{
    return static_cast<int>(s.text.size());
}

int SelStart(const EditState& s)
{
    return std::min(s.anchor, s.caret);
}

int SelEnd(const EditState& s)
{
    return std::max(s.anchor, s.caret);
}

// The window layer may give the edit a non-client edge of its own; only
// when the client area is the whole window does the edit draw its border.
bool DrawsOwnBorder(HWND hwnd)
{
    DWORD style = StyleOf(hwnd);
    DWORD exStyle = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
    if (!(style & WS_BORDER) && !(exStyle & WS_EX_CLIENTEDGE))
        return false;
    RECT window, client;
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    return client.right == window.right - window.left &&
           client.bottom == window.bottom - window.top;
}

// Where the text lies in the client area.
RECT FormatRect(HWND hwnd, const EditState& s)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (DrawsOwnBorder(hwnd))
        InflateRect(&rc, -kBorder, -kBorder);
    rc.left += s.leftMargin;
    rc.right -= s.rightMargin;
    if (rc.right < rc.left)
        rc.right = rc.left;
    return rc;
}

// Measures the text with the edit's font.
class Measure
{
public:
    Measure(HWND hwnd, const EditState& s) : m_Hwnd(hwnd), m_Dc(GetDC(hwnd))
    {
        m_OldFont = SelectObject(m_Dc, FontOrDefault(s.font));
    }
    ~Measure()
    {
        SelectObject(m_Dc, m_OldFont);
        ReleaseDC(m_Hwnd, m_Dc);
    }
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;

    int Width(const wchar_t* text, int count) const
    {
        if (count <= 0)
            return 0;
        SIZE size{0, 0};
        GetTextExtentPoint32W(m_Dc, text, count, &size);
        return size.cx;
    }
    int Height() const
    {
        TEXTMETRICW tm{};
        GetTextMetricsW(m_Dc, &tm);
        return tm.tmHeight;
    }

private:
    HWND m_Hwnd;
    HDC m_Dc;
    HGDIOBJ m_OldFont;
};

// The x of each character boundary 0..length, relative to the first visible
// character and the alignment.
std::vector<int> Boundaries(HWND hwnd, const EditState& s, const Measure& m)
{
    RECT fmt = FormatRect(hwnd, s);
    int n = Length(s);
    std::vector<int> x(static_cast<size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i)
        x[static_cast<size_t>(i)] = m.Width(s.text.c_str(), i);
    int total = x[static_cast<size_t>(n)];
    int width = fmt.right - fmt.left;
    int origin = fmt.left;
    if (total <= width)
    {
        DWORD align = StyleOf(hwnd) & (ES_CENTER | ES_RIGHT);
        if (align == ES_CENTER)
            origin += (width - total) / 2;
        else if (align == ES_RIGHT)
            origin += width - total;
    }
    else
    {
        origin -= x[static_cast<size_t>(std::min(s.first, n))];
    }
    for (int& v : x)
        v += origin;
    return x;
}

// Scrolls so that the caret is visible.
void ScrollToCaret(HWND hwnd, EditState& s)
{
    Measure m(hwnd, s);
    RECT fmt = FormatRect(hwnd, s);
    int width = fmt.right - fmt.left;
    int total = m.Width(s.text.c_str(), Length(s));
    if (total <= width)
    {
        s.first = 0;
        return;
    }
    s.first = std::min(s.first, Length(s));
    if (s.caret < s.first)
        s.first = s.caret;
    // Move the first visible character right until the caret fits.
    while (s.first < s.caret && m.Width(s.text.c_str() + s.first, s.caret - s.first) > width)
        ++s.first;
    // Show as much text as fits when the end moved left.
    while (s.first > 0 && m.Width(s.text.c_str() + s.first - 1, Length(s) - s.first + 1) <= width)
        --s.first;
}

int CharFromX(HWND hwnd, const EditState& s, int x)
{
    Measure m(hwnd, s);
    std::vector<int> bounds = Boundaries(hwnd, s, m);
    int best = 0;
    for (int i = 0; i <= Length(s); ++i)
    {
        if (std::abs(bounds[static_cast<size_t>(i)] - x) <
            std::abs(bounds[static_cast<size_t>(best)] - x))
            best = i;
    }
    return best;
}

void Redraw(HWND hwnd)
{
    InvalidateRect(hwnd, nullptr, TRUE);
}

void SetSelection(HWND hwnd, EditState& s, int anchor, int caret)
{
    int n = Length(s);
    anchor = std::clamp(anchor, 0, n);
    caret = std::clamp(caret, 0, n);
    if (anchor == s.anchor && caret == s.caret)
        return;
    s.anchor = anchor;
    s.caret = caret;
    Redraw(hwnd);
}

// The window layer keeps the window text too (captions, WM_GETTEXT of
// callers that read the record); the edit mirrors its buffer there.
void StoreWindowText(HWND hwnd, const EditState& s)
{
    DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.c_str()));
}

void Changed(HWND hwnd, EditState& s)
{
    StoreWindowText(hwnd, s);
    NotifyParent(hwnd, EN_UPDATE);
    Redraw(hwnd);
    NotifyParent(hwnd, EN_CHANGE);
}

// Replaces the selection with `insert`. Typing is held to the limit, to
// digits for ES_NUMBER and, without ES_AUTOHSCROLL, to what fits.
bool ReplaceSelection(HWND hwnd, EditState& s, std::wstring insert, bool typed)
{
    DWORD style = StyleOf(hwnd);
    if (style & ES_UPPERCASE)
        std::transform(insert.begin(), insert.end(), insert.begin(),
                       [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    else if (style & ES_LOWERCASE)
        std::transform(insert.begin(), insert.end(), insert.begin(),
                       [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    int start = SelStart(s), end = SelEnd(s);
    int room = s.limit - (Length(s) - (end - start));
    if (room < static_cast<int>(insert.size()))
    {
        insert.resize(static_cast<size_t>(std::max(room, 0)));
        NotifyParent(hwnd, EN_MAXTEXT);
        if (insert.empty() && start == end)
            return false;
    }
    std::wstring next = s.text.substr(0, static_cast<size_t>(start)) + insert +
                        s.text.substr(static_cast<size_t>(end));
    if (typed && !(style & ES_AUTOHSCROLL))
    {
        Measure m(hwnd, s);
        RECT fmt = FormatRect(hwnd, s);
        if (m.Width(next.c_str(), static_cast<int>(next.size())) > fmt.right - fmt.left)
        {
            NotifyParent(hwnd, EN_MAXTEXT);
            return false;
        }
    }
    s.text = std::move(next);
    s.caret = s.anchor = start + static_cast<int>(insert.size());
    if (typed)
        s.modified = true;
    ScrollToCaret(hwnd, s);
    Changed(hwnd, s);
    return true;
}

void DeleteRange(HWND hwnd, EditState& s, int start, int end)
{
    s.anchor = start;
    s.caret = end;
    ReplaceSelection(hwnd, s, std::wstring(), true);
}

bool IsWordChar(wchar_t c)
{
    return !std::iswspace(c);
}

void LoadText(HWND hwnd, EditState& s)
{
    int length = static_cast<int>(DefWindowProcW(hwnd, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    length = static_cast<int>(
        DefWindowProcW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0])));
    text.resize(static_cast<size_t>(std::max(length, 0)));
    s.text = std::move(text);
    s.anchor = s.caret = s.first = 0;
    s.loaded = true;
}

void Paint(HWND hwnd, const EditState& s, HDC dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    DWORD style = StyleOf(hwnd);
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    bool readOnly = (style & ES_READONLY) != 0;
    COLORREF oldText = GetTextColor(dc);
    COLORREF oldBack = GetBkColor(dc);
    int oldMode = GetBkMode(dc);
    HGDIOBJ oldFont = SelectObject(dc, FontOrDefault(s.font));

    // A disabled or read-only edit is coloured like a static.
    HBRUSH brush =
        (enabled && !readOnly)
            ? ColorFromParent(hwnd, dc, WM_CTLCOLOREDIT, COLOR_WINDOWTEXT, COLOR_WINDOW)
            : ColorFromParent(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_WINDOWTEXT, COLOR_BTNFACE);
    if (!enabled && GetTextColor(dc) == GetSysColor(COLOR_WINDOWTEXT))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    RECT inner = client;
    if (DrawsOwnBorder(hwnd))
    {
        RECT edge = client;
        DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
        InflateRect(&inner, -kBorder, -kBorder);
    }
    FillRect(dc, &inner, brush);

    Measure m(hwnd, s);
    RECT fmt = FormatRect(hwnd, s);
    int lineHeight = m.Height();
    std::vector<int> x = Boundaries(hwnd, s, m);
    int n = Length(s);
    bool showSelection = (s.focus || (style & ES_NOHIDESEL)) && SelStart(s) != SelEnd(s);
    int selStart = showSelection ? SelStart(s) : n;
    int selEnd = showSelection ? SelEnd(s) : n;
    int from = std::min(s.first, n);
    COLORREF textColor = GetTextColor(dc);

    auto segment = [&](int a, int b)
    {
        a = std::max(a, from);
        if (b <= a)
            return;
        RECT piece{x[static_cast<size_t>(a)], fmt.top, fmt.right, fmt.top + lineHeight};
        if (piece.left >= fmt.right)
            return;
        DrawTextW(dc, s.text.c_str() + a, b - a, &piece, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT);
    };
    segment(0, selStart);
    if (selEnd > selStart)
    {
        int a = std::max(selStart, from);
        RECT band{x[static_cast<size_t>(a)], fmt.top,
                  std::min(x[static_cast<size_t>(selEnd)], static_cast<int>(fmt.right)),
                  fmt.top + lineHeight};
        if (band.right > band.left)
            FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
        int mode = SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        segment(selStart, selEnd);
        SetTextColor(dc, textColor);
        SetBkMode(dc, mode);
    }
    segment(selEnd, n);

    if (s.focus && enabled)
    {
        int cx = x[static_cast<size_t>(std::clamp(s.caret, 0, n))];
        if (cx >= fmt.left - 1 && cx <= fmt.right)
        {
            RECT caret{cx, fmt.top, cx + 1, fmt.top + lineHeight};
            HBRUSH caretBrush = CreateSolidBrush(textColor);
            FillRect(dc, &caret, caretBrush);
            DeleteObject(caretBrush);
        }
    }
    SelectObject(dc, oldFont);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    SetBkMode(dc, oldMode);
}

bool ShiftDown()
{
    return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

void MoveCaret(HWND hwnd, EditState& s, int to, bool extend)
{
    int n = Length(s);
    to = std::clamp(to, 0, n);
    SetSelection(hwnd, s, extend ? s.anchor : to, to);
    ScrollToCaret(hwnd, s);
}

LRESULT KeyDown(HWND hwnd, EditState& s, WPARAM key)
{
    bool shift = ShiftDown();
    bool readOnly = (StyleOf(hwnd) & ES_READONLY) != 0;
    switch (key)
    {
    case VK_HOME:
        MoveCaret(hwnd, s, 0, shift);
        return 0;
    case VK_END:
        MoveCaret(hwnd, s, Length(s), shift);
        return 0;
    case VK_LEFT:
        if (!shift && s.anchor != s.caret)
            MoveCaret(hwnd, s, SelStart(s), false);
        else
            MoveCaret(hwnd, s, s.caret - 1, shift);
        return 0;
    case VK_RIGHT:
        if (!shift && s.anchor != s.caret)
            MoveCaret(hwnd, s, SelEnd(s), false);
        else
            MoveCaret(hwnd, s, s.caret + 1, shift);
        return 0;
    case VK_DELETE:
        if (readOnly)
            return 0;
        if (s.anchor != s.caret)
            DeleteRange(hwnd, s, SelStart(s), SelEnd(s));
        else if (s.caret < Length(s))
            DeleteRange(hwnd, s, s.caret, s.caret + 1);
        return 0;
    default:
        return 0;
    }
}

LRESULT Char(HWND hwnd, EditState& s, wchar_t c)
{
    DWORD style = StyleOf(hwnd);
    if (c == 0x01) // Ctrl+A
    {
        SetSelection(hwnd, s, 0, Length(s));
        return 0;
    }
    if (style & ES_READONLY)
        return 0;
    if (c == VK_BACK)
    {
        if (s.anchor != s.caret)
            DeleteRange(hwnd, s, SelStart(s), SelEnd(s));
        else if (s.caret > 0)
            DeleteRange(hwnd, s, s.caret - 1, s.caret);
        return 0;
    }
    if (c < 0x20 || c == 0x7F)
        return 0;
    if ((style & ES_NUMBER) && !(c >= L'0' && c <= L'9'))
        return 0;
    ReplaceSelection(hwnd, s, std::wstring(1, c), true);
    return 0;
}

} // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCDESTROY)
    {
        g_Edits.Erase(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (message == WM_NCCREATE)
    {
        LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
        LoadText(hwnd, *g_Edits.Get(hwnd));
        return result;
    }
    std::shared_ptr<EditState> held = g_Edits.Get(hwnd);
    EditState& s = *held;
    if (!s.loaded)
        LoadText(hwnd, s);

    switch (message)
    {
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;

    case WM_SETTEXT:
    {
        const wchar_t* text = reinterpret_cast<const wchar_t*>(lParam);
        s.text = text ? text : L"";
        s.anchor = s.caret = s.first = 0;
        s.modified = false;
        Changed(hwnd, s);
        return TRUE;
    }
    case WM_GETTEXT:
    {
        wchar_t* buffer = reinterpret_cast<wchar_t*>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        size_t count = std::min(s.text.size(), static_cast<size_t>(wParam) - 1);
        std::copy_n(s.text.c_str(), count, buffer);
        buffer[count] = L'\0';
        return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
        return Length(s);

    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        ScrollToCaret(hwnd, s);
        if (LOWORD(lParam))
            Redraw(hwnd);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s.font);

    case WM_SIZE:
        ScrollToCaret(hwnd, s);
        Redraw(hwnd);
        return 0;
    case WM_ENABLE:
    case WM_STYLECHANGED:
        Redraw(hwnd);
        return 0;

    case WM_ERASEBKGND:
        return 1; // the paint fills the background with the parent's brush
    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintWith(hwnd, message, wParam, [&](HDC dc) { Paint(hwnd, s, dc); });
        return 0;

    case WM_SETFOCUS:
        s.focus = true;
        Redraw(hwnd);
        NotifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s.focus = false;
        s.dragging = false;
        Redraw(hwnd);
        NotifyParent(hwnd, EN_KILLFOCUS);
        return 0;

    case WM_LBUTTONDOWN:
    {
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        int at = CharFromX(hwnd, s, PointOf(lParam).x);
        MoveCaret(hwnd, s, at, (wParam & MK_SHIFT) != 0);
        s.dragging = true;
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s.dragging)
            MoveCaret(hwnd, s, CharFromX(hwnd, s, PointOf(lParam).x), true);
        return 0;
    case WM_LBUTTONUP:
        if (s.dragging)
        {
            s.dragging = false;
            if (GetCapture() == hwnd)
                ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        s.dragging = false;
        return 0;
    case WM_LBUTTONDBLCLK:
    {
        int at = CharFromX(hwnd, s, PointOf(lParam).x);
        int start = at, end = at;
        while (start > 0 && IsWordChar(s.text[static_cast<size_t>(start) - 1]))
            --start;
        while (end < Length(s) && IsWordChar(s.text[static_cast<size_t>(end)]))
            ++end;
        SetSelection(hwnd, s, start, end);
        ScrollToCaret(hwnd, s);
        return 0;
    }

    case WM_KEYDOWN:
        return KeyDown(hwnd, s, wParam);
    case WM_CHAR:
        return Char(hwnd, s, static_cast<wchar_t>(wParam));
    case WM_CLEAR:
        if (!(StyleOf(hwnd) & ES_READONLY) && s.anchor != s.caret)
            DeleteRange(hwnd, s, SelStart(s), SelEnd(s));
        return 0;

    case EM_GETSEL:
    {
        DWORD start = static_cast<DWORD>(SelStart(s)), end = static_cast<DWORD>(SelEnd(s));
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = start;
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = end;
        return MAKELONG(start, end);
    }
    case EM_SETSEL:
    {
        int start = static_cast<int>(wParam);
        int end = static_cast<int>(lParam);
        if (start == -1)
        {
            SetSelection(hwnd, s, s.caret, s.caret); // drops the selection
            return 0;
        }
        if (end == -1)
            end = Length(s);
        if (start < 0)
            start = Length(s);
        SetSelection(hwnd, s, start, end < 0 ? Length(s) : end);
        return 0;
    }
    case EM_REPLACESEL:
    {
        const wchar_t* text = reinterpret_cast<const wchar_t*>(lParam);
        ReplaceSelection(hwnd, s, text ? text : L"", false);
        return 0;
    }
    case EM_SCROLLCARET:
        ScrollToCaret(hwnd, s);
        Redraw(hwnd);
        return TRUE;
    case EM_LIMITTEXT:
        s.limit =
            wParam ? static_cast<int>(std::min<WPARAM>(wParam, kMaximumLimit)) : kMaximumLimit;
        return 0;
    case EM_GETLIMITTEXT:
        return s.limit;
    case EM_GETMODIFY:
        return s.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        s.modified = wParam != 0;
        return 0;
    case EM_SETREADONLY:
    {
        DWORD style = StyleOf(hwnd);
        DWORD wanted = wParam ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY));
        if (wanted != style)
            SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
        Redraw(hwnd);
        return TRUE;
    }
    case EM_GETRECT:
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = FormatRect(hwnd, s);
        return 0;
    case EM_SETMARGINS:
        if (wParam & EC_LEFTMARGIN)
            s.leftMargin = LOWORD(lParam) == EC_USEFONTINFO ? kDefaultMargin : LOWORD(lParam);
        if (wParam & EC_RIGHTMARGIN)
            s.rightMargin = HIWORD(lParam) == EC_USEFONTINFO ? kDefaultMargin : HIWORD(lParam);
        Redraw(hwnd);
        return 0;
    case EM_GETMARGINS:
        return MAKELONG(s.leftMargin, s.rightMargin);
    case EM_POSFROMCHAR:
    {
        int index = static_cast<int>(wParam);
        if (index < 0 || index > Length(s))
            return -1;
        Measure m(hwnd, s);
        std::vector<int> x = Boundaries(hwnd, s, m);
        RECT fmt = FormatRect(hwnd, s);
        return MAKELONG(x[static_cast<size_t>(index)], fmt.top);
    }
    case EM_CHARFROMPOS:
        return MAKELONG(CharFromX(hwnd, s, PointOf(lParam).x), 0);
    case EM_GETFIRSTVISIBLELINE:
        return s.first;
    case EM_GETLINECOUNT:
        return 1;
    case EM_LINEINDEX:
    case EM_LINEFROMCHAR:
        return 0;
    case EM_LINELENGTH:
        return Length(s);
    case EM_GETLINE:
    {
        wchar_t* buffer = reinterpret_cast<wchar_t*>(lParam);
        if (!buffer)
            return 0;
        // The first WORD of the buffer holds its size in characters.
        size_t room = *reinterpret_cast<WORD*>(buffer);
        size_t count = std::min(room, s.text.size());
        std::copy_n(s.text.c_str(), count, buffer);
        return static_cast<LRESULT>(count);
    }
    case EM_CANUNDO:
    case EM_UNDO:
    case EM_EMPTYUNDOBUFFER:
        return 0;

    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace ctl
