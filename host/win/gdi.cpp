// GDI objects: the live-object table, stock objects, brushes, pens, regions,
// palettes, GetObject and DeleteObject; also the common-controls bookkeeping.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <set>

#include "win/gdi_objects.h"
#include "win/host_windows.h"

namespace
{
// Never destroyed: objects may still be deleted from static destructors.
std::set<HGDIOBJ>& LiveObjects()
{
    static auto* objects = new std::set<HGDIOBJ>;
    return *objects;
}
std::set<HDC>& LiveDCs()
{
    static auto* dcs = new std::set<HDC>;
    return *dcs;
}
std::atomic<DWORD> g_CommonControls{0};

bool HeldByState(const DcState& s, HGDIOBJ o)
{
    return s.brush == o || s.pen == o || s.font == o || s.bitmap == o || s.palette == o;
}

bool HeldByAnyDC(HGDIOBJ o)
{
    for (HDC dc : LiveDCs())
    {
        if (HeldByState(dc->state, o))
            return true;
        for (const DcState& s : dc->saved)
            if (HeldByState(s, o))
                return true;
    }
    return false;
}

GdiBrush* MakeBrush(UINT style, COLORREF color)
{
    auto* b = new GdiBrush;
    b->style = style;
    b->color = color & 0xFFFFFF;
    return b;
}

GdiPen* MakePen(UINT style, int width, COLORREF color)
{
    auto* p = new GdiPen;
    p->style = style;
    p->width = width;
    p->color = color & 0xFFFFFF;
    return p;
}

HGDIOBJ MakeStockFont(LONG height, LONG weight)
{
    auto* f = new GdiFontObject;
    f->logfont.lfHeight = height;
    f->logfont.lfWeight = weight;
    f->logfont.lfCharSet = DEFAULT_CHARSET;
    std::wcscpy(f->logfont.lfFaceName, L"MS Shell Dlg");
    GdiFontFromLogfont(f);
    return f;
}

int RegionType(const cairo_region_t* r)
{
    int n = cairo_region_num_rectangles(r);
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}
} // namespace

std::recursive_mutex& GdiMutex()
{
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

GdiBrush::~GdiBrush()
{
    if (pattern)
        cairo_surface_destroy(pattern);
}

GdiBitmap::~GdiBitmap()
{
    if (surface)
        cairo_surface_destroy(surface);
    delete[] ownBits;
}

GdiRegion::~GdiRegion()
{
    if (region)
        cairo_region_destroy(region);
}

// Stock objects exist before the first user object can be freed, so a freed
// handle's address never comes back as a stock object.
void GdiRegisterObject(HGDIOBJ obj)
{
    GdiStock(0);
    LiveObjects().insert(obj);
}

void GdiRegisterDC(HDC dc)
{
    GdiStock(0);
    LiveDCs().insert(dc);
}

bool GdiIsLiveDC(HDC dc)
{
    return dc && LiveDCs().count(dc) != 0;
}

HDC__* GdiLookupDC(HDC dc)
{
    return GdiIsLiveDC(dc) ? dc : nullptr;
}

void GdiForgetDC(HDC dc)
{
    LiveDCs().erase(dc);
    GdiReleasePending();
}

bool GdiBitmapSelectedElsewhere(HGDIOBJ bitmap, HDC dc)
{
    for (HDC other : LiveDCs())
        if (other != dc && other->state.bitmap == bitmap)
            return true;
    return false;
}

HGDIOBJ GdiLookup(HGDIOBJ h)
{
    if (!h)
        return nullptr;
    if (LiveObjects().count(h))
        return h;
    for (int i = 0; i <= DC_PEN; ++i)
        if (GdiStock(i) == h)
            return h;
    if (h == GdiDefaultBitmap())
        return h;
    return nullptr;
}

void GdiReleasePending()
{
    auto& live = LiveObjects();
    for (auto it = live.begin(); it != live.end();)
    {
        HGDIOBJ o = *it;
        if (o->deletePending && !HeldByAnyDC(o))
        {
            it = live.erase(it);
            delete o;
        }
        else
            ++it;
    }
}

HGDIOBJ GdiStock(int index)
{
    static HGDIOBJ stock[DC_PEN + 1] = {};
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       stock[WHITE_BRUSH] = MakeBrush(BS_SOLID, RGB(255, 255, 255));
                       stock[LTGRAY_BRUSH] = MakeBrush(BS_SOLID, RGB(192, 192, 192));
                       stock[GRAY_BRUSH] = MakeBrush(BS_SOLID, RGB(128, 128, 128));
                       stock[DKGRAY_BRUSH] = MakeBrush(BS_SOLID, RGB(64, 64, 64));
                       stock[BLACK_BRUSH] = MakeBrush(BS_SOLID, RGB(0, 0, 0));
                       stock[NULL_BRUSH] = MakeBrush(BS_NULL, 0);
                       stock[WHITE_PEN] = MakePen(PS_SOLID, 1, RGB(255, 255, 255));
                       stock[BLACK_PEN] = MakePen(PS_SOLID, 1, RGB(0, 0, 0));
                       stock[NULL_PEN] = MakePen(PS_NULL, 1, 0);
                       stock[SYSTEM_FONT] = MakeStockFont(16, FW_BOLD);
                       stock[DEFAULT_GUI_FONT] = MakeStockFont(-11, FW_NORMAL);
                       stock[ANSI_VAR_FONT] = stock[DEFAULT_GUI_FONT];
                       stock[DEVICE_DEFAULT_FONT] = stock[SYSTEM_FONT];
                       stock[OEM_FIXED_FONT] = stock[ANSI_FIXED_FONT] = stock[SYSTEM_FIXED_FONT] =
                           stock[SYSTEM_FONT];
                       stock[DEFAULT_PALETTE] = new GdiPalette;
                       stock[DC_BRUSH] = stock[WHITE_BRUSH];
                       stock[DC_PEN] = stock[BLACK_PEN];
                       for (HGDIOBJ o : stock)
                           if (o)
                               o->stock = true;
                   });
    return index >= 0 && index <= DC_PEN ? stock[index] : nullptr;
}

HGDIOBJ GdiDefaultBitmap()
{
    static HGDIOBJ bitmap = []
    {
        auto* b = new GdiBitmap;
        b->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        b->bitsPixel = 1;
        b->stock = true;
        return b;
    }();
    return bitmap;
}

HGDIOBJ GetStockObject(int i)
{
    GdiLock lock(GdiMutex());
    return GdiStock(i);
}

HBRUSH acHostCreateStockSolidBrush(COLORREF color)
{
    GdiLock lock(GdiMutex());
    GdiBrush* b = MakeBrush(BS_SOLID, color);
    b->stock = true;
    GdiRegisterObject(b);
    return b;
}

BOOL DeleteObject(HGDIOBJ ho)
{
    GdiLock lock(GdiMutex());
    HGDIOBJ o = GdiLookup(ho);
    if (!o)
        return FALSE;
    if (o->stock)
        return TRUE;
    if (HeldByAnyDC(o))
    {
        if (o->kind == HGDIOBJ__::kBitmap)
            return FALSE;
        o->deletePending = true;
        return TRUE;
    }
    LiveObjects().erase(o);
    delete o;
    return TRUE;
}

int acHostLiveGdiObjects()
{
    GdiLock lock(GdiMutex());
    int n = static_cast<int>(LiveDCs().size());
    for (HGDIOBJ o : LiveObjects())
        if (!o->stock)
            ++n;
    return n;
}

DWORD GetObjectType(HGDIOBJ h)
{
    GdiLock lock(GdiMutex());
    if (HGDIOBJ o = GdiLookup(h))
    {
        switch (o->kind)
        {
        case HGDIOBJ__::kBrush:
            return OBJ_BRUSH;
        case HGDIOBJ__::kPen:
            return OBJ_PEN;
        case HGDIOBJ__::kFont:
            return OBJ_FONT;
        case HGDIOBJ__::kBitmap:
            return OBJ_BITMAP;
        case HGDIOBJ__::kRegion:
            return OBJ_REGION;
        case HGDIOBJ__::kPalette:
            return OBJ_PAL;
        }
    }
    return 0;
}

DWORD GetObjectType(HDC h)
{
    GdiLock lock(GdiMutex());
    if (GdiIsLiveDC(h))
        return h->memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

BOOL GdiFlush()
{
    return TRUE;
}

int GetObjectW(HANDLE h, int c, LPVOID pv)
{
    GdiLock lock(GdiMutex());
    HGDIOBJ o = GdiLookup(static_cast<HGDIOBJ>(h));
    if (!o)
        return 0;
    auto give = [&](const void* data, int size)
    {
        if (!pv)
            return size;
        if (c < size)
            return 0;
        std::memcpy(pv, data, size);
        return size;
    };
    switch (o->kind)
    {
    case HGDIOBJ__::kBrush:
    {
        auto* b = static_cast<GdiBrush*>(o);
        LOGBRUSH lb{b->style, b->color, 0};
        return give(&lb, sizeof lb);
    }
    case HGDIOBJ__::kPen:
    {
        auto* p = static_cast<GdiPen*>(o);
        LOGPEN lp{p->style, {p->width, 0}, p->color};
        return give(&lp, sizeof lp);
    }
    case HGDIOBJ__::kFont:
        return give(&static_cast<GdiFontObject*>(o)->logfont, sizeof(LOGFONTW));
    case HGDIOBJ__::kPalette:
    {
        WORD n = static_cast<WORD>(static_cast<GdiPalette*>(o)->entries.size());
        if (!pv)
            return sizeof n;
        if (c < static_cast<int>(sizeof n))
            return 0;
        std::memcpy(pv, &n, sizeof n);
        return sizeof n;
    }
    case HGDIOBJ__::kBitmap:
    {
        auto* b = static_cast<GdiBitmap*>(o);
        DIBSECTION ds{};
        ds.dsBm.bmWidth = cairo_image_surface_get_width(b->surface);
        ds.dsBm.bmHeight = cairo_image_surface_get_height(b->surface);
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = static_cast<WORD>(b->bitsPixel);
        ds.dsBm.bmWidthBytes = ((ds.dsBm.bmWidth * b->bitsPixel + 15) / 16) * 2;
        if (!b->dib)
            return give(&ds.dsBm, sizeof(BITMAP));
        ds.dsBm.bmWidthBytes = ds.dsBm.bmWidth * 4;
        ds.dsBm.bmBits = b->bits;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = ds.dsBm.bmWidth;
        ds.dsBmih.biHeight = b->bottomUp ? ds.dsBm.bmHeight : -ds.dsBm.bmHeight;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = 32;
        ds.dsBmih.biCompression = BI_RGB;
        ds.dsBmih.biSizeImage = static_cast<DWORD>(ds.dsBm.bmWidthBytes * ds.dsBm.bmHeight);
        if (pv && c >= static_cast<int>(sizeof(DIBSECTION)))
            return give(&ds, sizeof ds);
        return give(&ds.dsBm, sizeof(BITMAP));
    }
    case HGDIOBJ__::kRegion:
        return 0;
    }
    return 0;
}

// ------------------------------------------------------------ brushes and pens
HBRUSH CreateSolidBrush(COLORREF color)
{
    GdiLock lock(GdiMutex());
    GdiBrush* b = MakeBrush(BS_SOLID, color);
    GdiRegisterObject(b);
    return b;
}

HBRUSH CreatePatternBrush(HBITMAP hbm)
{
    GdiLock lock(GdiMutex());
    auto* bitmap = GdiLookupAs<GdiBitmap>(hbm, HGDIOBJ__::kBitmap);
    if (!bitmap)
        return nullptr;
    // The brush keeps its own copy: the bitmap may be deleted right after.
    cairo_surface_flush(bitmap->surface);
    int w = cairo_image_surface_get_width(bitmap->surface);
    int h = cairo_image_surface_get_height(bitmap->surface);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(copy);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, bitmap->surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    GdiBrush* b = MakeBrush(BS_PATTERN, 0);
    b->pattern = copy;
    GdiRegisterObject(b);
    return b;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush)
{
    if (!plbrush)
        return nullptr;
    if (plbrush->lbStyle == BS_PATTERN)
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(plbrush->lbHatch));
    if (plbrush->lbStyle != BS_SOLID && plbrush->lbStyle != BS_NULL)
        return nullptr;
    GdiLock lock(GdiMutex());
    GdiBrush* b = MakeBrush(plbrush->lbStyle, plbrush->lbColor);
    GdiRegisterObject(b);
    return b;
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color)
{
    int style = iStyle & PS_STYLE_MASK;
    if (style > PS_INSIDEFRAME)
        return nullptr;
    GdiLock lock(GdiMutex());
    GdiPen* p = MakePen(style, cWidth < 1 ? 1 : cWidth, color);
    GdiRegisterObject(p);
    return p;
}

// ------------------------------------------------------------------- regions
namespace
{
HRGN MakeRegion(int x1, int y1, int x2, int y2)
{
    auto* r = new GdiRegion;
    cairo_rectangle_int_t rect{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1),
                               std::abs(y2 - y1)};
    r->region = cairo_region_create_rectangle(&rect);
    GdiRegisterObject(r);
    return r;
}
} // namespace

HRGN CreateRectRgn(int x1, int y1, int x2, int y2)
{
    GdiLock lock(GdiMutex());
    return MakeRegion(x1, y1, x2, y2);
}

HRGN CreateRectRgnIndirect(const RECT* lprect)
{
    if (!lprect)
        return nullptr;
    return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom)
{
    GdiLock lock(GdiMutex());
    auto* r = GdiLookupAs<GdiRegion>(hrgn, HGDIOBJ__::kRegion);
    if (!r)
        return FALSE;
    cairo_rectangle_int_t rect{std::min(left, right), std::min(top, bottom), std::abs(right - left),
                               std::abs(bottom - top)};
    cairo_region_destroy(r->region);
    r->region = cairo_region_create_rectangle(&rect);
    return TRUE;
}

int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode)
{
    GdiLock lock(GdiMutex());
    auto* dst = GdiLookupAs<GdiRegion>(hrgnDst, HGDIOBJ__::kRegion);
    auto* a = GdiLookupAs<GdiRegion>(hrgnSrc1, HGDIOBJ__::kRegion);
    auto* b = GdiLookupAs<GdiRegion>(hrgnSrc2, HGDIOBJ__::kRegion);
    if (!dst || !a || (iMode != RGN_COPY && !b) || iMode < RGN_AND || iMode > RGN_COPY)
        return ERROR;
    cairo_region_t* result = cairo_region_copy(a->region);
    switch (iMode)
    {
    case RGN_AND:
        cairo_region_intersect(result, b->region);
        break;
    case RGN_OR:
        cairo_region_union(result, b->region);
        break;
    case RGN_XOR:
        cairo_region_xor(result, b->region);
        break;
    case RGN_DIFF:
        cairo_region_subtract(result, b->region);
        break;
    default:
        break;
    }
    cairo_region_destroy(dst->region);
    dst->region = result;
    return RegionType(result);
}

int OffsetRgn(HRGN hrgn, int x, int y)
{
    GdiLock lock(GdiMutex());
    auto* r = GdiLookupAs<GdiRegion>(hrgn, HGDIOBJ__::kRegion);
    if (!r)
        return ERROR;
    cairo_region_translate(r->region, x, y);
    return RegionType(r->region);
}

int GetRgnBox(HRGN hrgn, LPRECT lprc)
{
    GdiLock lock(GdiMutex());
    auto* r = GdiLookupAs<GdiRegion>(hrgn, HGDIOBJ__::kRegion);
    if (!r || !lprc)
        return ERROR;
    cairo_rectangle_int_t e;
    cairo_region_get_extents(r->region, &e);
    *lprc = RECT{e.x, e.y, e.x + e.width, e.y + e.height};
    return RegionType(r->region);
}

BOOL PtInRegion(HRGN hrgn, int x, int y)
{
    GdiLock lock(GdiMutex());
    auto* r = GdiLookupAs<GdiRegion>(hrgn, HGDIOBJ__::kRegion);
    return r && cairo_region_contains_point(r->region, x, y);
}

// ------------------------------------------------------------------ palettes
// Accepted and kept: the surfaces are 32-bit, so a palette changes no pixel.
HPALETTE CreatePalette(const LOGPALETTE* plpal)
{
    if (!plpal || plpal->palVersion != 0x300 || plpal->palNumEntries == 0)
        return nullptr;
    GdiLock lock(GdiMutex());
    auto* p = new GdiPalette;
    p->entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
    GdiRegisterObject(p);
    return p;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc || !GdiLookupAs<GdiPalette>(hPal, HGDIOBJ__::kPalette))
        return nullptr;
    HPALETTE old = dc->state.palette;
    dc->state.palette = hPal;
    GdiReleasePending();
    return old;
}

UINT RealizePalette(HDC hdc)
{
    GdiLock lock(GdiMutex());
    return GdiLookupDC(hdc) ? 0 : GDI_ERROR;
}

// ----------------------------------------------------------- common controls
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce)
{
    if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    g_CommonControls |= picce->dwICC;
    return TRUE;
}

DWORD acHostCommonControlClasses()
{
    return g_CommonControls;
}
