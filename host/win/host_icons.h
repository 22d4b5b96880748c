// Host-side only (C++17): the pixels of an icon, for drawing it (a window's
// caption, for example).
#pragma once
#include <cairo.h>

#include "win/windows.h"

// The icon's image (CAIRO_FORMAT_ARGB32, premultiplied), owned by the icon and
// valid until DestroyIcon; null for a handle that is not a live icon.
cairo_surface_t* acHostIconSurface(HICON icon);
// Icons loaded and not yet destroyed (shared ones included).
int acHostLiveIcons();
