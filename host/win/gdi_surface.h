// Host-side only (C++17): device contexts over cairo image surfaces. The
// window layer owns one 32-bit premultiplied ARGB surface per top-level
// window and hands out DCs over it for GetDC, GetWindowDC and BeginPaint.
#pragma once
#include <cairo.h>

#include "win/windows.h"

// A DC whose logical (0, 0) lies at `origin` on `surface` (surface pixels).
// Nothing is drawn outside `clip` (in the DC's own coordinates, that is
// relative to `origin`); a null clip is the whole surface. The DC keeps a
// reference to the surface until it is deleted.
HDC acHostCreateSurfaceDC(cairo_surface_t* surface, POINT origin, const RECT* clip);
// Frees a DC made by acHostCreateSurfaceDC (ReleaseDC and EndPaint call it).
void acHostDeleteSurfaceDC(HDC hdc);
// The surface a DC draws into (a memory DC: the selected bitmap's surface);
// null for a handle that is not a live DC.
cairo_surface_t* acHostSurfaceOfDC(HDC hdc);
// The image surface behind a bitmap made by CreateCompatibleBitmap,
// CreateDIBSection or GDI+; null for other handles.
cairo_surface_t* acHostSurfaceOfBitmap(HBITMAP bitmap);
// A solid brush that lives for the whole process, like a stock object: not
// counted as a live object, and DeleteObject leaves it alone (GetSysColorBrush).
HBRUSH acHostCreateStockSolidBrush(COLORREF color);
