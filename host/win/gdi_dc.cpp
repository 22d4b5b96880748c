// Device contexts: surface DCs handed to the window layer, memory DCs, object
// selection, saved states, viewport origin, clipping and device capabilities.
#include <algorithm>
#include <cstdlib>

#include "win/gdi_objects.h"
#include "win/gdi_surface.h"

namespace
{
void InitState(DcState& s, bool memory)
{
    s = DcState{};
    s.brush = GdiStock(WHITE_BRUSH);
    s.pen = GdiStock(BLACK_PEN);
    s.font = GdiStock(SYSTEM_FONT);
    s.palette = GdiStock(DEFAULT_PALETTE);
    s.bitmap = memory ? GdiDefaultBitmap() : nullptr;
}

void FreeState(DcState& s)
{
    if (s.clip)
        cairo_region_destroy(s.clip);
    s.clip = nullptr;
}

DcState CopyState(const DcState& s)
{
    DcState c = s;
    if (s.clip)
        c.clip = cairo_region_copy(s.clip);
    return c;
}

HDC NewDC(bool memory)
{
    auto* dc = new HDC__;
    dc->memory = memory;
    InitState(dc->state, memory);
    GdiRegisterDC(dc);
    return dc;
}

void FreeDC(HDC dc)
{
    FreeState(dc->state);
    for (DcState& s : dc->saved)
        FreeState(s);
    if (dc->surface)
        cairo_surface_destroy(dc->surface);
    if (dc->systemClip)
        cairo_region_destroy(dc->systemClip);
    GdiForgetDC(dc);
    delete dc;
}

// "Everything" for a DC without a clip region, in device coordinates.
cairo_region_t* WholeDevice()
{
    cairo_rectangle_int_t all{-(1 << 28), -(1 << 28), 1 << 29, 1 << 29};
    return cairo_region_create_rectangle(&all);
}

int RegionType(const cairo_region_t* r)
{
    int n = cairo_region_num_rectangles(r);
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

cairo_rectangle_int_t DeviceRect(HDC__* dc, int left, int top, int right, int bottom)
{
    int x1 = std::min(left, right) + dc->state.viewportOrg.x;
    int y1 = std::min(top, bottom) + dc->state.viewportOrg.y;
    return {x1, y1, std::abs(right - left), std::abs(bottom - top)};
}
} // namespace

// ------------------------------------------------------------ shared helpers
cairo_surface_t* GdiTargetSurface(HDC__* dc)
{
    if (!dc->memory)
        return dc->surface;
    auto* bitmap = static_cast<GdiBitmap*>(dc->state.bitmap);
    return bitmap ? bitmap->surface : nullptr;
}

cairo_region_t* GdiVisibleRegion(HDC__* dc)
{
    cairo_surface_t* surface = GdiTargetSurface(dc);
    cairo_rectangle_int_t bounds{0, 0, 0, 0};
    if (surface && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE)
    {
        bounds.width = cairo_image_surface_get_width(surface);
        bounds.height = cairo_image_surface_get_height(surface);
    }
    cairo_region_t* visible = cairo_region_create_rectangle(&bounds);
    if (!dc->memory && dc->systemClip)
        cairo_region_intersect(visible, dc->systemClip);
    if (dc->state.clip)
    {
        cairo_region_t* clip = cairo_region_copy(dc->state.clip);
        cairo_region_translate(clip, dc->origin.x, dc->origin.y);
        cairo_region_intersect(visible, clip);
        cairo_region_destroy(clip);
    }
    return visible;
}

cairo_t* GdiBeginDraw(HDC__* dc)
{
    cairo_surface_t* surface = GdiTargetSurface(dc);
    if (!surface)
        return nullptr;
    cairo_region_t* visible = GdiVisibleRegion(dc);
    if (cairo_region_is_empty(visible))
    {
        cairo_region_destroy(visible);
        return nullptr;
    }
    cairo_surface_mark_dirty(surface);
    cairo_t* cr = cairo_create(surface);
    for (int i = 0, n = cairo_region_num_rectangles(visible); i < n; ++i)
    {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(visible, i, &r);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    cairo_region_destroy(visible);
    cairo_clip(cr);
    cairo_translate(cr, dc->origin.x + dc->state.viewportOrg.x,
                    dc->origin.y + dc->state.viewportOrg.y);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    return cr;
}

void GdiFinish(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
}

void GdiSetColor(cairo_t* cr, COLORREF color)
{
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0,
                         GetBValue(color) / 255.0);
}

bool GdiSetBrushSource(cairo_t* cr, HDC__* dc, HBRUSH brush)
{
    auto* b = GdiLookupAs<GdiBrush>(brush, HGDIOBJ__::kBrush);
    if (!b || b->style == BS_NULL)
        return false;
    if (b->style != BS_PATTERN)
    {
        GdiSetColor(cr, b->color);
        return true;
    }
    // The pattern's first pixel sits at the brush origin in device coordinates,
    // so pieces filled through different viewport origins line up.
    cairo_pattern_t* p = cairo_pattern_create_for_surface(b->pattern);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, dc->state.viewportOrg.x - dc->state.brushOrg.x,
                                dc->state.viewportOrg.y - dc->state.brushOrg.y);
    cairo_pattern_set_matrix(p, &m);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    return true;
}

// ---------------------------------------------------------------- surface DCs
HDC acHostCreateSurfaceDC(cairo_surface_t* surface, POINT origin, const RECT* clip)
{
    if (!surface)
        return nullptr;
    GdiLock lock(GdiMutex());
    HDC dc = NewDC(false);
    dc->surface = cairo_surface_reference(surface);
    dc->origin = origin;
    if (clip)
    {
        cairo_rectangle_int_t r{clip->left + origin.x, clip->top + origin.y,
                                std::max(0, static_cast<int>(clip->right - clip->left)),
                                std::max(0, static_cast<int>(clip->bottom - clip->top))};
        dc->systemClip = cairo_region_create_rectangle(&r);
    }
    return dc;
}

void acHostDeleteSurfaceDC(HDC hdc)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (dc && !dc->memory)
        FreeDC(dc);
}

cairo_surface_t* acHostSurfaceOfDC(HDC hdc)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    return dc ? GdiTargetSurface(dc) : nullptr;
}

cairo_surface_t* acHostSurfaceOfBitmap(HBITMAP bitmap)
{
    GdiLock lock(GdiMutex());
    auto* b = GdiLookupAs<GdiBitmap>(bitmap, HGDIOBJ__::kBitmap);
    if (!b || b->stock)
        return nullptr;
    cairo_surface_mark_dirty(b->surface);
    return b->surface;
}

// ----------------------------------------------------------------- memory DCs
HDC CreateCompatibleDC(HDC hdc)
{
    GdiLock lock(GdiMutex());
    if (hdc && !GdiIsLiveDC(hdc))
        return nullptr;
    return NewDC(true);
}

BOOL DeleteDC(HDC hdc)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc || !dc->memory)
        return FALSE;
    FreeDC(dc);
    return TRUE;
}

int SelectClipRgn(HDC hdc, HRGN hrgn)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc)
        return ERROR;
    if (!hrgn)
    {
        FreeState(dc->state);
        cairo_region_t* visible = GdiVisibleRegion(dc);
        int type = RegionType(visible);
        cairo_region_destroy(visible);
        return type;
    }
    auto* r = GdiLookupAs<GdiRegion>(hrgn, HGDIOBJ__::kRegion);
    if (!r)
        return ERROR;
    FreeState(dc->state);
    dc->state.clip = cairo_region_copy(r->region);
    return RegionType(dc->state.clip);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    HGDIOBJ o = GdiLookup(h);
    if (!dc || !o)
        return nullptr;
    HGDIOBJ* slot = nullptr;
    switch (o->kind)
    {
    case HGDIOBJ__::kBrush:
        slot = &dc->state.brush;
        break;
    case HGDIOBJ__::kPen:
        slot = &dc->state.pen;
        break;
    case HGDIOBJ__::kFont:
        slot = &dc->state.font;
        break;
    case HGDIOBJ__::kPalette:
        return nullptr; // SelectPalette's job
    case HGDIOBJ__::kRegion:
        return reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(SelectClipRgn(hdc, h)));
    case HGDIOBJ__::kBitmap:
    {
        if (!dc->memory)
            return nullptr;
        // A bitmap lives in one memory DC at a time.
        if (o != GdiDefaultBitmap() && o != dc->state.bitmap && GdiBitmapSelectedElsewhere(o, dc))
            return nullptr;
        slot = &dc->state.bitmap;
        break;
    }
    }
    HGDIOBJ old = *slot;
    *slot = o;
    GdiReleasePending();
    return old;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc)
        return nullptr;
    switch (type)
    {
    case OBJ_BRUSH:
        return dc->state.brush;
    case OBJ_PEN:
        return dc->state.pen;
    case OBJ_FONT:
        return dc->state.font;
    case OBJ_PAL:
        return dc->state.palette;
    case OBJ_BITMAP:
        return dc->state.bitmap;
    default:
        return nullptr;
    }
}

int SaveDC(HDC hdc)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc)
        return 0;
    dc->saved.push_back(CopyState(dc->state));
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int nSavedDC)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc)
        return FALSE;
    int n = static_cast<int>(dc->saved.size());
    int index = nSavedDC < 0 ? n + nSavedDC : nSavedDC - 1;
    if (nSavedDC == 0 || index < 0 || index >= n)
        return FALSE;
    FreeState(dc->state);
    dc->state = dc->saved[index];
    for (int i = index + 1; i < n; ++i)
        FreeState(dc->saved[i]);
    dc->saved.resize(index);
    GdiReleasePending();
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc)
        return 0;
    cairo_surface_t* s = GdiTargetSurface(dc);
    switch (index)
    {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
        return s ? cairo_image_surface_get_width(s) : 0;
    case VERTRES:
        return s ? cairo_image_surface_get_height(s) : 0;
    case HORZSIZE:
        return s ? cairo_image_surface_get_width(s) * 254 / 960 : 0;
    case VERTSIZE:
        return s ? cairo_image_surface_get_height(s) * 254 / 960 : 0;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV |
               RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
    case NUMRESERVED:
        return 0;
    case COLORRES:
        return 24;
    case SHADEBLENDCAPS:
        return SB_CONST_ALPHA | SB_PIXEL_ALPHA;
    default:
        return 0;
    }
}

// ------------------------------------------------------------------ viewport
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc)
        return FALSE;
    if (lppt)
        *lppt = dc->state.viewportOrg;
    dc->state.viewportOrg = POINT{x, y};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppoint)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc || !lppoint)
        return FALSE;
    *lppoint = dc->state.viewportOrg;
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc)
        return FALSE;
    if (lppt)
        *lppt = dc->state.viewportOrg;
    dc->state.viewportOrg.x += x;
    dc->state.viewportOrg.y += y;
    return TRUE;
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc)
        return FALSE;
    if (lppt)
        *lppt = dc->state.brushOrg;
    dc->state.brushOrg = POINT{x, y};
    return TRUE;
}

BOOL GetBrushOrgEx(HDC hdc, LPPOINT lppt)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc || !lppt)
        return FALSE;
    *lppt = dc->state.brushOrg;
    return TRUE;
}

// ------------------------------------------------------------------ clipping
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc)
        return ERROR;
    cairo_rectangle_int_t r = DeviceRect(dc, left, top, right, bottom);
    if (!dc->state.clip)
        dc->state.clip = WholeDevice();
    cairo_region_intersect_rectangle(dc->state.clip, &r);
    return RegionType(dc->state.clip);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc)
        return ERROR;
    cairo_rectangle_int_t r = DeviceRect(dc, left, top, right, bottom);
    if (!dc->state.clip)
        dc->state.clip = WholeDevice();
    cairo_region_subtract_rectangle(dc->state.clip, &r);
    return RegionType(dc->state.clip);
}

int GetClipBox(HDC hdc, LPRECT lprect)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc || !lprect)
        return ERROR;
    cairo_region_t* visible = GdiVisibleRegion(dc);
    int type = RegionType(visible);
    cairo_rectangle_int_t e;
    cairo_region_get_extents(visible, &e);
    cairo_region_destroy(visible);
    if (type == NULLREGION)
    {
        *lprect = RECT{0, 0, 0, 0};
        return type;
    }
    int dx = dc->origin.x + dc->state.viewportOrg.x;
    int dy = dc->origin.y + dc->state.viewportOrg.y;
    *lprect = RECT{e.x - dx, e.y - dy, e.x + e.width - dx, e.y + e.height - dy};
    return type;
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc)
        return FALSE;
    cairo_region_t* visible = GdiVisibleRegion(dc);
    BOOL in = cairo_region_contains_point(visible, x + dc->origin.x + dc->state.viewportOrg.x,
                                          y + dc->origin.y + dc->state.viewportOrg.y);
    cairo_region_destroy(visible);
    return in;
}

// ---------------------------------------------------------------- attributes
#define DC_ATTRIBUTE(Set, Get, Type, member, bad)                                                  \
    Type Set(HDC hdc, Type value)                                                                  \
    {                                                                                              \
        GdiLock lock(GdiMutex());                                                                  \
        HDC__* dc = GdiLookupDC(hdc);                                                              \
        if (!dc)                                                                                   \
            return bad;                                                                            \
        Type old = dc->state.member;                                                               \
        dc->state.member = value;                                                                  \
        return old;                                                                                \
    }                                                                                              \
    Type Get(HDC hdc)                                                                              \
    {                                                                                              \
        GdiLock lock(GdiMutex());                                                                  \
        HDC__* dc = GdiLookupDC(hdc);                                                              \
        return dc ? dc->state.member : bad;                                                        \
    }

DC_ATTRIBUTE(SetTextColor, GetTextColor, COLORREF, textColor, CLR_INVALID)
DC_ATTRIBUTE(SetBkColor, GetBkColor, COLORREF, bkColor, CLR_INVALID)
DC_ATTRIBUTE(SetPolyFillMode, GetPolyFillMode, int, polyFillMode, 0)
DC_ATTRIBUTE(SetStretchBltMode, GetStretchBltMode, int, stretchMode, 0)
DC_ATTRIBUTE(SetTextAlign, GetTextAlign, UINT, textAlign, GDI_ERROR)
#undef DC_ATTRIBUTE

int SetBkMode(HDC hdc, int mode)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int old = dc->state.bkMode;
    dc->state.bkMode = mode;
    return old;
}

int GetBkMode(HDC hdc)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    return dc ? dc->state.bkMode : 0;
}
