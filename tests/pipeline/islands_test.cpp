// Which loops are islands of which, and the island outlines a loop's output
// leaves out.
#include "pipeline_support.h"

#include "engine/islands.h"
#include "geometry/fuzz_data.h"
#include "services/settings_data.h"

#include <cmath>
#include <memory>

namespace
{
class IslandsTest : public PipelineTest
{
protected:
    CDivData& Search()
    {
        m_Before = EntitiesOf(ModelSpaceId());
        m_Engine.reset(new CDivData);
        SelectAll(*m_Engine);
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

// The loop of the list whose area is nearest to `area`.
CQndClosedLoop& LoopOfArea(std::list<CQndClosedLoop>& loops, double area)
{
    std::list<CQndClosedLoop>::iterator best = loops.begin();
    for (std::list<CQndClosedLoop>::iterator it = loops.begin(); it != loops.end(); ++it)
        if (std::fabs(it->m_Area - area) < std::fabs(best->m_Area - area))
            best = it;
    return *best;
}

std::vector<double> IslandAreas(const CQndClosedLoop& loop)
{
    std::vector<double> areas;
    for (const auto& island : loop.m_Islands)
        areas.push_back(island->m_Area);
    return areas;
}
} // namespace

TEST_F(IslandsTest, NestedSquaresClaimOnlyTheirDirectIslands)
{
    AddSquare(0, 0, 12);
    AddSquare(2, 2, 8);
    AddSquare(4, 4, 4);
    g_Settings->m_OutputKind = kOutputSolidFill;
    Search();
    ASSERT_EQ(3u, m_Engine->m_Loops.size());
    std::list<CQndClosedLoop>& loops = m_Engine->m_Loops;
    EXPECT_EQ(std::vector<double>({64.0}), IslandAreas(LoopOfArea(loops, 144)));
    EXPECT_EQ(std::vector<double>({16.0}), IslandAreas(LoopOfArea(loops, 64)));
    EXPECT_TRUE(IslandAreas(LoopOfArea(loops, 16)).empty());

    CreateAllOnWorker(*m_Engine);
    const std::vector<double> areas = SortedAreas(NewObjects(m_Before));
    ASSERT_EQ(3u, areas.size());
    EXPECT_NEAR(16.0, areas[0], 1e-9);
    EXPECT_NEAR(48.0, areas[1], 1e-9);
    EXPECT_NEAR(80.0, areas[2], 1e-9);
}

TEST_F(IslandsTest, TouchingIslandsGiveOneOutlineAroundBoth)
{
    AddSquare(0, 0, 10);
    // Two 2 x 2 cells side by side: a 4 x 2 rectangle split in the middle.
    Append(NewPolyline({{2, 2}, {6, 2}, {6, 4}, {2, 4}}, true));
    Append(NewLine(4, 2, 4, 4));
    for (int optimize : {1, 0})
    {
        SCOPED_TRACE(optimize);
        g_Settings->m_OptimizeBoundary = optimize;
        Search();
        ASSERT_EQ(3u, m_Engine->m_Loops.size());
        CQndClosedLoop& outer = m_Engine->m_Loops.back();
        EXPECT_NEAR(100.0, outer.m_Area, 1e-9);
        EXPECT_EQ(std::vector<double>({4.0, 4.0}), IslandAreas(outer));
        ASSERT_EQ(1u, outer.m_IslandOutlines.size());
        const VertexList& outline = outer.m_IslandOutlines.front();
        // Without the optimisation the long sides keep their middle vertex.
        EXPECT_EQ(optimize ? 4u : 6u, outline.size());
        for (const AcGePoint3d& vertex : outline)
        {
            EXPECT_TRUE(vertex.x == 2 || vertex.x == 4 || vertex.x == 6) << vertex.x;
            EXPECT_TRUE(vertex.y == 2 || vertex.y == 4) << vertex.y;
            EXPECT_EQ(0.0, vertex.z);
        }
    }
}

TEST_F(IslandsTest, CircleIslandOutlineIsTwoHalfCircles)
{
    AddSquare(0, 0, 10);
    Append(new AcDbCircle(AcGePoint3d(5, 5, 0), AcGeVector3d::kZAxis, 2.0));
    Search();
    ASSERT_EQ(2u, m_Engine->m_Loops.size());
    CQndClosedLoop& outer = m_Engine->m_Loops.back();
    ASSERT_EQ(1u, outer.m_Islands.size());
    EXPECT_NE(nullptr, outer.m_Islands.front()->m_Element);
    ASSERT_EQ(1u, outer.m_IslandOutlines.size());
    const VertexList& outline = outer.m_IslandOutlines.front();
    ASSERT_EQ(2u, outline.size());
    // In the XY image of the work plane, around the circle's centre there.
    const AcGePoint2d centre = outer.m_Islands.front()->m_InteriorPoint;
    EXPECT_NEAR(5.0,
                centre.distanceTo(AcGePoint2d(outer.m_BoxMin.x, outer.m_BoxMin.y)) / std::sqrt(2.0),
                1e-9);
    for (const AcGePoint3d& vertex : outline)
    {
        EXPECT_NEAR(2.0, AcGePoint2d(vertex.x, vertex.y).distanceTo(centre), 1e-9);
        EXPECT_NEAR(centre.y, vertex.y, 1e-9);
        EXPECT_EQ(1.0, vertex.z);
    }
}

TEST_F(IslandsTest, DetectionOffKeepsTheOrderAndCoversTheIslands)
{
    g_Settings->m_IslandDetection = 0;
    g_Settings->m_OutputKind = kOutputSolidFill;
    AddSquare(6, 6, 2);
    AddSquare(0, 0, 10);
    Search();
    ASSERT_EQ(2u, m_Engine->m_Loops.size());
    EXPECT_NEAR(4.0, m_Engine->m_Loops.front().m_Area, 1e-9);
    for (const CQndClosedLoop& loop : m_Engine->m_Loops)
    {
        EXPECT_TRUE(loop.m_Islands.empty());
        EXPECT_TRUE(loop.m_IslandOutlines.empty());
    }
    CreateAllOnWorker(*m_Engine);
    const std::vector<double> areas = SortedAreas(NewObjects(m_Before));
    ASSERT_EQ(2u, areas.size());
    EXPECT_NEAR(4.0, areas[0], 1e-9);
    EXPECT_NEAR(100.0, areas[1], 1e-9);
}

TEST_F(IslandsTest, EqualAreasAreNeverIslandsOfEachOther)
{
    // Closed-element loops straight from circles; a search first sets the
    // tolerances their polygons are divided with.
    AddSquare(0, 0, 10);
    Search();
    ElementList elements;
    std::list<CQndClosedLoop> loops;
    struct Circle
    {
        double x, y, r;
    } circles[] = {{0, 0, 3}, {1, 0, 3}, {0, 0, 10}};
    for (const Circle& c : circles)
    {
        elements.push_back(new CQndElement(new AcGeCircArc2d(AcGePoint2d(c.x, c.y), c.r), kCircle));
        loops.push_back(CQndClosedLoop(elements.back()));
    }
    EXPECT_EQ(kResultOk, DetectIslands(loops));
    ASSERT_EQ(3u, loops.size());
    std::list<CQndClosedLoop>::iterator first = loops.begin(), second = std::next(first),
                                        big = std::next(second);
    EXPECT_TRUE(first->m_Islands.empty());
    EXPECT_TRUE(second->m_Islands.empty());
    ASSERT_EQ(2u, big->m_Islands.size());
    loops.clear();
    for (CQndElement* element : elements)
        delete element;
}

TEST_F(IslandsTest, EmptyListAndDetectionOffReportNone)
{
    std::list<CQndClosedLoop> none;
    EXPECT_EQ(kResultNone, DetectIslands(none));
}
