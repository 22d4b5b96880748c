// Umbrella header of this host component: the Windows interfaces the plug-in
// calls. Plug-in code includes it through win.h and compiles as C++14.
#pragma once
#include "win/wintypes.h"
#include "win/winbase.h"
#include "win/winuser_icons.h"
#include "win/objidl.h"
#include "win/wingdi.h"
#include "win/winuser.h"
#include "win/winuser_controls.h"
#include "win/commctrl.h"
#include "win/commdlg.h"
#include "win/gdiplus.h"
#include "win/htmlhelp.h"
#include "win/shellapi.h"
#include "win/winver.h"
#include "win/atlbase.h"
#include "win/atlwin.h"
#include "win/atlctrls.h"
