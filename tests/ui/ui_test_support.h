// Shared pieces of the skinned-control tests: GDI+ for one test, the built
// plug-in module, 32-bit bitmaps filled pixel by pixel and saved pictures read
// back.
#pragma once
#include <gtest/gtest.h>

#include <cairo.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "win/gdi_surface.h"
#include "win/windows.h"

// GDI+ running for the life of the object, as the module entry keeps it.
class GdiplusSession
{
public:
    GdiplusSession()
    {
        Gdiplus::GdiplusStartupInput input;
        EXPECT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&m_Token, &input, nullptr));
    }
    ~GdiplusSession() { Gdiplus::GdiplusShutdown(m_Token); }
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

private:
    ULONG_PTR m_Token = 0;
};

// The built plug-in module, mapped for its resources.
class PluginModule
{
public:
    PluginModule()
    {
        const std::string path = std::string(TOLVANE_BIN_DIR) + "/" + TOLVANE_MODULE_FILE;
        m_Handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(nullptr, m_Handle) << dlerror();
    }
    ~PluginModule()
    {
        if (m_Handle)
            dlclose(m_Handle);
    }
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;
    HMODULE Handle() const { return static_cast<HMODULE>(m_Handle); }

private:
    void* m_Handle = nullptr;
};

struct Rgba
{
    int r, g, b, a;
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// Each channel within `tolerance`.
inline bool Near(const Rgba& x, const Rgba& y, int tolerance = 2)
{
    return std::abs(x.r - y.r) <= tolerance && std::abs(x.g - y.g) <= tolerance &&
           std::abs(x.b - y.b) <= tolerance && std::abs(x.a - y.a) <= tolerance;
}

// A top-down 32-bit DIB section with premultiplied alpha.
class Dib
{
public:
    Dib(int width, int height) : m_Width(width), m_Height(height)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_Bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        EXPECT_NE(nullptr, m_Bitmap);
        m_Bits = static_cast<std::uint32_t*>(bits);
    }
    ~Dib()
    {
        if (m_Bitmap)
            DeleteObject(m_Bitmap);
    }
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;

    HBITMAP Handle() const { return m_Bitmap; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

    // Straight colour with alpha, stored premultiplied.
    void Set(int x, int y, Rgba c)
    {
        const auto pre = [&](int v) { return static_cast<std::uint32_t>((v * c.a + 127) / 255); };
        m_Bits[y * m_Width + x] =
            (static_cast<std::uint32_t>(c.a) << 24) | (pre(c.r) << 16) | (pre(c.g) << 8) | pre(c.b);
        // Written behind the drawing library's back: it must not take the
        // bitmap for the clear one it created (the window layer's GDI does not
        // yet note direct writes to DIB bits by itself).
        cairo_surface_mark_dirty_rectangle(acHostSurfaceOfBitmap(m_Bitmap), x, y, 1, 1);
    }
    void Fill(int left, int top, int right, int bottom, Rgba c)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                Set(x, y, c);
    }
    // The stored (premultiplied) value as channels.
    Rgba Get(int x, int y) const
    {
        GdiFlush();
        const std::uint32_t v = m_Bits[y * m_Width + x];
        return Rgba{int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF), int(v >> 24)};
    }

private:
    int m_Width, m_Height;
    HBITMAP m_Bitmap = nullptr;
    std::uint32_t* m_Bits = nullptr;
};

// A PNG picture read back, pixel by pixel.
class Picture
{
public:
    explicit Picture(const std::string& path)
        : m_Surface(cairo_image_surface_create_from_png(path.c_str()))
    {
        EXPECT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(m_Surface)) << path;
    }
    ~Picture() { cairo_surface_destroy(m_Surface); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool Ok() const { return cairo_surface_status(m_Surface) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(m_Surface); }
    int Height() const { return cairo_image_surface_get_height(m_Surface); }
    // Straight (not premultiplied) colour; transparent black outside.
    Rgba At(int x, int y) const
    {
        if (!Ok() || x < 0 || y < 0 || x >= Width() || y >= Height())
            return Rgba{0, 0, 0, 0};
        const unsigned char* row =
            cairo_image_surface_get_data(m_Surface) + y * cairo_image_surface_get_stride(m_Surface);
        std::uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        const int a = int(v >> 24);
        const auto un = [&](int c) { return a ? (c * 255 + a / 2) / a : 0; };
        return Rgba{un(int((v >> 16) & 0xFF)), un(int((v >> 8) & 0xFF)), un(int(v & 0xFF)), a};
    }
    bool operator==(const Picture& other) const
    {
        if (Width() != other.Width() || Height() != other.Height())
            return false;
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                if (!Near(At(x, y), other.At(x, y), 0))
                    return false;
        return true;
    }

private:
    cairo_surface_t* m_Surface;
};

// The pictures of this test program go to "ui_pictures" in its working folder
// (the build folder of these tests under ctest).
inline std::string PictureFolder()
{
    const std::filesystem::path folder = std::filesystem::current_path() / "ui_pictures";
    std::filesystem::create_directories(folder);
    return folder.string();
}
