// Drawing shared by the skinned controls: nine-slice stretching of a skin
// cell and the capture of the parent's painted background under a control.
#pragma once
#include "win.h"

// Draws the source rectangle over the target rectangle with per-pixel alpha:
// the corners keep their size, the edges stretch along their length and the
// centre both ways. `margins` holds the left, top, right and bottom widths.
void AlphaBlendNineSlice(HDC hdcDest, const RECT& rcDest, HDC hdcSrc, const RECT& rcSrc,
                         const RECT& margins);

// A new pattern brush (the caller deletes it) holding what the parent paints
// under the control, aligned to the control's client origin; null without a
// live parent other than the control itself.
HBRUSH CaptureParentBackground(HWND hControl, HWND hParent);

// The window whose background a control shows: the last one reached by going
// to the parent of a child window and to the owner of any other window.
HWND GetTopLevelOwner(HWND hWnd);
