// The "Static" class: where text lands for each alignment, the parent's
// colours, frames and etched lines, repainting on a new text and clicks.
#include "controls_fixture.h"

namespace ctltest
{
namespace
{

class StaticTest : public ControlsTest
{
protected:
    static constexpr COLORREF kBack = RGB(250, 250, 250);
    static constexpr COLORREF kText = RGB(0, 0, 0);

    void SetUp() override
    {
        ControlsTest::SetUp();
        m_OnColor = [this](UINT message, HDC dc, HWND) -> HBRUSH
        {
            if (message != WM_CTLCOLORSTATIC)
                return nullptr;
            SetTextColor(dc, kText);
            SetBkColor(dc, kBack);
            return Brush(kBack);
        };
    }
};

TEST_F(StaticTest, TextLandsWhereTheStyleAlignsIt)
{
    struct Case
    {
        DWORD style;
        int horizontal; // -1 left, 0 centre, 1 right
        bool vcentred;
    };
    const Case cases[] = {
        {SS_LEFT, -1, false},
        {SS_CENTER, 0, false},
        {SS_RIGHT, 1, false},
        {SS_CENTER | SS_CENTERIMAGE, 0, true},
        {SS_LEFT | SS_CENTERIMAGE, -1, true},
    };
    int id = 10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style);
        HWND s = Child(L"Static", L"Done!", c.style, {10, 10, 210, 70}, id++);
        Printed p(s);
        RECT text = p.Bounds(kBack);
        ASSERT_LT(text.left, text.right) << "no text drawn";
        int leftGap = text.left, rightGap = p.Width() - text.right;
        int topGap = text.top, bottomGap = p.Height() - text.bottom;
        if (c.horizontal < 0)
            EXPECT_LE(leftGap, 2);
        else if (c.horizontal > 0)
            EXPECT_LE(rightGap, 2);
        else
            EXPECT_LE(std::abs(leftGap - rightGap), 3);
        if (c.vcentred)
            EXPECT_LE(std::abs(topGap - bottomGap), 4);
        else
            EXPECT_LE(topGap, 5);
        EXPECT_GT(p.Count(kText), 0);
        DestroyWindow(s);
    }
}

TEST_F(StaticTest, NoPrefixShowsTheAmpersand)
{
    HWND plain = Child(L"Static", L"&&&&", SS_LEFT, {10, 10, 110, 30}, 1);
    HWND raw = Child(L"Static", L"&&&&", SS_LEFT | SS_NOPREFIX, {10, 40, 110, 60}, 2);
    Printed a(plain), b(raw);
    RECT ra = a.Bounds(kBack), rb = b.Bounds(kBack);
    // "&&&&" is two ampersands with prefixes processed and four without.
    EXPECT_GT(rb.right - rb.left, (ra.right - ra.left) * 3 / 2);
}

TEST_F(StaticTest, DisabledTextIsGrey)
{
    HWND s = Child(L"Static", L"Status", SS_LEFT, {10, 10, 110, 30}, 1);
    EnableWindow(s, FALSE);
    Printed p(s);
    EXPECT_GT(p.Count(GetSysColor(COLOR_GRAYTEXT)), 0);
    EXPECT_EQ(p.Count(kText), 0);
}

TEST_F(StaticTest, EtchedLinesAndFramesLeaveTheInsideAlone)
{
    const COLORREF sentinel = RGB(255, 0, 255);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF;
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF;
    {
        HWND frame = Child(L"Static", L"", SS_ETCHEDFRAME, {10, 10, 50, 50}, 1);
        Printed p(frame, sentinel);
        EXPECT_EQ(p.At(0, 0), shadow);
        EXPECT_EQ(p.At(1, 1), light);
        EXPECT_EQ(p.At(20, 0), shadow);
        EXPECT_EQ(p.At(0, 20), shadow);
        EXPECT_EQ(p.At(p.Width() - 1, 20), light);
        EXPECT_EQ(p.At(20, p.Height() - 1), light);
        EXPECT_EQ(p.At(20, 20), sentinel);
        EXPECT_TRUE(m_ColorCalls.empty());
    }
    {
        HWND line = Child(L"Static", L"", SS_ETCHEDHORZ, {10, 60, 110, 70}, 2);
        Printed p(line, sentinel);
        EXPECT_EQ(p.At(30, 0), shadow);
        EXPECT_EQ(p.At(30, 1), light);
        EXPECT_EQ(p.At(30, 5), sentinel);
    }
    {
        HWND line = Child(L"Static", L"", SS_ETCHEDVERT, {10, 80, 20, 180}, 3);
        Printed p(line, sentinel);
        EXPECT_EQ(p.At(0, 30), shadow);
        EXPECT_EQ(p.At(1, 30), light);
        EXPECT_EQ(p.At(5, 30), sentinel);
    }
}

TEST_F(StaticTest, RectanglesAndFramesUseTheSystemColours)
{
    const COLORREF sentinel = RGB(255, 0, 255);
    struct Case
    {
        DWORD style;
        int color;
        bool filled;
    };
    const Case cases[] = {
        {SS_BLACKRECT, COLOR_WINDOWFRAME, true},   {SS_GRAYRECT, COLOR_BTNSHADOW, true},
        {SS_BLACKFRAME, COLOR_WINDOWFRAME, false}, {SS_GRAYFRAME, COLOR_BTNSHADOW, false},
        {SS_WHITEFRAME, COLOR_WINDOW, false},
    };
    int id = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style);
        HWND s = Child(L"Static", L"", c.style, {10, 10, 40, 40}, id++);
        Printed p(s, sentinel);
        COLORREF want = GetSysColor(c.color) & 0xFFFFFF;
        EXPECT_EQ(p.At(0, 0), want);
        EXPECT_EQ(p.At(29, 29), want);
        EXPECT_EQ(p.At(15, 15), c.filled ? want : sentinel);
        DestroyWindow(s);
    }
}

TEST_F(StaticTest, NewTextInvalidatesAndPrintClientDrawsIt)
{
    HWND s = Child(L"Static", L"", SS_LEFT, {10, 10, 110, 30}, 1);
    acHostPumpUntilIdle();
    RECT update;
    ASSERT_FALSE(GetUpdateRect(s, &update, FALSE));
    {
        Printed p(s);
        EXPECT_EQ(p.Count(kText), 0);
    }
    SetWindowTextW(s, L"Ready");
    EXPECT_TRUE(GetUpdateRect(s, &update, FALSE));
    Printed p(s);
    EXPECT_GT(p.Count(kText), 0);
}

TEST_F(StaticTest, OnlyANotifyingStaticReportsClicks)
{
    HWND quiet = Child(L"Static", L"Quiet", SS_LEFT, {10, 10, 110, 30}, 1);
    HWND loud = Child(L"Static", L"Loud", SS_LEFT | SS_NOTIFY, {10, 40, 110, 60}, 2);
    EXPECT_EQ(SendMessageW(quiet, WM_NCHITTEST, 0, MAKELPARAM(kParentX + 20, kParentY + 20)),
              HTTRANSPARENT);
    acHostClick(ScreenOf(quiet, 5, 5));
    acHostClick(ScreenOf(loud, 5, 5));
    acHostPumpUntilIdle();
    EXPECT_TRUE(CommandsFrom(quiet, STN_CLICKED).empty());
    ASSERT_EQ(CommandsFrom(loud, STN_CLICKED).size(), 1u);
    EXPECT_EQ(CommandsFrom(loud, STN_CLICKED)[0].id, 2);
}

} // namespace
} // namespace ctltest
