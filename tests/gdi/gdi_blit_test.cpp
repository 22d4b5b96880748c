// Fills, blits, AlphaBlend, StretchBlt, raster operations, pattern brushes and
// DIB section memory.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi_fixture.h"

namespace
{
uint8_t Channel(uint32_t p, int shift)
{
    return static_cast<uint8_t>(p >> shift);
}

void ExpectNear(uint32_t actual, uint32_t expected, int tolerance, const char* what)
{
    for (int shift : {24, 16, 8, 0})
        EXPECT_NEAR(Channel(actual, shift), Channel(expected, shift), tolerance)
            << what << std::hex << ": " << actual << " vs " << expected;
}

// Writes premultiplied ARGB straight into a memory DC's bitmap.
void Put(MemoryDC& m, int x, int y, uint32_t argb)
{
    cairo_surface_t* s = acHostSurfaceOfBitmap(m.bitmap);
    cairo_surface_flush(s);
    *reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                 y * cairo_image_surface_get_stride(s) + x * 4) = argb;
    cairo_surface_mark_dirty(s);
}

TEST(GdiFill, FillsAreOpaqueOnATransparentBitmap)
{
    MemoryDC m(4, 4);
    EXPECT_EQ(m.At(1, 1), 0u);
    HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
    RECT r{1, 1, 3, 3};
    EXPECT_NE(FillRect(m.dc, &r, b), 0);
    EXPECT_EQ(m.At(1, 1), 0xFF0A141Eu);
    EXPECT_EQ(m.At(2, 2), 0xFF0A141Eu);
    EXPECT_EQ(m.At(3, 3), 0u) << "right and bottom edges are outside";
    EXPECT_EQ(m.Count(RECT{0, 0, 4, 4}, 0xFF0A141Eu), 4);
    DeleteObject(b);
}

TEST(GdiBlit, BitBltCopiesPixelsWithTheirAlphaBetweenViewports)
{
    MemoryDC src(6, 6), dst(6, 6);
    Put(src, 2, 3, 0x80400000u);
    Put(src, 3, 3, 0xFF00FF00u);
    SetViewportOrgEx(src.dc, -1, -1, nullptr);
    SetViewportOrgEx(dst.dc, 1, 0, nullptr);
    // Logical (3,4) in src is surface (2,3); logical (0,0) in dst is surface (1,0).
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 2, 1, src.dc, 3, 4, SRCCOPY));
    EXPECT_EQ(dst.At(1, 0), 0x80400000u);
    EXPECT_EQ(dst.At(2, 0), 0xFF00FF00u);
    EXPECT_EQ(dst.At(3, 0), 0u);
    EXPECT_EQ(dst.At(0, 0), 0u);
}

TEST(GdiBlit, BitBltReadsOnlyInsideTheSource)
{
    MemoryDC src(2, 2), dst(4, 4);
    src.Fill(RGB(255, 0, 0));
    dst.Fill(RGB(0, 0, 255));
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 4, 4, src.dc, -1, -1, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), 0xFF0000FFu) << "source pixel (-1,-1) does not exist";
    EXPECT_EQ(dst.At(1, 1), 0xFFFF0000u);
    EXPECT_EQ(dst.At(2, 2), 0xFFFF0000u);
    EXPECT_EQ(dst.At(3, 3), 0xFF0000FFu);
}

TEST(GdiBlit, BitBltWithinOneSurfaceHandlesOverlap)
{
    MemoryDC m(5, 1);
    for (int x = 0; x < 5; ++x)
        Put(m, x, 0, 0xFF000000u | static_cast<uint32_t>(x));
    ASSERT_TRUE(BitBlt(m.dc, 1, 0, 4, 1, m.dc, 0, 0, SRCCOPY));
    for (int x = 1; x < 5; ++x)
        EXPECT_EQ(m.At(x, 0), 0xFF000000u | static_cast<uint32_t>(x - 1));
}

TEST(GdiBlit, StretchBltTakesTheNearestPixelAndMirrors)
{
    MemoryDC src(2, 2), dst(4, 4);
    const uint32_t c[4] = {0xFF110000u, 0xFF002200u, 0xFF000033u, 0xFF444444u};
    Put(src, 0, 0, c[0]);
    Put(src, 1, 0, c[1]);
    Put(src, 0, 1, c[2]);
    Put(src, 1, 1, c[3]);
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.At(x, y), c[(y / 2) * 2 + x / 2]) << x << "," << y;
    // A negative destination width mirrors left and right.
    ASSERT_TRUE(StretchBlt(dst.dc, 4, 0, -4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), c[1]);
    EXPECT_EQ(dst.At(3, 3), c[2]);
    // Shrinking keeps whole source pixels, never a blend.
    MemoryDC small(1, 1);
    StretchBlt(small.dc, 0, 0, 1, 1, dst.dc, 0, 0, 4, 4, SRCCOPY);
    uint32_t p = small.At(0, 0);
    EXPECT_TRUE(p == c[0] || p == c[1] || p == c[2] || p == c[3]) << std::hex << p;
}

TEST(GdiBlit, RasterOperationsCombinePatternSourceAndDestination)
{
    struct Case
    {
        DWORD rop;
        uint32_t expected; // dest 0x0F0F0F..., source 0x00FF00FF..., brush 0x333333
    } cases[] = {
        {SRCCOPY, 0xFF00FF00u},   {SRCAND, 0xFF000F00u},     {SRCPAINT, 0xFF0FFF0Fu},
        {SRCINVERT, 0xFF0FF00Fu}, {NOTSRCCOPY, 0xFFFF00FFu}, {DSTINVERT, 0xFFF0F0F0u},
        {PATCOPY, 0xFF333333u},   {PATINVERT, 0xFF3C3C3Cu},  {BLACKNESS, 0xFF000000u},
        {WHITENESS, 0xFFFFFFFFu}, {MERGECOPY, 0xFF003300u},
    };
    MemoryDC src(1, 1), dst(1, 1);
    Put(src, 0, 0, 0xFF00FF00u);
    HBRUSH brush = CreateSolidBrush(RGB(0x33, 0x33, 0x33));
    SelectObject(dst.dc, brush);
    for (const Case& c : cases)
    {
        Put(dst, 0, 0, 0xFF0F0F0Fu);
        EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, c.rop));
        EXPECT_EQ(dst.At(0, 0), c.expected) << std::hex << c.rop;
    }
    // PatBlt takes no source and refuses a raster operation that needs one.
    Put(dst, 0, 0, 0xFF0F0F0Fu);
    EXPECT_TRUE(PatBlt(dst.dc, 0, 0, 1, 1, PATCOPY));
    EXPECT_EQ(dst.At(0, 0), 0xFF333333u);
    EXPECT_FALSE(PatBlt(dst.dc, 0, 0, 1, 1, SRCCOPY));
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}

TEST(GdiAlphaBlend, PerPixelAlphaCompositesPremultipliedOver)
{
    MemoryDC src(3, 1), dst(3, 1);
    dst.Fill(RGB(255, 255, 255));
    Put(src, 0, 0, 0x80800000u); // half-transparent red, premultiplied
    Put(src, 1, 0, 0x00000000u); // transparent
    Put(src, 2, 0, 0xFF0000FFu); // opaque blue
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, 3, 1, bf));
    ExpectNear(dst.At(0, 0), 0xFFFF7F7Fu, 1, "half red over white");
    EXPECT_EQ(dst.At(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(dst.At(2, 0), 0xFF0000FFu);

    // Constant alpha scales the premultiplied source, alpha included.
    dst.Fill(RGB(255, 255, 255));
    bf.SourceConstantAlpha = 128;
    AlphaBlend(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, 3, 1, bf);
    ExpectNear(dst.At(0, 0), 0xFFFFBFBFu, 1, "quarter red");
    ExpectNear(dst.At(2, 0), 0xFF7F7FFFu, 1, "half blue");

    // Without AC_SRC_ALPHA the source counts as opaque.
    dst.Fill(RGB(255, 255, 255));
    bf.AlphaFormat = 0;
    AlphaBlend(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, 3, 1, bf);
    ExpectNear(dst.At(1, 0), 0xFF7F7F7Fu, 1, "black at half strength");
}

TEST(GdiAlphaBlend, OntoTransparentPixelsKeepsTheSourceAlpha)
{
    MemoryDC src(1, 1), dst(1, 1);
    Put(src, 0, 0, 0x80402010u);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, bf);
    EXPECT_EQ(dst.At(0, 0), 0x80402010u);
}

TEST(GdiAlphaBlend, RejectsSourcesOutsideTheBitmapAndNegativeSizes)
{
    MemoryDC src(4, 4), dst(4, 4);
    src.Fill(RGB(255, 0, 0));
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 4, 4, src.dc, 1, 0, 4, 4, bf));
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, -4, 4, src.dc, 0, 0, 4, 4, bf));
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 4, -1, bf));
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 4, 4, nullptr, 0, 0, 4, 4, bf));
    EXPECT_EQ(dst.Count(RECT{0, 0, 4, 4}, 0u), 16) << "nothing drawn";
}

TEST(GdiAlphaBlend, NineSlicePiecesKeepCornersAndStretchTheCentre)
{
    // A 6x6 cell: 2-pixel corners in four colours, a grey centre, edges between.
    MemoryDC skin(6, 6), dst(20, 12);
    const uint32_t tl = 0xFFFF0000u, tr = 0xFF00FF00u, bl = 0xFF0000FFu, br = 0xFFFFFF00u;
    const uint32_t centre = 0xFF808080u, edge = 0xFF202020u;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
        {
            bool left = x < 2, right = x >= 4, top = y < 2, bottom = y >= 4;
            uint32_t c = top && left                        ? tl
                         : top && right                     ? tr
                         : bottom && left                   ? bl
                         : bottom && right                  ? br
                         : (left || right || top || bottom) ? edge
                                                            : centre;
            Put(skin, x, y, c);
        }
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const int L = 0, T = 0, R = 20, B = 12, m = 2;
    struct Piece
    {
        int dx, dy, dw, dh, sx, sy, sw, sh;
    } pieces[] = {
        {L, T, m, m, 0, 0, m, m},
        {L + m, T, R - m - (L + m), m, m, 0, 2, m},
        {R - m, T, m, m, 4, 0, m, m},
        {L, T + m, m, B - m - (T + m), 0, m, m, 2},
        {L + m, T + m, R - m - (L + m), B - m - (T + m), m, m, 2, 2},
        {R - m, T + m, m, B - m - (T + m), 4, m, m, 2},
        {L, B - m, m, m, 0, 4, m, m},
        {L + m, B - m, R - m - (L + m), m, m, 4, 2, m},
        {R - m, B - m, m, m, 4, 4, m, m},
    };
    for (const Piece& p : pieces)
        ASSERT_TRUE(
            AlphaBlend(dst.dc, p.dx, p.dy, p.dw, p.dh, skin.dc, p.sx, p.sy, p.sw, p.sh, bf));
    EXPECT_EQ(dst.Count(RECT{0, 0, 2, 2}, tl), 4);
    EXPECT_EQ(dst.Count(RECT{18, 0, 20, 2}, tr), 4);
    EXPECT_EQ(dst.Count(RECT{0, 10, 2, 12}, bl), 4);
    EXPECT_EQ(dst.Count(RECT{18, 10, 20, 12}, br), 4);
    EXPECT_EQ(dst.Count(RECT{2, 2, 18, 10}, centre), 16 * 8);
    EXPECT_EQ(dst.Count(RECT{2, 0, 18, 2}, edge), 16 * 2);
}

TEST(GdiPatternBrush, PatternLinesUpWithTheDeviceOriginWhereverItIsFilled)
{
    // The background a parent painted; a child captures the piece under it and
    // fills its own client area with it: nothing may move.
    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 30, 20);
    HDC parent = acHostCreateSurfaceDC(window, POINT{0, 0}, nullptr);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            SetPixel(parent, x, y, RGB(x * 8, y * 12, (x * y) & 0xFF));
    const RECT child{7, 5, 19, 14}; // in the parent's client coordinates
    const int cw = child.right - child.left, ch = child.bottom - child.top;
    HDC mem = CreateCompatibleDC(parent);
    HBITMAP piece = CreateCompatibleBitmap(parent, cw, ch);
    HGDIOBJ old = SelectObject(mem, piece);
    BitBlt(mem, 0, 0, cw, ch, parent, child.left, child.top, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    HBRUSH brush = CreatePatternBrush(piece);
    DeleteObject(piece);

    cairo_surface_t* before = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 30, 20);
    cairo_t* cr = cairo_create(before);
    cairo_set_source_surface(cr, window, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);

    RECT clip{0, 0, cw, ch};
    HDC childDC = acHostCreateSurfaceDC(window, POINT{child.left, child.top}, &clip);
    RECT all{0, 0, cw, ch};
    FillRect(childDC, &all, brush);
    // A second fill through a shifted viewport lands on the same pixels.
    SetViewportOrgEx(childDC, 3, 2, nullptr);
    RECT shifted{-3, -2, cw - 3, ch - 2};
    FillRect(childDC, &shifted, brush);
    // PatBlt with the brush selected does the same.
    HGDIOBJ oldBrush = SelectObject(childDC, brush);
    EXPECT_TRUE(PatBlt(childDC, -3, -2, cw, ch, PATCOPY));
    SelectObject(childDC, oldBrush);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(PixelAt(window, x, y), PixelAt(before, x, y)) << x << "," << y;

    // Beyond the pattern's size it repeats.
    MemoryDC m(2 * cw, 1);
    RECT row{0, 0, 2 * cw, 1};
    FillRect(m.dc, &row, brush);
    EXPECT_EQ(m.At(cw + 1, 0), m.At(1, 0));
    EXPECT_EQ(m.At(0, 0), PixelAt(before, child.left, child.top));

    acHostDeleteSurfaceDC(childDC);
    acHostDeleteSurfaceDC(parent);
    DeleteObject(brush);
    cairo_surface_destroy(before);
    cairo_surface_destroy(window);
}

TEST(GdiDibSection, BitsAreThePixelsInTheDeclaredRowOrder)
{
    for (LONG height : {3L, -3L})
    {
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bm, nullptr);
        ASSERT_NE(bits, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bm);
        SetPixel(dc, 1, 0, RGB(1, 2, 3));
        auto* words = static_cast<uint32_t*>(bits);
        int topRow = height > 0 ? 2 : 0; // bottom-up memory starts with the last row
        EXPECT_EQ(words[topRow * 2 + 1], 0xFF010203u) << height;
        // Writes through the pointer show up in GDI.
        words[topRow * 2] = 0xFF0A0B0Cu;
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(10, 11, 12)) << height;
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bm);
    }
    BITMAPINFO bad{};
    bad.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
}

TEST(GdiBitmaps, CreateBitmapReadsMonochromeAndColourRows)
{
    const BYTE mono[4] = {0x80, 0x00, 0x40, 0x00}; // rows padded to a WORD
    HBITMAP bm = CreateBitmap(2, 2, 1, 1, mono);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteObject(bm);
    const uint32_t argb[2] = {0xFF102030u, 0xFF405060u};
    bm = CreateBitmap(2, 1, 1, 32, argb);
    old = SelectObject(dc, bm);
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0x40, 0x50, 0x60));
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    EXPECT_EQ(CreateBitmap(-1, 2, 1, 32, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(2, 2, 1, 12, nullptr), nullptr);
}
} // namespace
