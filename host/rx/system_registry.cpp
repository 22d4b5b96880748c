// The system registry's named services, the product locale and the main window.
#include <atomic>
#include <string>

#include "rx/acrx.h"
#include "rx/host_session.h"
#include "win/host_windows.h"

namespace
{
std::atomic<unsigned long> g_ProductLocale{1033};
}

void* acrxSysRegistryAt(const wchar_t* entryName)
{
    if (!entryName)
        return nullptr;
    const std::wstring name(entryName);
    if (name == ACRX_DYNAMIC_LINKER_NAME)
        return acrxDynamicLinkerPtr();
    if (name == ACRX_COMMAND_DOCK_NAME)
        return acedRegCmdsPtr();
    return nullptr;
}

unsigned long acrxProductLocale()
{
    return g_ProductLocale;
}

void acHostSetProductLocale(unsigned long lcid)
{
    g_ProductLocale = lcid;
}

HWND adsw_acadMainWnd()
{
    return acHostMainWindow();
}
