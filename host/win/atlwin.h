// The window framework: CWindow, CWindowImpl, CDialogImpl, CContainedWindow
// and the message-map macros.
#pragma once
#include "win/atlbase.h"
#include "win/winuser.h"
