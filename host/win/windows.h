// Umbrella header of this host component: the Windows interfaces the plug-in
// calls. Plug-in code includes it through win.h and compiles as C++14.
#pragma once
#include "win/atlbase.h"
#include "win/commctrl.h"
#include "win/gdiplus.h"
#include "win/htmlhelp.h"
#include "win/shellapi.h"
#include "win/winbase.h"
#include "win/wingdi.h"
#include "win/wintypes.h"
#include "win/winuser.h"
#include "win/winver.h"
