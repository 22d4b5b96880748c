// Nine-slice drawing of a skin cell, on memory bitmaps whose every source
// pixel names its own position.
#include <gtest/gtest.h>

#include "ui/skin_drawing.h"
#include "ui_test_support.h"

namespace
{
const Rgba kWhite = {255, 255, 255, 255};

// Source pixel (x, y) is coloured R = 10x + 5, G = 10y + 5, so a drawn pixel
// tells which source column and row it came from.
int Code(int v)
{
    return 10 * v + 5;
}

// Source columns [lo, hi) as the range of red (or green) values they give.
struct Span
{
    int lo, hi;
    bool Holds(int value) const { return value >= Code(lo) - 1 && value <= Code(hi - 1) + 1; }
};

// Which source span a target coordinate maps to, along one axis.
Span SourceSpan(int d, int destLo, int destHi, int srcLo, int srcHi, int m1, int m2)
{
    if (d < destLo + m1)
        return Span{srcLo + (d - destLo), srcLo + (d - destLo) + 1}; // corner or edge end: 1:1
    if (d >= destHi - m2)
        return Span{srcHi - (destHi - d), srcHi - (destHi - d) + 1};
    return Span{srcLo + m1, srcHi - m2};
}

class DrawTarget
{
public:
    DrawTarget(int w, int h) : m_Dib(w, h), m_Dc(CreateCompatibleDC(nullptr))
    {
        m_Dib.Fill(0, 0, w, h, kWhite);
        m_Old = SelectObject(m_Dc, m_Dib.Handle());
    }
    ~DrawTarget()
    {
        SelectObject(m_Dc, m_Old);
        DeleteDC(m_Dc);
    }
    HDC Dc() const { return m_Dc; }
    const Dib& Bits() const { return m_Dib; }

private:
    Dib m_Dib;
    HDC m_Dc;
    HGDIOBJ m_Old;
};
} // namespace

TEST(NineSliceTest, CornersStayTheEdgesAndCentreStretch)
{
    // Source cell (2, 1)-(14, 11) of a 16 x 12 bitmap; the pixels around it must not show.
    Dib source(16, 12);
    source.Fill(0, 0, 16, 12, Rgba{0, 0, 0, 255});
    for (int y = 1; y < 11; ++y)
        for (int x = 2; x < 14; ++x)
            source.Set(x, y, Rgba{Code(x), Code(y), 200, 255});
    const RECT src = {2, 1, 14, 11};
    HDC sourceDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSource = SelectObject(sourceDc, source.Handle());

    struct Case
    {
        RECT margins;
        RECT dest;
    } cases[] = {
        {{2, 2, 2, 2}, {3, 4, 33, 24}}, // even margins
        {{1, 3, 4, 2}, {5, 2, 40, 30}}, // each margin its own, so a swap shows
        {{3, 2, 1, 4}, {0, 0, 12, 10}}, // source size: nothing stretches
    };
    for (const Case& c : cases)
    {
        DrawTarget target(44, 34);
        AlphaBlendNineSlice(target.Dc(), c.dest, sourceDc, src, c.margins);
        const RECT& d = c.dest;
        const RECT& m = c.margins;
        for (int y = 0; y < target.Bits().Height(); ++y)
            for (int x = 0; x < target.Bits().Width(); ++x)
            {
                const Rgba got = target.Bits().Get(x, y);
                const bool inside = x >= d.left && x < d.right && y >= d.top && y < d.bottom;
                if (!inside)
                {
                    ASSERT_TRUE(Near(kWhite, got, 0)) << x << "," << y << " drawn: " << got;
                    continue;
                }
                const Span sx =
                    SourceSpan(x, d.left, d.right, src.left, src.right, m.left, m.right);
                const Span sy =
                    SourceSpan(y, d.top, d.bottom, src.top, src.bottom, m.top, m.bottom);
                // Stretched pieces may filter across their first and last pixel.
                const bool xEdge = x == d.left + m.left || x == d.right - m.right - 1;
                const bool yEdge = y == d.top + m.top || y == d.bottom - m.bottom - 1;
                if (!xEdge)
                    ASSERT_TRUE(sx.Holds(got.r)) << x << "," << y << ": " << got;
                if (!yEdge)
                    ASSERT_TRUE(sy.Holds(got.g)) << x << "," << y << ": " << got;
                ASSERT_EQ(255, got.a);
            }
        // The corners come through pixel for pixel.
        const Rgba topLeft = target.Bits().Get(d.left, d.top);
        EXPECT_TRUE(Near(Rgba{Code(src.left), Code(src.top), 200, 255}, topLeft, 0)) << topLeft;
        const Rgba bottomRight = target.Bits().Get(d.right - 1, d.bottom - 1);
        EXPECT_TRUE(Near(Rgba{Code(src.right - 1), Code(src.bottom - 1), 200, 255}, bottomRight, 0))
            << bottomRight;
    }
    SelectObject(sourceDc, oldSource);
    DeleteDC(sourceDc);
}

TEST(NineSliceTest, BlendsWithTheSourceAlpha)
{
    // Red at half alpha over white: the white shows through by half.
    Dib source(6, 6);
    source.Fill(0, 0, 6, 6, Rgba{255, 0, 0, 128});
    HDC sourceDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSource = SelectObject(sourceDc, source.Handle());
    DrawTarget target(20, 20);
    const RECT src = {0, 0, 6, 6}, dest = {0, 0, 20, 20}, margins = {2, 2, 2, 2};
    AlphaBlendNineSlice(target.Dc(), dest, sourceDc, src, margins);
    for (POINT p : {POINT{0, 0}, POINT{10, 1}, POINT{10, 10}, POINT{19, 19}})
    {
        const Rgba got = target.Bits().Get(p.x, p.y);
        EXPECT_TRUE(Near(Rgba{255, 127, 127, 255}, got, 2)) << p.x << "," << p.y << ": " << got;
    }
    SelectObject(sourceDc, oldSource);
    DeleteDC(sourceDc);
}

TEST(NineSliceTest, MarginsWiderThanTheTargetDrawOnlyTheCorners)
{
    // A 3 x 3 target with margins of 4: the corners overlap; the edges and the
    // centre have no room and draw nothing (no mirrored or stray pixels).
    Dib source(10, 10);
    source.Fill(0, 0, 10, 10, Rgba{0, 0, 255, 255});
    HDC sourceDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSource = SelectObject(sourceDc, source.Handle());
    DrawTarget target(12, 12);
    const RECT src = {0, 0, 10, 10}, dest = {4, 4, 7, 7}, margins = {4, 4, 4, 4};
    AlphaBlendNineSlice(target.Dc(), dest, sourceDc, src, margins);
    // Corners span from R - mr = 3 to L + ml = 8 on both axes.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
        {
            const bool corners = x >= 3 && x < 8 && y >= 3 && y < 8;
            const Rgba expected = corners ? Rgba{0, 0, 255, 255} : kWhite;
            EXPECT_TRUE(Near(expected, target.Bits().Get(x, y), 0)) << x << "," << y;
        }
    SelectObject(sourceDc, oldSource);
    DeleteDC(sourceDc);
}
