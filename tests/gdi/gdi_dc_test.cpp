// Device contexts: surface DCs with an origin and a clip, memory DCs, saved
// states, viewport origins, clipping and device capabilities.
#include <gtest/gtest.h>

#include "gdi_fixture.h"

namespace
{
class SurfaceDC : public ::testing::Test
{
protected:
    void SetUp() override { surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30); }
    void TearDown() override { cairo_surface_destroy(surface); }
    cairo_surface_t* surface = nullptr;
};

TEST_F(SurfaceDC, DrawsAtItsOriginAndOnlyInsideItsClip)
{
    int before = acHostLiveGdiObjects();
    RECT clip{0, 0, 10, 5};
    HDC dc = acHostCreateSurfaceDC(surface, POINT{8, 6}, &clip);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(acHostLiveGdiObjects(), before + 1);
    EXPECT_EQ(acHostSurfaceOfDC(dc), surface);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));

    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{-100, -100, 100, 100};
    FillRect(dc, &all, red);
    EXPECT_EQ(PixelAt(surface, 8, 6), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(surface, 17, 10), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(surface, 18, 10), 0u) << "right of the clip";
    EXPECT_EQ(PixelAt(surface, 8, 11), 0u) << "below the clip";
    EXPECT_EQ(PixelAt(surface, 7, 6), 0u) << "left of the origin";

    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(box.bottom, 5);

    // DeleteDC is for memory DCs; the window layer frees its own.
    EXPECT_FALSE(DeleteDC(dc));
    acHostDeleteSurfaceDC(dc);
    EXPECT_EQ(acHostSurfaceOfDC(dc), nullptr);
    DeleteObject(red);
    EXPECT_EQ(acHostLiveGdiObjects(), before);
}

TEST_F(SurfaceDC, KeepsTheSurfaceAliveUntilDeleted)
{
    HDC dc = acHostCreateSurfaceDC(surface, POINT{0, 0}, nullptr);
    cairo_surface_destroy(surface);
    surface = nullptr;
    EXPECT_NE(SetPixel(dc, 39, 29, RGB(0, 0, 255)), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 39, 29), RGB(0, 0, 255));
    acHostDeleteSurfaceDC(dc);
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
}

TEST_F(SurfaceDC, ViewportOriginAndClipRectanglesCombine)
{
    HDC dc = acHostCreateSurfaceDC(surface, POINT{2, 2}, nullptr);
    POINT old{-1, -1};
    EXPECT_TRUE(SetViewportOrgEx(dc, 5, 4, &old));
    EXPECT_EQ(old.x, 0);
    EXPECT_TRUE(OffsetViewportOrgEx(dc, 1, 1, &old));
    EXPECT_EQ(old.x, 5);
    POINT now;
    GetViewportOrgEx(dc, &now);
    EXPECT_EQ(now.x, 6);
    EXPECT_EQ(now.y, 5);

    // Clip rectangles are logical: (0,0)-(3,3) lands at surface (8,7).
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 3, 3), SIMPLEREGION);
    SetPixel(dc, 0, 0, RGB(0, 255, 0));
    EXPECT_EQ(PixelAt(surface, 8, 7), 0xFF00FF00u);
    EXPECT_EQ(SetPixel(dc, 3, 0, RGB(0, 255, 0)), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 3, 0), CLR_INVALID);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 3);

    EXPECT_EQ(ExcludeClipRect(dc, 0, 0, 1, 3), SIMPLEREGION);
    EXPECT_FALSE(PtVisible(dc, 0, 1));
    EXPECT_TRUE(PtVisible(dc, 1, 1));
    SelectClipRgn(dc, nullptr);
    EXPECT_TRUE(PtVisible(dc, 20, 20));
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 0, 0), NULLREGION);
    EXPECT_EQ(GetClipBox(dc, &box), NULLREGION);
    acHostDeleteSurfaceDC(dc);
}

TEST_F(SurfaceDC, SelectedClipRegionIsInDeviceCoordinates)
{
    HDC dc = acHostCreateSurfaceDC(surface, POINT{10, 0}, nullptr);
    SetViewportOrgEx(dc, 5, 0, nullptr);
    HRGN rgn = CreateRectRgn(0, 0, 2, 2);
    EXPECT_EQ(SelectClipRgn(dc, rgn), SIMPLEREGION);
    DeleteObject(rgn); // the DC keeps a copy
    EXPECT_TRUE(PtVisible(dc, -5, 0));
    EXPECT_FALSE(PtVisible(dc, 0, 0));
    acHostDeleteSurfaceDC(dc);
}

TEST(MemoryDCs, StartWithDefaultObjectsAndAOnePixelBitmap)
{
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHBLT, 0);
    DeleteDC(dc);
}

TEST(MemoryDCs, RestoreDCBringsBackObjectsAttributesAndClip)
{
    MemoryDC m(8, 8);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    int level = SaveDC(m.dc);
    EXPECT_EQ(level, 1);
    SelectObject(m.dc, red);
    SetTextColor(m.dc, RGB(1, 2, 3));
    SetBkMode(m.dc, TRANSPARENT);
    SetViewportOrgEx(m.dc, 3, 3, nullptr);
    IntersectClipRect(m.dc, 0, 0, 1, 1);
    EXPECT_EQ(SaveDC(m.dc), 2);
    SetTextColor(m.dc, RGB(4, 5, 6));

    EXPECT_TRUE(RestoreDC(m.dc, -1));
    EXPECT_EQ(GetTextColor(m.dc), RGB(1, 2, 3));
    EXPECT_TRUE(RestoreDC(m.dc, level));
    EXPECT_EQ(GetCurrentObject(m.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetTextColor(m.dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkMode(m.dc), OPAQUE);
    POINT org;
    GetViewportOrgEx(m.dc, &org);
    EXPECT_EQ(org.x, 0);
    EXPECT_TRUE(PtVisible(m.dc, 7, 7));
    EXPECT_FALSE(RestoreDC(m.dc, -1)) << "nothing left to restore";
    EXPECT_FALSE(RestoreDC(m.dc, 0));
    EXPECT_TRUE(DeleteObject(red));
}

TEST(MemoryDCs, AttributeSettersReturnThePreviousValue)
{
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SetBkColor(dc, RGB(1, 1, 1)), RGB(255, 255, 255));
    EXPECT_EQ(GetBkColor(dc), RGB(1, 1, 1));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(dc, 7), 0) << "not a mode";
    EXPECT_EQ(SetPolyFillMode(dc, WINDING), ALTERNATE);
    EXPECT_EQ(SetTextColor(dc, RGB(9, 9, 9)), RGB(0, 0, 0));
    DeleteDC(dc);
    EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 0);
}
} // namespace
