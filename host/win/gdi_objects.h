// Host-side only (C++17): the records behind GDI handles and the helpers the
// GDI source files share. Every GDI call holds GdiLock while it touches a
// record, so a handle deleted on one thread is never used half-freed on another.
#pragma once
#include <cairo.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/windows.h"

struct GdiFont;

struct HGDIOBJ__
{
    enum Kind
    {
        kBrush,
        kPen,
        kFont,
        kBitmap,
        kRegion,
        kPalette
    };
    explicit HGDIOBJ__(Kind k) : kind(k) {}
    virtual ~HGDIOBJ__() = default;
    HGDIOBJ__(const HGDIOBJ__&) = delete;
    HGDIOBJ__& operator=(const HGDIOBJ__&) = delete;

    Kind kind;
    bool stock = false;         // never freed, not counted
    bool deletePending = false; // deleted while selected: freed when no DC holds it
};

struct GdiBrush : HGDIOBJ__
{
    GdiBrush() : HGDIOBJ__(kBrush) {}
    ~GdiBrush() override;
    UINT style = BS_SOLID;
    COLORREF color = 0;
    cairo_surface_t* pattern = nullptr; // BS_PATTERN: own copy of the bitmap
};

struct GdiPen : HGDIOBJ__
{
    GdiPen() : HGDIOBJ__(kPen) {}
    UINT style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct GdiBitmap : HGDIOBJ__
{
    GdiBitmap() : HGDIOBJ__(kBitmap) {}
    ~GdiBitmap() override;
    cairo_surface_t* surface = nullptr;
    int bitsPixel = 32;
    bool dib = false;
    bool bottomUp = false;
    unsigned char* ownBits = nullptr; // bottom-up DIB memory, when not cairo's own
    void* bits = nullptr;             // what CreateDIBSection handed out
};

struct GdiRegion : HGDIOBJ__
{
    GdiRegion() : HGDIOBJ__(kRegion) {}
    ~GdiRegion() override;
    cairo_region_t* region = nullptr;
};

struct GdiPalette : HGDIOBJ__
{
    GdiPalette() : HGDIOBJ__(kPalette) {}
    std::vector<PALETTEENTRY> entries;
};

struct GdiFontObject : HGDIOBJ__
{
    GdiFontObject() : HGDIOBJ__(kFont) {}
    LOGFONTW logfont{};
    std::shared_ptr<GdiFont> font; // the rendering side, shared by equal fonts
};

// What SaveDC keeps and RestoreDC brings back.
struct DcState
{
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ bitmap = nullptr; // memory DCs only
    HGDIOBJ palette = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT viewportOrg{0, 0};
    POINT brushOrg{0, 0};
    POINT currentPos{0, 0};
    cairo_region_t* clip = nullptr; // device coordinates; null: no clip region
};

struct HDC__
{
    bool memory = false;
    cairo_surface_t* surface = nullptr;   // surface DCs: the window's surface (referenced)
    POINT origin{0, 0};                   // device (0, 0) on the surface
    cairo_region_t* systemClip = nullptr; // surface coordinates; null: whole surface
    DcState state;
    std::vector<DcState> saved;
};

std::recursive_mutex& GdiMutex();
typedef std::lock_guard<std::recursive_mutex> GdiLock;

// Live-object bookkeeping (call with GdiLock held).
void GdiRegisterObject(HGDIOBJ obj);
void GdiRegisterDC(HDC dc);
bool GdiIsLiveDC(HDC dc);
// The object when `h` is a live object of that kind, else null.
HGDIOBJ GdiLookup(HGDIOBJ h);
template <class T> T* GdiLookupAs(HGDIOBJ h, HGDIOBJ__::Kind kind)
{
    HGDIOBJ o = GdiLookup(h);
    return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}
HDC__* GdiLookupDC(HDC dc);
// Frees objects whose deletion waited for the last DC holding them.
void GdiReleasePending();
void GdiForgetDC(HDC dc);
bool GdiBitmapSelectedElsewhere(HGDIOBJ bitmap, HDC dc);
HGDIOBJ GdiStock(int index);
// The 1x1 bitmap a new memory DC holds.
HGDIOBJ GdiDefaultBitmap();

// The surface a DC draws into and its device origin on it.
cairo_surface_t* GdiTargetSurface(HDC__* dc);
// A cairo context on the DC's surface in logical coordinates, clipped to the DC's
// visible area; null when nothing of it is visible. Destroy with cairo_destroy and
// call GdiFinish on the surface afterwards.
cairo_t* GdiBeginDraw(HDC__* dc);
void GdiFinish(cairo_surface_t* surface);
// The visible area in surface coordinates (owned by the caller).
cairo_region_t* GdiVisibleRegion(HDC__* dc);
// Sets the brush as cairo source with the pattern aligned to the DC's brush
// origin; false for a null brush. System colour indexes (COLOR_x + 1) work too.
bool GdiSetBrushSource(cairo_t* cr, HDC__* dc, HBRUSH brush);
void GdiSetColor(cairo_t* cr, COLORREF color);
COLORREF GdiSysColor(int index);

// Fonts (gdi_font.cpp).
void GdiFontFromLogfont(GdiFontObject* obj);
