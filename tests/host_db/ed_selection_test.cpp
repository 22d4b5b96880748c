// Selection sets from script answers, the pick-first set and entity names.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "rx/host_script.h"
#include "support/drawing_builder.h"
#include "test_curve.h"

using tolvane_test::DrawingBuilder;
using tolvane_test::LayerFlags;

namespace
{
// A drawing with one entity of each kind a selection must tell apart,
// around the square (0,0)-(10,10).
class SelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        acHostClearScript();
        AcDbObjectId frozen = d.layer(L"Frozen", LayerFlags().frozen());
        AcDbObjectId off = d.layer(L"Off", LayerFlags().off());
        names[d.add(Segment(2, 2, 8, 8))] = "inside";
        names[d.add(Segment(5, 5, 15, 5))] = "crossing";
        names[d.add(Segment(20, 20, 30, 20))] = "outside";
        // An L whose box covers the middle of the square while the curve
        // itself runs outside the crossing window below.
        names[d.add(new TestCurve({AcGePoint3d(-5, 0.5, 0), AcGePoint3d(-5, 20, 0),
                                   AcGePoint3d(20, 20, 0)}))] = "box-only";
        names[d.add(Segment(3, 3, 4, 4), frozen)] = "frozen";
        names[d.add(Segment(3, 6, 4, 7), off)] = "off";
        TestCurve* invisible = Segment(6, 3, 7, 4);
        invisible->setVisibility(AcDb::kInvisible);
        names[d.add(invisible)] = "invisible";
        names[d.add(Segment(1, 1, 2, 2), AcDbObjectId(), d.paperSpace())] = "paper";
    }
    void TearDown() override { acHostClearScript(); }

    std::set<std::string> members(const ads_name ss)
    {
        std::set<std::string> out;
        Adesk::Int32 n = 0;
        EXPECT_EQ(acedSSLength(ss, &n), RTNORM);
        for (Adesk::Int32 i = 0; i < n; ++i)
        {
            ads_name ent;
            EXPECT_EQ(acedSSName(ss, i, ent), RTNORM);
            AcDbObjectId id;
            EXPECT_EQ(acdbGetObjectId(id, ent), Acad::eOk);
            out.insert(names.count(id) ? names[id] : "?");
        }
        return out;
    }

    int select(std::vector<std::wstring> lines, ads_name ss)
    {
        acHostAppendScriptLines(lines);
        const ACHAR* prompts[2] = {L"Select objects:", L""};
        return acedSSGet(L":$", prompts, nullptr, nullptr, ss);
    }

    DrawingBuilder d;
    std::map<AcDbObjectId, std::string> names;
};

struct AnswerCase
{
    std::vector<std::wstring> lines;
    std::set<std::string> expected;
};

TEST_F(SelectionTest, ScriptAnswersSelectTheRightEntities)
{
    const AnswerCase cases[] = {
        {{L"ALL", L""}, {"inside", "crossing", "outside", "box-only", "off", "invisible"}},
        {{L"W 0,0 10,10", L""}, {"inside"}},
        {{L"w 10,10 0,0", L""}, {"inside"}},
        {{L"C 0,0 10,10", L""}, {"inside", "crossing"}},
        {{L"C 0,0,0 10,10,0", L""}, {"inside", "crossing"}},
        // The L's corner reaches this window; its box alone does not decide.
        {{L"C -6,19 -4,21", L""}, {"box-only"}},
        // Several answers add up, without repeats.
        {{L"W 0,0 10,10", L"C 0,0 10,10", L"W 19,19 31,21", L""},
         {"inside", "crossing", "outside"}},
    };
    for (const AnswerCase& k : cases)
    {
        ads_name ss;
        ASSERT_EQ(select(k.lines, ss), RTNORM) << k.lines[0].size();
        EXPECT_EQ(members(ss), k.expected) << std::string(k.lines[0].begin(), k.lines[0].end());
        // Each entity once, however many answers take it.
        Adesk::Int32 length = -1;
        EXPECT_EQ(acedSSLength(ss, &length), RTNORM);
        EXPECT_EQ(length, static_cast<Adesk::Int32>(k.expected.size()));
        EXPECT_EQ(acedSSFree(ss), RTNORM);
        EXPECT_EQ(acHostPendingScriptLines(), 0u);
    }
}

// The host's own curves: an arc whose box reaches into the window while the
// arc itself passes outside, a circle wholly inside, a line across.
TEST(Selection, WindowAndCrossingUseTheCurvesThemselves)
{
    acHostClearScript();
    DrawingBuilder d;
    AcDbObjectId arc = d.arc(AcGePoint3d(0, 0, 0), 10.0, 0.0, M_PI / 2);
    AcDbObjectId circle = d.circle(AcGePoint3d(2, 2, 0), 1.0);
    AcDbObjectId line = d.line(-1, 4, 5, 4);
    const struct
    {
        const wchar_t* answer;
        std::set<AcDbObjectId> expected;
    } cases[] = {{L"W 0,0 4,4", {circle}},
                 {L"C 0,0 4,4", {circle, line}},
                 {L"C 0,0 6,6", {circle, line}},
                 {L"C 6,6 8,8", {arc}},
                 {L"W -1,-1 11,11", {arc, circle, line}}};
    for (const auto& k : cases)
    {
        acHostAppendScriptLines({k.answer, L""});
        ads_name ss;
        ASSERT_EQ(acedSSGet(L":$", nullptr, nullptr, nullptr, ss), RTNORM) << k.answer;
        std::set<AcDbObjectId> got;
        Adesk::Int32 n = 0;
        acedSSLength(ss, &n);
        for (Adesk::Int32 i = 0; i < n; ++i)
        {
            ads_name ent;
            AcDbObjectId id;
            acedSSName(ss, i, ent);
            acdbGetObjectId(id, ent);
            got.insert(id);
        }
        acedSSFree(ss);
        EXPECT_EQ(got, k.expected) << k.answer;
    }
}

TEST_F(SelectionTest, EnterEscapeAndTheEndOfTheScript)
{
    ads_name ss;
    EXPECT_EQ(select({L""}, ss), RTERROR); // nothing selected
    EXPECT_EQ(select({L"W 100,100 200,200", L""}, ss), RTERROR);
    EXPECT_EQ(select({L"ESC"}, ss), RTCAN);
    EXPECT_EQ(select({L"ALL", L"esc"}, ss), RTCAN); // cancelled after a pick: no set
    EXPECT_EQ(acHostPendingScriptLines(), 0u);
    EXPECT_EQ(select({}, ss), RTCAN); // nobody answers
    EXPECT_EQ(select({L"ALL"}, ss), RTCAN);
}

// A line that is no selection answer ends the selection as Enter would and
// stays for whoever waits next (the dialog, the command line).
TEST_F(SelectionTest, OtherLinesEndTheSelectionAndStayInTheScript)
{
    ads_name ss;
    ASSERT_EQ(select({L"W 0,0 10,10", L"START!", L"EXIT"}, ss), RTNORM);
    EXPECT_EQ(members(ss), std::set<std::string>{"inside"});
    acedSSFree(ss);
    std::wstring next;
    ASSERT_TRUE(acHostNextScriptLine(next));
    EXPECT_EQ(next, L"START!");
    acHostClearScript();
    EXPECT_EQ(select({L"W 1,2", L""}, ss), RTERROR); // malformed window: left for the script runner
    ASSERT_TRUE(acHostNextScriptLine(next));
    EXPECT_EQ(next, L"W 1,2");
}

TEST_F(SelectionTest, PromptGoesToTheCommandLine)
{
    ads_name ss;
    testing::internal::CaptureStdout();
    int rc = select({L"W 0,0 10,10", L""}, ss);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(rc, RTNORM);
    acedSSFree(ss);
    EXPECT_NE(out.find("Select objects: W 0,0 10,10"), std::string::npos) << out;
    EXPECT_NE(out.find("1 found"), std::string::npos) << out;
}

TEST_F(SelectionTest, SelectionWorksInTheCurrentSpace)
{
    ASSERT_EQ(d.db()->setCurrentSpaceId(d.paperSpace()), Acad::eOk);
    ads_name ss;
    ASSERT_EQ(select({L"ALL", L""}, ss), RTNORM);
    EXPECT_EQ(members(ss), std::set<std::string>{"paper"});
    acedSSFree(ss);
}

TEST_F(SelectionTest, PickFirstSet)
{
    ads_name ss, implied;
    EXPECT_EQ(acedSSSetFirst(nullptr, nullptr), RTNORM);
    EXPECT_EQ(acedSSGet(L"_I", nullptr, nullptr, nullptr, implied), RTERROR);

    ASSERT_EQ(select({L"C 0,0 10,10", L""}, ss), RTNORM);
    ASSERT_EQ(acedSSSetFirst(ss, nullptr), RTNORM);
    acedSSFree(ss);
    // The implied selection takes no script line.
    acHostAppendScriptLines({L"EXIT"});
    ASSERT_EQ(acedSSGet(L"_I", nullptr, nullptr, nullptr, implied), RTNORM);
    EXPECT_EQ(members(implied), (std::set<std::string>{"inside", "crossing"}));
    acedSSFree(implied);
    EXPECT_EQ(acHostPendingScriptLines(), 1u);

    // An entity erased since is no longer in it.
    for (const auto& n : names)
        if (n.second == "crossing")
            d.erase(n.first);
    ASSERT_EQ(acedSSGet(L"_I", nullptr, nullptr, nullptr, implied), RTNORM);
    EXPECT_EQ(members(implied), std::set<std::string>{"inside"});
    acedSSFree(implied);

    EXPECT_EQ(acedSSSetFirst(nullptr, nullptr), RTNORM);
    EXPECT_EQ(acedSSGet(L"_I", nullptr, nullptr, nullptr, implied), RTERROR);
}

// The host program's SELECT: what the user picks becomes the implied
// selection of the next command.
TEST_F(SelectionTest, SelectCommandMakesThePickFirstSet)
{
    ads_name implied;
    acHostAppendScriptLines({L"W 0,0 10,10", L""});
    ASSERT_EQ(acedHostSelectCommand(), RTNORM);
    ASSERT_EQ(acedSSGet(L"_I", nullptr, nullptr, nullptr, implied), RTNORM);
    EXPECT_EQ(members(implied), std::set<std::string>{"inside"});
    acedSSFree(implied);

    acHostAppendScriptLines({L"ESC"});
    EXPECT_EQ(acedHostSelectCommand(), RTCAN);
    ASSERT_EQ(acedSSGet(L"_I", nullptr, nullptr, nullptr, implied), RTNORM);
    acedSSFree(implied);

    acHostAppendScriptLines({L""});
    EXPECT_EQ(acedHostSelectCommand(), RTERROR);
    EXPECT_EQ(acedSSGet(L"_I", nullptr, nullptr, nullptr, implied), RTERROR);
}

TEST_F(SelectionTest, SetsAndNamesRejectWhatTheyDoNotKnow)
{
    ads_name ss;
    ASSERT_EQ(select({L"W 0,0 10,10", L""}, ss), RTNORM);
    ads_name ent;
    EXPECT_EQ(acedSSName(ss, 1, ent), RTERROR);
    EXPECT_EQ(acedSSName(ss, -1, ent), RTERROR);
    ASSERT_EQ(acedSSName(ss, 0, ent), RTNORM);
    // An entity name is no set, and a set name is no entity.
    Adesk::Int32 n = 0;
    EXPECT_EQ(acedSSLength(ent, &n), RTERROR);
    AcDbObjectId id;
    EXPECT_EQ(acdbGetObjectId(id, ss), Acad::eInvalidAdsName);
    ads_name back;
    ASSERT_EQ(acdbGetObjectId(id, ent), Acad::eOk);
    ASSERT_EQ(acdbGetAdsName(back, id), Acad::eOk);
    EXPECT_TRUE(ads_name_equal(back, ent));

    EXPECT_EQ(acedSSFree(ss), RTNORM);
    EXPECT_EQ(acedSSFree(ss), RTERROR);
    EXPECT_EQ(acedSSLength(ss, &n), RTERROR);
    EXPECT_EQ(acedSSGet(L"_X", nullptr, nullptr, nullptr, ss), RTREJ);
}
} // namespace
