// ChooseColorW answered by the host script from inside its modal loop.
#include "controls_fixture.h"

namespace ctltest
{
namespace
{

// Posted work that runs inside the dialog's modal loop: a script line, or a
// look at the open dialog.
struct LoopWork
{
    std::wstring line;
    int result = 0;
    COLORREF preview = 0xFFFFFFFF;
    bool sawDialog = false;
};

LRESULT CALLBACK RunnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_APP)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    LoopWork* work = reinterpret_cast<LoopWork*>(lParam);
    std::vector<HWND> dialogs = acHostModalDialogs();
    work->sawDialog = !dialogs.empty();
    if (!dialogs.empty())
    {
        // The preview is the largest static of the dialog.
        HWND preview = nullptr;
        LONG best = 0;
        for (HWND c : acHostControlsOf(dialogs.back()))
        {
            wchar_t cls[32] = {};
            GetClassNameW(c, cls, 32);
            RECT r;
            GetClientRect(c, &r);
            LONG area = r.right * r.bottom;
            if (std::wstring(cls) == L"Static" &&
                (GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_LEFT && area > best)
            {
                best = area;
                preview = c;
            }
        }
        if (preview)
        {
            Printed p(preview);
            work->preview = p.At(p.Width() / 2, p.Height() / 2);
        }
    }
    work->result = acHostRunDialogScriptLine(work->line);
    return 0;
}

class ChooseColorTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        static const bool registered = []
        {
            WNDCLASSW wc{};
            wc.lpfnWndProc = RunnerProc;
            wc.lpszClassName = L"CtlTestRunner";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        m_Runner = CreateWindowExW(0, L"CtlTestRunner", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(m_Runner, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(m_Runner);
        acHostResetDialogScript();
        ControlsTest::TearDown();
    }
    // Shows the dialog with `line` answered from inside its loop.
    BOOL Choose(CHOOSECOLORW& cc, LoopWork& work)
    {
        PostMessageW(m_Runner, WM_APP, 0, reinterpret_cast<LPARAM>(&work));
        return ChooseColorW(&cc);
    }
    CHOOSECOLORW Request(COLORREF initial, DWORD flags)
    {
        CHOOSECOLORW cc{};
        cc.lStructSize = sizeof cc;
        cc.hwndOwner = m_Parent;
        cc.rgbResult = initial;
        cc.lpCustColors = m_Custom;
        cc.Flags = flags;
        return cc;
    }
    HWND m_Runner = nullptr;
    COLORREF m_Custom[16] = {};
};

TEST_F(ChooseColorTest, ColorLineChoosesAndPressesOk)
{
    CHOOSECOLORW cc = Request(RGB(255, 173, 91), CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR);
    LoopWork work{L"COLOR 10 20 30"};
    EXPECT_TRUE(Choose(cc, work));
    EXPECT_TRUE(work.sawDialog);
    EXPECT_EQ(work.result, 1);
    EXPECT_EQ(work.preview, RGB(255, 173, 91)); // the preview showed the initial colour
    EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30));
    EXPECT_TRUE(acHostModalDialogs().empty());
    EXPECT_FALSE(IsWindowEnabled(m_Parent) == FALSE); // the owner is enabled again
}

TEST_F(ChooseColorTest, EnterKeepsTheColourAndEscCancels)
{
    struct Case
    {
        const wchar_t* line;
        DWORD flags;
        BOOL chosen;
        COLORREF result;
    };
    const Case cases[] = {
        {L"ENTER", CC_RGBINIT, TRUE, RGB(1, 2, 3)},
        {L"ENTER", 0, TRUE, RGB(0, 0, 0)}, // without CC_RGBINIT the dialog starts at black
        {L"ESC", CC_RGBINIT, FALSE, RGB(1, 2, 3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        CHOOSECOLORW cc = Request(RGB(1, 2, 3), c.flags);
        LoopWork work{c.line};
        EXPECT_EQ(Choose(cc, work), c.chosen);
        EXPECT_EQ(work.result, 1);
        EXPECT_EQ(cc.rgbResult, c.result);
    }
}

TEST_F(ChooseColorTest, MalformedColourLineFailsAndCancels)
{
    for (const wchar_t* line : {L"COLOR 300 0 0", L"COLOR 1 2", L"COLOR red green blue"})
    {
        SCOPED_TRACE(line);
        CHOOSECOLORW cc = Request(RGB(1, 2, 3), CC_RGBINIT);
        LoopWork work{line};
        EXPECT_FALSE(Choose(cc, work));
        EXPECT_EQ(work.result, -1);
        EXPECT_TRUE(acHostDialogScriptFailed());
        EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
        acHostResetDialogScript();
    }
}

TEST_F(ChooseColorTest, BadRequestsFailWithoutADialog)
{
    CHOOSECOLORW cc = Request(0, 0);
    cc.lStructSize = 12;
    EXPECT_FALSE(ChooseColorW(&cc));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
    EXPECT_FALSE(ChooseColorW(nullptr));
    EXPECT_NE(CommDlgExtendedError(), 0u);
}

} // namespace
} // namespace ctltest
