// The framework's control wrappers and the custom-draw dispatcher, over the
// real controls.
#include "controls_fixture.h"

namespace ctltest
{
namespace
{

// Records which overridable ran for which stage, answering per stage.
class StageRecorder : public CCustomDraw<StageRecorder>
{
public:
    std::vector<std::pair<std::string, int>> calls;
    DWORD answer = CDRF_DODEFAULT;

    DWORD Note(const char* name, int id)
    {
        calls.emplace_back(name, id);
        return answer;
    }
    DWORD OnPrePaint(int id, LPNMCUSTOMDRAW) { return Note("PrePaint", id); }
    DWORD OnPostPaint(int id, LPNMCUSTOMDRAW) { return Note("PostPaint", id); }
    DWORD OnPreErase(int id, LPNMCUSTOMDRAW) { return Note("PreErase", id); }
    DWORD OnPostErase(int id, LPNMCUSTOMDRAW) { return Note("PostErase", id); }
    DWORD OnItemPrePaint(int id, LPNMCUSTOMDRAW) { return Note("ItemPrePaint", id); }
    DWORD OnItemPostPaint(int id, LPNMCUSTOMDRAW) { return Note("ItemPostPaint", id); }
    DWORD OnItemPreErase(int id, LPNMCUSTOMDRAW) { return Note("ItemPreErase", id); }
    DWORD OnItemPostErase(int id, LPNMCUSTOMDRAW) { return Note("ItemPostErase", id); }
    DWORD OnSubItemPrePaint(int id, LPNMCUSTOMDRAW) { return Note("SubItemPrePaint", id); }
};

TEST(CustomDrawDispatch, EachStageReachesItsOverridable)
{
    struct Case
    {
        DWORD stage;
        const char* handler;
    };
    const Case cases[] = {
        {CDDS_PREPAINT, "PrePaint"},
        {CDDS_POSTPAINT, "PostPaint"},
        {CDDS_PREERASE, "PreErase"},
        {CDDS_POSTERASE, "PostErase"},
        {CDDS_ITEMPREPAINT, "ItemPrePaint"},
        {CDDS_ITEMPOSTPAINT, "ItemPostPaint"},
        {CDDS_ITEMPREERASE, "ItemPreErase"},
        {CDDS_ITEMPOSTERASE, "ItemPostErase"},
        {CDDS_ITEMPREPAINT | CDDS_SUBITEM, "SubItemPrePaint"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.handler);
        // Map 0 takes the notification at the parent, map 1 its reflection.
        for (DWORD map : {0u, 1u})
        {
            StageRecorder r;
            r.answer = CDRF_SKIPDEFAULT | CDRF_NOTIFYPOSTPAINT;
            NMCUSTOMDRAW cd{};
            cd.hdr.code = NM_CUSTOMDRAW;
            cd.hdr.idFrom = 7;
            cd.dwDrawStage = c.stage;
            LRESULT result = 0;
            UINT message = map == 0 ? WM_NOTIFY : OCM_NOTIFY;
            EXPECT_TRUE(r.ProcessWindowMessage(nullptr, message, 7, reinterpret_cast<LPARAM>(&cd),
                                               result, map));
            ASSERT_EQ(r.calls.size(), 1u);
            EXPECT_EQ(r.calls[0].first, c.handler);
            EXPECT_EQ(r.calls[0].second, 7);
            EXPECT_EQ(result, CDRF_SKIPDEFAULT | CDRF_NOTIFYPOSTPAINT);
        }
    }
}

TEST(CustomDrawDispatch, OtherMessagesAndStagesAreNotHandled)
{
    StageRecorder r;
    NMCUSTOMDRAW cd{};
    cd.hdr.code = NM_CUSTOMDRAW;
    cd.dwDrawStage = 0x99; // a stage nobody draws
    LRESULT result = 0;
    LPARAM lp = reinterpret_cast<LPARAM>(&cd);
    EXPECT_FALSE(r.ProcessWindowMessage(nullptr, WM_NOTIFY, 0, lp, result, 0));
    cd.dwDrawStage = CDDS_PREPAINT;
    EXPECT_FALSE(
        r.ProcessWindowMessage(nullptr, OCM_NOTIFY, 0, lp, result, 0)); // map 0: not reflected
    EXPECT_FALSE(
        r.ProcessWindowMessage(nullptr, WM_NOTIFY, 0, lp, result, 1)); // map 1: reflected only
    cd.hdr.code = NM_CLICK;
    EXPECT_FALSE(r.ProcessWindowMessage(nullptr, WM_NOTIFY, 0, lp, result, 0));
    EXPECT_TRUE(r.calls.empty());
    // The defaults of the dispatcher let the control draw.
    class Plain : public CCustomDraw<Plain>
    {
    };
    Plain plain;
    cd.hdr.code = NM_CUSTOMDRAW;
    result = 99;
    EXPECT_TRUE(plain.ProcessWindowMessage(nullptr, WM_NOTIFY, 0, lp, result, 0));
    EXPECT_EQ(result, CDRF_DODEFAULT);
}

// A skinned button as the plug-in writes one: the parent reflects, the
// button paints itself in its pre-erase stage and skips the rest.
class CSkinButton : public CWindowImpl<CSkinButton, CButtonT<CWindow>>,
                    public CCustomDraw<CSkinButton>
{
public:
    BEGIN_MSG_MAP(CSkinButton)
    CHAIN_MSG_MAP_ALT(CCustomDraw<CSkinButton>, 1)
    END_MSG_MAP()

    DWORD OnPreErase(int, LPNMCUSTOMDRAW cd)
    {
        stages.push_back(CDDS_PREERASE);
        states.push_back(cd->uItemState);
        HBRUSH b = CreateSolidBrush(RGB(0, 90, 200));
        FillRect(cd->hdc, &cd->rc, b);
        DeleteObject(b);
        return CDRF_SKIPDEFAULT;
    }
    DWORD OnPrePaint(int, LPNMCUSTOMDRAW)
    {
        stages.push_back(CDDS_PREPAINT);
        return CDRF_SKIPDEFAULT;
    }
    std::vector<DWORD> stages;
    std::vector<UINT> states;
};

class CReflectingParent : public CWindowImpl<CReflectingParent>
{
public:
    DECLARE_WND_CLASS(L"CtlTestReflectingParent")
    BEGIN_MSG_MAP(CReflectingParent)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()
};

TEST(ControlWrappers, SkinnedButtonDrawsThroughReflectedCustomDraw)
{
    CReflectingParent parent;
    RECT frame{50, 50, 250, 150};
    ASSERT_NE(parent.Create(nullptr, frame, L"", WS_POPUP | WS_VISIBLE), nullptr);
    CButton plain;
    RECT r{10, 10, 90, 40};
    ASSERT_NE(plain.Create(parent, r, L"START", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 1002u),
              nullptr);
    CSkinButton skin;
    ASSERT_TRUE(skin.SubclassWindow(plain));
    {
        Printed p(skin);
        EXPECT_EQ(p.Count(RGB(0, 90, 200)), p.Width() * p.Height());
    }
    EXPECT_EQ(skin.stages, (std::vector<DWORD>{CDDS_PREERASE, CDDS_PREPAINT}));
    skin.SetState(TRUE);
    {
        Printed p(skin);
    }
    ASSERT_FALSE(skin.states.empty());
    EXPECT_TRUE(skin.states.back() & CDIS_SELECTED);
    parent.DestroyWindow();
    acHostPumpUntilIdle();
}

class WrapperTest : public ControlsTest
{
};

TEST_F(WrapperTest, ButtonWrapperDrivesTheButton)
{
    CButton b;
    RECT r{10, 10, 110, 30};
    ASSERT_NE(b.Create(m_Parent, r, L"Islands", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 1029u),
              nullptr);
    EXPECT_STREQ(CButton::GetWndClassName(), L"BUTTON");
    EXPECT_EQ(b.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_AUTOCHECKBOX));
    b.SetCheck(BST_CHECKED);
    EXPECT_EQ(b.GetCheck(), BST_CHECKED);
    b.Click();
    EXPECT_EQ(b.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(CommandsFrom(b, BN_CLICKED).size(), 1u);
    b.SetState(TRUE);
    EXPECT_TRUE(b.GetState() & BST_PUSHED);
    b.SetButtonStyle(BS_OWNERDRAW);
    EXPECT_EQ(b.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_OWNERDRAW));
}

TEST_F(WrapperTest, EditWrapperSelectsReplacesAndLimits)
{
    CEdit e;
    RECT r{10, 10, 60, 34};
    ASSERT_NE(e.Create(m_Parent, r, L"0.5", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 1010u),
              nullptr);
    e.SetSelAll();
    int start = -1, end = -1;
    e.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
    e.ReplaceSel(L"a long replacement text");
    EXPECT_EQ(e.GetWindowTextLength(), 23);
    // SetSel scrolls the caret into view unless told not to.
    e.SetSel(0xFFFF, 0xFFFF);
    EXPECT_GT(e.GetFirstVisibleLine(), 0);
    e.SetSel(0, 0, TRUE);
    EXPECT_GT(e.GetFirstVisibleLine(), 0);
    e.LimitText(5);
    EXPECT_EQ(e.GetLimitText(), 5u);
    EXPECT_EQ(e.GetSel(), static_cast<DWORD>(MAKELONG(0, 0)));
}

TEST_F(WrapperTest, ToolTipWrapperAddsAndEnumeratesTools)
{
    CToolTipCtrl tip;
    ASSERT_NE(tip.Create(m_Parent), nullptr);
    RECT cell{2, 2, 20, 20};
    EXPECT_TRUE(tip.AddTool(m_Parent, L"Black", &cell, 1));
    EXPECT_EQ(tip.GetToolCount(), 1);
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    wchar_t text[80] = {};
    ti.lpszText = text;
    ASSERT_TRUE(tip.EnumTools(0, &ti));
    EXPECT_STREQ(text, L"Black");
    EXPECT_EQ(ti.uId, 1u);
    EXPECT_FALSE(ti.uFlags & TTF_IDISHWND);
    tip.DelTool(m_Parent, 1);
    EXPECT_EQ(tip.GetToolCount(), 0);
}

} // namespace
} // namespace ctltest
