// Registration of the system's control classes.
#include "win/ctl_control.h"
#include "win/system_controls.h"

void acHostRegisterSystemClasses()
{
    struct ClassEntry
    {
        const wchar_t* name;
        WNDPROC proc;
        UINT style;
        LPCWSTR cursor;
    };
    const ClassEntry classes[] = {
        {L"Button", ctl::ButtonProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
        {L"Static", ctl::StaticProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
        {L"Edit", ctl::EditProc, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM},
        {TOOLTIPS_CLASSW, ctl::ToolTipProc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW},
    };
    for (const ClassEntry& entry : classes)
    {
        WNDCLASSW wc{};
        wc.style = entry.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = entry.proc;
        wc.hCursor = LoadCursorW(nullptr, entry.cursor);
        wc.lpszClassName = entry.name;
        RegisterClassW(&wc);
    }
}
