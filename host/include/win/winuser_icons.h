// Icons from a module's resources: an RT_GROUP_ICON directory whose entries
// name RT_ICON images (PNG-compressed, as in modern icon files).
#pragma once
#include "win/wintypes.h"

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_SHARED 0x00008000

// IMAGE_ICON only. The group's entry nearest to cx x cy is decoded and scaled
// to that size; cx or cy 0 takes the entry's own size (with LR_DEFAULTSIZE:
// 32). With LR_SHARED repeated loads give the same icon, which DestroyIcon
// leaves alone. NULL when the resource is missing (FindResource's error) or
// damaged (ERROR_INVALID_DATA); hInst NULL (the system's images) has none.
HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad);
// LoadImageW at 32 x 32, shared.
HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
// FALSE (ERROR_INVALID_HANDLE) for a handle that is not a live icon.
BOOL DestroyIcon(HICON hIcon);
#define LoadImage LoadImageW
#define LoadIcon LoadIconW
