// The host's main window: owner of message boxes and anchor of dialogs.
#pragma once

struct HWND__;
HWND__* adsw_acadMainWnd();
