// The PNG image holder: the module's skin strips, and resources that are
// missing, of another type, empty, damaged or cut short, stored in this test
// program's own resource section.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "resources/resource_section.h"
#include "ui/g_resource.h"
#include "ui_test_support.h"

// A 6 x 4 RGBA image: three opaque red columns, then three blue ones at half alpha.
#define TEST_PNG_BYTES                                                                             \
    ".byte 0x89,0x50,0x4e,0x47,0x0d,0x0a,0x1a,0x0a,0x00,0x00,0x00,0x0d,0x49,0x48,0x44,0x52\n"      \
    ".byte 0x00,0x00,0x00,0x06,0x00,0x00,0x00,0x04,0x08,0x06,0x00,0x00,0x00,0xad,0x04,0x4e\n"      \
    ".byte 0x43,0x00,0x00,0x00,0x15,0x49,0x44,0x41,0x54,0x78,0x9c,0x63,0xf8,0xcf,0xc0,0xf0\n"      \
    ".byte 0x1f,0x86,0x81,0xa8,0x01,0x8e,0xa9,0x27,0x01,0x00,0x42,0x92,0x29,0xdd,0x05,0x75\n"      \
    ".byte 0x6d,0x1d,0x00,0x00,0x00,0x00,0x49,0x45,0x4e,0x44,0xae,0x42,0x60,0x82\n"

asm(TOLVANE_NAMED_RESOURCE_BEGIN("PNG_DATA", 150) TEST_PNG_BYTES TOLVANE_RESOURCE_END);
// The same bytes with one byte of the compressed pixels changed.
asm(TOLVANE_NAMED_RESOURCE_BEGIN(
    "PNG_DATA",
    151) ".byte 0x89,0x50,0x4e,0x47,0x0d,0x0a,0x1a,0x0a,0x00,0x00,0x00,0x0d,0x49,0x48,0x44,0x52\n"
         ".byte 0x00,0x00,0x00,0x06,0x00,0x00,0x00,0x04,0x08,0x06,0x00,0x00,0x00,0xad,0x04,0x4e\n"
         ".byte 0x43,0x00,0x00,0x00,0x15,0x49,0x44,0x41,0x54,0x78,0x9c,0x63,0xf8,0x95,0xc0,0xf0\n"
         ".byte 0x1f,0x86,0x81,0xa8,0x01,0x8e,0xa9,0x27,0x01,0x00,0x42,0x92,0x29,0xdd,0x05,0x75\n"
         ".byte "
         "0x6d,0x1d,0x00,0x00,0x00,0x00,0x49,0x45,0x4e,0x44,0xae,0x42,0x60,"
         "0x82\n" TOLVANE_RESOURCE_END);
// The first 45 bytes: the image data breaks off.
asm(TOLVANE_NAMED_RESOURCE_BEGIN(
    "PNG_DATA",
    152) ".byte 0x89,0x50,0x4e,0x47,0x0d,0x0a,0x1a,0x0a,0x00,0x00,0x00,0x0d,0x49,0x48,0x44,0x52\n"
         ".byte 0x00,0x00,0x00,0x06,0x00,0x00,0x00,0x04,0x08,0x06,0x00,0x00,0x00,0xad,0x04,0x4e\n"
         ".byte "
         "0x43,0x00,0x00,0x00,0x15,0x49,0x44,0x41,0x54,0x78,0x9c,0x63,0xf8\n" TOLVANE_RESOURCE_END);
asm(TOLVANE_NAMED_RESOURCE_BEGIN("PNG_DATA", 153) TOLVANE_RESOURCE_END);
asm(TOLVANE_NAMED_RESOURCE_BEGIN("PNG_DATA",
                                 154) ".ascii \"not an image at all\"\n" TOLVANE_RESOURCE_END);
// A good image under another type.
asm(TOLVANE_RESOURCE_BEGIN(10, 155) TEST_PNG_BYTES TOLVANE_RESOURCE_END);

namespace
{
HMODULE Self()
{
    return GetModuleHandleW(nullptr);
}

struct Argb
{
    int a, r, g, b;
};

Argb PixelOf(Gdiplus::Bitmap* bitmap, int x, int y)
{
    Gdiplus::Color c;
    EXPECT_EQ(Gdiplus::Ok, bitmap->GetPixel(x, y, &c));
    return Argb{c.GetA(), c.GetR(), c.GetG(), c.GetB()};
}

void ExpectEmpty(const GResource& image, const char* what)
{
    EXPECT_EQ(nullptr, image.m_pBitmap) << what;
    EXPECT_EQ(nullptr, image.m_hBuffer) << what;
}

class GResourceTest : public ::testing::Test
{
protected:
    GdiplusSession m_Gdiplus;
};
} // namespace

TEST_F(GResourceTest, DecodesThePngAndKeepsItsBufferLocked)
{
    GResource image(150, Self());
    ASSERT_NE(nullptr, image.m_pBitmap);
    ASSERT_NE(nullptr, image.m_hBuffer);
    EXPECT_EQ(Gdiplus::Ok, image.m_pBitmap->GetLastStatus());
    EXPECT_EQ(6u, image.m_pBitmap->GetWidth());
    EXPECT_EQ(4u, image.m_pBitmap->GetHeight());
    const Argb red = PixelOf(image, 0, 0);
    EXPECT_EQ(255, red.a);
    EXPECT_EQ(255, red.r);
    EXPECT_EQ(0, red.b);
    const Argb blue = PixelOf(image, 5, 3);
    EXPECT_NEAR(128, blue.a, 1);
    EXPECT_EQ(0, blue.r);
    EXPECT_NEAR(255, blue.b, 2);
    // The block stays locked for the stream GDI+ reads from.
    EXPECT_NE(0u, GlobalFlags(image.m_hBuffer) & GMEM_LOCKCOUNT);

    // Loading again replaces the image.
    EXPECT_TRUE(image.Load(150, Self()));
    EXPECT_EQ(6u, image.m_pBitmap->GetWidth());
}

TEST_F(GResourceTest, BadResourcesLeaveTheImageEmpty)
{
    struct Case
    {
        UINT id;
        const char* what;
    } cases[] = {{151, "damaged pixels"}, {152, "cut short"},    {153, "empty resource"},
                 {154, "not an image"},   {155, "another type"}, {156, "no such id"}};
    for (const Case& c : cases)
    {
        GResource constructed(c.id, Self());
        ExpectEmpty(constructed, c.what);

        // A failed load also drops the image held before.
        GResource reloaded(150, Self());
        ASSERT_NE(nullptr, reloaded.m_pBitmap);
        EXPECT_FALSE(reloaded.Load(c.id, Self())) << c.what;
        ExpectEmpty(reloaded, c.what);
    }
}

TEST_F(GResourceTest, ModuleSkinStripsHaveFiveCellsOfTheirColours)
{
    PluginModule module;
    ASSERT_NE(nullptr, module.Handle());
    struct Strip
    {
        UINT id;
        bool orange;
    } strips[] = {{140, false}, {141, true}};
    for (const Strip& s : strips)
    {
        GResource strip(s.id, module.Handle());
        ASSERT_NE(nullptr, strip.m_pBitmap) << s.id;
        ASSERT_EQ(850u, strip.m_pBitmap->GetWidth());
        ASSERT_EQ(54u, strip.m_pBitmap->GetHeight());
        const int cell = 850 / 5;
        // The middle of each cell, clear of any frame the artwork draws.
        auto mid = [&](int c) { return PixelOf(strip, c * cell + cell / 2, 27); };
        const Argb normal = mid(0), hot = mid(1), disabled = mid(3), pressed = mid(4);
        if (s.orange)
        {
            EXPECT_GT(normal.r, normal.b + 60) << "orange-red normal cell";
            EXPECT_GT(normal.r, normal.g);
        }
        else
        {
            EXPECT_GE(normal.b, normal.r) << "blue-grey normal cell";
            EXPECT_LT(std::abs(normal.r - normal.g) + std::abs(normal.g - normal.b), 160);
        }
        EXPECT_GT(hot.r + hot.g + hot.b, normal.r + normal.g + normal.b + 90)
            << s.id << " hot cell lighter than the normal one";
        EXPECT_GT(disabled.r, disabled.g + 60) << s.id << " red disabled cell";
        EXPECT_GT(disabled.r, disabled.b + 60) << s.id;
        EXPECT_GT(pressed.r, pressed.b + 60) << s.id << " gold pressed cell";
        EXPECT_GT(pressed.g, pressed.b + 40) << s.id;
        for (const Argb& p : {normal, hot, disabled, pressed})
            EXPECT_EQ(255, p.a) << s.id;
    }
}
