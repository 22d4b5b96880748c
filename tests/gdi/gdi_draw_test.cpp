// Shapes, lines, pixels, focus rectangles, 3-D edges and frame controls.
#include <gtest/gtest.h>

#include "gdi_fixture.h"

namespace
{
// System colour indexes (as a window class brush: index + 1).
const int kWindow = 5, kWindowText = 8, k3dFace = 15, k3dShadow = 16, kGrayText = 17,
          k3dHilight = 20, k3dDkShadow = 21, k3dLight = 22;

// The pixel a FillRect with a system colour brush makes: the colour GDI uses.
uint32_t SysPixel(int index)
{
    MemoryDC m(1, 1);
    RECT r{0, 0, 1, 1};
    FillRect(m.dc, &r, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(index + 1)));
    return m.At(0, 0);
}

TEST(GdiShapes, RectangleFramesWithThePenAndFillsInsideItsEdges)
{
    MemoryDC m(10, 10);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(m.dc, pen);
    SelectObject(m.dc, brush);
    ASSERT_TRUE(Rectangle(m.dc, 1, 1, 6, 5));
    const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu;
    EXPECT_EQ(m.At(1, 1), red);
    EXPECT_EQ(m.At(5, 4), red) << "the frame ends one pixel inside right and bottom";
    EXPECT_EQ(m.At(6, 4), 0u);
    EXPECT_EQ(m.Count(RECT{2, 2, 5, 4}, blue), 6);
    EXPECT_EQ(m.Count(RECT{0, 0, 10, 10}, red), 5 * 2 + 2 * 2) << "a 5 x 4 ring";

    // Without a pen the fill stops one pixel short of right and bottom.
    MemoryDC n(10, 10);
    SelectObject(n.dc, GetStockObject(NULL_PEN));
    SelectObject(n.dc, brush);
    Rectangle(n.dc, 1, 1, 6, 5);
    EXPECT_EQ(n.Count(RECT{0, 0, 10, 10}, blue), 4 * 3);
    EXPECT_EQ(n.At(5, 1), 0u);

    // A null brush leaves the inside alone.
    MemoryDC o(10, 10);
    SelectObject(o.dc, pen);
    SelectObject(o.dc, GetStockObject(HOLLOW_BRUSH));
    Rectangle(o.dc, 1, 1, 6, 5);
    EXPECT_EQ(o.At(3, 3), 0u);
    EXPECT_EQ(o.At(1, 3), red);

    for (MemoryDC* d : {&m, &n, &o})
    {
        SelectObject(d->dc, GetStockObject(BLACK_PEN));
        SelectObject(d->dc, GetStockObject(WHITE_BRUSH));
    }
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(GdiShapes, PolygonFillModeDecidesOverlappingAreas)
{
    // The same square traced twice winds twice: WINDING fills it, ALTERNATE does not.
    const POINT twice[] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}, {2, 2}, {12, 2}, {12, 12}, {2, 12}};
    for (int mode : {ALTERNATE, WINDING})
    {
        MemoryDC m(16, 16);
        SelectObject(m.dc, GetStockObject(NULL_PEN));
        SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
        SetPolyFillMode(m.dc, mode);
        ASSERT_TRUE(Polygon(m.dc, twice, 8));
        EXPECT_EQ(m.At(7, 7), mode == WINDING ? 0xFF000000u : 0u) << mode;
    }
    // A triangle with a pen of the same colour: its corners are covered.
    MemoryDC t(12, 12);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
    SelectObject(t.dc, pen);
    SelectObject(t.dc, brush);
    const POINT arrow[] = {{2, 3}, {8, 3}, {5, 6}};
    Polygon(t.dc, arrow, 3);
    EXPECT_EQ(t.At(2, 3), 0xFF000000u);
    EXPECT_EQ(t.At(8, 3), 0xFF000000u);
    EXPECT_EQ(t.At(5, 6), 0xFF000000u);
    EXPECT_EQ(t.At(5, 4), 0xFF000000u);
    EXPECT_EQ(t.At(2, 5), 0u);
    EXPECT_FALSE(Polygon(t.dc, arrow, 1));
    SelectObject(t.dc, GetStockObject(BLACK_PEN));
    SelectObject(t.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(GdiShapes, LinesStopBeforeTheirEndPoint)
{
    MemoryDC m(10, 4);
    POINT old;
    MoveToEx(m.dc, 1, 1, nullptr);
    ASSERT_TRUE(LineTo(m.dc, 6, 1));
    EXPECT_EQ(m.Count(RECT{0, 0, 10, 4}, 0xFF000000u), 5);
    EXPECT_EQ(m.At(6, 1), 0u);
    MoveToEx(m.dc, 0, 0, &old);
    EXPECT_EQ(old.x, 6) << "LineTo moves the current position";

    MemoryDC d(10, 4);
    HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    SelectObject(d.dc, dot);
    MoveToEx(d.dc, 0, 2, nullptr);
    LineTo(d.dc, 8, 2);
    EXPECT_EQ(d.At(0, 2), 0xFF000000u);
    EXPECT_EQ(d.At(1, 2), 0u);
    EXPECT_EQ(d.At(2, 2), 0xFF000000u);
    SelectObject(d.dc, GetStockObject(NULL_PEN));
    LineTo(d.dc, 8, 0);
    EXPECT_EQ(d.At(8, 1), 0u) << "a null pen draws nothing";
    SelectObject(d.dc, GetStockObject(BLACK_PEN));
    DeleteObject(dot);
}

TEST(GdiShapes, EllipseStaysInsideItsBox)
{
    MemoryDC m(20, 20);
    SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(Ellipse(m.dc, 2, 2, 18, 14));
    EXPECT_EQ(m.At(10, 8), 0xFF000000u);
    EXPECT_EQ(m.At(2, 2), 0u);
    EXPECT_EQ(m.At(17, 13), 0u);
    EXPECT_EQ(m.Count(RECT{0, 0, 20, 2}, 0u), 40);
    EXPECT_EQ(m.Count(RECT{18, 0, 20, 20}, 0u), 40);
    SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
}

TEST(GdiShapes, FrameRectDrawsOnePixelWithTheBrush)
{
    MemoryDC m(8, 8);
    HBRUSH b = CreateSolidBrush(RGB(0, 255, 0));
    RECT r{1, 1, 7, 6};
    ASSERT_NE(FrameRect(m.dc, &r, b), 0);
    EXPECT_EQ(m.Count(RECT{0, 0, 8, 8}, 0xFF00FF00u), 6 * 2 + 3 * 2);
    EXPECT_EQ(m.At(3, 3), 0u);
    DeleteObject(b);
}

TEST(GdiPixels, SetPixelAndGetPixelRoundTripInsideTheBitmapOnly)
{
    MemoryDC m(3, 3);
    EXPECT_EQ(SetPixel(m.dc, 1, 2, RGB(7, 8, 9)), RGB(7, 8, 9));
    EXPECT_EQ(GetPixel(m.dc, 1, 2), RGB(7, 8, 9));
    EXPECT_EQ(m.At(1, 2), 0xFF070809u);
    EXPECT_EQ(SetPixel(m.dc, 3, 0, RGB(1, 1, 1)), CLR_INVALID);
    EXPECT_EQ(GetPixel(m.dc, -1, 0), CLR_INVALID);
}

TEST(GdiFocusRect, InvertsEveryOtherFramePixelAndUndoesItself)
{
    MemoryDC m(12, 10);
    m.Fill(RGB(200, 100, 50));
    RECT r{1, 1, 11, 9};
    ASSERT_TRUE(DrawFocusRect(m.dc, &r));
    const uint32_t base = 0xFFC86432u, inverted = 0xFF379BCDu;
    EXPECT_NE(m.At(1, 1), m.At(2, 1));
    EXPECT_TRUE(m.At(1, 1) == inverted || m.At(2, 1) == inverted);
    EXPECT_EQ(m.Count(RECT{2, 2, 10, 8}, base), 8 * 6) << "inside untouched";
    EXPECT_EQ(m.Count(RECT{0, 0, 12, 10}, inverted), (10 * 2 + 6 * 2) / 2);
    DrawFocusRect(m.dc, &r);
    EXPECT_EQ(m.Count(RECT{0, 0, 12, 10}, base), 12 * 10);
}

TEST(GdiEdges, RingsUseTheClassicColoursForEachEdgeKind)
{
    struct Case
    {
        UINT edge;
        int outerTL, outerBR, innerTL, innerBR;
    } cases[] = {
        {EDGE_RAISED, k3dLight, k3dDkShadow, k3dHilight, k3dShadow},
        {EDGE_SUNKEN, k3dShadow, k3dHilight, k3dDkShadow, k3dLight},
        {EDGE_ETCHED, k3dShadow, k3dHilight, k3dHilight, k3dShadow},
        {EDGE_BUMP, k3dLight, k3dDkShadow, k3dDkShadow, k3dLight},
    };
    for (const Case& c : cases)
    {
        MemoryDC m(10, 10);
        RECT r{0, 0, 10, 10};
        ASSERT_TRUE(DrawEdge(m.dc, &r, c.edge, BF_RECT | BF_MIDDLE | BF_ADJUST));
        EXPECT_EQ(m.At(0, 5), SysPixel(c.outerTL)) << c.edge;
        EXPECT_EQ(m.At(5, 0), SysPixel(c.outerTL)) << c.edge;
        EXPECT_EQ(m.At(9, 5), SysPixel(c.outerBR)) << c.edge;
        EXPECT_EQ(m.At(5, 9), SysPixel(c.outerBR)) << c.edge;
        EXPECT_EQ(m.At(1, 5), SysPixel(c.innerTL)) << c.edge;
        EXPECT_EQ(m.At(8, 5), SysPixel(c.innerBR)) << c.edge;
        EXPECT_EQ(m.At(5, 5), SysPixel(k3dFace)) << "BF_MIDDLE";
        EXPECT_EQ(r.left, 2);
        EXPECT_EQ(r.bottom, 8) << "BF_ADJUST leaves the inside";
    }
}

TEST(GdiEdges, OnlyTheSidesAskedForAreDrawn)
{
    MemoryDC m(10, 10);
    RECT r{0, 0, 10, 10};
    DrawEdge(m.dc, &r, EDGE_ETCHED, BF_RIGHT);
    EXPECT_EQ(m.Count(RECT{0, 0, 8, 10}, 0u), 80);
    EXPECT_EQ(m.At(9, 4), SysPixel(k3dHilight));
    EXPECT_EQ(m.At(8, 4), SysPixel(k3dShadow));
    EXPECT_EQ(r.right, 10) << "no BF_ADJUST";
}

TEST(GdiFrameControls, PushButtonsAdjustTheRectangleAndShowThePressedState)
{
    MemoryDC up(20, 12), down(20, 12);
    RECT r{0, 0, 20, 12};
    ASSERT_TRUE(DrawFrameControl(up.dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT));
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 18);
    EXPECT_EQ(r.bottom, 10);
    RECT r2{0, 0, 20, 12};
    DrawFrameControl(down.dc, &r2, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
    EXPECT_EQ(r2.left, 0) << "no DFCS_ADJUSTRECT";
    EXPECT_NE(up.At(0, 0), down.At(0, 0));
    EXPECT_EQ(up.At(19, 11), SysPixel(k3dDkShadow));
    EXPECT_EQ(up.At(10, 6), SysPixel(k3dFace));
    EXPECT_EQ(down.At(10, 6), SysPixel(k3dFace));
    EXPECT_FALSE(DrawFrameControl(up.dc, &r, 99, 0));
}

TEST(GdiFrameControls, CheckMarksFollowCheckedAndInactive)
{
    struct Case
    {
        UINT state;
        int mark; // system colour of the mark, or -1 for none
        int fill;
    } cases[] = {
        {DFCS_BUTTONCHECK, -1, kWindow},
        {DFCS_BUTTONCHECK | DFCS_CHECKED, kWindowText, kWindow},
        {DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE, kGrayText, k3dFace},
        {DFCS_BUTTONRADIO | DFCS_CHECKED, kWindowText, kWindow},
        {DFCS_BUTTONRADIO, -1, kWindow},
    };
    for (const Case& c : cases)
    {
        MemoryDC m(13, 13);
        RECT r{0, 0, 13, 13};
        ASSERT_TRUE(DrawFrameControl(m.dc, &r, DFC_BUTTON, c.state));
        RECT middle{4, 4, 9, 9};
        int marked = c.mark < 0 ? 0 : m.Count(middle, SysPixel(c.mark));
        if (c.mark < 0)
            EXPECT_EQ(m.Count(middle, SysPixel(c.fill)), 25) << std::hex << c.state;
        else
            EXPECT_GE(marked, 5) << std::hex << c.state;
        EXPECT_GT(m.Count(RECT{2, 2, 11, 11}, SysPixel(c.fill)), 0) << std::hex << c.state;
    }
}
} // namespace
