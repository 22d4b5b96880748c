// GDI+: start-up and shutdown here; value types and drawing objects in
// gdiplus_types.h and gdiplus_objects.h. C++14.
#pragma once
#include "win/wingdi.h"
#include "win/gdiplus_types.h"
#include "win/gdiplus_objects.h"

namespace Gdiplus
{
enum DebugEventLevel
{
    DebugEventLevelFatal,
    DebugEventLevelWarning
};
typedef void(WINAPI* DebugEventProc)(DebugEventLevel level, CHAR* message);
typedef Status(WINAPI* NotificationHookProc)(ULONG_PTR* token);
typedef void(WINAPI* NotificationUnhookProc)(ULONG_PTR token);

struct GdiplusStartupInput
{
    UINT32 GdiplusVersion;
    DebugEventProc DebugEventCallback;
    BOOL SuppressBackgroundThread;
    BOOL SuppressExternalCodecs;

    GdiplusStartupInput(DebugEventProc debugEventCallback = NULL,
                        BOOL suppressBackgroundThread = FALSE, BOOL suppressExternalCodecs = FALSE)
        : GdiplusVersion(1), DebugEventCallback(debugEventCallback),
          SuppressBackgroundThread(suppressBackgroundThread),
          SuppressExternalCodecs(suppressExternalCodecs)
    {
    }
};

struct GdiplusStartupOutput
{
    NotificationHookProc NotificationHook;
    NotificationUnhookProc NotificationUnhook;
};

// Every start-up returns its own token; GDI+ is running while any token is live.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                      GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);
} // namespace Gdiplus

// Number of live GDI+ start-ups (host-side check of start-up and shutdown).
int acHostGdiplusStartups();
