// The framework's control wrappers (CButtonT, CStaticT, CEditT, tooltips)
// and the custom-draw dispatcher CCustomDraw.
#pragma once
#include "win/atlwin.h"
#include "win/commctrl.h"
#include "win/winuser_controls.h"
