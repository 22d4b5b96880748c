// The artwork inside the built plug-in module: the PNG_DATA images and the
// icon, decoded here with cairo and checked for what the dialogs rely on.
#include <cairo.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "win/host_icons.h"
#include "win/host_windows.h"

namespace
{
struct Rgba
{
    int r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    int Luma() const { return (r * 3 + g * 6 + b) / 10; }
};

// A decoded image: straight (unpremultiplied) RGBA pixels.
struct Image
{
    int width = 0, height = 0;
    std::vector<Rgba> pixels;
    Rgba At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

struct Bytes
{
    const unsigned char* data;
    size_t size, at;
};

cairo_status_t ReadBytes(void* closure, unsigned char* out, unsigned int length)
{
    auto* b = static_cast<Bytes*>(closure);
    if (b->size - b->at < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, b->data + b->at, length);
    b->at += length;
    return CAIRO_STATUS_SUCCESS;
}

Image FromSurface(cairo_surface_t* s)
{
    Image image;
    cairo_surface_flush(s);
    image.width = cairo_image_surface_get_width(s);
    image.height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            std::uint32_t p;
            std::memcpy(&p, data + y * stride + x * 4, 4);
            const int a = p >> 24;
            auto un = [a](int c) { return a ? (c * 255 + a / 2) / a : 0; };
            image.pixels.push_back(Rgba{un((p >> 16) & 255), un((p >> 8) & 255), un(p & 255), a});
        }
    return image;
}

// The PNG's header size and format, then its pixels through cairo.
Image Decode(const unsigned char* data, size_t size, bool& rgbaInFile)
{
    rgbaInFile = size > 26 && data[24] == 8 && data[25] == 6; // 8-bit RGBA colour type
    Bytes b{data, size, 0};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadBytes, &b);
    Image image;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
        image = FromSurface(s);
    cairo_surface_destroy(s);
    return image;
}

class ModuleImageTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const std::string path = std::string(TOLVANE_BIN_DIR) + "/" + TOLVANE_MODULE_FILE;
        s_Module = static_cast<HMODULE>(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    }
    static void TearDownTestSuite()
    {
        if (s_Module)
            dlclose(s_Module);
        s_Module = nullptr;
    }
    void SetUp() override { ASSERT_NE(nullptr, s_Module) << dlerror(); }

    // PNG_DATA `id` as the skinned controls find it, decoded.
    static Image Png(unsigned id)
    {
        HRSRC found = FindResourceW(s_Module, MAKEINTRESOURCEW(id), L"PNG_DATA");
        EXPECT_NE(nullptr, found) << id;
        if (!found)
            return {};
        bool rgba = false;
        Image image =
            Decode(static_cast<const unsigned char*>(LockResource(LoadResource(s_Module, found))),
                   SizeofResource(s_Module, found), rgba);
        EXPECT_TRUE(rgba) << id << " is not stored as 8-bit RGBA";
        return image;
    }
    static HMODULE s_Module;
};
HMODULE ModuleImageTest::s_Module = nullptr;

bool HasTransparentAndOpaque(const Image& image)
{
    bool clear = false, opaque = false;
    for (const Rgba& p : image.pixels)
    {
        clear = clear || p.a == 0;
        opaque = opaque || p.a == 255;
    }
    return clear && opaque;
}
} // namespace

TEST_F(ModuleImageTest, SizesAndAlpha)
{
    struct Case
    {
        unsigned first, last;
        int width, height;
    } cases[] = {{130, 139, 103, 56}, {140, 141, 850, 54}, {142, 142, 280, 280}};
    for (const Case& c : cases)
        for (unsigned id = c.first; id <= c.last; ++id)
        {
            const Image image = Png(id);
            EXPECT_EQ(c.width, image.width) << id;
            EXPECT_EQ(c.height, image.height) << id;
        }
    // The logo and the picture stand free of their background.
    for (unsigned id : {130u, 135u, 139u, 142u})
        EXPECT_TRUE(HasTransparentAndOpaque(Png(id))) << id;
}

TEST_F(ModuleImageTest, TenDistinctLogoFrames)
{
    std::vector<Image> frames;
    for (unsigned id = 130; id <= 139; ++id)
        frames.push_back(Png(id));
    for (size_t i = 0; i < frames.size(); ++i)
        for (size_t j = i + 1; j < frames.size(); ++j)
        {
            size_t differing = 0;
            for (size_t k = 0; k < frames[i].pixels.size() && k < frames[j].pixels.size(); ++k)
                differing += !(frames[i].pixels[k] == frames[j].pixels[k]);
            // Visibly different: more than a handful of pixels.
            EXPECT_GT(differing, 50u) << "frames " << 130 + i << " and " << 130 + j;
        }
}

// Each 170-pixel cell: a 2-pixel ring whose corners differ from its edges and
// from the inside, so that nine-slice drawing can be checked pixel by pixel.
TEST_F(ModuleImageTest, SkinCellsRingsAndColours)
{
    const int cellWidth = 170, height = 54;
    for (unsigned id : {140u, 141u})
    {
        SCOPED_TRACE("strip " + std::to_string(id));
        const Image strip = Png(id);
        ASSERT_EQ(cellWidth * 5, strip.width);
        std::vector<Rgba> centre;
        for (int cell = 0; cell < 5; ++cell)
        {
            SCOPED_TRACE("cell " + std::to_string(cell));
            const int x0 = cell * cellWidth, x1 = x0 + cellWidth - 1;
            const Rgba corner = strip.At(x0, 0);
            for (const Rgba& p : {strip.At(x0 + 1, 1), strip.At(x1, 0),
                                  strip.At(x1 - 1, height - 2), strip.At(x0, height - 1)})
                EXPECT_TRUE(p == corner);
            const Rgba edge = strip.At(x0 + 85, 0);
            for (const Rgba& p : {strip.At(x0 + 2, 1), strip.At(x0, 27), strip.At(x1 - 1, 27),
                                  strip.At(x0 + 85, height - 1), strip.At(x1 - 2, height - 2)})
                EXPECT_TRUE(p == edge);
            const Rgba inside = strip.At(x0 + 85, 27);
            EXPECT_FALSE(corner == edge);
            EXPECT_FALSE(edge == inside);
            EXPECT_FALSE(corner == inside);
            // The inside starts right after the ring and is shaded from top to bottom.
            EXPECT_FALSE(strip.At(x0 + 2, 2) == edge);
            EXPECT_GT(strip.At(x0 + 85, 2).Luma(), strip.At(x0 + 85, height - 3).Luma());
            EXPECT_EQ(255, inside.a);
            centre.push_back(inside);
        }
        for (int i = 0; i < 5; ++i)
            for (int j = i + 1; j < 5; ++j)
                EXPECT_FALSE(centre[i] == centre[j]) << "cells " << i << " and " << j;
        const Rgba normal = centre[0], hot = centre[1], disabled = centre[3], pressed = centre[4];
        if (id == 140) // blue-grey
            EXPECT_TRUE(normal.b > normal.r && normal.b - normal.r < 80 && normal.g > normal.r);
        else // orange-red
            EXPECT_TRUE(normal.r > 200 && normal.g < normal.r / 2 && normal.b < normal.g);
        EXPECT_GT(hot.Luma(), normal.Luma() + 30);
        EXPECT_TRUE(disabled.r > 2 * disabled.g && disabled.r > 2 * disabled.b);
        EXPECT_TRUE(pressed.r > 180 && pressed.g > 130 && pressed.b < pressed.g / 2);
    }
    // The strips differ in their normal cells only.
    const Image grey = Png(140), orange = Png(141);
    EXPECT_FALSE(grey.At(85, 27) == orange.At(85, 27));
    for (int cell : {3, 4})
        EXPECT_TRUE(grey.At(cell * cellWidth + 85, 27) == orange.At(cell * cellWidth + 85, 27));
}

TEST_F(ModuleImageTest, IconPicksTheNearestEntry)
{
    const int before = acHostLiveIcons();
    struct Case
    {
        int cx, cy, size;
    } cases[] = {{32, 32, 32}, {16, 16, 16}, {20, 20, 20}, {48, 48, 48}, {0, 0, 32}};
    for (const Case& c : cases)
    {
        HICON icon = static_cast<HICON>(
            LoadImageW(s_Module, MAKEINTRESOURCEW(128), IMAGE_ICON, c.cx, c.cy, LR_DEFAULTCOLOR));
        ASSERT_NE(nullptr, icon) << c.cx;
        cairo_surface_t* s = acHostIconSurface(icon);
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(c.size, cairo_image_surface_get_width(s)) << c.cx;
        EXPECT_EQ(c.size, cairo_image_surface_get_height(s)) << c.cx;
        EXPECT_TRUE(HasTransparentAndOpaque(FromSurface(s))) << c.cx;
        EXPECT_TRUE(DestroyIcon(icon));
        EXPECT_FALSE(DestroyIcon(icon)); // gone
        EXPECT_EQ(nullptr, acHostIconSurface(icon));
    }
    EXPECT_EQ(before, acHostLiveIcons());

    // The 16 x 16 load is the small entry itself, not the large one scaled down.
    HRSRC small = FindResourceW(s_Module, MAKEINTRESOURCEW(2), RT_ICON);
    ASSERT_NE(nullptr, small);
    bool rgba = false;
    const Image stored =
        Decode(static_cast<const unsigned char*>(LockResource(LoadResource(s_Module, small))),
               SizeofResource(s_Module, small), rgba);
    HICON icon =
        static_cast<HICON>(LoadImageW(s_Module, MAKEINTRESOURCEW(128), IMAGE_ICON, 16, 16, 0));
    const Image loaded = FromSurface(acHostIconSurface(icon));
    ASSERT_EQ(16, stored.width);
    EXPECT_TRUE(stored.pixels == loaded.pixels);
    DestroyIcon(icon);
}

TEST_F(ModuleImageTest, SharedIconsAndMissingOnes)
{
    HICON a = LoadIconW(s_Module, MAKEINTRESOURCEW(128));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, LoadIconW(s_Module, MAKEINTRESOURCEW(128)));
    EXPECT_EQ(32, cairo_image_surface_get_width(acHostIconSurface(a)));
    EXPECT_TRUE(DestroyIcon(a));
    EXPECT_NE(nullptr, acHostIconSurface(a)); // a shared icon stays

    SetLastError(0);
    EXPECT_EQ(nullptr, LoadImageW(s_Module, MAKEINTRESOURCEW(129), IMAGE_ICON, 32, 32, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
    EXPECT_EQ(nullptr, LoadImageW(s_Module, MAKEINTRESOURCEW(128), IMAGE_BITMAP, 32, 32, 0));
    EXPECT_FALSE(DestroyIcon(nullptr));
}
