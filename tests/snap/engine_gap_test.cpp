// Gap bridging seen from the engine: drawings whose curves stop short of
// each other, searched with the automatic and the custom tolerance.
#include "../engine/engine_support.h"

#include "floor_plan.h"
#include "geometry/convex_hull.h"
#include "services/cancel_poll.h"
#include "services/settings_data.h"

#include <algorithm>
#include <memory>

namespace
{

class EngineGapTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_NE(nullptr, g_Settings);
        g_Settings->m_ToleranceMode = kToleranceAuto;
        g_Settings->m_IslandDetection = 1;
        g_Settings->m_OptimizeBoundary = 0;
        g_AbortRequested = false;
    }

    // Selects everything, searches, and returns the loops' areas, ascending.
    std::vector<double> Search()
    {
        std::unique_ptr<CDivData> engine(new CDivData);
        Answer({L"ALL", L""});
        engine->SelectObjects();
        engine->FindBoundaries();
        TakeWarnings();
        EXPECT_TRUE(g_HullMap.empty());
        std::vector<double> areas;
        for (const CQndClosedLoop& loop : engine->m_Loops)
            areas.push_back(loop.m_Area);
        std::sort(areas.begin(), areas.end());
        return areas;
    }

    static void AddFloorPlan(int rows, int columns, double gap)
    {
        for (const Wall& wall : FloorPlanWalls(rows, columns, kRoom, gap))
            Append(NewLine(wall.first.x, wall.first.y, wall.second.x, wall.second.y));
    }

    // Rooms are the loops larger than a hull's own small outline.
    static std::vector<double> Rooms(const std::vector<double>& areas)
    {
        std::vector<double> rooms;
        for (double area : areas)
            if (area > 1.0)
                rooms.push_back(area);
        return rooms;
    }

    static constexpr double kRoom = 10.0;
};

// Each side stops 0.03 (0.03 % of the long side) short of the next corner;
// the automatic tolerance is the longest length / 1800, about 0.0555.
TEST_F(EngineGapTest, RectangleWithCornersMissingIsOneLoop)
{
    const double d = 0.03;
    Append(NewLine(0, 0, 100 - d, 0));
    Append(NewLine(100, 0, 100, 50 - d));
    Append(NewLine(100, 50, d, 50));
    Append(NewLine(0, 50, 0, d));
    const std::vector<double> areas = Search();
    ASSERT_EQ(1u, areas.size());
    EXPECT_NEAR(5000.0, areas[0], 1e-6);
}

TEST_F(EngineGapTest, WallsShortOfEachOtherWithinTheToleranceGiveEveryRoom)
{
    // Walls of length ~10: the automatic tolerance is ~0.00555; neighbouring
    // ends at a corner lie 0.003 * sqrt(2) apart.
    AddFloorPlan(3, 4, 0.003);
    const std::vector<double> rooms = Rooms(Search());
    ASSERT_EQ(12u, rooms.size());
    for (double area : rooms)
        EXPECT_NEAR(kRoom * kRoom, area, 1e-3);
}

TEST_F(EngineGapTest, WallsShortOfEachOtherBeyondTheToleranceGiveNoRoom)
{
    AddFloorPlan(3, 4, 0.01);
    EXPECT_TRUE(Search().empty());
}

TEST_F(EngineGapTest, CustomToleranceClosesGapsUpToItsValue)
{
    struct Case
    {
        double tolerance;
        size_t rooms;
    };
    // Neighbouring ends at a corner lie 0.01 * sqrt(2) = 0.01414 apart.
    for (const Case& c : {Case{0.02, 6}, Case{0.0142, 6}, Case{0.014, 0}})
    {
        g_Settings->m_ToleranceMode = kToleranceCustom;
        g_Settings->m_CustomTolerance = c.tolerance;
        AddFloorPlan(2, 3, 0.01);
        const std::vector<double> rooms = Rooms(Search());
        EXPECT_EQ(c.rooms, rooms.size()) << c.tolerance;
        for (double area : rooms)
            EXPECT_NEAR(kRoom * kRoom, area, 1e-3) << c.tolerance;
        // A fresh drawing for the next value.
        m_Drawing.reset();
        m_Drawing.reset(new tolvane_test::DrawingBuilder);
        m_Db = m_Drawing->db();
    }
}

} // namespace
