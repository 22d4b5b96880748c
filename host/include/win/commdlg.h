// Common dialogs: the colour chooser.
#pragma once
#include "win/wintypes.h"

typedef UINT_PTR(CALLBACK* LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagCHOOSECOLORW
{
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
} CHOOSECOLORW, *LPCHOOSECOLORW;
typedef CHOOSECOLORW CHOOSECOLOR;
typedef LPCHOOSECOLORW LPCHOOSECOLOR;

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_ENABLETEMPLATE 0x00000020
#define CC_ENABLETEMPLATEHANDLE 0x00000040
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

// Why the last common dialog call failed (0: it did not, or the user cancelled).
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002

// Shows the modal colour dialog; TRUE with rgbResult set when the user chose
// OK, FALSE on cancel or on bad input (CommDlgExtendedError tells which).
BOOL ChooseColorW(LPCHOOSECOLORW lpcc);
#define ChooseColor ChooseColorW
DWORD CommDlgExtendedError();
