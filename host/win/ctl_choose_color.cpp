// ChooseColorW: a small modal dialog with a preview of the colour and OK and
// Cancel. A script answers it with `COLOR r g b` (choose and press OK), ENTER
// (OK with the colour shown) or ESC (cancel).
#include <cwctype>
#include <sstream>
#include <string>
#include <vector>

#include "win/commdlg.h"
#include "win/ctl_control.h"
#include "win/host_windows.h"

namespace ctl
{
namespace
{

constexpr int kPreviewId = 700;
constexpr int kValuesId = 701;

thread_local DWORD t_LastError = 0;

struct ColorDialog
{
    COLORREF color = 0;
    HBRUSH brush = nullptr;
};

struct ColorDialogRef
{
    ColorDialog* dialog = nullptr;
};

StateStore<ColorDialogRef> g_ColorDialogs;

// An in-memory extended dialog template.
class TemplateWriter
{
public:
    void Word(WORD v) { Raw(&v, sizeof v); }
    void Dword(DWORD v) { Raw(&v, sizeof v); }
    void Short(short v) { Raw(&v, sizeof v); }
    void Text(const wchar_t* s)
    {
        do
            Word(static_cast<WORD>(*s));
        while (*s++);
    }
    void AlignDword()
    {
        while (m_Bytes.size() % 4)
            m_Bytes.push_back(0);
    }
    void Item(DWORD style, short x, short y, short cx, short cy, int id, WORD classAtom,
              const wchar_t* text)
    {
        AlignDword();
        Dword(0); // help id
        Dword(0); // extended style
        Dword(style | WS_CHILD | WS_VISIBLE);
        Short(x);
        Short(y);
        Short(cx);
        Short(cy);
        Dword(static_cast<DWORD>(id));
        Word(0xFFFF);
        Word(classAtom);
        Text(text);
        Word(0); // no creation data
    }
    // The bytes, DWORD aligned as the dialog functions expect.
    std::vector<DWORD> Finish() const
    {
        std::vector<DWORD> out((m_Bytes.size() + 3) / 4, 0);
        std::copy(m_Bytes.begin(), m_Bytes.end(), reinterpret_cast<BYTE*>(out.data()));
        return out;
    }

private:
    void Raw(const void* p, size_t n)
    {
        const BYTE* b = static_cast<const BYTE*>(p);
        m_Bytes.insert(m_Bytes.end(), b, b + n);
    }
    std::vector<BYTE> m_Bytes;
};

constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kStaticAtom = 0x0082;

std::vector<DWORD> BuildTemplate()
{
    TemplateWriter w;
    w.Word(1);      // version
    w.Word(0xFFFF); // extended template
    w.Dword(0);     // help id
    w.Dword(0);     // extended style
    w.Dword(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    w.Word(5); // items
    w.Short(0);
    w.Short(0);
    w.Short(160);
    w.Short(76);
    w.Word(0); // no menu
    w.Word(0); // the dialog class
    w.Text(L"Color");
    w.Word(8);      // points
    w.Word(400);    // weight
    w.Word(0x0100); // not italic, default charset
    w.Text(L"MS Shell Dlg");
    w.Item(SS_BLACKFRAME, 6, 6, 72, 46, -1, kStaticAtom, L"");
    w.Item(SS_LEFT, 7, 7, 70, 44, kPreviewId, kStaticAtom, L"");
    w.Item(SS_LEFT | SS_NOPREFIX, 86, 7, 68, 40, kValuesId, kStaticAtom, L"");
    w.Item(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 49, 56, 50, 14, IDOK, kButtonAtom, L"OK");
    w.Item(BS_PUSHBUTTON | WS_TABSTOP, 104, 56, 50, 14, IDCANCEL, kButtonAtom, L"Cancel");
    return w.Finish();
}

void ShowColor(HWND dlg, ColorDialog& d, COLORREF color)
{
    d.color = color;
    if (d.brush)
        DeleteObject(d.brush);
    d.brush = CreateSolidBrush(color);
    std::wstring values = L"Red: " + std::to_wstring(GetRValue(color)) + L"\nGreen: " +
                          std::to_wstring(GetGValue(color)) + L"\nBlue: " +
                          std::to_wstring(GetBValue(color));
    SetDlgItemTextW(dlg, kValuesId, values.c_str());
    HWND preview = GetDlgItem(dlg, kPreviewId);
    if (preview)
        InvalidateRect(preview, nullptr, TRUE);
}

// `COLOR r g b` with three values 0..255: 1 handled, -1 malformed, 0 another line.
int ScriptLine(HWND dlg, const std::wstring& line)
{
    std::wistringstream in(line);
    std::wstring word;
    in >> word;
    for (wchar_t& c : word)
        c = static_cast<wchar_t>(std::towupper(c));
    if (word != L"COLOR")
        return 0;
    int r = -1, g = -1, b = -1;
    std::wstring rest;
    if (!(in >> r >> g >> b) || (in >> rest) || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 ||
        b > 255)
        return -1;
    std::shared_ptr<ColorDialogRef> ref = g_ColorDialogs.Get(dlg);
    if (!ref->dialog)
        return -1;
    ShowColor(dlg, *ref->dialog, RGB(r, g, b));
    HWND ok = GetDlgItem(dlg, IDOK);
    if (!ok)
        return -1;
    SendMessageW(ok, BM_CLICK, 0, 0);
    return 1;
}

void CentreOnOwner(HWND dlg)
{
    HWND owner = GetWindow(dlg, GW_OWNER);
    RECT area{0, 0, 0, 0};
    if (owner)
        GetWindowRect(owner, &area);
    else
        GetWindowRect(GetDesktopWindow(), &area);
    RECT rc;
    GetWindowRect(dlg, &rc);
    int x = area.left + ((area.right - area.left) - (rc.right - rc.left)) / 2;
    int y = area.top + ((area.bottom - area.top) - (rc.bottom - rc.top)) / 2;
    SetWindowPos(dlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK ColorDialogProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
    {
        ColorDialog* d = reinterpret_cast<ColorDialog*>(lParam);
        g_ColorDialogs.Get(dlg)->dialog = d;
        ShowColor(dlg, *d, d->color);
        CentreOnOwner(dlg);
        acHostSetScriptLineHandler(dlg, [dlg](const std::wstring& line)
                                   { return ScriptLine(dlg, line); });
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    {
        std::shared_ptr<ColorDialogRef> ref = g_ColorDialogs.Get(dlg);
        if (ref->dialog && reinterpret_cast<HWND>(lParam) == GetDlgItem(dlg, kPreviewId))
            return reinterpret_cast<INT_PTR>(ref->dialog->brush);
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
        {
            EndDialog(dlg, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_NCDESTROY:
        g_ColorDialogs.Erase(dlg);
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace
} // namespace ctl

BOOL ChooseColorW(LPCHOOSECOLORW lpcc)
{
    ctl::t_LastError = 0;
    if (!lpcc)
    {
        ctl::t_LastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (lpcc->lStructSize != sizeof(CHOOSECOLORW))
    {
        ctl::t_LastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    ctl::ColorDialog dialog;
    dialog.color = (lpcc->Flags & CC_RGBINIT) ? (lpcc->rgbResult & 0x00FFFFFF) : RGB(0, 0, 0);
    std::vector<DWORD> bytes = ctl::BuildTemplate();
    INT_PTR result = DialogBoxIndirectParamW(
        nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), lpcc->hwndOwner,
        ctl::ColorDialogProc, reinterpret_cast<LPARAM>(&dialog));
    if (dialog.brush)
        DeleteObject(dialog.brush);
    if (result == -1)
    {
        ctl::t_LastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (result != IDOK)
        return FALSE;
    lpcc->rgbResult = dialog.color;
    return TRUE;
}

DWORD CommDlgExtendedError()
{
    return ctl::t_LastError;
}
