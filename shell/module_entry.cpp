#include "shell/module_entry.h"

#include "shell/boundary_command.h"
#include "services/settings_data.h"

ULONG_PTR g_GdiplusToken = 0;

namespace
{
// The window framework's module object and its (empty) object map.
CComModule s_Module;
BEGIN_OBJECT_MAP(s_ObjectMap)
END_OBJECT_MAP()

struct CommandName
{
    const wchar_t* global;
    const wchar_t* local;
};
const CommandName kCommands[] = {{L"_TOLVANE", L"TOLVANE"}, {L"_TLVN", L"TLVN"}};
const std::int32_t kCommandFlags = ACRX_CMD_MODAL | ACRX_CMD_USEPICKSET | ACRX_CMD_REDRAW;
} // namespace

ACRX_DEFINE_API_VERSION()

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
    {
        DefWindowProcW(NULL, WM_NULL, 0, 0);
        INITCOMMONCONTROLSEX controls;
        controls.dwSize = sizeof(controls);
        controls.dwICC = ICC_BAR_CLASSES;
        InitCommonControlsEx(&controls);
        s_Module.Init(s_ObjectMap, hInstance);
        g_ModuleInstance = hInstance;
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&g_GdiplusToken, &input, NULL);
    }
    else if (reason == DLL_PROCESS_DETACH)
    {
        Gdiplus::GdiplusShutdown(g_GdiplusToken);
        s_Module.Term();
    }
    return TRUE;
}

extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId)
{
    switch (msg)
    {
    case AcRx::kInitAppMsg:
        acrxDynamicLinker->unlockApplication(appId);
        acrxDynamicLinker->registerAppMDIAware(appId);
        RegisterCommands();
        break;
    case AcRx::kUnloadAppMsg:
        acedRegCmds->removeGroup(TOLVANE_COMMAND_GROUP);
        // The last run's live settings outlive its context; they go with the module.
        delete g_Settings;
        g_Settings = nullptr;
        break;
    default:
        break;
    }
    return AcRx::kRetOK;
}

void RegisterCommands()
{
    for (const CommandName& name : kCommands)
    {
        AcRxResourceInstance resources(g_ModuleInstance);
        acedRegCmds->addCommand(TOLVANE_COMMAND_GROUP, name.global, name.local, kCommandFlags,
                                BoundaryCommand, NULL, -1, resources, NULL);
    }
}
