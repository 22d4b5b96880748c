// The dialog manager: templates (DLGTEMPLATEEX and DLGTEMPLATE as the
// resource compiler writes them), dialog units from the template's font, the
// dialog class "#32770" and its procedure, keyboard navigation (Tab, arrows in
// groups, Enter on the default push button, Esc as IDCANCEL) and modal loops.
#include <algorithm>
#include <cstring>

#include "win/window_internal.h"

using namespace winlayer;

namespace
{
const UINT kBmClick = 0x00F5;
const UINT kBmGetCheck = 0x00F0;
const UINT kBmSetCheck = 0x00F1;
const UINT kEmSetSel = 0x00B1;
const DWORD kButtonTypeMask = 0x0000000F;
const DWORD kBsDefPushButton = 0x00000001;
const DWORD kBsAutoRadioButton = 0x00000009;

struct ItemTemplate
{
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    std::wstring className;
    std::wstring title;
    WORD titleOrdinal = 0;
    const BYTE* creationData = nullptr;
};

struct DialogTemplate
{
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring className;
    std::wstring title;
    bool hasFont = false;
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::wstring face;
    std::vector<ItemTemplate> items;
};

// Reads the template bytes; `end` bounds what may be read (null: unbounded,
// for templates in memory whose size nobody knows).
class TemplateReader
{
public:
    TemplateReader(const BYTE* start, const BYTE* end) : m_Start(start), m_P(start), m_End(end) {}
    bool Ok() const { return m_Ok; }
    template <typename T> T Read()
    {
        T v{};
        if (!Have(sizeof(T)))
            return v;
        std::memcpy(&v, m_P, sizeof(T));
        m_P += sizeof(T);
        return v;
    }
    // A string of 16-bit characters up to its terminator.
    std::wstring String()
    {
        std::wstring s;
        for (;;)
        {
            const WORD c = Read<WORD>();
            if (!m_Ok || c == 0)
                return s;
            s += static_cast<wchar_t>(c);
            if (s.size() > 4096)
            {
                m_Ok = false;
                return s;
            }
        }
    }
    // A name or an ordinal (0xFFFF followed by the number).
    std::wstring NameOrOrdinal(WORD* ordinal)
    {
        if (ordinal)
            *ordinal = 0;
        const WORD first = Peek();
        if (first == 0)
        {
            Read<WORD>();
            return std::wstring();
        }
        if (first == 0xFFFF)
        {
            Read<WORD>();
            const WORD n = Read<WORD>();
            if (ordinal)
                *ordinal = n;
            return std::wstring();
        }
        return String();
    }
    void AlignDword()
    {
        const size_t off = static_cast<size_t>(m_P - m_Start);
        const size_t pad = (4 - off % 4) % 4;
        if (m_End && m_P + pad > m_End)
        {
            m_P = m_End;
            return;
        }
        m_P += pad;
    }
    void Skip(size_t n)
    {
        if (Have(n))
            m_P += n;
    }
    const BYTE* Here() const { return m_P; }

private:
    WORD Peek()
    {
        WORD v = 0;
        if (m_End && m_P + sizeof(WORD) > m_End)
        {
            m_Ok = false;
            return 0;
        }
        std::memcpy(&v, m_P, sizeof(v));
        return v;
    }
    bool Have(size_t n)
    {
        if (!m_Ok)
            return false;
        if (m_End && m_P + n > m_End)
        {
            m_Ok = false;
            return false;
        }
        return true;
    }
    const BYTE* m_Start;
    const BYTE* m_P;
    const BYTE* m_End;
    bool m_Ok = true;
};

std::wstring ControlClass(WORD ordinal)
{
    switch (ordinal)
    {
    case 0x0080:
        return L"Button";
    case 0x0081:
        return L"Edit";
    case 0x0082:
        return L"Static";
    case 0x0083:
        return L"ListBox";
    case 0x0084:
        return L"ScrollBar";
    case 0x0085:
        return L"ComboBox";
    default:
        return std::wstring();
    }
}

bool ParseTemplate(const BYTE* data, const BYTE* end, DialogTemplate& t)
{
    if (!data)
        return false;
    TemplateReader r(data, end);
    WORD version = r.Read<WORD>();
    WORD signature = r.Read<WORD>();
    const bool ex = version == 1 && signature == 0xFFFF;
    WORD count = 0;
    if (ex)
    {
        r.Read<DWORD>(); // help id
        t.exStyle = r.Read<DWORD>();
        t.style = r.Read<DWORD>();
    }
    else
    {
        // A plain template: the first DWORD is the style.
        t.style = static_cast<DWORD>(version) | (static_cast<DWORD>(signature) << 16);
        t.exStyle = r.Read<DWORD>();
    }
    count = r.Read<WORD>();
    t.x = r.Read<short>();
    t.y = r.Read<short>();
    t.cx = r.Read<short>();
    t.cy = r.Read<short>();
    WORD ordinal = 0;
    r.NameOrOrdinal(&ordinal); // menu: dialogs here have none
    t.className = r.NameOrOrdinal(&ordinal);
    if (t.className.empty() && ordinal)
        t.className = L"#" + std::to_wstring(ordinal);
    t.title = r.String();
    if (t.style & DS_SETFONT)
    {
        t.hasFont = true;
        t.pointSize = r.Read<WORD>();
        if (ex)
        {
            t.weight = r.Read<WORD>();
            t.italic = r.Read<BYTE>();
            t.charset = r.Read<BYTE>();
        }
        t.face = r.String();
    }
    if (!r.Ok())
        return false;
    for (WORD i = 0; i < count; ++i)
    {
        r.AlignDword();
        ItemTemplate item;
        if (ex)
        {
            r.Read<DWORD>(); // help id
            item.exStyle = r.Read<DWORD>();
            item.style = r.Read<DWORD>();
        }
        else
        {
            item.style = r.Read<DWORD>();
            item.exStyle = r.Read<DWORD>();
        }
        item.x = r.Read<short>();
        item.y = r.Read<short>();
        item.cx = r.Read<short>();
        item.cy = r.Read<short>();
        item.id = ex ? r.Read<DWORD>() : r.Read<WORD>();
        WORD classOrdinal = 0;
        item.className = r.NameOrOrdinal(&classOrdinal);
        if (item.className.empty())
            item.className = ControlClass(classOrdinal);
        item.title = r.NameOrOrdinal(&item.titleOrdinal);
        const WORD extra = r.Read<WORD>();
        if (extra)
        {
            item.creationData = r.Here();
            r.Skip(extra);
        }
        if (!r.Ok())
            return false;
        t.items.push_back(item);
    }
    return true;
}

DialogRecord* DialogOf(HWND hwnd)
{
    Guard lock(Lock());
    return IsLive(hwnd) ? hwnd->dialog : nullptr;
}

HFONT DialogFont(const DialogTemplate& t, bool& owns)
{
    owns = false;
    if (!t.hasFont)
        return static_cast<HFONT>(
            GetStockObject((t.style & DS_FIXEDSYS) ? SYSTEM_FIXED_FONT : SYSTEM_FONT));
    // Points at 96 dots per inch.
    const int height = -MulDiv(t.pointSize, 96, 72);
    HFONT f = CreateFontW(height, 0, 0, 0, t.weight, t.italic, FALSE, FALSE, t.charset, 0, 0, 0, 0,
                          t.face.c_str());
    if (f)
        owns = true;
    return f;
}

// Base units of a font: the average width of the 52 letters and the height.
void BaseUnits(HFONT font, int& baseX, int& baseY)
{
    baseX = 6;
    baseY = 13;
    if (!font)
        return;
    HDC dc = GetDC(nullptr);
    if (!dc)
        return;
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    static const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    if (GetTextExtentPoint32W(dc, letters, 52, &size) && size.cx > 0)
    {
        baseX = (size.cx / 26 + 1) / 2;
        baseY = size.cy;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
}

RECT DialogUnitsToPixels(int x, int y, int cx, int cy, int baseX, int baseY)
{
    const int left = MulDiv(x, baseX, 4), top = MulDiv(y, baseY, 8);
    return RECT{left, top, left + MulDiv(cx, baseX, 4), top + MulDiv(cy, baseY, 8)};
}

bool IsTabCandidate(HWND w)
{
    const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

std::vector<HWND> DialogControls(HWND dlg)
{
    std::vector<HWND> out;
    Guard lock(Lock());
    if (IsLive(dlg))
        for (HWND c : dlg->children)
            if (c->live)
                out.push_back(c);
    return out;
}

void DlgSetFocus(HWND ctl)
{
    if (SendMessageW(ctl, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageW(ctl, kEmSetSel, 0, -1);
    SetFocus(ctl);
}

// The control a key message belongs to: the direct child of the dialog that
// holds the window.
HWND DialogChildOf(HWND dlg, HWND w)
{
    Guard lock(Lock());
    while (w && IsLive(w) && w->parent && w->parent != dlg)
        w = w->parent;
    return w && IsLive(w) && w->parent == dlg ? w : nullptr;
}

LRESULT DefaultId(HWND dlg)
{
    DialogRecord* d = DialogOf(dlg);
    if (d && d->hasDefId)
        return MAKELONG(d->defId, DC_HASDEFID);
    for (HWND c : DialogControls(dlg))
    {
        const LRESULT code = SendMessageW(c, WM_GETDLGCODE, 0, 0);
        const LONG_PTR style = GetWindowLongPtrW(c, GWL_STYLE);
        wchar_t cls[32] = {};
        GetClassNameW(c, cls, 32);
        const bool button = (code & DLGC_DEFPUSHBUTTON) ||
                            ((style & kButtonTypeMask) == kBsDefPushButton &&
                             std::wstring(cls).size() == 6 && (cls[0] == L'B' || cls[0] == L'b'));
        if (button)
            return MAKELONG(GetDlgCtrlID(c), DC_HASDEFID);
    }
    return MAKELONG(IDOK, DC_HASDEFID);
}

void PressButton(HWND dlg, int id, HWND ctl)
{
    if (ctl && !IsWindowEnabled(ctl))
    {
        MessageBeep(0);
        return;
    }
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, 0 /*BN_CLICKED*/), reinterpret_cast<LPARAM>(ctl));
}

INT_PTR CallDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DLGPROC proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dlg, DWLP_DLGPROC));
    if (!proc)
        return FALSE;
    return static_cast<INT_PTR>(
        InvokeProc(reinterpret_cast<WNDPROC>(proc), dlg, msg, wParam, lParam));
}

HWND CreateFromTemplate(HINSTANCE instance, const BYTE* data, const BYTE* end, HWND owner,
                        DLGPROC proc, LPARAM param, bool modal)
{
    DialogTemplate t;
    if (!ParseTemplate(data, end, t))
    {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    bool ownsFont = false;
    HFONT font = DialogFont(t, ownsFont);
    int baseX = 0, baseY = 0;
    BaseUnits(font, baseX, baseY);

    DWORD style = t.style;
    DWORD exStyle = t.exStyle;
    if (style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTROL)
    {
        style &= ~(WS_CAPTION | WS_SYSMENU | WS_POPUP);
        style |= WS_CHILD;
        exStyle |= WS_EX_CONTROLPARENT;
    }
    RECT client = DialogUnitsToPixels(t.x, t.y, t.cx, t.cy, baseX, baseY);
    RECT win{0, 0, client.right - client.left, client.bottom - client.top};
    AdjustWindowRectEx(&win, style, FALSE, exStyle);
    const int width = win.right - win.left, height = win.bottom - win.top;
    int x = 0, y = 0;
    if (style & (DS_CENTER | DS_CENTERMOUSE))
    {
        RECT area{};
        if (owner && !(style & WS_CHILD))
            GetWindowRect(owner, &area);
        else
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        x = area.left + (area.right - area.left - width) / 2;
        y = area.top + (area.bottom - area.top - height) / 2;
    }
    else
    {
        // The template's position is relative to the owner's client area.
        POINT origin{0, 0};
        if (owner && !(style & DS_ABSALIGN) && !(style & WS_CHILD))
            ClientToScreen(owner, &origin);
        x = origin.x + client.left + win.left;
        y = origin.y + client.top + win.top;
    }
    const std::wstring cls = t.className.empty() ? L"#32770" : t.className;
    HWND dlg = CreateWindowExW(exStyle, cls.c_str(), t.title.c_str(), style & ~WS_VISIBLE, x, y,
                               width, height, owner, nullptr, instance, nullptr);
    if (!dlg)
    {
        if (ownsFont)
            DeleteObject(font);
        return nullptr;
    }
    {
        Guard lock(Lock());
        auto* d = new DialogRecord;
        d->font = font;
        d->ownsFont = ownsFont;
        d->baseX = baseX;
        d->baseY = baseY;
        d->modal = modal;
        dlg->dialog = d;
        dlg->font = font;
    }
    SetWindowLongPtrW(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (font)
        CallDialogProc(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);

    for (const ItemTemplate& item : t.items)
    {
        const RECT r = DialogUnitsToPixels(item.x, item.y, item.cx, item.cy, baseX, baseY);
        std::wstring title = item.title;
        if (title.empty() && item.titleOrdinal)
            title = L"#" + std::to_wstring(item.titleOrdinal);
        HWND ctl = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(),
                                   title.c_str(), item.style | WS_CHILD, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, dlg,
                                   reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id)),
                                   instance, const_cast<BYTE*>(item.creationData));
        if (!ctl)
        {
            if (!(t.style & DS_NOFAILCREATE))
            {
                DestroyWindow(dlg);
                return nullptr;
            }
            continue;
        }
        if (font)
            SendMessageW(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }

    HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    const INT_PTR focus =
        CallDialogProc(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(dlg))
        return nullptr;
    if (focus)
    {
        first = GetNextDlgTabItem(dlg, nullptr, FALSE);
        if (first)
            DlgSetFocus(first);
    }
    {
        Guard lock(Lock());
        if (IsLive(dlg) && dlg->dialog)
            dlg->dialog->lastFocus =
                IsLive(dlg->thread->focus) && IsChildLocked(dlg, dlg->thread->focus)
                    ? dlg->thread->focus
                    : nullptr;
    }
    if ((t.style & WS_VISIBLE) && !modal)
        ShowWindow(dlg, SW_SHOWNORMAL);
    return dlg;
}

bool TemplateFromResource(HINSTANCE instance, LPCWSTR name, const BYTE*& data, const BYTE*& end)
{
    HRSRC res = FindResourceW(instance, name, RT_DIALOG);
    if (!res)
        return false;
    const DWORD size = SizeofResource(instance, res);
    HGLOBAL global = LoadResource(instance, res);
    data = static_cast<const BYTE*>(LockResource(global));
    if (!data || size == 0)
        return false;
    end = data + size;
    return true;
}

INT_PTR RunModal(HINSTANCE instance, const BYTE* data, const BYTE* end, HWND parent, DLGPROC proc,
                 LPARAM param)
{
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    if (parent && !IsWindow(parent))
        owner = nullptr;
    HWND dlg = CreateFromTemplate(instance, data, end, owner, proc, param, true);
    if (!dlg)
        return -1;
    ThreadQueue* q = CurrentQueue();
    {
        Guard lock(Lock());
        q->modalDialogs.push_back(dlg);
    }
    bool ownerDisabled = false;
    if (owner && IsWindowEnabled(owner))
    {
        EnableWindow(owner, FALSE);
        ownerDisabled = true;
    }
    DialogRecord* d = DialogOf(dlg);
    if (d && !d->ended)
    {
        ShowWindow(dlg, SW_SHOWNORMAL);
        UpdateWindow(dlg);
    }
    MSG msg;
    while (d && !d->ended && IsWindow(dlg))
    {
        if (!GetMessageW(&msg, nullptr, 0, 0))
        {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!IsDialogMessageW(dlg, &msg))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    const INT_PTR result = d && d->ended ? d->result.load() : (d ? IDCANCEL : -1);
    {
        Guard lock(Lock());
        auto& dialogs = q->modalDialogs;
        dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), dlg), dialogs.end());
    }
    if (ownerDisabled && IsWindow(owner))
        EnableWindow(owner, TRUE);
    if (IsWindow(dlg))
        DestroyWindow(dlg);
    if (owner && IsWindow(owner))
        SetActiveWindow(owner);
    return result;
}
} // namespace

namespace winlayer
{
LRESULT DefDlgProcImpl(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_ERASEBKGND:
    {
        HDC dc = reinterpret_cast<HDC>(wParam);
        HBRUSH brush = reinterpret_cast<HBRUSH>(
            SendMessageW(dlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dlg)));
        if (!brush)
            brush = GetSysColorBrush(COLOR_3DFACE);
        RECT r{};
        GetClientRect(dlg, &r);
        FillRect(dc, &r, brush);
        return 1;
    }
    case WM_CLOSE:
    {
        HWND cancel = GetDlgItem(dlg, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel))
        {
            MessageBeep(0);
            return 0;
        }
        PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
        {
            DialogRecord* d = DialogOf(dlg);
            HWND restore = d && IsWindow(d->lastFocus) ? d->lastFocus : nullptr;
            if (!restore)
                restore = GetNextDlgTabItem(dlg, nullptr, FALSE);
            if (restore)
                SetFocus(restore);
            else
                SetFocus(dlg);
        }
        else
        {
            DialogRecord* d = DialogOf(dlg);
            HWND focus = GetFocus();
            if (d && focus && IsChild(dlg, focus))
                d->lastFocus = focus;
        }
        return 0;
    case WM_SETFOCUS:
    {
        DialogRecord* d = DialogOf(dlg);
        HWND restore = d && IsWindow(d->lastFocus) ? d->lastFocus : nullptr;
        if (!restore)
            restore = GetNextDlgTabItem(dlg, nullptr, FALSE);
        if (restore)
            SetFocus(restore);
        return 0;
    }
    case WM_NEXTDLGCTL:
    {
        HWND target = nullptr;
        if (LOWORD(lParam))
            target = reinterpret_cast<HWND>(wParam);
        else
            target = GetNextDlgTabItem(dlg, GetFocus(), wParam ? TRUE : FALSE);
        if (target && IsWindow(target))
        {
            DlgSetFocus(target);
            if (DialogRecord* d = DialogOf(dlg))
                d->lastFocus = target;
        }
        return 0;
    }
    case DM_GETDEFID:
        return DefaultId(dlg);
    case DM_SETDEFID:
        if (DialogRecord* d = DialogOf(dlg))
        {
            d->defId = static_cast<int>(wParam);
            d->hasDefId = true;
        }
        return TRUE;
    case WM_GETFONT:
    {
        DialogRecord* d = DialogOf(dlg);
        return d ? reinterpret_cast<LRESULT>(d->font) : DefWindowProcW(dlg, msg, wParam, lParam);
    }
    case WM_SETFONT:
        if (DialogRecord* d = DialogOf(dlg))
            d->font = reinterpret_cast<HFONT>(wParam);
        return DefWindowProcW(dlg, msg, wParam, lParam);
    case WM_NCDESTROY:
    {
        DialogRecord* d = DialogOf(dlg);
        if (d && d->ownsFont && d->font)
        {
            DeleteObject(d->font);
            d->ownsFont = false;
        }
        return DefWindowProcW(dlg, msg, wParam, lParam);
    }
    default: // the colour requests (WM_CTLCOLOR*) among them
        return DefWindowProcW(dlg, msg, wParam, lParam);
    }
}
} // namespace winlayer

LRESULT DefDlgProcW(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(dlg))
        return 0;
    SetWindowLongPtrW(dlg, DWLP_MSGRESULT, 0);
    const INT_PTR handled = CallDialogProc(dlg, msg, wParam, lParam);
    if (!IsWindow(dlg))
        return handled;
    if (handled)
    {
        switch (msg)
        {
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_INITDIALOG:
        case WM_QUERYDRAGICON:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return handled;
        default:
            return GetWindowLongPtrW(dlg, DWLP_MSGRESULT);
        }
    }
    return DefDlgProcImpl(dlg, msg, wParam, lParam);
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc,
                                LPARAM param)
{
    if (parent && !IsWindow(parent))
        return nullptr;
    return CreateFromTemplate(instance, reinterpret_cast<const BYTE*>(tmpl), nullptr, parent, proc,
                              param, false);
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param)
{
    const BYTE *data = nullptr, *end = nullptr;
    if (!TemplateFromResource(instance, name, data, end))
        return nullptr;
    if (parent && !IsWindow(parent))
        return nullptr;
    return CreateFromTemplate(instance, data, end, parent, proc, param, false);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc,
                                LPARAM param)
{
    if (!tmpl)
        return -1;
    return RunModal(instance, reinterpret_cast<const BYTE*>(tmpl), nullptr, parent, proc, param);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param)
{
    const BYTE *data = nullptr, *end = nullptr;
    if (!TemplateFromResource(instance, name, data, end))
        return -1;
    return RunModal(instance, data, end, parent, proc, param);
}

BOOL EndDialog(HWND dlg, INT_PTR result)
{
    DialogRecord* d = DialogOf(dlg);
    if (!d)
    {
        if (!IsWindow(dlg))
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    {
        Guard lock(Lock());
        d->ended = true;
        d->result = result;
        if (dlg->thread)
            WakeLocked(dlg->thread);
    }
    if (d->modal)
    {
        HWND owner = GetWindow(dlg, GW_OWNER);
        if (owner && IsWindow(owner))
            EnableWindow(owner, TRUE);
        ShowWindow(dlg, SW_HIDE);
    }
    return TRUE;
}

HWND GetDlgItem(HWND dlg, int id)
{
    Guard lock(Lock());
    if (!Checked(dlg))
        return nullptr;
    for (HWND c : dlg->children)
        if (c->live && static_cast<int>(c->id) == id)
            return c;
    SetLastError(1421); // ERROR_CONTROL_ID_NOT_FOUND
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    Guard lock(Lock());
    if (!Checked(hwnd) || !(hwnd->style & WS_CHILD))
        return 0;
    return static_cast<int>(hwnd->id);
}

BOOL SetDlgItemTextW(HWND dlg, int id, LPCWSTR text)
{
    HWND c = GetDlgItem(dlg, id);
    return c ? SetWindowTextW(c, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dlg, int id, LPWSTR buffer, int max)
{
    HWND c = GetDlgItem(dlg, id);
    if (!c)
    {
        if (buffer && max > 0)
            buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(c, buffer, max));
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned)
{
    const std::wstring text =
        isSigned ? std::to_wstring(static_cast<int>(value)) : std::to_wstring(value);
    return SetDlgItemTextW(dlg, id, text.c_str());
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL isSigned)
{
    wchar_t buffer[64] = {};
    GetDlgItemTextW(dlg, id, buffer, 64);
    wchar_t* end = nullptr;
    const long v = std::wcstol(buffer, &end, 10);
    const bool good = end != buffer && *end == 0 && (isSigned || v >= 0);
    if (ok)
        *ok = good ? TRUE : FALSE;
    return good ? static_cast<UINT>(v) : 0;
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check)
{
    HWND c = GetDlgItem(dlg, id);
    if (!c)
        return FALSE;
    SendMessageW(c, kBmSetCheck, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id)
{
    HWND c = GetDlgItem(dlg, id);
    return c ? static_cast<UINT>(SendMessageW(c, kBmGetCheck, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dlg, int first, int last, int check)
{
    for (int id = first; id <= last; ++id)
        if (HWND c = GetDlgItem(dlg, id))
            SendMessageW(c, kBmSetCheck, id == check ? 1 : 0, 0);
    return TRUE;
}

LRESULT SendDlgItemMessageW(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND c = GetDlgItem(dlg, id);
    return c ? SendMessageW(c, msg, wParam, lParam) : 0;
}

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous)
{
    if (!IsWindow(dlg))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::vector<HWND> controls = DialogControls(dlg);
    if (controls.empty())
        return nullptr;
    const auto n = static_cast<std::ptrdiff_t>(controls.size());
    ctl = ctl ? DialogChildOf(dlg, ctl) : nullptr;
    auto at = ctl ? std::find(controls.begin(), controls.end(), ctl) - controls.begin() : -1;
    if (!ctl)
        at = previous ? 0 : n - 1;
    for (std::ptrdiff_t step = 1; step <= n; ++step)
    {
        const std::ptrdiff_t i = ((at + (previous ? -step : step)) % n + n) % n;
        HWND c = controls[static_cast<size_t>(i)];
        if (IsTabCandidate(c) && (GetWindowLongPtrW(c, GWL_STYLE) & WS_TABSTOP))
            return c;
    }
    return ctl;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous)
{
    if (!IsWindow(dlg))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::vector<HWND> controls = DialogControls(dlg);
    if (controls.empty())
        return nullptr;
    ctl = ctl ? DialogChildOf(dlg, ctl) : nullptr;
    auto it = ctl ? std::find(controls.begin(), controls.end(), ctl) : controls.end();
    if (it == controls.end())
        return controls.front();
    // The group: from the WS_GROUP control at or before ctl to the next one.
    size_t start = static_cast<size_t>(it - controls.begin());
    while (start > 0 && !(GetWindowLongPtrW(controls[start], GWL_STYLE) & WS_GROUP))
        --start;
    size_t end = start + 1;
    while (end < controls.size() && !(GetWindowLongPtrW(controls[end], GWL_STYLE) & WS_GROUP))
        ++end;
    const auto count = static_cast<std::ptrdiff_t>(end - start);
    const auto pos =
        static_cast<std::ptrdiff_t>(it - controls.begin()) - static_cast<std::ptrdiff_t>(start);
    for (std::ptrdiff_t step = 1; step <= count; ++step)
    {
        const std::ptrdiff_t i = ((pos + (previous ? -step : step)) % count + count) % count;
        HWND c = controls[start + static_cast<size_t>(i)];
        if (IsTabCandidate(c))
            return c;
    }
    return ctl;
}

BOOL IsDialogMessageW(HWND dlg, LPMSG msg)
{
    if (!msg || !IsWindow(dlg))
        return FALSE;
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd))
        return FALSE;
    if (msg->message == WM_KEYDOWN)
    {
        const LRESULT code = msg->hwnd ? SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam,
                                                      reinterpret_cast<LPARAM>(msg))
                                       : 0;
        const bool wantsAll = (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) != 0;
        switch (msg->wParam)
        {
        case VK_TAB:
            if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))
                break;
            SendMessageW(dlg, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        {
            if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))
                break;
            const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dlg, msg->hwnd, back ? TRUE : FALSE);
            if (next && next != msg->hwnd)
            {
                const LRESULT nextCode = SendMessageW(next, WM_GETDLGCODE, 0, 0);
                DlgSetFocus(next);
                if (DialogRecord* d = DialogOf(dlg))
                    d->lastFocus = next;
                if ((nextCode & DLGC_RADIOBUTTON) &&
                    (GetWindowLongPtrW(next, GWL_STYLE) & kButtonTypeMask) == kBsAutoRadioButton)
                    SendMessageW(next, kBmClick, 0, 0);
            }
            return TRUE;
        }
        case VK_RETURN:
        {
            if (wantsAll)
                break;
            HWND focus = GetFocus();
            const LRESULT focusCode =
                focus && IsChild(dlg, focus) ? SendMessageW(focus, WM_GETDLGCODE, 0, 0) : 0;
            if (focus && (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            {
                PressButton(dlg, GetDlgCtrlID(focus), focus);
                return TRUE;
            }
            const LRESULT def = SendMessageW(dlg, DM_GETDEFID, 0, 0);
            const int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
            PressButton(dlg, id, GetDlgItem(dlg, id));
            return TRUE;
        }
        case VK_ESCAPE:
            if (wantsAll)
                break;
            PressButton(dlg, IDCANCEL, GetDlgItem(dlg, IDCANCEL));
            return TRUE;
        default:
            break;
        }
        TranslateMessage(msg);
        DispatchMessageW(msg);
        return TRUE;
    }
    if (msg->message == WM_CHAR)
    {
        // Characters of the keys the dialog manager handled go nowhere.
        const LRESULT code = msg->hwnd ? SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam,
                                                      reinterpret_cast<LPARAM>(msg))
                                       : 0;
        if ((msg->wParam == L'\t' && !(code & DLGC_WANTTAB)) ||
            ((msg->wParam == L'\r' || msg->wParam == 0x1B) &&
             !(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))))
            return TRUE;
    }
    DispatchMessageW(msg);
    return TRUE;
}

BOOL MapDialogRect(HWND dlg, LPRECT rect)
{
    DialogRecord* d = DialogOf(dlg);
    if (!d || !rect)
    {
        if (!IsWindow(dlg))
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    rect->left = MulDiv(rect->left, d->baseX, 4);
    rect->right = MulDiv(rect->right, d->baseX, 4);
    rect->top = MulDiv(rect->top, d->baseY, 8);
    rect->bottom = MulDiv(rect->bottom, d->baseY, 8);
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    static LONG units = []
    {
        int x = 0, y = 0;
        BaseUnits(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), x, y);
        return MAKELONG(x, y);
    }();
    return units;
}

std::vector<HWND> acHostModalDialogs()
{
    ThreadQueue* q = CurrentQueue();
    Guard lock(Lock());
    std::vector<HWND> out;
    for (HWND d : q->modalDialogs)
        if (IsLive(d))
            out.push_back(d);
    return out;
}
