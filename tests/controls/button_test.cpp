// The "Button" class: states from real mouse and key input, clicks, check
// boxes and radio groups, the custom-draw stages, the parent's brush and
// owner drawing.
#include "controls_fixture.h"

namespace ctltest
{
namespace
{

class ButtonTest : public ControlsTest
{
protected:
    HWND Button(DWORD style, int id = 100, RECT r = {10, 10, 110, 40}, LPCWSTR text = L"Press")
    {
        return Child(L"Button", text, style, r, id);
    }
    static UINT State(HWND b) { return static_cast<UINT>(SendMessageW(b, BM_GETSTATE, 0, 0)); }
    static UINT Check(HWND b) { return static_cast<UINT>(SendMessageW(b, BM_GETCHECK, 0, 0)); }
    void Mouse(UINT message, HWND b, int x, int y)
    {
        acHostMouseInput(message, ScreenOf(b, x, y));
        acHostPumpUntilIdle();
    }
    size_t Clicks(HWND b) const { return CommandsFrom(b, BN_CLICKED).size(); }
};

TEST_F(ButtonTest, MouseMakesHotThenPushedAndClicksOnReleaseInside)
{
    HWND b = Button(BS_PUSHBUTTON | WS_TABSTOP);
    Mouse(WM_MOUSEMOVE, b, 20, 10);
    EXPECT_TRUE(State(b) & BST_HOT);
    EXPECT_FALSE(State(b) & BST_PUSHED);

    Mouse(WM_LBUTTONDOWN, b, 20, 10);
    EXPECT_TRUE(State(b) & BST_PUSHED);
    EXPECT_EQ(GetCapture(), b);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(Clicks(b), 0u);

    // With the capture held, leaving the button un-pushes it; coming back pushes again.
    Mouse(WM_MOUSEMOVE, b, 200, 10);
    EXPECT_FALSE(State(b) & BST_PUSHED);
    EXPECT_FALSE(State(b) & BST_HOT);
    Mouse(WM_MOUSEMOVE, b, 30, 12);
    EXPECT_TRUE(State(b) & BST_PUSHED);

    Mouse(WM_LBUTTONUP, b, 30, 12);
    EXPECT_FALSE(State(b) & BST_PUSHED);
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_EQ(Clicks(b), 1u);
    EXPECT_EQ(CommandsFrom(b, BN_CLICKED)[0].id, 100);
}

TEST_F(ButtonTest, ReleaseOutsideDoesNotClick)
{
    HWND b = Button(BS_PUSHBUTTON);
    Mouse(WM_LBUTTONDOWN, b, 20, 10);
    Mouse(WM_MOUSEMOVE, b, 250, 100);
    Mouse(WM_LBUTTONUP, b, 250, 100);
    EXPECT_EQ(Clicks(b), 0u);
    EXPECT_FALSE(State(b) & BST_PUSHED);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ButtonTest, HotEndsWhenTheMouseLeaves)
{
    HWND b = Button(BS_PUSHBUTTON);
    Mouse(WM_MOUSEMOVE, b, 20, 10);
    ASSERT_TRUE(State(b) & BST_HOT);
    acHostMouseInput(WM_MOUSEMOVE, POINT{kParentX + 300, kParentY + 200}); // over the parent
    acHostPumpUntilIdle();
    EXPECT_FALSE(State(b) & BST_HOT);
}

TEST_F(ButtonTest, DisabledButtonGetsNoClickAndRepaints)
{
    HWND b = Button(BS_PUSHBUTTON);
    acHostPumpUntilIdle(); // painted: nothing left to update
    RECT update;
    ASSERT_FALSE(GetUpdateRect(b, &update, FALSE));
    EnableWindow(b, FALSE);
    EXPECT_TRUE(GetUpdateRect(b, &update, FALSE));

    acHostClick(ScreenOf(b, 20, 10));
    acHostPumpUntilIdle();
    SendMessageW(b, BM_CLICK, 0, 0);
    EXPECT_EQ(Clicks(b), 0u);
    EXPECT_FALSE(State(b) & BST_PUSHED);
}

TEST_F(ButtonTest, SpaceClicksTheFocusedButton)
{
    HWND b = Button(BS_PUSHBUTTON | WS_TABSTOP);
    SetFocus(b);
    EXPECT_TRUE(State(b) & BST_FOCUS);
    acHostKeyInput(VK_SPACE, true);
    acHostPumpUntilIdle();
    EXPECT_TRUE(State(b) & BST_PUSHED);
    EXPECT_EQ(Clicks(b), 0u);
    acHostKeyInput(VK_SPACE, false);
    acHostPumpUntilIdle();
    EXPECT_FALSE(State(b) & BST_PUSHED);
    EXPECT_EQ(Clicks(b), 1u);
}

TEST_F(ButtonTest, ClicksChangeTheCheckOfTheAutomaticKinds)
{
    struct Case
    {
        DWORD style;
        UINT afterOne;
        UINT afterTwo;
    };
    const Case cases[] = {
        {BS_AUTOCHECKBOX, BST_CHECKED, BST_UNCHECKED},
        {BS_CHECKBOX, BST_UNCHECKED, BST_UNCHECKED},
        {BS_AUTO3STATE, BST_CHECKED, BST_INDETERMINATE},
        {BS_PUSHBUTTON, BST_UNCHECKED, BST_UNCHECKED},
    };
    int id = 200;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style);
        HWND b = Button(c.style, id++);
        Mouse(WM_LBUTTONDOWN, b, 5, 5);
        Mouse(WM_LBUTTONUP, b, 5, 5);
        EXPECT_EQ(Check(b), c.afterOne);
        SendMessageW(b, BM_CLICK, 0, 0);
        EXPECT_EQ(Check(b), c.afterTwo);
        EXPECT_EQ(Clicks(b), 2u);
        DestroyWindow(b);
    }
}

TEST_F(ButtonTest, SetCheckKeepsToTheKindsThatHaveOne)
{
    HWND check = Button(BS_CHECKBOX, 1);
    HWND push = Button(BS_PUSHBUTTON, 2);
    SendMessageW(check, BM_SETCHECK, BST_INDETERMINATE, 0); // two-state: becomes checked
    EXPECT_EQ(Check(check), static_cast<UINT>(BST_CHECKED));
    SendMessageW(push, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(Check(push), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(State(check) & 3u, static_cast<UINT>(BST_CHECKED));
}

TEST_F(ButtonTest, AutoRadioClearsTheOtherAutoRadiosOfItsGroupOnly)
{
    HWND a = Button(BS_AUTORADIOBUTTON | WS_GROUP, 1, {10, 10, 110, 30}, L"A");
    HWND b = Button(BS_AUTORADIOBUTTON, 2, {10, 30, 110, 50}, L"B");
    HWND manual = Button(BS_RADIOBUTTON, 3, {10, 50, 110, 70}, L"C");
    HWND other = Button(BS_AUTORADIOBUTTON | WS_GROUP, 4, {10, 70, 110, 90}, L"D");
    for (HWND h : {a, manual, other})
        SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_TRUE(GetWindowLongW(a, GWL_STYLE) & WS_TABSTOP);

    Mouse(WM_LBUTTONDOWN, b, 5, 5);
    Mouse(WM_LBUTTONUP, b, 5, 5);

    EXPECT_EQ(Check(b), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(Check(a), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(Check(manual), static_cast<UINT>(BST_CHECKED)); // not an auto radio
    EXPECT_EQ(Check(other), static_cast<UINT>(BST_CHECKED));  // another group
    // Tab enters a radio group at its checked radio.
    EXPECT_TRUE(GetWindowLongW(b, GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(GetWindowLongW(a, GWL_STYLE) & WS_TABSTOP);
    EXPECT_EQ(Clicks(b), 1u);
    EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
}

TEST_F(ButtonTest, RadioReachedByTheKeyboardIsChosen)
{
    HWND a = Button(BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 1, {10, 10, 110, 30}, L"A");
    HWND b = Button(BS_AUTORADIOBUTTON, 2, {10, 30, 110, 50}, L"B");
    SendMessageW(a, BM_SETCHECK, BST_CHECKED, 0);
    SetFocus(a); // already checked: nothing happens
    EXPECT_EQ(Clicks(a), 0u);
    SetFocus(b); // as the arrow keys move the focus in a group
    EXPECT_EQ(Check(b), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(Check(a), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(Clicks(b), 1u);
}

TEST_F(ButtonTest, ButtonDestroyedByItsOwnClickIsSafe)
{
    HWND b = Button(BS_AUTOCHECKBOX);
    m_OnCommand = [&](const Command& c)
    {
        if (c.from == b && c.code == BN_CLICKED)
            DestroyWindow(b);
    };
    Mouse(WM_LBUTTONDOWN, b, 5, 5);
    Mouse(WM_LBUTTONUP, b, 5, 5);
    EXPECT_FALSE(IsWindow(b));
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), 0); // a dead handle answers nothing
    EXPECT_EQ(Clicks(b), 1u);
}

TEST_F(ButtonTest, CustomDrawStagesFollowTheParentsAnswers)
{
    struct Case
    {
        LRESULT preErase;
        LRESULT prePaint;
        std::vector<DWORD> stages;
        bool untouched; // nothing of the button was drawn
        bool erasedOnly;
    };
    const Case cases[] = {
        {CDRF_DODEFAULT, CDRF_DODEFAULT, {CDDS_PREERASE, CDDS_PREPAINT}, false, false},
        {CDRF_NOTIFYPOSTERASE,
         CDRF_NOTIFYPOSTPAINT,
         {CDDS_PREERASE, CDDS_POSTERASE, CDDS_PREPAINT, CDDS_POSTPAINT},
         false,
         false},
        {CDRF_SKIPDEFAULT, CDRF_SKIPDEFAULT, {CDDS_PREERASE, CDDS_PREPAINT}, true, false},
        {CDRF_SKIPDEFAULT | CDRF_NOTIFYPOSTERASE,
         CDRF_SKIPDEFAULT,
         {CDDS_PREERASE, CDDS_PREPAINT},
         true,
         false},
        {CDRF_DODEFAULT,
         CDRF_SKIPDEFAULT | CDRF_NOTIFYPOSTPAINT,
         {CDDS_PREERASE, CDDS_PREPAINT},
         false,
         true},
    };
    const COLORREF erase = RGB(0, 160, 0);
    m_OnColor = [&](UINT message, HDC, HWND)
    { return message == WM_CTLCOLORBTN ? Brush(erase) : nullptr; };
    HWND b = Button(BS_PUSHBUTTON);
    RECT client;
    GetClientRect(b, &client);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stages.size());
        m_OnCustomDraw = [&](NMCUSTOMDRAW* cd)
        {
            return cd->dwDrawStage == CDDS_PREERASE   ? c.preErase
                   : cd->dwDrawStage == CDDS_PREPAINT ? c.prePaint
                                                      : CDRF_DODEFAULT;
        };
        ClearRecords();
        Printed p(b);
        EXPECT_EQ(StagesFrom(b), c.stages);
        for (const CustomDrawCall& call : m_CustomDraws)
        {
            EXPECT_TRUE(call.hasDc);
            EXPECT_TRUE(call.rc == client);
        }
        int all = p.Width() * p.Height();
        if (c.untouched)
            EXPECT_EQ(p.Count(RGB(255, 0, 255)), all);
        else if (c.erasedOnly)
            EXPECT_EQ(p.Count(erase), all);
        else
        {
            EXPECT_EQ(p.Count(RGB(255, 0, 255)), 0);
            EXPECT_LT(p.Count(erase), all); // a face was drawn over the erase
        }
    }
}

TEST_F(ButtonTest, ParentCanPaintTheWholeButtonInPreErase)
{
    HWND b = Button(BS_PUSHBUTTON);
    m_OnCustomDraw = [&](NMCUSTOMDRAW* cd) -> LRESULT
    {
        if (cd->dwDrawStage == CDDS_PREERASE)
            FillRect(cd->hdc, &cd->rc, Brush(RGB(0, 0, 200)));
        return CDRF_SKIPDEFAULT;
    };
    Printed p(b);
    EXPECT_EQ(p.Count(RGB(0, 0, 200)), p.Width() * p.Height());
}

TEST_F(ButtonTest, ItemStateCarriesTheButtonsStates)
{
    HWND push = Button(BS_PUSHBUTTON, 1, {10, 10, 110, 40});
    HWND box = Button(BS_AUTOCHECKBOX, 2, {10, 50, 110, 70}, L"Box");
    auto lastState = [&](HWND h)
    {
        ClearRecords();
        Printed p(h);
        EXPECT_FALSE(m_CustomDraws.empty());
        return m_CustomDraws.empty() ? 0u : m_CustomDraws.back().itemState;
    };
    EXPECT_EQ(lastState(push), 0u);
    Mouse(WM_MOUSEMOVE, push, 5, 5);
    EXPECT_EQ(lastState(push), static_cast<UINT>(CDIS_HOT));
    Mouse(WM_LBUTTONDOWN, push, 5, 5);
    EXPECT_EQ(lastState(push), static_cast<UINT>(CDIS_HOT | CDIS_SELECTED | CDIS_FOCUS));
    Mouse(WM_LBUTTONUP, push, 5, 5);
    EnableWindow(push, FALSE);
    EXPECT_TRUE(lastState(push) & CDIS_DISABLED);

    SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_TRUE(lastState(box) & CDIS_CHECKED);
}

TEST_F(ButtonTest, CheckBoxBackgroundIsTheParentsBrushAndTextItsColour)
{
    const COLORREF back = RGB(10, 200, 30), text = RGB(220, 0, 0);
    m_OnColor = [&](UINT message, HDC dc, HWND) -> HBRUSH
    {
        if (message != WM_CTLCOLORSTATIC)
            return nullptr;
        SetTextColor(dc, text);
        SetBkMode(dc, TRANSPARENT);
        return Brush(back);
    };
    HWND box = Button(BS_AUTOCHECKBOX, 1, {10, 10, 210, 34}, L"Islands");
    {
        Printed p(box);
        ASSERT_FALSE(m_ColorCalls.empty());
        EXPECT_EQ(m_ColorCalls.back().message, static_cast<UINT>(WM_CTLCOLORSTATIC));
        EXPECT_EQ(p.At(p.Width() - 2, p.Height() / 2), back); // right of the text
        EXPECT_GT(p.Count(text), 10);                         // the text, in the DC's colour
        RECT boxArea{0, 0, 13, p.Height()};
        EXPECT_LT(p.Count(back, boxArea), 13 * p.Height()); // the box is drawn there
    }
    // The same through the window layer's own painting.
    InvalidateRect(box, nullptr, TRUE);
    acHostPumpUntilIdle();
    cairo_surface_t* surface = acHostWindowSurface(m_Parent);
    ASSERT_NE(surface, nullptr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    POINT at{208, 22}; // parent client coordinates, inside the box's right end
    DWORD pixel = *reinterpret_cast<const DWORD*>(data + at.y * stride + at.x * 4);
    cairo_surface_destroy(surface);
    EXPECT_EQ(pixel & 0xFFFFFF, static_cast<DWORD>((GetRValue(back) << 16) |
                                                   (GetGValue(back) << 8) | GetBValue(back)));
}

TEST_F(ButtonTest, OwnerDrawnButtonAsksItsParentToDraw)
{
    HWND b = Button(BS_OWNERDRAW, 42);
    m_OnDrawItem = [&](const DRAWITEMSTRUCT* dis)
    { FillRect(dis->hDC, &dis->rcItem, Brush(RGB(0, 0, 180))); };
    RECT client;
    GetClientRect(b, &client);
    auto lastItem = [&]()
    {
        m_DrawItems.clear();
        Printed p(b);
        EXPECT_EQ(p.Count(RGB(0, 0, 180)), p.Width() * p.Height());
        EXPECT_EQ(m_DrawItems.size(), 1u);
        return m_DrawItems.empty() ? DRAWITEMSTRUCT{} : m_DrawItems.back();
    };
    DRAWITEMSTRUCT dis = lastItem();
    EXPECT_EQ(dis.CtlType, static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(dis.CtlID, 42u);
    EXPECT_EQ(dis.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_EQ(dis.hwndItem, b);
    EXPECT_TRUE(dis.rcItem == client);
    EXPECT_EQ(dis.itemState, 0u);
    EXPECT_TRUE(StagesFrom(b).empty()); // no custom draw for owner-drawn buttons

    Mouse(WM_LBUTTONDOWN, b, 5, 5);
    EXPECT_EQ(lastItem().itemState, static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));
    Mouse(WM_LBUTTONUP, b, 5, 5);
    EXPECT_EQ(lastItem().itemState, static_cast<UINT>(ODS_FOCUS));
    EXPECT_EQ(Clicks(b), 1u);
    EnableWindow(b, FALSE);
    EXPECT_TRUE(lastItem().itemState & ODS_DISABLED);
}

TEST_F(ButtonTest, DefaultPushStyleFollowsSetStyle)
{
    HWND b = Button(BS_DEFPUSHBUTTON);
    EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    SendMessageW(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_EQ(GetWindowLongW(b, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    EXPECT_TRUE(GetWindowLongW(b, GWL_STYLE) & WS_VISIBLE); // other bits kept
    EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
}

} // namespace
} // namespace ctltest
