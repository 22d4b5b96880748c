// The "Edit" class (single line): typing, selection, caret scrolling, the
// limit, notifications and the parent's colours.
#include "controls_fixture.h"

namespace ctltest
{
namespace
{

class EditTest : public ControlsTest
{
protected:
    HWND Edit(DWORD style = ES_LEFT | ES_AUTOHSCROLL, RECT r = {10, 10, 160, 34}, int id = 300)
    {
        return Child(L"Edit", L"", style | WS_TABSTOP, r, id);
    }
    static std::wstring Text(HWND e)
    {
        wchar_t buffer[512] = {};
        GetWindowTextW(e, buffer, 512);
        return buffer;
    }
    static std::pair<DWORD, DWORD> Sel(HWND e)
    {
        DWORD start = 99, end = 99;
        SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    void Type(HWND e, const std::wstring& s)
    {
        SetFocus(e);
        for (wchar_t c : s)
            acHostCharInput(c);
        acHostPumpUntilIdle();
    }
    void Key(UINT vk)
    {
        acHostKeyInput(vk, true);
        acHostKeyInput(vk, false);
        acHostPumpUntilIdle();
    }
};

TEST_F(EditTest, TypingInsertsAtTheCaretAndReplacesTheSelection)
{
    HWND e = Edit();
    Type(e, L"abcd");
    EXPECT_EQ(Text(e), L"abcd");
    EXPECT_EQ(Sel(e), std::make_pair(4u, 4u));

    SendMessageW(e, EM_SETSEL, 1, 3);
    Type(e, L"X");
    EXPECT_EQ(Text(e), L"aXd");
    EXPECT_EQ(Sel(e), std::make_pair(2u, 2u));

    Type(e, L"\b");
    EXPECT_EQ(Text(e), L"ad");
    Key(VK_HOME);
    EXPECT_EQ(Sel(e), std::make_pair(0u, 0u));
    Key(VK_DELETE);
    EXPECT_EQ(Text(e), L"d");
    Key(VK_END);
    EXPECT_EQ(Sel(e), std::make_pair(1u, 1u));
    Key(VK_LEFT);
    EXPECT_EQ(Sel(e), std::make_pair(0u, 0u));
    Key(VK_LEFT); // stays at the start
    EXPECT_EQ(Sel(e), std::make_pair(0u, 0u));
    Key(VK_RIGHT);
    EXPECT_EQ(Sel(e), std::make_pair(1u, 1u));

    // Backspace with a selection deletes only the selection.
    SetWindowTextW(e, L"12345");
    SendMessageW(e, EM_SETSEL, 1, 4);
    Type(e, L"\b");
    EXPECT_EQ(Text(e), L"15");
    // Left and Right collapse a selection to its ends.
    SendMessageW(e, EM_SETSEL, 0, -1);
    Key(VK_RIGHT);
    EXPECT_EQ(Sel(e), std::make_pair(2u, 2u));
}

TEST_F(EditTest, SetSelClampsAndOrdersTheRange)
{
    HWND e = Edit();
    SetWindowTextW(e, L"0.001");
    EXPECT_EQ(Sel(e), std::make_pair(0u, 0u)); // a new text puts the caret at the start
    struct Case
    {
        WPARAM start;
        LPARAM end;
        DWORD selStart, selEnd;
    };
    const Case cases[] = {
        {0, -1, 0, 5},          // all
        {0xFFFF, 0xFFFF, 5, 5}, // the end, as "caret to end" asks
        {4, 1, 1, 4},           // reported in order
        {2, 100, 2, 5},
    };
    for (const Case& c : cases)
    {
        SendMessageW(e, EM_SETSEL, c.start, c.end);
        EXPECT_EQ(Sel(e), std::make_pair(c.selStart, c.selEnd)) << c.start << "," << c.end;
    }
    SendMessageW(e, EM_SETSEL, 1, 3);
    SendMessageW(e, EM_SETSEL, static_cast<WPARAM>(-1), 0); // drops the selection at the caret
    EXPECT_EQ(Sel(e), std::make_pair(3u, 3u));
    EXPECT_EQ(SendMessageW(e, EM_GETSEL, 0, 0), MAKELONG(3, 3));
}

TEST_F(EditTest, ReplaceSelAndTheLimit)
{
    HWND e = Edit();
    SetWindowTextW(e, L"layer");
    SendMessageW(e, EM_SETSEL, 0, 1);
    SendMessageW(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"L"));
    EXPECT_EQ(Text(e), L"Layer");
    EXPECT_EQ(Sel(e), std::make_pair(1u, 1u));

    SendMessageW(e, EM_LIMITTEXT, 7, 0);
    EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 7);
    SendMessageW(e, EM_SETSEL, 5, 5);
    ClearRecords();
    Type(e, L"123");
    EXPECT_EQ(Text(e), L"Layer12");
    EXPECT_EQ(CommandsFrom(e, EN_MAXTEXT).size(), 1u);
    // WM_SETTEXT is not held to the limit.
    SetWindowTextW(e, L"a longer text");
    EXPECT_EQ(Text(e), L"a longer text");
}

TEST_F(EditTest, ChangesAreNotifiedUpdateFirst)
{
    HWND e = Edit();
    Type(e, L"ab");
    std::vector<WORD> codes;
    for (const Command& c : m_Commands)
        if (c.from == e && (c.code == EN_UPDATE || c.code == EN_CHANGE))
            codes.push_back(c.code);
    EXPECT_EQ(codes, (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
    EXPECT_EQ(CommandsFrom(e, EN_SETFOCUS).size(), 1u);
    ClearRecords();
    SendMessageW(e, EM_SETSEL, 0, 1); // selection alone changes no text
    EXPECT_TRUE(CommandsFrom(e, EN_CHANGE).empty());
}

TEST_F(EditTest, WithoutAutoScrollTypingStopsAtTheEdge)
{
    HWND e = Edit(ES_LEFT, {10, 10, 50, 34});
    Type(e, std::wstring(40, L'W'));
    std::wstring text = Text(e);
    EXPECT_GT(text.size(), 0u);
    EXPECT_LT(text.size(), 40u);
    EXPECT_FALSE(CommandsFrom(e, EN_MAXTEXT).empty());
}

TEST_F(EditTest, ScrollCaretBringsTheEndIntoView)
{
    HWND e = Edit(ES_LEFT | ES_AUTOHSCROLL, {10, 10, 70, 34});
    const std::wstring text = L"a fairly long layer name that does not fit";
    SetWindowTextW(e, text.c_str());
    RECT client;
    GetClientRect(e, &client);
    SendMessageW(e, EM_SETSEL, 0xFFFF, 0xFFFF);
    auto endX = [&]
    { return static_cast<short>(LOWORD(SendMessageW(e, EM_POSFROMCHAR, text.size(), 0))); };
    EXPECT_GT(endX(), client.right); // EM_SETSEL alone does not scroll
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);

    SendMessageW(e, EM_SCROLLCARET, 0, 0);
    EXPECT_GT(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_LE(endX(), client.right);
    EXPECT_GT(endX(), client.right / 2);

    SendMessageW(e, EM_SETSEL, 0, 0);
    SendMessageW(e, EM_SCROLLCARET, 0, 0);
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(EditTest, AskForSelectAllFromTheDialogManager)
{
    HWND e = Edit();
    LRESULT code = SendMessageW(e, WM_GETDLGCODE, 0, 0);
    EXPECT_TRUE(code & DLGC_HASSETSEL);
    EXPECT_TRUE(code & DLGC_WANTCHARS);
    EXPECT_TRUE(code & DLGC_WANTARROWS);
    EXPECT_FALSE(code & DLGC_WANTTAB);
}

TEST_F(EditTest, ColoursComeFromTheParent)
{
    const COLORREF text = RGB(200, 0, 0), back = RGB(250, 255, 255);
    m_OnColor = [&](UINT message, HDC dc, HWND) -> HBRUSH
    {
        SetTextColor(dc, text);
        SetBkColor(dc, back);
        return Brush(back);
    };
    HWND e = Edit(ES_CENTER | ES_AUTOHSCROLL, {10, 10, 160, 34});
    SetWindowTextW(e, L"0.001");
    ClearRecords();
    {
        Printed p(e);
        ASSERT_EQ(m_ColorCalls.size(), 1u);
        EXPECT_EQ(m_ColorCalls[0].message, static_cast<UINT>(WM_CTLCOLOREDIT));
        EXPECT_EQ(m_ColorCalls[0].from, e);
        EXPECT_EQ(p.At(2, p.Height() - 2), back);
        EXPECT_GT(p.CountNear(text, 60), 10);
        EXPECT_EQ(p.Count(RGB(255, 0, 255)), 0);
        // Centred: as much room on the left as on the right of the text.
        RECT ink = p.Bounds(back);
        EXPECT_LE(std::abs(ink.left - (p.Width() - ink.right)), 3);
    }
    // A read-only or disabled edit is coloured as a static.
    SendMessageW(e, EM_SETREADONLY, TRUE, 0);
    ClearRecords();
    {
        Printed p(e);
        ASSERT_EQ(m_ColorCalls.size(), 1u);
        EXPECT_EQ(m_ColorCalls[0].message, static_cast<UINT>(WM_CTLCOLORSTATIC));
    }
    SendMessageW(e, EM_SETREADONLY, FALSE, 0);
    EnableWindow(e, FALSE);
    ClearRecords();
    {
        Printed p(e);
        ASSERT_EQ(m_ColorCalls.size(), 1u);
        EXPECT_EQ(m_ColorCalls[0].message, static_cast<UINT>(WM_CTLCOLORSTATIC));
    }
}

TEST_F(EditTest, FocusedSelectionIsHighlighted)
{
    HWND e = Edit();
    SetWindowTextW(e, L"WWWW");
    SendMessageW(e, EM_SETSEL, 0, -1);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT) & 0xFFFFFF;
    {
        Printed p(e);
        EXPECT_EQ(p.Count(highlight), 0); // hidden without the focus
    }
    SetFocus(e);
    Printed p(e);
    EXPECT_GT(p.Count(highlight), 20);
}

TEST_F(EditTest, ReadOnlyRefusesTyping)
{
    HWND e = Edit(ES_LEFT | ES_AUTOHSCROLL | ES_READONLY);
    SetWindowTextW(e, L"fixed");
    SendMessageW(e, EM_SETSEL, 0, -1);
    Type(e, L"x\b");
    Key(VK_DELETE);
    EXPECT_EQ(Text(e), L"fixed");
}

TEST_F(EditTest, ClientEdgeLooksSunken)
{
    HWND e = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                             20, 20, 100, 24, m_Parent, nullptr, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    acHostPumpUntilIdle();
    cairo_surface_t* surface = acHostWindowSurface(m_Parent);
    ASSERT_NE(surface, nullptr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    auto pixel = [&](int x, int y)
    {
        DWORD argb = *reinterpret_cast<const DWORD*>(data + y * stride + x * 4);
        return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    };
    COLORREF topLeft = pixel(20, 20), bottomRight = pixel(119, 43), inside = pixel(60, 32);
    cairo_surface_destroy(surface);
    EXPECT_EQ(topLeft, GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF);
    EXPECT_EQ(bottomRight, GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF);
    EXPECT_EQ(inside, GetSysColor(COLOR_WINDOW) & 0xFFFFFF);
}

} // namespace
} // namespace ctltest
