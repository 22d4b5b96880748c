// The search on drawings built through the host: the plane vote and its
// tie-break, turned-over normals, tilted and parallel planes, curves left out,
// the order of the loops and a selection without closed area.
#include "pipeline_support.h"

#include "engine/work_plane.h"
#include "services/message_ids.h"
#include "services/settings_data.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
class SearchTest : public PipelineTest
{
protected:
    CDivData& Search()
    {
        m_Before = EntitiesOf(ModelSpaceId());
        m_Engine.reset(new CDivData);
        SelectAll(*m_Engine);
        EXPECT_EQ(kDivSelected, m_Engine->m_State);
        FindOnWorker(*m_Engine);
        return *m_Engine;
    }

    void TearDown() override
    {
        m_Engine.reset();
        PipelineTest::TearDown();
    }

    std::vector<AcDbObjectId> m_Before;
    std::unique_ptr<CDivData> m_Engine;
};

AcDbCircle* NewCircle(const AcGePoint3d& centre, const AcGeVector3d& normal, double radius)
{
    return new AcDbCircle(centre, normal.normal(), radius);
}

std::vector<double> LoopAreas(const CDivData& engine)
{
    std::vector<double> areas;
    for (const CQndClosedLoop& loop : engine.m_Loops)
        areas.push_back(loop.m_Area);
    return areas;
}
} // namespace

TEST_F(SearchTest, EqualVotesGoToThePlaneFoundLast)
{
    // Arcs and circles are voted first in reverse map order (ascending source
    // id), so of two lone circles the one first in map order is voted last and
    // wins the tie.
    const AcGeVector3d normals[2] = {AcGeVector3d(0, 0, 1), AcGeVector3d(0, 1, 1).normal()};
    for (int order = 0; order < 2; ++order)
    {
        SCOPED_TRACE(order);
        m_Engine.reset();
        m_Drawing.reset();
        m_Drawing.reset(new tolvane_test::DrawingBuilder);
        const AcGeVector3d& first = normals[order];
        const AcGeVector3d& second = normals[1 - order];
        const AcDbObjectId a = Append(NewCircle(AcGePoint3d(0, 0, 0), first, 1.0));
        // Apart in height too, so neither circle's sample points lie on the other's plane.
        const AcDbObjectId b = Append(NewCircle(AcGePoint3d(10, 0, 5), second, 1.0));
        const AcGeVector3d& winner = a < b ? first : second;
        Search();
        EXPECT_TRUE(m_Engine->m_WorkPlane.normal().isEqualTo(winner));
        EXPECT_TRUE(g_WorkPlane.normal().isEqualTo(winner));
        // The loser is projected onto the winner's plane: both still make loops.
        EXPECT_EQ(2u, m_Engine->m_Loops.size());
    }
}

TEST_F(SearchTest, MostCurvesWinTheVoteAndEachCurveCountsOnce)
{
    // Circles on a plane T through the X axis are voted first, then lines in
    // the XY plane. A line along the X axis lies on both planes; it counts for
    // T, whose round claims it first, and no more for XY.
    const AcGeVector3d tNormal = AcGeVector3d(0, -1, 1).normal();
    const AcGeVector3d xyNormal(0, 0, 1);
    struct Case
    {
        const char* name;
        int circles;
        int lines;       // sides of the triangle below the X axis, at most 3
        bool sharedLine; // the line along the X axis as well
        bool tWins;
    } cases[] = {{"more lines", 2, 3, false, false},
                 {"more circles", 3, 2, false, true},
                 {"tie goes to the later round", 2, 2, false, false},
                 {"shared line counted by T only", 2, 2, true, true}};
    const AcGePoint3d corners[3] = {AcGePoint3d(0, -2, 0), AcGePoint3d(10, -2, 0),
                                    AcGePoint3d(5, -10, 0)};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Engine.reset();
        m_Drawing.reset();
        m_Drawing.reset(new tolvane_test::DrawingBuilder);
        // Centres (x, y, y) lie on T.
        for (int i = 0; i < c.circles; ++i)
            Append(NewCircle(AcGePoint3d(4.0 * i, 4, 4), tNormal, 1.0));
        if (c.sharedLine)
            Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
        for (int i = 0; i < c.lines; ++i)
            Append(new AcDbLine(corners[i], corners[(i + 1) % 3]));
        Search();
        EXPECT_TRUE(m_Engine->m_WorkPlane.normal().isEqualTo(c.tWins ? tNormal : xyNormal));
    }
}

TEST_F(SearchTest, DownwardWorkPlaneIsTurnedOverAndVerticalOneStays)
{
    struct Case
    {
        AcGeVector3d normal, expected;
    } cases[] = {{AcGeVector3d(0, 0, -1), AcGeVector3d(0, 0, 1)},
                 {AcGeVector3d(0, -1, -1), AcGeVector3d(0, 1, 1)},
                 {AcGeVector3d(-1, 0, 0), AcGeVector3d(-1, 0, 0)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.normal.z);
        m_Engine.reset();
        m_Drawing.reset();
        m_Drawing.reset(new tolvane_test::DrawingBuilder);
        Append(NewCircle(AcGePoint3d(1, 2, 3), c.normal, 2.0));
        Search();
        EXPECT_TRUE(m_Engine->m_WorkPlane.normal().isEqualTo(c.expected.normal()));
        ASSERT_EQ(1u, m_Engine->m_Loops.size());
        CreateAllOnWorker(*m_Engine);
        const std::vector<OutputObject> made = NewObjects(m_Before);
        ASSERT_EQ(1u, made.size());
        // The circle's polyline lies where the circle was.
        ASSERT_EQ(2u, made[0].vertices.size());
        for (const AcGePoint3d& vertex : made[0].vertices)
            EXPECT_NEAR(2.0, vertex.distanceTo(AcGePoint3d(1, 2, 3)), 1e-9);
        EXPECT_NEAR(4.0 * kPi, made[0].area, 1e-9);
    }
}

TEST_F(SearchTest, TiltedDrawingComesBackOnItsPlane)
{
    // A 10 x 6 rectangle with a diagonal and a circle beside it, on a plane
    // through (5, -3, 7) tilted 30 degrees about a skew axis. The circle carries
    // the plane; the lines lie on it.
    const AcGeMatrix3d onPlane =
        AcGeMatrix3d::translation(AcGeVector3d(5, -3, 7)) *
        AcGeMatrix3d::rotation(kPi / 6, AcGeVector3d(1, 1, 0).normal(), AcGePoint3d::kOrigin);
    const AcGePoint3d corners[4] = {AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0),
                                    AcGePoint3d(10, 6, 0), AcGePoint3d(0, 6, 0)};
    for (int i = 0; i < 4; ++i)
        Append(new AcDbLine(onPlane * corners[i], onPlane * corners[(i + 1) % 4]));
    Append(new AcDbLine(onPlane * corners[0], onPlane * corners[2]));
    Append(NewCircle(onPlane * AcGePoint3d(20, 0, 0), onPlane * AcGeVector3d::kZAxis, 1.0));
    Search();
    ASSERT_EQ(3u, m_Engine->m_Loops.size());
    CreateAllOnWorker(*m_Engine);

    const std::vector<OutputObject> made = NewObjects(m_Before);
    ASSERT_EQ(3u, made.size());
    const AcGePlane plane(onPlane * AcGePoint3d::kOrigin, onPlane * AcGeVector3d::kZAxis);
    for (const OutputObject& object : made)
    {
        if (object.vertices.size() == 2)
        {
            EXPECT_NEAR(kPi, object.area, 1e-9);
            for (const AcGePoint3d& vertex : object.vertices)
                EXPECT_NEAR(1.0, vertex.distanceTo(onPlane * AcGePoint3d(20, 0, 0)), 1e-9);
            continue;
        }
        EXPECT_NEAR(30.0, object.area, 1e-6);
        EXPECT_TRUE(object.normal.isParallelTo(plane.normal()));
        ASSERT_EQ(3u, object.vertices.size());
        for (const AcGePoint3d& vertex : object.vertices)
        {
            EXPECT_NEAR(0.0, plane.distanceTo(vertex), 1e-6);
            double nearest = 1e9;
            for (const AcGePoint3d& corner : corners)
                nearest = std::min(nearest, vertex.distanceTo(onPlane * corner));
            EXPECT_NEAR(0.0, nearest, 1e-6);
        }
    }
}

TEST_F(SearchTest, CurvesOnAParallelPlaneAreProjected)
{
    // Three sides at elevation 0 carry the vote; the fourth, at 5, closes the
    // square only once projected.
    Append(NewLine(0, 0, 0, 10, 0, 0));
    Append(NewLine(10, 0, 0, 10, 10, 0));
    Append(NewLine(10, 10, 0, 0, 10, 0));
    Append(NewLine(0, 10, 5, 0, 0, 5));
    Search();
    EXPECT_NEAR(0.0, m_Engine->m_WorkPlane.distanceTo(AcGePoint3d::kOrigin), 1e-12);
    ASSERT_EQ(1u, m_Engine->m_Loops.size());
    EXPECT_NEAR(100.0, m_Engine->m_Loops.front().m_Area, 1e-9);
}

TEST_F(SearchTest, NonPlanarSplineTakesNoPart)
{
    AddSquare(0, 0, 10);
    // Its shadow on the square's plane would cross the square twice.
    AcGePoint3dArray points;
    points.append(AcGePoint3d(5, -2, 0));
    points.append(AcGePoint3d(4, 3, 3));
    points.append(AcGePoint3d(6, 7, -3));
    points.append(AcGePoint3d(5, 12, 1));
    Append(new AcDbSpline(3, false, false, false, points, AcGeDoubleArray(), AcGeDoubleArray()));
    Search();
    ASSERT_EQ(1u, m_Engine->m_Loops.size());
    EXPECT_NEAR(100.0, m_Engine->m_Loops.front().m_Area, 1e-9);
}

TEST_F(SearchTest, SelectionWithoutClosedAreaShowsTheMessage)
{
    Append(NewLine(0, 0, 10, 0));
    Append(NewLine(10, 0, 10, 10));
    TakeWarnings();
    Search();
    EXPECT_EQ(kDivEmpty, m_Engine->m_State);
    EXPECT_TRUE(m_Engine->m_Loops.empty());
    EXPECT_TRUE(m_Engine->m_MainMap.empty());
    const std::vector<std::wstring> warnings = TakeWarnings();
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(GetAppMessageText(kMsgNoClosedArea), warnings[0]);
    EXPECT_EQ(L"Closed area was not found!", warnings[0]);
}

TEST_F(SearchTest, LoopsComeSortedByAreaAndTheCurvesAreGone)
{
    // Three cells of different widths side by side, and a lone circle.
    Append(NewLine(0, 0, 6, 0));
    Append(NewLine(0, 1, 6, 1));
    for (double x : {0.0, 3.0, 4.0, 6.0})
        Append(NewLine(x, 0, x, 1));
    Append(NewCircle(AcGePoint3d(20, 0, 0), AcGeVector3d::kZAxis, 0.5));
    Search();
    EXPECT_EQ(kDivFound, m_Engine->m_State);
    EXPECT_TRUE(m_Engine->m_MainMap.empty());
    const std::vector<double> areas = LoopAreas(*m_Engine);
    ASSERT_EQ(4u, areas.size());
    EXPECT_NEAR(0.25 * kPi, areas[0], 0.01);
    EXPECT_NEAR(1.0, areas[1], 1e-9);
    EXPECT_NEAR(2.0, areas[2], 1e-9);
    EXPECT_NEAR(3.0, areas[3], 1e-9);
    for (const CQndElement* element : m_Engine->m_Elements)
        EXPECT_FALSE(element->IsLinked());
    for (const CQndElement* element : m_Engine->m_ClosedElements)
        EXPECT_FALSE(element->IsLinked());
}

TEST_F(SearchTest, CrossingLinesAreCutIntoLoops)
{
    // A tic-tac-toe board inside a square: the inner lines cross each other
    // and end on the square's sides.
    AddSquare(0, 0, 9);
    Append(NewLine(3, 0, 3, 9));
    Append(NewLine(6, 0, 6, 9));
    Append(NewLine(0, 3, 9, 3));
    Append(NewLine(0, 6, 9, 6));
    Search();
    const std::vector<double> areas = LoopAreas(*m_Engine);
    ASSERT_EQ(9u, areas.size());
    for (double area : areas)
        EXPECT_NEAR(9.0, area, 1e-9);
}

TEST_F(SearchTest, StackedCopiesOfEveryLineGiveTheLoopsOfOneCopy)
{
    // The board above with every line drawn several times on top of itself,
    // and a long line across many cells drawn as often: each copy meets
    // every copy of the others, and the loops are those of a single drawing.
    for (int copies : {1, 3, 12})
    {
        SCOPED_TRACE(copies);
        m_Engine.reset();
        m_Drawing.reset();
        m_Drawing.reset(new tolvane_test::DrawingBuilder);
        for (int k = 0; k < copies; ++k)
        {
            AddSquare(0, 0, 9);
            Append(NewLine(3, 0, 3, 9));
            Append(NewLine(6, 0, 6, 9));
            Append(NewLine(0, 3, 9, 3));
            Append(NewLine(0, 6, 9, 6));
            Append(NewLine(0, 1, 9, 1));
        }
        Search();
        std::vector<double> areas = LoopAreas(*m_Engine);
        std::sort(areas.begin(), areas.end());
        const std::vector<double> expected = {3, 3, 3, 6, 6, 6, 9, 9, 9, 9, 9, 9};
        ASSERT_EQ(expected.size(), areas.size());
        for (size_t i = 0; i < areas.size(); ++i)
            EXPECT_NEAR(expected[i], areas[i], 1e-9) << i;
    }
}

TEST_F(SearchTest, SmallGapsAreBridgedByTheTolerance)
{
    // One corner of the square left open by `gap`: closed by the automatic
    // tolerance when small, by a custom one when larger, else no loop.
    struct Case
    {
        double gap;
        int mode;
        double custom;
        size_t loops;
    } cases[] = {{1e-4, kToleranceAuto, 0.0, 1u},
                 {0.5, kToleranceAuto, 0.0, 0u},
                 {0.5, kToleranceCustom, 1.0, 1u}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gap);
        m_Engine.reset();
        m_Drawing.reset();
        m_Drawing.reset(new tolvane_test::DrawingBuilder);
        g_Settings->m_ToleranceMode = ToleranceMode(c.mode);
        g_Settings->m_CustomTolerance = c.custom;
        Append(NewLine(0, 0, 10, 0));
        Append(NewLine(10, 0, 10, 10));
        Append(NewLine(10, 10, 0, 10));
        Append(NewLine(0, 10, 0, c.gap));
        Search();
        ASSERT_EQ(c.loops, m_Engine->m_Loops.size());
        if (c.loops)
        {
            EXPECT_NEAR(100.0, m_Engine->m_Loops.front().m_Area, 10 * c.gap);
        }
    }
}

TEST_F(SearchTest, EmptySelectionFindsNothingAndMakesNoLayer)
{
    g_Settings->m_LayerMode = kLayerFavorite;
    g_Settings->m_FavoriteLayer = L"Never";
    m_Engine.reset(new CDivData);
    TakeWarnings();
    FindOnWorker(*m_Engine);
    EXPECT_EQ(kDivEmpty, m_Engine->m_State);
    EXPECT_TRUE(m_Engine->m_Loops.empty());
    EXPECT_EQ(std::vector<std::wstring>({L"Closed area was not found!"}), TakeWarnings());
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(Acad::eOk, m_Db->getLayerTable(layers, AcDb::kForRead));
    EXPECT_FALSE(layers->has(L"Never"));
    layers->close();
}

TEST_F(SearchTest, SelfCrossingSplineIsSplitIntoItsLobes)
{
    // A clamped cubic whose ends cross over once (x(t) = -x(1 - t)), closed
    // below by a line between its ends: the lobe above the crossing and the
    // region under it.
    AcGePoint3dArray points;
    points.append(AcGePoint3d(-1, 0, 0));
    points.append(AcGePoint3d(2, 2, 0));
    points.append(AcGePoint3d(-2, 2, 0));
    points.append(AcGePoint3d(1, 0, 0));
    AcGeDoubleArray knots;
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0})
        knots.append(k);
    Append(new AcDbSpline(3, false, false, false, points, knots, AcGeDoubleArray()));
    Append(NewLine(-1, 0, 1, 0));
    for (int search = 0; search < 2; ++search)
    {
        SCOPED_TRACE(search);
        Search();
        EXPECT_EQ(2u, m_Engine->m_Loops.size());
        EXPECT_TRUE(m_Engine->m_MainMap.empty());
        for (const CQndClosedLoop& loop : m_Engine->m_Loops)
            EXPECT_GT(loop.m_Area, 0.1);
    }
}
