// Only the areas the drawing encloses, exactly where it encloses them: gaps
// bridged at junctions make no areas of their own, crossings closer than the
// tolerance meet at one node that still separates its faces, and the
// optimised outline never leaves the drawn lines.
#include "../snap/floor_plan.h"
#include "pipeline_support.h"

#include "services/settings_data.h"

#include <cmath>
#include <memory>
#include <random>

namespace
{
class DrawnAreasTest : public PipelineTest
{
protected:
    void TearDown() override
    {
        m_Engine.reset();
        PipelineTest::TearDown();
    }

    // Searches everything and builds every loop: the polylines' areas.
    std::vector<double> SearchAndBuild()
    {
        m_Before = EntitiesOf(ModelSpaceId());
        m_Engine.reset(new CDivData);
        SelectAll(*m_Engine);
        FindOnWorker(*m_Engine);
        m_Loops = m_Engine->m_Loops.size();
        CreateAllOnWorker(*m_Engine);
        TakeWarnings();
        return SortedAreas(NewObjects(m_Before));
    }

    static void AddPolygon(const std::vector<AcGePoint2d>& points)
    {
        for (size_t i = 0; i < points.size(); ++i)
        {
            const AcGePoint2d& a = points[i];
            const AcGePoint2d& b = points[(i + 1) % points.size()];
            Append(NewLine(a.x, a.y, b.x, b.y));
        }
    }

    std::unique_ptr<CDivData> m_Engine;
    std::vector<AcDbObjectId> m_Before;
    size_t m_Loops = 0;
};

TEST_F(DrawnAreasTest, WallsStoppingShortOfTheirJunctionsGiveExactlyTheRooms)
{
    g_Settings->m_IslandDetection = 0;
    // Five by four rooms of side 10; every wall stops 0.001 short of its
    // junctions, well within the automatic tolerance of about 0.0055.
    for (const Wall& wall : FloorPlanWalls(4, 5, 10.0, 0.001))
        Append(NewLine(wall.first.x, wall.first.y, wall.second.x, wall.second.y));
    const std::vector<double> areas = SearchAndBuild();
    EXPECT_EQ(20u, m_Loops);
    ASSERT_EQ(20u, areas.size());
    for (double area : areas)
        EXPECT_NEAR(100.0, area, 0.05);
}

TEST_F(DrawnAreasTest, NearlyConcurrentLinesInASquareGiveOneLoopPerWedge)
{
    g_Settings->m_IslandDetection = 0;
    g_Settings->m_ToleranceMode = kToleranceCustom;
    g_Settings->m_CustomTolerance = 1e-6;
    // Thirty lines through points spread by about 1e-9 around the centre of
    // a square of side 100, sticking out of it.
    AddPolygon(
        {AcGePoint2d(0, 0), AcGePoint2d(100, 0), AcGePoint2d(100, 100), AcGePoint2d(0, 100)});
    std::mt19937 random(7);
    std::uniform_real_distribution<double> offset(-1e-9, 1e-9);
    const int count = 30;
    for (int i = 0; i < count; ++i)
    {
        const double angle = kPi * (i + 0.5) / count;
        const double cx = 50 + offset(random), cy = 50 + offset(random);
        const double dx = 75 * std::cos(angle), dy = 75 * std::sin(angle);
        Append(NewLine(cx - dx, cy - dy, cx + dx, cy + dy));
    }
    const std::vector<double> areas = SearchAndBuild();
    ASSERT_EQ(60u, areas.size());
    double total = 0.0;
    for (double area : areas)
    {
        // A wedge of the square between two neighbouring lines is at most
        // a sixtieth of it times the widest corner ratio; two wedges joined
        // at the centre would be at least twice the smallest.
        EXPECT_GT(area, 100.0);
        EXPECT_LT(area, 300.0);
        total += area;
    }
    EXPECT_NEAR(10000.0, total, 1e-3);
}

TEST_F(DrawnAreasTest, OptimisedOutlineKeepsTheDrawnArea)
{
    struct Case
    {
        const char* name;
        std::vector<AcGePoint2d> corners;
        double area;
    };
    const std::vector<Case> cases = {
        {"quadrilateral with a flat corner",
         {AcGePoint2d(0, 0), AcGePoint2d(100, 0), AcGePoint2d(200, 1), AcGePoint2d(100, 50)},
         5000.0},
        {"thin quadrilateral",
         {AcGePoint2d(0, 0), AcGePoint2d(50, 0.1), AcGePoint2d(100, 0), AcGePoint2d(50, 0.3)},
         10.0},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(1, g_Settings->m_OptimizeBoundary);
        AddPolygon(c.corners);
        const std::vector<double> areas = SearchAndBuild();
        ASSERT_EQ(1u, areas.size()) << c.name;
        EXPECT_NEAR(c.area, areas[0], 1e-6 * c.area) << c.name;
        m_Engine.reset();
        m_Drawing.reset();
        m_Drawing.reset(new tolvane_test::DrawingBuilder);
        m_Db = m_Drawing->db();
    }
}

TEST_F(DrawnAreasTest, OptimisedOutlineDropsTheJointsOfACollinearSide)
{
    // The bottom side of a square drawn as five collinear pieces.
    for (int i = 0; i < 5; ++i)
        Append(NewLine(2.0 * i, 0, 2.0 * (i + 1), 0));
    Append(NewLine(10, 0, 10, 10));
    Append(NewLine(10, 10, 0, 10));
    Append(NewLine(0, 10, 0, 0));
    m_Before = EntitiesOf(ModelSpaceId());
    m_Engine.reset(new CDivData);
    SelectAll(*m_Engine);
    FindOnWorker(*m_Engine);
    CreateAllOnWorker(*m_Engine);
    const std::vector<OutputObject> objects = NewObjects(m_Before);
    ASSERT_EQ(1u, objects.size());
    EXPECT_NEAR(100.0, objects[0].area, 1e-9);
    EXPECT_EQ(4u, objects[0].vertices.size());
}

} // namespace
