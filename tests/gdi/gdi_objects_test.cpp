// GDI object bookkeeping: every kind is counted, deletion follows the rules for
// selected objects, and dead handles fail instead of crashing.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi_fixture.h"

namespace
{
TEST(GdiObjects, EveryKindIsCountedUntilDeleted)
{
    int before = acHostLiveGdiObjects();
    LOGFONTW lf{};
    lf.lfHeight = -12;
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    LOGPALETTE pal{0x300, 1, {{1, 2, 3, 0}}};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ objects[] = {CreateSolidBrush(RGB(1, 2, 3)),
                         CreatePen(PS_SOLID, 1, 0),
                         CreateFontIndirectW(&lf),
                         CreateCompatibleBitmap(dc, 3, 3),
                         CreateBitmap(2, 2, 1, 32, nullptr),
                         CreateDIBSection(dc, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0),
                         CreateRectRgn(0, 0, 5, 5),
                         CreatePalette(&pal)};
    HBITMAP forPattern = CreateBitmap(2, 2, 1, 32, nullptr);
    HBRUSH pattern = CreatePatternBrush(forPattern);
    EXPECT_EQ(acHostLiveGdiObjects(), before + 1 + 8 + 2);
    for (HGDIOBJ o : objects)
    {
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(DeleteObject(o));
    }
    // The brush keeps its own copy of the pattern.
    EXPECT_TRUE(DeleteObject(forPattern));
    EXPECT_TRUE(DeleteObject(pattern));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(acHostLiveGdiObjects(), before);
}

TEST(GdiObjects, DeadAndForeignHandlesFail)
{
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_TRUE(DeleteObject(b));
    EXPECT_FALSE(DeleteObject(b));
    EXPECT_FALSE(DeleteObject(nullptr));
    int local = 0;
    HGDIOBJ junk = reinterpret_cast<HGDIOBJ>(&local);
    EXPECT_FALSE(DeleteObject(junk));
    EXPECT_EQ(GetObjectW(junk, 0, nullptr), 0);
    EXPECT_EQ(GetObjectType(b), 0u);

    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), nullptr);
    RECT r{0, 0, 1, 1};
    EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    EXPECT_EQ(CreateCompatibleDC(dc), nullptr);
}

TEST(GdiObjects, StockObjectsAreNotCountedAndSurviveDeletion)
{
    int before = acHostLiveGdiObjects();
    for (int i : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, HOLLOW_BRUSH, NULL_PEN, BLACK_PEN,
                  DEFAULT_GUI_FONT, SYSTEM_FONT})
    {
        HGDIOBJ o = GetStockObject(i);
        ASSERT_NE(o, nullptr) << i;
        EXPECT_TRUE(DeleteObject(o));
        EXPECT_NE(GetObjectType(o), 0u) << i;
    }
    HBRUSH sys = acHostCreateStockSolidBrush(RGB(9, 9, 9));
    EXPECT_TRUE(DeleteObject(sys));
    EXPECT_EQ(GetObjectType(sys), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(acHostLiveGdiObjects(), before);
    EXPECT_EQ(GetStockObject(99), nullptr);
}

TEST(GdiObjects, SelectedBitmapCannotBeDeletedButAPenWaitsForItsDC)
{
    int before = acHostLiveGdiObjects();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(dc, 4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ oldBitmap = SelectObject(dc, bm);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    EXPECT_EQ(GetObjectType(oldBitmap), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));

    EXPECT_FALSE(DeleteObject(bm));
    EXPECT_TRUE(DeleteObject(pen));
    // The pen still draws while selected.
    MoveToEx(dc, 0, 1, nullptr);
    EXPECT_TRUE(LineTo(dc, 3, 1));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);

    SelectObject(dc, oldPen);
    EXPECT_EQ(GetObjectType(pen), 0u) << "freed once deselected";
    SelectObject(dc, oldBitmap);
    EXPECT_TRUE(DeleteObject(bm));
    DeleteDC(dc);
    EXPECT_EQ(acHostLiveGdiObjects(), before);
}

TEST(GdiObjects, DeletingADCReleasesObjectsWaitingForIt)
{
    int before = acHostLiveGdiObjects();
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
    SelectObject(dc, brush);
    SaveDC(dc);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // Still held by the saved state.
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(acHostLiveGdiObjects(), before);
}

TEST(GdiObjects, ABitmapLivesInOneMemoryDCAtATime)
{
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(a, 2, 2);
    HGDIOBJ old = SelectObject(a, bm);
    EXPECT_NE(old, nullptr);
    EXPECT_EQ(SelectObject(b, bm), nullptr);
    SelectObject(a, old);
    HGDIOBJ oldB = SelectObject(b, bm);
    EXPECT_NE(oldB, nullptr);
    SelectObject(b, oldB);
    DeleteObject(bm);
    DeleteDC(a);
    DeleteDC(b);
}

TEST(GdiObjects, GetObjectDescribesEachKind)
{
    LOGBRUSH lb{};
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    ASSERT_EQ(GetObjectW(brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_SOLID));
    EXPECT_EQ(lb.lbColor, RGB(10, 20, 30));
    LOGBRUSH nullBrush{};
    GetObjectW(GetStockObject(NULL_BRUSH), sizeof nullBrush, &nullBrush);
    EXPECT_EQ(nullBrush.lbStyle, static_cast<UINT>(BS_NULL));

    LOGFONTW lf{};
    lf.lfHeight = -13;
    lf.lfWeight = FW_BOLD;
    std::wcscpy(lf.lfFaceName, L"MS Shell Dlg");
    HFONT font = CreateFontIndirectW(&lf);
    LOGFONTW back{};
    ASSERT_EQ(GetObjectW(font, sizeof back, &back), static_cast<int>(sizeof back));
    EXPECT_EQ(back.lfHeight, -13);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_STREQ(back.lfFaceName, L"MS Shell Dlg");
    EXPECT_EQ(GetObjectW(font, 4, &back), 0) << "buffer too small";

    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 5, 3, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidth, 5);
    EXPECT_EQ(ds.dsBm.bmHeight, 3);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 20);
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBmih.biHeight, 3) << "bottom-up as created";
    BITMAP bm{};
    EXPECT_EQ(GetObjectW(dib, sizeof bm, &bm), static_cast<int>(sizeof bm));

    HBITMAP ddb = CreateBitmap(7, 2, 1, 32, nullptr);
    EXPECT_EQ(GetObjectW(ddb, sizeof ds, &ds), static_cast<int>(sizeof(BITMAP)))
        << "not a DIB section";
    EXPECT_EQ(ds.dsBm.bmWidth, 7);
    EXPECT_EQ(ds.dsBm.bmBits, nullptr);

    for (HGDIOBJ o : {static_cast<HGDIOBJ>(brush), font, dib, ddb})
        DeleteObject(o);
}

TEST(GdiObjects, RegionsCombineAndReportTheirType)
{
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15);
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(r, a, b, RGN_AND), SIMPLEREGION);
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.bottom, 10);
    EXPECT_EQ(CombineRgn(r, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(r, 14, 14));
    EXPECT_FALSE(PtInRegion(r, 14, 2));
    EXPECT_EQ(CombineRgn(r, a, a, RGN_DIFF), NULLREGION);
    EXPECT_EQ(CombineRgn(r, a, nullptr, RGN_AND), ERROR);
    for (HGDIOBJ o : {a, b, r})
        DeleteObject(o);
}

TEST(GdiObjects, PalettesAreKeptAndSelectable)
{
    LOGPALETTE pal{0x300, 1, {{255, 0, 0, 0}}};
    HPALETTE p = CreatePalette(&pal);
    ASSERT_NE(p, nullptr);
    WORD entries = 0;
    EXPECT_EQ(GetObjectW(p, sizeof entries, &entries), 2);
    EXPECT_EQ(entries, 1);
    HDC dc = CreateCompatibleDC(nullptr);
    HPALETTE old = SelectPalette(dc, p, FALSE);
    EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(dc), 0u);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), p);
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
    SelectPalette(dc, old, FALSE);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(p));
    LOGPALETTE bad{0x200, 1, {{0, 0, 0, 0}}};
    EXPECT_EQ(CreatePalette(&bad), nullptr);
}
} // namespace
