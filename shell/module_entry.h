// Entry points of the plug-in module and the process-wide values they set.
#pragma once
#include "arx.h"
#include "services/module_info.h"
#include "win.h"

extern ULONG_PTR g_GdiplusToken;

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID reserved);
extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId);
extern "C" int acrxGetApiVersion();

void RegisterCommands();

// The command group and names.
#define TOLVANE_COMMAND_GROUP L"QNDL_TOL_VANE"
