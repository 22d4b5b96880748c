// BUILD ALL and PICK POINT on a square of side 10 with a square of side 2
// inside: the objects, their groups, layer, colour and width, the picking
// reports and the system variables picking borrows.
#include "pipeline_support.h"

#include "services/message_ids.h"
#include "services/settings_data.h"

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_int_distribution.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <ctime>
#include <memory>

namespace
{
class CreateTest : public PipelineTest
{
protected:
    // Selected and searched on the worker: two loops, the small one an island.
    void SearchSquareInSquare()
    {
        AddSquare(0, 0, 10);
        AddSquare(4, 4, 2);
        m_Before = EntitiesOf(ModelSpaceId());
        m_Engine.reset(new CDivData);
        SelectAll(*m_Engine);
        FindOnWorker(*m_Engine);
        ASSERT_EQ(kDivFound, m_Engine->m_State);
        ASSERT_EQ(2u, m_Engine->m_Loops.size());
    }

    // The engine goes before the drawing it refers to.
    void FreshDrawing()
    {
        m_Engine.reset();
        m_Drawing.reset();
        m_Drawing.reset(new tolvane_test::DrawingBuilder);
        m_Db = m_Drawing->db();
    }

    std::string Pick(const std::vector<std::wstring>& points)
    {
        std::vector<std::wstring> lines(points);
        lines.push_back(L"");
        Answer(lines);
        return CaptureHostOutput([this] { m_Engine->PickInternalPoints(); }).boxes;
    }

    void TearDown() override
    {
        m_Engine.reset();
        PipelineTest::TearDown();
    }

    std::vector<AcDbObjectId> m_Before;
    std::unique_ptr<CDivData> m_Engine;
};

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
} // namespace

TEST_F(CreateTest, BuildAllMakesPolylinesGroupedPerLoopWithIslands)
{
    for (int grouping : {1, 0})
    {
        SCOPED_TRACE(grouping);
        FreshDrawing();
        g_Settings->m_GroupPolylines = grouping;
        SearchSquareInSquare();
        CreateAllOnWorker(*m_Engine);

        EXPECT_EQ(kDivEmpty, m_Engine->m_State);
        EXPECT_TRUE(m_Engine->m_Loops.empty());
        const std::vector<OutputObject> made = NewObjects(m_Before);
        ASSERT_EQ(3u, made.size());
        const std::vector<double> areas = SortedAreas(made);
        EXPECT_NEAR(4.0, areas[0], 1e-9);
        EXPECT_NEAR(4.0, areas[1], 1e-9);
        EXPECT_NEAR(100.0, areas[2], 1e-9);
        const std::vector<std::vector<AcDbObjectId>> groups = Groups();
        if (grouping)
        {
            ASSERT_EQ(1u, groups.size());
            ASSERT_EQ(2u, groups[0].size());
            std::vector<OutputObject> grouped = NewObjects({});
            double groupArea = 0.0;
            for (const OutputObject& object : grouped)
                if (object.id == groups[0][0] || object.id == groups[0][1])
                    groupArea += object.area;
            EXPECT_NEAR(104.0, groupArea, 1e-9) << "the outline and its island form the group";
        }
        else
            EXPECT_TRUE(groups.empty());
        for (const OutputObject& object : made)
        {
            EXPECT_FALSE(object.hatch);
            EXPECT_EQ(m_Db->clayer(), object.layer);
            EXPECT_EQ(0.0, object.width);
            EXPECT_TRUE(object.normal.isEqualTo(AcGeVector3d(0, 0, 1)));
        }
    }
}

TEST_F(CreateTest, BuildAllWithHatchOutputMakesOneHatchWithAHoleAndOneFillingIt)
{
    g_Settings->m_OutputKind = kOutputSolidFill;
    SearchSquareInSquare();
    CreateAllOnWorker(*m_Engine);

    std::vector<OutputObject> made = NewObjects(m_Before);
    ASSERT_EQ(2u, made.size());
    EXPECT_TRUE(made[0].hatch && made[1].hatch);
    // Loose objects arrive from the largest loop to the smallest.
    EXPECT_EQ(2, made[0].loops);
    EXPECT_NEAR(96.0, made[0].area, 1e-9);
    EXPECT_EQ(1, made[1].loops);
    EXPECT_NEAR(4.0, made[1].area, 1e-9);
    EXPECT_TRUE(Groups().empty());
}

TEST_F(CreateTest, FavouriteLayerColourAndWidthDressEveryObject)
{
    g_Settings->m_LayerMode = kLayerFavorite;
    g_Settings->m_FavoriteLayer = L"Rooms";
    g_Settings->m_ColorMode = kColorFavorite;
    g_Settings->m_FavoriteColor = 0x00102030;
    g_Settings->m_PolylineWidth = 0.25;
    SearchSquareInSquare();
    CreateAllOnWorker(*m_Engine);

    const std::vector<OutputObject> made = NewObjects(m_Before);
    ASSERT_EQ(3u, made.size());
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(Acad::eOk, m_Db->getLayerTable(layers, AcDb::kForRead));
    AcDbObjectId rooms;
    EXPECT_EQ(Acad::eOk, layers->getAt(L"Rooms", rooms));
    layers->close();
    for (const OutputObject& object : made)
    {
        EXPECT_EQ(rooms, object.layer);
        EXPECT_EQ(GetFavoriteColor(), object.color);
        EXPECT_DOUBLE_EQ(0.25, object.width);
    }
}

TEST_F(CreateTest, RandomColoursAreDrawnPerLoop)
{
    g_Settings->m_ColorMode = kColorRandom;
    g_Settings->m_GroupPolylines = 1;
    SearchSquareInSquare();
    CreateAllOnWorker(*m_Engine);
    const std::vector<OutputObject> made = NewObjects(m_Before);
    ASSERT_EQ(3u, made.size());
    const std::vector<AcDbObjectId> group = Groups().at(0);
    AcCmColor grouped[2];
    int n = 0;
    for (const OutputObject& object : made)
    {
        EXPECT_TRUE(object.color.isByColor());
        if (object.id == group[0] || object.id == group[1])
            grouped[n++] = object.color;
    }
    ASSERT_EQ(2, n);
    EXPECT_EQ(grouped[0], grouped[1]) << "one loop's objects share one colour";
}

// The colours are the generator's draws, three per loop in the order BUILD
// ALL takes the loops (last first), the first draw going to blue: the same
// run seeded with the same second gives exactly these.
TEST_F(CreateTest, RandomColoursAreThreeDrawsPerLoopInOrder)
{
    g_Settings->m_ColorMode = kColorRandom;
    g_Settings->m_GroupPolylines = 1;
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        FreshDrawing();
        SearchSquareInSquare();
        const bool outerFirst = m_Engine->m_Loops.back().m_Area > 50.0;
        const std::time_t before = std::time(nullptr);
        CreateAllOnWorker(*m_Engine);
        const std::time_t after = std::time(nullptr);
        // The seed is the time in seconds: a run across a second tells nothing.
        if (before != after)
            continue;
        boost::random::mt19937 generator(static_cast<uint32_t>(before));
        boost::random::uniform_int_distribution<int> draw(0, 255);
        AcCmColor expected[2];
        for (AcCmColor& color : expected)
        {
            const int d1 = draw(generator), d2 = draw(generator), d3 = draw(generator);
            color.setRGB(Adesk::UInt8(d3), Adesk::UInt8(d2), Adesk::UInt8(d1));
        }
        ASSERT_NE(expected[0], expected[1]);
        const std::vector<OutputObject> made = NewObjects(m_Before);
        ASSERT_EQ(3u, made.size());
        // The outer loop's outline and island outline are grouped, the inner
        // loop's outline is alone.
        const std::vector<AcDbObjectId> group = Groups().at(0);
        for (const OutputObject& object : made)
        {
            const bool ofOuterLoop =
                std::find(group.begin(), group.end(), object.id) != group.end();
            const AcCmColor& want = expected[ofOuterLoop == outerFirst ? 0 : 1];
            EXPECT_EQ(want.red(), object.color.red());
            EXPECT_EQ(want.green(), object.color.green());
            EXPECT_EQ(want.blue(), object.color.blue());
        }
        return;
    }
    FAIL() << "every run crossed a second";
}

TEST_F(CreateTest, BuildAllAfterAPickMakesOnlyTheOtherLoops)
{
    SearchSquareInSquare();
    Pick({L"5,5"});
    EXPECT_EQ(1u, NewObjects(m_Before).size());
    EXPECT_EQ(kDivFound, m_Engine->m_State);
    EXPECT_EQ(2u, m_Engine->m_Loops.size()) << "picking keeps its loops";

    CreateAllOnWorker(*m_Engine);
    EXPECT_TRUE(m_Engine->m_Loops.empty());
    const std::vector<OutputObject> made = NewObjects(m_Before);
    ASSERT_EQ(3u, made.size());
    const std::vector<double> areas = SortedAreas(made);
    EXPECT_NEAR(4.0, areas[0], 1e-9);
    EXPECT_NEAR(4.0, areas[1], 1e-9);
    EXPECT_NEAR(100.0, areas[2], 1e-9);
}

TEST_F(CreateTest, PickReportsByWhereThePointLies)
{
    const std::string noBoundary = Narrow(GetAppMessageText(kMsgNoBoundary));
    const std::string exists = Narrow(GetAppMessageText(kMsgPolylineExists));
    const std::string created = Narrow(GetAppMessageText(kMsgPolylineCreated));
    const std::string area = Narrow(GetAppMessageText(kMsgArea));
    const std::string islands = Narrow(GetAppMessageText(kMsgIslandCount));
    SearchSquareInSquare();

    // On the outer outline, and outside everything: no loop strictly contains it.
    std::string out = Pick({L"0,5", L"20,20"});
    EXPECT_EQ(2, CountOf(out, noBoundary)) << out;
    EXPECT_TRUE(NewObjects(m_Before).empty());

    // Inside the island picks the island; in the ring picks the outer loop.
    out = Pick({L"5,5"});
    EXPECT_NE(std::string::npos, out.find(area + " 4.000000")) << out;
    EXPECT_NE(std::string::npos, out.find(islands + " 0")) << out;
    out = Pick({L"1,1"});
    EXPECT_NE(std::string::npos, out.find(created)) << out;
    EXPECT_NE(std::string::npos, out.find(area + " 96.000000")) << out;
    EXPECT_NE(std::string::npos, out.find(islands + " 1")) << out;
    EXPECT_EQ(3u, NewObjects(m_Before).size());
    EXPECT_EQ(1u, Groups().size());

    // The same loops again: nothing new.
    out = Pick({L"1,1", L"5.5,5.5"});
    EXPECT_EQ(2, CountOf(out, exists)) << out;
    EXPECT_EQ(3u, NewObjects(m_Before).size());
    EXPECT_EQ(kDivFound, m_Engine->m_State);
}

TEST_F(CreateTest, PickWithHatchOutputCountsTheHatchLoops)
{
    g_Settings->m_OutputKind = kOutputSolidFill;
    AddSquare(0, 0, 10);
    AddSquare(1, 1, 2);
    AddSquare(6, 6, 2);
    m_Before = EntitiesOf(ModelSpaceId());
    m_Engine.reset(new CDivData);
    SelectAll(*m_Engine);
    FindOnWorker(*m_Engine);
    const std::string out = Pick({L"5,5", L"5,5"});
    EXPECT_NE(std::string::npos, out.find(Narrow(GetAppMessageText(kMsgSolidCreated)))) << out;
    EXPECT_NE(std::string::npos, out.find(Narrow(GetAppMessageText(kMsgIslandCount)) + " 2"))
        << out;
    EXPECT_NE(std::string::npos, out.find(Narrow(GetAppMessageText(kMsgSolidExists)))) << out;
    const std::vector<OutputObject> made = NewObjects(m_Before);
    ASSERT_EQ(1u, made.size());
    EXPECT_EQ(3, made[0].loops);
    EXPECT_NEAR(92.0, made[0].area, 1e-9);
}

TEST_F(CreateTest, PickingRestoresSnapAndObjectSnap)
{
    struct Case
    {
        short snap;
        short osnap;
    } cases[] = {{1, 37}, {0, 4133}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.snap);
        resbuf value;
        value.rbnext = nullptr;
        value.restype = RTSHORT;
        value.resval.rint = c.snap;
        ASSERT_EQ(RTNORM, acedSetVar(_T("SNAPMODE"), &value));
        value.resval.rint = c.osnap;
        ASSERT_EQ(RTNORM, acedSetVar(_T("OSMODE"), &value));
        FreshDrawing();
        SearchSquareInSquare();
        Pick({L"5,5"});
        resbuf after;
        ASSERT_EQ(RTNORM, acedGetVar(_T("SNAPMODE"), &after));
        EXPECT_EQ(c.snap, after.resval.rint);
        ASSERT_EQ(RTNORM, acedGetVar(_T("OSMODE"), &after));
        EXPECT_EQ(c.osnap, after.resval.rint);
    }
}

TEST_F(CreateTest, PickingKeepsTheLoopMarkedCreated)
{
    AddSquare(0, 0, 10);
    m_Engine.reset(new CDivData);
    SelectAll(*m_Engine);
    FindOnWorker(*m_Engine);
    Pick({L"5,5"});
    // The loop stays in the list, marked created.
    EXPECT_EQ(kDivFound, m_Engine->m_State);
    ASSERT_EQ(1u, m_Engine->m_Loops.size());
    EXPECT_TRUE(m_Engine->m_Loops.front().m_Created);
}

// BUILD ALL makes its objects on several threads in batches of loops: a grid
// of more loops than one batch holds, with circles for groups and some loops
// already picked, gives on five threads the objects one thread gives, in the
// same order and groups, one object for every outline of a loop not picked.
TEST_F(CreateTest, BuildAllOnSeveralThreadsMakesWhatOneThreadMakes)
{
    struct Made
    {
        std::vector<OutputObject> objects;
        std::vector<std::vector<size_t>> groups; // positions in objects
        size_t expected = 0; // outlines and island outlines of the loops not picked
    };
    const int cells = 91; // 8,281 cells, more than one batch
    auto run = [&](const char* threads)
    {
        setenv("TOLVANE_THREADS", threads, 1);
        FreshDrawing();
        for (int i = 0; i <= cells; ++i)
        {
            Append(NewLine(0, i, cells, i));
            Append(NewLine(i, 0, i, cells));
        }
        for (int i = 0; i < cells; i += 7)
            Append(new AcDbCircle(AcGePoint3d(i + 0.5, i + 0.5, 0), AcGeVector3d::kZAxis, 0.25));
        m_Before = EntitiesOf(ModelSpaceId());
        m_Engine.reset(new CDivData);
        SelectAll(*m_Engine);
        FindOnWorker(*m_Engine);
        Made made;
        int index = 0;
        for (CQndClosedLoop& loop : m_Engine->m_Loops)
        {
            if (index++ % 97 == 0)
                loop.m_Created = true;
            else
            {
                ++made.expected;
                for (const VertexList& island : loop.m_IslandOutlines)
                    made.expected += island.empty() ? 0 : 1;
            }
        }
        CreateAllOnWorker(*m_Engine);
        unsetenv("TOLVANE_THREADS");
        made.objects = NewObjects(m_Before);
        for (const std::vector<AcDbObjectId>& group : Groups())
        {
            made.groups.push_back(std::vector<size_t>());
            for (const AcDbObjectId& id : group)
                for (size_t i = 0; i < made.objects.size(); ++i)
                    if (made.objects[i].id == id)
                        made.groups.back().push_back(i);
        }
        return made;
    };
    g_Settings->m_ColorMode = kColorFavorite;
    g_Settings->m_GroupPolylines = 1;
    const Made one = run("1");
    const Made five = run("5");
    EXPECT_GT(one.objects.size(), 8192u);
    EXPECT_EQ(one.objects.size(), one.expected);
    ASSERT_EQ(one.objects.size(), five.objects.size());
    for (size_t i = 0; i < one.objects.size(); ++i)
    {
        const OutputObject& a = one.objects[i];
        const OutputObject& b = five.objects[i];
        ASSERT_EQ(a.vertices, b.vertices) << "object " << i;
        ASSERT_EQ(a.bulges, b.bulges) << "object " << i;
    }
    EXPECT_FALSE(one.groups.empty());
    EXPECT_EQ(one.groups, five.groups);
}

// Random colours on several threads are still three draws per loop in the
// order the loops are taken: in a grid without islands every loop not picked
// gives one polyline, appended in that order.
TEST_F(CreateTest, RandomColoursOnSeveralThreadsFollowTheLoopOrder)
{
    g_Settings->m_ColorMode = kColorRandom;
    const int cells = 24; // 576 loops, chunks on every thread
    for (int i = 0; i <= cells; ++i)
    {
        Append(NewLine(0, i, cells, i));
        Append(NewLine(i, 0, i, cells));
    }
    m_Before = EntitiesOf(ModelSpaceId());
    m_Engine.reset(new CDivData);
    SelectAll(*m_Engine);
    FindOnWorker(*m_Engine);
    ASSERT_EQ(size_t(cells * cells), m_Engine->m_Loops.size());
    size_t pending = 0;
    int index = 0;
    for (CQndClosedLoop& loop : m_Engine->m_Loops)
    {
        loop.m_Created = index++ % 7 == 3;
        pending += loop.m_Created ? 0 : 1;
    }
    setenv("TOLVANE_THREADS", "5", 1);
    const std::time_t before = std::time(nullptr);
    CreateAllOnWorker(*m_Engine);
    const std::time_t after = std::time(nullptr);
    unsetenv("TOLVANE_THREADS");
    const std::vector<OutputObject> made = NewObjects(m_Before);
    ASSERT_EQ(pending, made.size());
    // The seed is the time in seconds when the run began: one of the seconds
    // the run spanned gives every object its colour.
    auto drawnWith = [&](std::time_t seed)
    {
        boost::random::mt19937 generator(static_cast<uint32_t>(seed));
        boost::random::uniform_int_distribution<int> draw(0, 255);
        for (size_t i = 0; i < made.size(); ++i)
        {
            const int d1 = draw(generator), d2 = draw(generator), d3 = draw(generator);
            if (made[i].color.red() != d3 || made[i].color.green() != d2 ||
                made[i].color.blue() != d1)
                return false;
        }
        return true;
    };
    bool matched = false;
    for (std::time_t seed = before; seed <= after && !matched; ++seed)
        matched = drawnWith(seed);
    EXPECT_TRUE(matched) << "the colours are not the seed's draws in loop order";
}
