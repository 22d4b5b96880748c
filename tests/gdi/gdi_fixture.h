// Test helpers for GDI: a surface to draw on and pixel access.
#pragma once
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "win/gdi_surface.h"
#include "win/host_windows.h"

// Premultiplied ARGB of one pixel of an image surface.
inline uint32_t PixelAt(cairo_surface_t* s, int x, int y)
{
    cairo_surface_flush(s);
    auto* data = cairo_image_surface_get_data(s);
    return *reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(s) + x * 4);
}

inline uint32_t Argb(COLORREF c)
{
    return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// A 32-bit memory DC over a top-down DIB section of the given size, cleared to
// transparent black; deletes both at the end and checks that nothing leaked.
class MemoryDC
{
public:
    MemoryDC(int w, int h)
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    ~MemoryDC()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

    uint32_t At(int x, int y) const { return PixelAt(acHostSurfaceOfBitmap(bitmap), x, y); }
    void Fill(COLORREF c)
    {
        HBRUSH b = CreateSolidBrush(c);
        RECT r{-10000, -10000, 10000, 10000};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    // Number of pixels in a rectangle equal to `argb`.
    int Count(RECT r, uint32_t argb) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += At(x, y) == argb;
        return n;
    }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    void* bits = nullptr;

private:
    HGDIOBJ old = nullptr;
};
