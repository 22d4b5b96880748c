// GDI: colours and solid brushes.
#pragma once
#include "win/wintypes.h"

#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

HBRUSH CreateSolidBrush(COLORREF color);
// FALSE for a handle that is not a live GDI object (also for a second delete).
BOOL DeleteObject(HGDIOBJ ho);
