// Fonts and text: metrics at 96 DPI, extents, text colours and backgrounds,
// and where DrawText puts its lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gdi_fixture.h"

namespace
{
HFONT MakeFont(LONG height, LONG weight = FW_NORMAL, const wchar_t* face = L"MS Shell Dlg")
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::wcscpy(lf.lfFaceName, face);
    return CreateFontIndirectW(&lf);
}

// The smallest rectangle holding every pixel that is not `background`.
RECT InkBox(const MemoryDC& m, int w, int h, uint32_t background)
{
    RECT box{w, h, 0, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (m.At(x, y) != background)
            {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

bool SamePixels(const MemoryDC& a, const MemoryDC& b, int w, int h)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (a.At(x, y) != b.At(x, y))
                return false;
    return true;
}

class Text : public ::testing::Test
{
protected:
    static constexpr int W = 200, H = 60;
    void SetUp() override
    {
        font = MakeFont(-13);
        for (MemoryDC* m : {&a, &b})
        {
            m->Fill(RGB(255, 255, 255));
            SelectObject(m->dc, font);
            SetBkMode(m->dc, TRANSPARENT);
            SetTextColor(m->dc, RGB(200, 0, 0));
        }
        GetTextMetricsW(a.dc, &tm);
    }
    void TearDown() override
    {
        for (MemoryDC* m : {&a, &b})
            SelectObject(m->dc, GetStockObject(SYSTEM_FONT));
        EXPECT_TRUE(DeleteObject(font));
    }
    SIZE Extent(const wchar_t* s)
    {
        SIZE size{};
        GetTextExtentPoint32W(a.dc, s, static_cast<int>(std::wcslen(s)), &size);
        return size;
    }
    MemoryDC a{W, H}, b{W, H};
    HFONT font = nullptr;
    TEXTMETRICW tm{};
};

TEST_F(Text, MetricsFollowTheRequestedHeight)
{
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 13) << "negative height is the em size";
    EXPECT_GT(tm.tmAscent, tm.tmDescent);
    EXPECT_GT(tm.tmAveCharWidth, 3);
    EXPECT_LT(tm.tmAveCharWidth, 13);

    // A positive height is the cell height.
    HFONT cell = MakeFont(20);
    SelectObject(a.dc, cell);
    TEXTMETRICW ctm{};
    GetTextMetricsW(a.dc, &ctm);
    EXPECT_NEAR(ctm.tmHeight, 20, 1);
    SelectObject(a.dc, font);
    DeleteObject(cell);
}

TEST_F(Text, ExtentsAddUpAndBoldIsWider)
{
    SIZE ab = Extent(L"AB"), a1 = Extent(L"A"), b1 = Extent(L"B");
    EXPECT_EQ(ab.cx, a1.cx + b1.cx);
    EXPECT_EQ(ab.cy, tm.tmHeight);
    EXPECT_EQ(Extent(L"").cx, 0);
    const wchar_t* alphabet = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int normal = Extent(alphabet).cx;
    HFONT bold = MakeFont(-13, FW_BOLD);
    SelectObject(a.dc, bold);
    EXPECT_GT(Extent(alphabet).cx, normal);
    TEXTMETRICW btm{};
    GetTextMetricsW(a.dc, &btm);
    EXPECT_EQ(btm.tmWeight, FW_BOLD);
    SelectObject(a.dc, font);
    DeleteObject(bold);
    // Unknown faces fall back to the same face.
    HFONT other = MakeFont(-13, FW_NORMAL, L"No Such Face");
    SelectObject(a.dc, other);
    EXPECT_EQ(Extent(alphabet).cx, normal);
    SelectObject(a.dc, font);
    DeleteObject(other);
}

TEST_F(Text, TransparentTextLeavesTheBackgroundAndUsesTheTextColour)
{
    SIZE size = Extent(L"Hello");
    ASSERT_TRUE(TextOutW(a.dc, 10, 5, L"Hello", 5));
    RECT ink = InkBox(a, W, H, 0xFFFFFFFFu);
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.right, 10 + size.cx + 1);
    EXPECT_LE(ink.bottom, 5 + size.cy);
    EXPECT_GT(a.Count(RECT{0, 0, W, H}, Argb(RGB(200, 0, 0))), 10)
        << "stems are drawn in the text colour";
    // Ink is only ever a mix of the text colour and the background.
    for (int y = ink.top; y < ink.bottom; ++y)
        for (int x = ink.left; x < ink.right; ++x)
        {
            uint32_t p = a.At(x, y);
            EXPECT_EQ(p >> 24, 0xFFu);
            EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF) << "green and blue fade together";
        }
}

TEST_F(Text, OpaqueTextFillsTheCellWithTheBackgroundColour)
{
    SetBkMode(a.dc, OPAQUE);
    SetBkColor(a.dc, RGB(0, 0, 255));
    SIZE size = Extent(L"Hi");
    TextOutW(a.dc, 4, 4, L"Hi", 2);
    EXPECT_EQ(a.Count(RECT{4, 4, 4 + size.cx, 4 + size.cy}, 0xFFFFFFFFu), 0);
    EXPECT_EQ(a.At(4 + size.cx, 4), 0xFFFFFFFFu);
    EXPECT_EQ(a.At(4, 4 + size.cy), 0xFFFFFFFFu);
}

TEST_F(Text, ExtTextOutOpaqueFillsItsRectangleEvenWithoutText)
{
    SetBkColor(a.dc, RGB(0, 128, 0));
    RECT r{3, 3, 20, 9};
    ASSERT_TRUE(ExtTextOutW(a.dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));
    EXPECT_EQ(a.Count(r, Argb(RGB(0, 128, 0))), 17 * 6);
    EXPECT_EQ(a.At(20, 3), 0xFFFFFFFFu);
}

TEST_F(Text, DrawTextPlacesTheLineBoxLikeTextOut)
{
    RECT r{20, 10, 180, 50};
    const wchar_t* text = L"Centre me";
    SIZE size = Extent(text);
    struct Case
    {
        UINT format;
        int x, y;
    } cases[] = {
        {DT_LEFT | DT_TOP, 20, 10},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, 20 + (160 - size.cx) / 2, 10 + (40 - size.cy) / 2},
        {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 180 - size.cx, 50 - size.cy},
        // Without DT_SINGLELINE vertical centring does not apply.
        {DT_CENTER | DT_VCENTER, 20 + (160 - size.cx) / 2, 10},
    };
    for (const Case& c : cases)
    {
        a.Fill(RGB(255, 255, 255));
        b.Fill(RGB(255, 255, 255));
        RECT rr = r;
        int h = DrawTextW(a.dc, text, -1, &rr, c.format);
        TextOutW(b.dc, c.x, c.y, text, static_cast<int>(std::wcslen(text)));
        EXPECT_TRUE(SamePixels(a, b, W, H)) << "format " << c.format;
        if (c.format & DT_VCENTER && c.format & DT_SINGLELINE)
            EXPECT_EQ(h, c.y - 10 + size.cy) << "offset to the bottom of the text";
        else if (!(c.format & DT_BOTTOM))
            EXPECT_EQ(h, size.cy);
    }
}

TEST_F(Text, CalcRectMeasuresLinesWithoutDrawing)
{
    RECT r{5, 5, 15, 15};
    int h = DrawTextW(a.dc, L"a\nbb\r\nccc", -1, &r, DT_CALCRECT);
    EXPECT_EQ(h, 3 * tm.tmHeight);
    EXPECT_EQ(r.bottom, 5 + 3 * tm.tmHeight);
    EXPECT_EQ(r.right, 5 + Extent(L"ccc").cx);
    EXPECT_EQ(a.Count(RECT{0, 0, W, H}, 0xFFFFFFFFu), W * H) << "nothing drawn";

    RECT one{0, 0, 1, 1};
    DrawTextW(a.dc, L"a\nb", -1, &one, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(one.bottom, tm.tmHeight);
}

TEST_F(Text, WordBreakWrapsBetweenWordsToFitTheWidth)
{
    const wchar_t* text = L"one two three four five";
    int width = Extent(L"three four").cx + 2;
    ASSERT_LT(Extent(L"one two").cx, width);
    ASSERT_GT(Extent(L"one two three").cx, width);
    RECT r{0, 0, width, 0};
    int h = DrawTextW(a.dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(h, 3 * tm.tmHeight) << "one two / three four / five";
    EXPECT_LE(r.right, width);
    // A word wider than the line stays whole on its own line.
    RECT narrow{0, 0, 3, 0};
    h = DrawTextW(a.dc, L"long word", -1, &narrow, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(h, 2 * tm.tmHeight);
    EXPECT_EQ(narrow.right, std::max(Extent(L"long").cx, Extent(L"word").cx));
}

TEST_F(Text, PrefixesUnderlineTheirLetterUnlessDisabled)
{
    RECT r{0, 0, W, H};
    RECT calc = r;
    DrawTextW(a.dc, L"&File && Exit", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.right, Extent(L"File & Exit").cx);
    calc = r;
    DrawTextW(a.dc, L"&File", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(calc.right, Extent(L"&File").cx);

    SetTextColor(a.dc, RGB(0, 0, 0));
    SetTextColor(b.dc, RGB(0, 0, 0));
    DrawTextW(a.dc, L"&File", -1, &r, DT_SINGLELINE);
    DrawTextW(b.dc, L"File", -1, &r, DT_SINGLELINE);
    // The only difference is a line under the F, below the baseline.
    int fWidth = Extent(L"F").cx;
    int underlined = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (a.At(x, y) != b.At(x, y))
            {
                EXPECT_LT(x, fWidth);
                EXPECT_GE(y, tm.tmAscent);
                ++underlined;
            }
    EXPECT_GE(underlined, fWidth - 1);
}

TEST_F(Text, EndEllipsisKeepsInkInsideTheRectangle)
{
    const wchar_t* text = L"A long caption that cannot fit";
    RECT r{10, 10, 70, 30};
    DrawTextW(a.dc, text, -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(InkBox(a, W, H, 0xFFFFFFFFu).right, 70) << "the plain text runs past";
    a.Fill(RGB(255, 255, 255));
    DrawTextW(a.dc, text, -1, &r, DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS);
    RECT ink = InkBox(a, W, H, 0xFFFFFFFFu);
    EXPECT_LE(ink.right, 70);
    EXPECT_GT(ink.right, 60) << "as much text as fits, then the dots";
    // Without DT_NOCLIP the rectangle clips.
    a.Fill(RGB(255, 255, 255));
    DrawTextW(a.dc, text, -1, &r, DT_SINGLELINE);
    EXPECT_LE(InkBox(a, W, H, 0xFFFFFFFFu).right, 70);
}

TEST_F(Text, TabsExpandToEightAverageCharacters)
{
    RECT r{0, 0, W, H};
    DrawTextW(a.dc, L"a\tb", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    EXPECT_EQ(r.right, 8 * tm.tmAveCharWidth + Extent(L"b").cx);
}

TEST_F(Text, CyrillicLettersHaveTheirOwnGlyphs)
{
    // Letters missing from the face would all draw the same empty box.
    RECT r{0, 0, W, H};
    DrawTextW(a.dc, L"Ж", -1, &r, DT_SINGLELINE);
    DrawTextW(b.dc, L"Д", -1, &r, DT_SINGLELINE);
    EXPECT_FALSE(SamePixels(a, b, W, H));
    RECT ink = InkBox(a, W, H, 0xFFFFFFFFu);
    EXPECT_GT(ink.right - ink.left, 4);
    SIZE s = Extent(L"Информация О Программе");
    EXPECT_GT(s.cx, 100);
}

TEST(TextFonts, StockGuiFontIsTheDialogFace)
{
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    wchar_t face[LF_FACESIZE];
    EXPECT_GT(GetTextFaceW(dc, LF_FACESIZE, face), 0);
    EXPECT_STREQ(face, L"MS Shell Dlg");
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);
    DeleteDC(dc);
    EXPECT_FALSE(GetTextMetricsW(dc, &tm));
}
} // namespace
