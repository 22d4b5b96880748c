// The colour button on a small test window: the order of the cursor keys,
// choices made with keys, the mouse and the system colour dialog, the
// notifications to the parent, the opening frame, the popup's place on the
// monitor and the colour the button shows.
#include "settings_test_support.h"

#include "ui/color_button.h"

using namespace settings_test;

namespace
{
const int kButtonId = 1017;

// A top-level window that reflects the button's notifications back to it and
// records the colour notifications it gets.
class CPickerHost
    : public CWindowImpl<CPickerHost, CWindow, CWinTraits<WS_POPUP | WS_CAPTION | WS_VISIBLE, 0>>
{
public:
    std::vector<UINT> codes;
    std::vector<COLORREF> colors;

    BEGIN_MSG_MAP(CPickerHost)
    MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    LRESULT OnNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
    {
        const ColorNotify* n = reinterpret_cast<const ColorNotify*>(lParam);
        if (wParam != kButtonId || n->hdr.idFrom != kButtonId || !n->valid)
        {
            bHandled = FALSE;
            return 0;
        }
        codes.push_back(n->hdr.code);
        colors.push_back(n->color);
        return 0;
    }
};

// The button with test lines while its popup is up: "PROBE" records the popup
// and its pixels, "RCLICK" presses the right button, "CLICKOUT" releases the
// left button outside every cell.
class CProbeColorButton : public CColorButton
{
public:
    RECT popupRect = {0, 0, 0, 0};
    int chosenAtOpen = 99;
    int currentAtOpen = 99;
    Rgb chosenCorner{-1, -1, -1}, chosenInner{-1, -1, -1}, plainCorner{-1, -1, -1};
    Rgb cellCentre{-1, -1, -1};
    bool drawnPushed = false;

    BEGIN_MSG_MAP(CProbeColorButton)
    CHAIN_MSG_MAP(CColorButton)
    ALT_MSG_MAP(1)
    MESSAGE_HANDLER(WM_PAINT, OnProbePaint)
    CHAIN_MSG_MAP_ALT(CColorButton, 1)
    END_MSG_MAP()

    LRESULT OnProbePaint(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        HWND popup = m_Popup.m_hWnd;
        acHostSetScriptLineHandler(
            popup,
            [this, popup](const std::wstring& line)
            {
                if (line == L"PROBE")
                {
                    Probe(popup);
                    return 1;
                }
                if (line == L"RCLICK")
                {
                    ::PostMessageW(popup, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
                    return 1;
                }
                if (line == L"CLICKOUT")
                {
                    ::PostMessageW(popup, WM_LBUTTONUP, 0, MAKELPARAM(0xFFF0, 0xFFF0));
                    return 1;
                }
                return 0;
            });
        bHandled = FALSE;
        return 0;
    }

    void Probe(HWND popup)
    {
        ::GetWindowRect(popup, &popupRect);
        chosenAtOpen = m_ChosenSel;
        currentAtOpen = m_CurrentSel;
        drawnPushed = m_PopupActive != FALSE;
        RECT chosen = m_AutomaticRect;
        if (m_ChosenSel >= 0)
            chosen = CellRect(m_ChosenSel);
        else if (m_ChosenSel == kSelMoreColors)
            chosen = m_MoreColorsRect;
        // Rows keep a margin of menu colour around their frame; cells have none.
        const int outer = m_ChosenSel < 0 ? kTextMargin : kBoxHiBorder;
        chosenCorner = PixelAt(popup, POINT{chosen.left + outer, chosen.top + outer});
        chosenInner = PixelAt(popup, POINT{chosen.left + outer + 1, chosen.top + outer + 1});
        const int plain = m_ChosenSel == 0 ? 1 : 0;
        const RECT plainRect = CellRect(plain);
        plainCorner = PixelAt(popup, POINT{plainRect.left, plainRect.top});
        const RECT gold = CellRect(25);
        cellCentre =
            PixelAt(popup, POINT{(gold.left + gold.right) / 2, (gold.top + gold.bottom) / 2});
    }

    RECT CellRect(int i) const
    {
        const int left = m_CellsRect.left + (i % 8) * m_CellWidth;
        const int top = m_CellsRect.top + (i / 8) * m_CellHeight;
        return RECT{left, top, left + m_CellWidth, top + m_CellHeight};
    }
};

class ColorButtonTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        Place(RECT{300, 200, 700, 500}, 40, 40);
    }

    void TearDown() override
    {
        Destroy();
        DialogFixture::TearDown();
    }

    // The host window at `frame` (screen), the button at (x, y) of its client area.
    void Place(RECT frame, int x, int y)
    {
        Destroy();
        m_Host.reset(new CPickerHost);
        ASSERT_NE(nullptr, m_Host->Create(NULL, frame, L"Picker test"));
        HWND button = CreateWindowExW(
            0, L"Button", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, x, y, 90, 22,
            m_Host->m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)),
            g_ModuleInstance, nullptr);
        ASSERT_NE(nullptr, button);
        m_Button.reset(new CProbeColorButton);
        ASSERT_TRUE(m_Button->SubclassWindow(button));
        m_Button->ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
        m_Button->m_Color = RGB(255, 173, 91);
        acHostPumpUntilIdle();
    }

    void Destroy()
    {
        if (m_Host && m_Host->m_hWnd)
            m_Host->DestroyWindow();
        m_Button.reset();
        m_Host.reset();
    }

    void Open(const std::vector<std::wstring>& lines)
    {
        acHostResetDialogScript();
        m_Host->codes.clear();
        m_Host->colors.clear();
        acHostAppendScriptLines(lines);
        RECT r;
        m_Button->GetWindowRect(&r);
        acHostClick(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        acHostPumpUntilIdle();
        EXPECT_EQ(0u, acHostPendingScriptLines());
    }

    std::unique_ptr<CPickerHost> m_Host;
    std::unique_ptr<CProbeColorButton> m_Button;
};

TEST(ColorPopupKeys, StepsFollowTheCyclicOrder)
{
    struct StepCase
    {
        int from;
        int step;
        bool automatic;
        bool more;
        int to;
    };
    const StepCase cases[] = {
        {kSelNone, 1, true, true, kSelAutomatic},
        {kSelNone, -1, true, true, kSelMoreColors},
        {kSelNone, 8, true, true, kSelAutomatic},
        {kSelAutomatic, 1, true, true, 0},
        {kSelAutomatic, 8, true, true, 0},
        {kSelAutomatic, -1, true, true, kSelMoreColors},
        {kSelMoreColors, 1, true, true, kSelAutomatic},
        {kSelMoreColors, -8, true, true, 39},
        {3, -8, true, true, kSelAutomatic},
        {36, 8, true, true, kSelMoreColors},
        {39, 1, true, true, kSelMoreColors},
        {0, -1, true, true, kSelAutomatic},
        {12, 8, true, true, 20},
        {12, -1, true, true, 11},
        // Rows that do not exist are passed over in the direction of the step.
        {39, 1, true, false, kSelAutomatic},
        {0, -1, false, true, kSelMoreColors},
        {39, 1, false, false, 0},
        {0, -1, false, false, 39},
        {kSelNone, 1, false, true, 0},
        {kSelNone, -1, true, false, 39},
        {kSelMoreColors, 1, false, true, 0},
    };
    for (const StepCase& c : cases)
        EXPECT_EQ(c.to, StepPopupSelection(c.from, c.step, 40, c.automatic, c.more))
            << "from " << c.from << " step " << c.step << " rows " << c.automatic << c.more;
}

TEST_F(ColorButtonTest, ChoicesAndTheirNotifications)
{
    const COLORREF start = RGB(255, 173, 91);
    const std::vector<UINT> chosenNew = {kColorNotifyDropDown, kColorNotifySelChange,
                                         kColorNotifyCloseUp, kColorNotifyEndOk};
    const std::vector<UINT> chosenSame = {kColorNotifyDropDown, kColorNotifyCloseUp,
                                          kColorNotifyEndOk};
    const std::vector<UINT> cancelled = {kColorNotifyDropDown, kColorNotifyCloseUp,
                                         kColorNotifyEndCancel};
    struct ChoiceCase
    {
        std::vector<std::wstring> lines;
        COLORREF color;
        std::vector<UINT> codes;
    };
    const ChoiceCase cases[] = {
        // Enter with nothing highlighted cancels.
        {{L"KEY ENTER"}, start, cancelled},
        {{L"KEY RIGHT", L"KEY ESC"}, start, cancelled},
        {{L"KEY RIGHT", L"KEY SPACE"}, kAutomaticColor, chosenNew},
        {{L"KEY LEFT", L"KEY LEFT", L"KEY ENTER"}, RGB(255, 255, 255), chosenNew},
        {{L"KEY RIGHT", L"KEY RIGHT", L"KEY DOWN", L"KEY DOWN", L"KEY RIGHT", L"KEY RIGHT",
          L"KEY ENTER"},
         RGB(50, 205, 50),
         chosenNew},
        // The colour it opened with, chosen again: no change to tell.
        {{L"KEY RIGHT", L"KEY RIGHT", L"KEY DOWN", L"KEY DOWN", L"KEY RIGHT", L"KEY ENTER"},
         start,
         chosenSame},
        {{L"KEY LEFT", L"KEY ENTER", L"ESC"}, start, cancelled},
        {{L"RCLICK"}, start, cancelled},
        {{L"CLICKOUT"}, start, cancelled},
    };
    for (const ChoiceCase& c : cases)
    {
        m_Button->m_Color = start;
        Open(c.lines);
        const std::string label(c.lines[0].begin(), c.lines[0].end());
        EXPECT_EQ(c.color, m_Button->m_Color) << label;
        EXPECT_EQ(c.codes, m_Host->codes) << label;
        // Every notification carries the colour of its moment.
        ASSERT_FALSE(m_Host->colors.empty());
        EXPECT_EQ(start, m_Host->colors.front()) << label;
        EXPECT_EQ(c.color, m_Host->colors.back()) << label;
        EXPECT_FALSE(acHostDialogScriptFailed()) << label;
        EXPECT_EQ(nullptr, GetCapture());
        EXPECT_EQ(nullptr, acHostFindWindow(L"ColorPicker")) << label;
    }
}

// PICK clicks a cell by its tooltip, as a person clicks the cell of a name.
TEST_F(ColorButtonTest, PickClicksTheNamedCell)
{
    const COLORREF start = RGB(255, 173, 91);
    struct PickCase
    {
        const wchar_t* line;
        COLORREF color;
        std::vector<UINT> codes;
    };
    const PickCase cases[] = {
        {L"PICK Gold",
         RGB(255, 215, 0),
         {kColorNotifyDropDown, kColorNotifySelChange, kColorNotifyCloseUp, kColorNotifyEndOk}},
        {L"PICK Light orange",
         start,
         {kColorNotifyDropDown, kColorNotifyCloseUp, kColorNotifyEndOk}}};
    for (const PickCase& c : cases)
    {
        m_Button->m_Color = start;
        Open({c.line});
        EXPECT_FALSE(acHostDialogScriptFailed());
        EXPECT_EQ(c.color, m_Button->m_Color);
        EXPECT_EQ(c.codes, m_Host->codes);
    }
    // A name no cell has fails the script and closes the popup unchosen.
    m_Button->m_Color = start;
    Open({L"PICK Nonesuch"});
    EXPECT_TRUE(acHostDialogScriptFailed());
    EXPECT_EQ(start, m_Button->m_Color);
    EXPECT_EQ((std::vector<UINT>{kColorNotifyDropDown, kColorNotifyCloseUp, kColorNotifyEndCancel}),
              m_Host->codes);
    EXPECT_EQ(nullptr, acHostFindWindow(L"ColorPicker"));
}

TEST_F(ColorButtonTest, PopupFramesTheColourItOpensWith)
{
    struct FrameCase
    {
        COLORREF color;
        int chosen;
    };
    const FrameCase cases[] = {{RGB(255, 173, 91), 17},
                               {RGB(0, 0, 0), 0},
                               {kAutomaticColor, kSelAutomatic},
                               {RGB(1, 2, 3), kSelMoreColors}};
    for (const FrameCase& c : cases)
    {
        m_Button->m_Color = c.color;
        Open({L"PROBE", L"ESC"});
        EXPECT_EQ(c.chosen, m_Button->chosenAtOpen);
        EXPECT_EQ(kSelNone, m_Button->currentAtOpen);
        EXPECT_TRUE(m_Button->drawnPushed);
        EXPECT_EQ(ToRgb(m_Button->m_HighlightColor), m_Button->chosenCorner) << c.chosen;
        EXPECT_EQ(ToRgb(m_Button->m_SelectionFillColor), m_Button->chosenInner) << c.chosen;
        EXPECT_EQ(ToRgb(m_Button->m_MenuColor), m_Button->plainCorner) << c.chosen;
        EXPECT_EQ(Rgb({255, 215, 0}), m_Button->cellCentre);
    }
    // Without the rows, an automatic or unknown colour frames nothing.
    m_Button->SetAutomaticText(nullptr);
    m_Button->SetMoreColorsText(L"");
    for (COLORREF color : {kAutomaticColor, RGB(1, 2, 3)})
    {
        m_Button->m_Color = color;
        Open({L"PROBE", L"ESC"});
        EXPECT_EQ(kSelNone, m_Button->chosenAtOpen);
    }
}

TEST_F(ColorButtonTest, PopupStaysOnTheMonitor)
{
    MONITORINFO info;
    info.cbSize = sizeof(info);
    ASSERT_TRUE(
        GetMonitorInfoW(MonitorFromWindow(m_Host->m_hWnd, MONITOR_DEFAULTTONEAREST), &info));
    const RECT work = info.rcWork;

    struct PlaceCase
    {
        const char* name;
        RECT frame;
        bool above;
    };
    const PlaceCase cases[] = {
        {"middle", RECT{300, 200, 700, 500}, false},
        {"bottom right",
         RECT{work.right - 120, work.bottom - 90, work.right + 200, work.bottom + 200}, true},
        {"left", RECT{work.left - 60, 300, work.left + 300, 600}, false},
    };
    for (const PlaceCase& c : cases)
    {
        Place(c.frame, 10, 20);
        Open({L"PROBE", L"ESC"});
        RECT button;
        m_Button->GetWindowRect(&button);
        const RECT& popup = m_Button->popupRect;
        EXPECT_GE(popup.left, work.left) << c.name;
        EXPECT_LE(popup.right, work.right) << c.name;
        EXPECT_LE(popup.bottom, work.bottom) << c.name;
        if (c.above)
            EXPECT_EQ(button.top, popup.bottom) << c.name;
        else
            EXPECT_EQ(button.bottom, popup.top) << c.name;
        EXPECT_GT(popup.right - popup.left, 8 * 18) << c.name;
    }
}

TEST_F(ColorButtonTest, ButtonShowsItsColour)
{
    RECT client;
    m_Button->GetClientRect(&client);
    // Left of the arrow, inside the frame of the swatch.
    const POINT swatch = {client.left + 12, (client.top + client.bottom) / 2};

    m_Button->m_Color = RGB(0, 147, 0);
    m_Button->Invalidate();
    EXPECT_EQ(Rgb({0, 147, 0}), PixelAt(m_Button->m_hWnd, swatch));

    m_Button->m_Color = kAutomaticColor;
    m_Button->Invalidate();
    EXPECT_EQ(ToRgb(GetSysColor(COLOR_APPWORKSPACE)), PixelAt(m_Button->m_hWnd, swatch));

    m_Button->m_Color = RGB(0, 147, 0);
    m_Button->EnableWindow(FALSE);
    m_Button->Invalidate();
    EXPECT_FALSE(Rgb({0, 147, 0}) == PixelAt(m_Button->m_hWnd, swatch));
}
} // namespace
