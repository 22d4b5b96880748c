// Bitmaps and blits: compatible bitmaps, DIB sections over the same memory as
// their cairo surface, BitBlt/StretchBlt/PatBlt with raster operations, and
// AlphaBlend (premultiplied OVER). Scaling always takes the nearest source
// pixel, so stretched pieces never pick up colour from beside their source
// rectangle.
#include <algorithm>
#include <cstring>

#include "win/gdi_objects.h"

namespace
{
HBITMAP NewBitmap(cairo_surface_t* surface, int bitsPixel)
{
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto* b = new GdiBitmap;
    b->surface = surface;
    b->bitsPixel = bitsPixel;
    GdiRegisterObject(b);
    return b;
}

bool ValidSize(int cx, int cy)
{
    return cx >= 0 && cy >= 0 && cx <= 32767 && cy <= 32767;
}

struct Area
{
    int x, y, w, h;
    bool flipX = false, flipY = false;
};

// Positive width and height; a negative size mirrors.
Area Normalize(int x, int y, int w, int h)
{
    Area a{x, y, w, h};
    if (a.w < 0)
    {
        a.x += a.w;
        a.w = -a.w;
        a.flipX = true;
    }
    if (a.h < 0)
    {
        a.y += a.h;
        a.h = -a.h;
        a.flipY = true;
    }
    return a;
}

// A copy of the source area scaled to w x h (nearest pixel), mirrored as asked.
cairo_surface_t* ScaledSource(cairo_surface_t* src, const Area& s, int w, int h, bool flipX,
                              bool flipY)
{
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (s.w == 0 || s.h == 0)
        return out;
    cairo_surface_flush(src);
    cairo_t* cr = cairo_create(out);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(src);
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_matrix_t m;
    // Destination pixel u maps to source x + (u + 0.5) * sw / w.
    cairo_matrix_init_identity(&m);
    cairo_matrix_translate(&m, s.x, s.y);
    cairo_matrix_scale(&m, static_cast<double>(s.w) / w, static_cast<double>(s.h) / h);
    if (flipX)
    {
        cairo_matrix_translate(&m, w, 0);
        cairo_matrix_scale(&m, -1, 1);
    }
    if (flipY)
    {
        cairo_matrix_translate(&m, 0, h);
        cairo_matrix_scale(&m, 1, -1);
    }
    cairo_pattern_set_matrix(p, &m);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    cairo_destroy(cr);
    cairo_surface_flush(out);
    return out;
}

bool UsesSource(DWORD rop)
{
    return (((rop >> 2) ^ rop) & 0x330000) != 0;
}

bool UsesPattern(DWORD rop)
{
    return (((rop >> 4) ^ rop) & 0x0F0000) != 0;
}

// Where the source DC's logical (x, y) lies on its surface.
void SourceOrigin(HDC__* src, int& x, int& y)
{
    x += src->origin.x + src->state.viewportOrg.x;
    y += src->origin.y + src->state.viewportOrg.y;
}

int Width(cairo_surface_t* s)
{
    return cairo_image_surface_get_width(s);
}

int Height(cairo_surface_t* s)
{
    return cairo_image_surface_get_height(s);
}

// Every raster operation: ROP3 applied bit by bit to the colour channels of
// pattern, source and destination; the result is opaque.
BOOL Blit(HDC__* dst, Area d, HDC__* src, Area s, DWORD rop)
{
    bool needSource = UsesSource(rop);
    bool needPattern = UsesPattern(rop);
    cairo_surface_t* srcSurface = nullptr;
    if (needSource)
    {
        if (!src)
            return FALSE;
        srcSurface = GdiTargetSurface(src);
        if (!srcSurface)
            return FALSE;
        SourceOrigin(src, s.x, s.y);
    }
    if (d.w == 0 || d.h == 0)
        return TRUE;
    cairo_t* cr = GdiBeginDraw(dst);
    if (!cr)
        return TRUE;
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_rectangle(cr, d.x, d.y, d.w, d.h);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);

    cairo_surface_t* scaled = nullptr;
    if (needSource)
    {
        bool flipX = d.flipX != s.flipX, flipY = d.flipY != s.flipY;
        scaled = ScaledSource(srcSurface, s, d.w, d.h, flipX, flipY);
    }

    if (rop == SRCCOPY)
    {
        cairo_set_source_surface(cr, scaled, d.x, d.y);
        cairo_paint(cr);
    }
    else if (rop == PATCOPY || rop == BLACKNESS || rop == WHITENESS)
    {
        if (rop == BLACKNESS)
            GdiSetColor(cr, RGB(0, 0, 0));
        else if (rop == WHITENESS)
            GdiSetColor(cr, RGB(255, 255, 255));
        else if (!GdiSetBrushSource(cr, dst, dst->state.brush))
            cairo_set_operator(cr, CAIRO_OPERATOR_DEST);
        cairo_paint(cr);
    }
    else
    {
        // Gather destination and pattern pixels of the area, combine, write back.
        auto area = [&](auto fill)
        {
            cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, d.w, d.h);
            cairo_t* c = cairo_create(img);
            fill(c);
            cairo_destroy(c);
            cairo_surface_flush(img);
            return img;
        };
        double ox, oy;
        cairo_surface_get_device_offset(target, &ox, &oy);
        double tx = d.x, ty = d.y;
        cairo_user_to_device(cr, &tx, &ty);
        cairo_surface_t* dest = area(
            [&](cairo_t* c)
            {
                cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
                cairo_set_source_surface(c, target, -tx, -ty);
                cairo_paint(c);
            });
        cairo_surface_t* pattern = nullptr;
        if (needPattern)
            pattern = area(
                [&](cairo_t* c)
                {
                    cairo_translate(c, -d.x, -d.y);
                    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
                    if (GdiSetBrushSource(c, dst, dst->state.brush))
                        cairo_paint(c);
                });
        BYTE code = static_cast<BYTE>(rop >> 16);
        int stride = cairo_image_surface_get_stride(dest) / 4;
        auto* dp = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(dest));
        auto* sp =
            scaled ? reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(scaled)) : nullptr;
        auto* pp =
            pattern ? reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(pattern)) : nullptr;
        for (int y = 0; y < d.h; ++y)
            for (int x = 0; x < d.w; ++x)
            {
                int i = y * stride + x;
                uint32_t D = dp[i], S = sp ? sp[i] : 0, P = pp ? pp[i] : 0, R = 0;
                for (int bit = 0; bit < 24; ++bit)
                {
                    int idx = (((P >> bit) & 1) << 2) | (((S >> bit) & 1) << 1) | ((D >> bit) & 1);
                    R |= static_cast<uint32_t>((code >> idx) & 1) << bit;
                }
                dp[i] = 0xFF000000u | R;
            }
        cairo_surface_mark_dirty(dest);
        cairo_set_source_surface(cr, dest, d.x, d.y);
        cairo_paint(cr);
        cairo_surface_destroy(dest);
        if (pattern)
            cairo_surface_destroy(pattern);
    }
    if (scaled)
        cairo_surface_destroy(scaled);
    cairo_destroy(cr);
    GdiFinish(target);
    return TRUE;
}
} // namespace

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
    GdiLock lock(GdiMutex());
    if (!GdiIsLiveDC(hdc) || !ValidSize(cx, cy))
        return nullptr;
    return NewBitmap(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(cx, 1), std::max(cy, 1)), 32);
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits)
{
    if (!ValidSize(nWidth, nHeight) || nPlanes != 1 ||
        (nBitCount != 1 && nBitCount != 24 && nBitCount != 32))
        return nullptr;
    GdiLock lock(GdiMutex());
    int w = std::max(nWidth, 1), h = std::max(nHeight, 1);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (lpBits && nWidth > 0 && nHeight > 0)
    {
        // Rows of device-dependent bitmaps are padded to a WORD.
        int rowBytes = ((nWidth * static_cast<int>(nBitCount) + 15) / 16) * 2;
        auto* in = static_cast<const BYTE*>(lpBits);
        auto* out = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
        int stride = cairo_image_surface_get_stride(s) / 4;
        for (int y = 0; y < nHeight; ++y)
            for (int x = 0; x < nWidth; ++x)
            {
                const BYTE* row = in + y * rowBytes;
                uint32_t v;
                if (nBitCount == 1)
                    v = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
                else if (nBitCount == 24)
                    v = 0xFF000000u | row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16);
                else
                    std::memcpy(&v, row + x * 4, 4);
                out[y * stride + x] = v;
            }
        cairo_surface_mark_dirty(s);
    }
    return NewBitmap(s, static_cast<int>(nBitCount));
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits,
                         HANDLE hSection, DWORD offset)
{
    if (ppvBits)
        *ppvBits = nullptr;
    if (!pbmi || usage != DIB_RGB_COLORS || hSection)
        return nullptr;
    const BITMAPINFOHEADER& h = pbmi->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 32 ||
        (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) || h.biWidth <= 0 ||
        h.biHeight == 0 || h.biWidth > 32767 || h.biHeight > 32767 || h.biHeight < -32767)
        return nullptr;
    GdiLock lock(GdiMutex());
    if (hdc && !GdiIsLiveDC(hdc))
        return nullptr;
    int w = h.biWidth, height = std::abs(h.biHeight);
    int stride = w * 4;
    bool bottomUp = h.biHeight > 0;
    unsigned char* own = nullptr;
    cairo_surface_t* s;
    if (bottomUp)
    {
        // The memory holds the last row first; cairo walks it with a negative stride.
        own = new unsigned char[static_cast<size_t>(stride) * height]();
        s = cairo_image_surface_create_for_data(own + static_cast<size_t>(stride) * (height - 1),
                                                CAIRO_FORMAT_ARGB32, w, height, -stride);
    }
    else
        s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, height);
    HBITMAP hb = NewBitmap(s, 32);
    if (!hb)
    {
        delete[] own;
        return nullptr;
    }
    auto* b = static_cast<GdiBitmap*>(hb);
    b->dib = true;
    b->bottomUp = bottomUp;
    b->ownBits = own;
    b->bits = own ? own : cairo_image_surface_get_data(s);
    if (ppvBits)
        *ppvBits = b->bits;
    return hb;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    GdiLock lock(GdiMutex());
    HDC__* dst = GdiLookupDC(hdc);
    if (!dst)
        return FALSE;
    HDC__* src = hdcSrc ? GdiLookupDC(hdcSrc) : nullptr;
    if (hdcSrc && !src)
        return FALSE;
    Area d = Normalize(x, y, cx, cy);
    Area s{x1, y1, d.w, d.h};
    // An unscaled copy reads only what lies inside the source surface.
    if (UsesSource(rop) && src && GdiTargetSurface(src))
    {
        cairo_surface_t* ss = GdiTargetSurface(src);
        int sx = x1 + src->origin.x + src->state.viewportOrg.x;
        int sy = y1 + src->origin.y + src->state.viewportOrg.y;
        int left = std::max(0, -sx), top = std::max(0, -sy);
        int right = std::max(0, sx + d.w - Width(ss)), bottom = std::max(0, sy + d.h - Height(ss));
        d.x += left;
        d.y += top;
        d.w = std::max(0, d.w - left - right);
        d.h = std::max(0, d.h - top - bottom);
        s = Area{x1 + left, y1 + top, d.w, d.h};
    }
    return Blit(dst, d, src, s, rop);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                int ySrc, int wSrc, int hSrc, DWORD rop)
{
    GdiLock lock(GdiMutex());
    HDC__* dst = GdiLookupDC(hdcDest);
    if (!dst)
        return FALSE;
    HDC__* src = hdcSrc ? GdiLookupDC(hdcSrc) : nullptr;
    if (hdcSrc && !src)
        return FALSE;
    return Blit(dst, Normalize(xDest, yDest, wDest, hDest), src, Normalize(xSrc, ySrc, wSrc, hSrc),
                rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    if (UsesSource(rop))
        return FALSE;
    GdiLock lock(GdiMutex());
    HDC__* dst = GdiLookupDC(hdc);
    if (!dst)
        return FALSE;
    return Blit(dst, Normalize(x, y, w, h), nullptr, Area{0, 0, 0, 0}, rop);
}

BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn)
{
    GdiLock lock(GdiMutex());
    HDC__* dst = GdiLookupDC(hdcDest);
    HDC__* src = GdiLookupDC(hdcSrc);
    if (!dst || !src || ftn.BlendOp != AC_SRC_OVER || wDest < 0 || hDest < 0 || wSrc < 0 ||
        hSrc < 0)
        return FALSE;
    cairo_surface_t* srcSurface = GdiTargetSurface(src);
    if (!srcSurface)
        return FALSE;
    Area s{xoriginSrc, yoriginSrc, wSrc, hSrc};
    SourceOrigin(src, s.x, s.y);
    // The source rectangle must lie inside the source surface.
    if (s.x < 0 || s.y < 0 || s.x + s.w > Width(srcSurface) || s.y + s.h > Height(srcSurface))
        return FALSE;
    if (wDest == 0 || hDest == 0 || wSrc == 0 || hSrc == 0)
        return TRUE;
    cairo_surface_t* scaled = ScaledSource(srcSurface, s, wDest, hDest, false, false);
    if (!(ftn.AlphaFormat & AC_SRC_ALPHA))
    {
        // Without per-pixel alpha the source counts as opaque.
        auto* p = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(scaled));
        int stride = cairo_image_surface_get_stride(scaled) / 4;
        for (int y = 0; y < hDest; ++y)
            for (int x = 0; x < wDest; ++x)
                p[y * stride + x] |= 0xFF000000u;
        cairo_surface_mark_dirty(scaled);
    }
    cairo_t* cr = GdiBeginDraw(dst);
    if (cr)
    {
        cairo_surface_t* target = cairo_get_target(cr);
        cairo_rectangle(cr, xoriginDest, yoriginDest, wDest, hDest);
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_surface(cr, scaled, xoriginDest, yoriginDest);
        cairo_paint_with_alpha(cr, ftn.SourceConstantAlpha / 255.0);
        cairo_destroy(cr);
        GdiFinish(target);
    }
    cairo_surface_destroy(scaled);
    return TRUE;
}
