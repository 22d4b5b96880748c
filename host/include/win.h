// The one include point of the Windows interfaces the plug-in calls
// (Win32, GDI, GDI+, common controls and dialogs, shell, HTML Help, version information).
#pragma once
#include "win/windows.h"
