// The "tooltips_class32" class: the tools it keeps, as its owner and the
// host script see them.
#include "controls_fixture.h"

namespace ctltest
{
namespace
{

class ToolTipTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        m_Tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, m_Parent, nullptr, nullptr, nullptr);
        ASSERT_NE(m_Tip, nullptr);
    }
    BOOL Add(const wchar_t* text, UINT_PTR id, RECT rect, UINT flags = 0,
             UINT size = sizeof(TOOLINFOW))
    {
        TOOLINFOW ti{};
        ti.cbSize = size;
        ti.uFlags = flags;
        ti.hwnd = m_Parent;
        ti.uId = id;
        ti.rect = rect;
        ti.lpszText = const_cast<LPWSTR>(text);
        return static_cast<BOOL>(
            SendMessageW(m_Tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
    }
    int Count() { return static_cast<int>(SendMessageW(m_Tip, TTM_GETTOOLCOUNT, 0, 0)); }
    std::vector<std::wstring> Texts()
    {
        std::vector<std::wstring> out;
        for (const auto& tool : acHostToolTipTools(m_Parent))
            out.push_back(tool.first);
        return out;
    }
    HWND m_Tip = nullptr;
};

TEST_F(ToolTipTest, ToolsAreListedInOrderWithTheirRectangles)
{
    ASSERT_TRUE(Add(L"Black", 0, {2, 2, 20, 20}));
    ASSERT_TRUE(Add(L"Brown", 1, {20, 2, 38, 20}));
    ASSERT_TRUE(Add(L"Gold", 2, {38, 2, 56, 20}));
    EXPECT_EQ(Count(), 3);

    const wchar_t* names[] = {L"Black", L"Brown", L"Gold"};
    for (UINT i = 0; i < 3; ++i)
    {
        wchar_t buffer[80] = {};
        TOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.lpszText = buffer;
        ASSERT_TRUE(SendMessageW(m_Tip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&ti)));
        EXPECT_STREQ(buffer, names[i]);
        EXPECT_EQ(ti.uId, i);
        EXPECT_EQ(ti.hwnd, m_Parent);
        EXPECT_EQ(ti.rect.left, static_cast<LONG>(2 + 18 * i));
    }
    TOOLINFOW past{};
    past.cbSize = sizeof past;
    EXPECT_FALSE(SendMessageW(m_Tip, TTM_ENUMTOOLSW, 3, reinterpret_cast<LPARAM>(&past)));

    auto tools = acHostToolTipTools(m_Parent);
    ASSERT_EQ(tools.size(), 3u);
    EXPECT_EQ(tools[1].first, L"Brown");
    EXPECT_TRUE(tools[1].second == (RECT{20, 2, 38, 20}));
    HWND stranger = Child(L"Static", L"", SS_LEFT, {0, 100, 10, 110}, 9);
    EXPECT_TRUE(acHostToolTipTools(stranger).empty());
}

TEST_F(ToolTipTest, SameToolReplacesAndDeleteRemoves)
{
    Add(L"Black", 0, {2, 2, 20, 20});
    Add(L"Brown", 1, {20, 2, 38, 20});
    Add(L"Bronze", 1, {20, 2, 38, 20}); // the same window and id: replaced
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"Black", L"Bronze"}));

    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = m_Parent;
    ti.uId = 0;
    SendMessageW(m_Tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"Bronze"}));
    // TTM_RELAYEVENT is accepted and changes nothing.
    MSG msg{m_Parent, WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
    SendMessageW(m_Tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    EXPECT_EQ(Count(), 1);
}

TEST_F(ToolTipTest, BadToolsAreRefusedAndCallbackTextsNotListed)
{
    EXPECT_FALSE(Add(L"Tiny", 0, {0, 0, 5, 5}, 0, 4)); // cbSize too small
    EXPECT_TRUE(Add(LPSTR_TEXTCALLBACKW, 1, {0, 0, 5, 5}));
    EXPECT_TRUE(Add(nullptr, 2, {0, 0, 5, 5}));
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L""}));
}

TEST_F(ToolTipTest, WindowToolCoversThatWindow)
{
    HWND child = Child(L"Button", L"OK", BS_PUSHBUTTON, {30, 40, 90, 60}, 5);
    ASSERT_TRUE(Add(L"Press", reinterpret_cast<UINT_PTR>(child), {}, TTF_IDISHWND));
    auto tools = acHostToolTipTools(m_Parent);
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_TRUE(tools[0].second == (RECT{30, 40, 90, 60}));
}

TEST_F(ToolTipTest, DestroyedControlTakesItsToolsAlong)
{
    Add(L"Black", 0, {2, 2, 20, 20});
    DestroyWindow(m_Tip);
    EXPECT_TRUE(acHostToolTipTools(m_Parent).empty());
}

} // namespace
} // namespace ctltest
