// Weak stand-ins for the GDI calls the window layer makes, used only until the
// drawing part of the host provides them: no DCs, no fonts, nothing drawn.
// Every definition here is overridden by the real one when that is linked.
#include "win/window_internal.h"

#define TOLVANE_WEAK __attribute__((weak))

TOLVANE_WEAK HDC acHostCreateSurfaceDC(cairo_surface_t*, POINT, const RECT*)
{
    return nullptr;
}
TOLVANE_WEAK void acHostDeleteSurfaceDC(HDC) {}
TOLVANE_WEAK cairo_surface_t* acHostSurfaceOfDC(HDC)
{
    return nullptr;
}
TOLVANE_WEAK HGDIOBJ SelectObject(HDC, HGDIOBJ)
{
    return nullptr;
}
TOLVANE_WEAK BOOL GetTextExtentPoint32W(HDC, LPCWSTR, int, LPSIZE)
{
    return FALSE;
}
TOLVANE_WEAK HFONT CreateFontW(int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                               DWORD, DWORD, LPCWSTR)
{
    return nullptr;
}
TOLVANE_WEAK int FillRect(HDC, const RECT*, HBRUSH)
{
    return 0;
}
TOLVANE_WEAK COLORREF SetTextColor(HDC, COLORREF)
{
    return 0xFFFFFFFF;
}
TOLVANE_WEAK COLORREF SetBkColor(HDC, COLORREF)
{
    return 0xFFFFFFFF;
}
TOLVANE_WEAK HGDIOBJ GetStockObject(int)
{
    return nullptr;
}
TOLVANE_WEAK int GetRgnBox(HRGN, LPRECT)
{
    return 0;
}
TOLVANE_WEAK BOOL SetRectRgn(HRGN, int, int, int, int)
{
    return FALSE;
}
TOLVANE_WEAK void acHostRegisterSystemClasses() {}
TOLVANE_WEAK bool acHostFillNonClientMetrics(UINT, void*)
{
    return false;
}
