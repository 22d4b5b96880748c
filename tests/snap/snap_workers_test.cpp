// The neighbour look-ups of the snap-and-clean stage run on several workers:
// whatever their number, the stage leaves the same list, and fix points and
// twins far more numerous than one block of look-ups are marked as the rule
// says, across every block and chunk border.
#include "snap_support.h"

#include "floor_plan.h"
#include "geometry/duplicate_removal.h"
#include "geometry/fix_point.h"
#include "geometry/snap_and_clean.h"
#include "geometry/convex_hull.h"
#include "support/worker_count.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// One element of a result: type, exact ends, bridge flag and id counted from
// the first id of its run.
typedef std::tuple<int, double, double, double, double, bool, int32_t> ElementRow;

class SnapWorkersTest : public SnapTest
{
protected:
    // A plan of rooms whose walls stop short of the corners (rings and
    // chains), with twins (some reversed, some bridges), point elements on
    // and off corners and walls cutting through corner rings. Over 65,536 fix
    // points, so that the look-ups take more than one block.
    static void BuildPlan(Elements& elements)
    {
        const std::vector<Wall> walls = FloorPlanWalls(130, 130, 1.0, 0.003);
        for (size_t i = 0; i < walls.size(); ++i)
        {
            const Wall& wall = walls[i];
            elements.Line(wall.first, wall.second);
            if (i % 7 == 0)
                elements.Line(wall.second, wall.first);
            if (i % 11 == 0)
                elements.Line(wall.first, wall.second)->m_Bridge = true;
            if (i % 13 == 0)
                elements.Point(wall.first.x, wall.first.y);
            if (i % 17 == 0)
                elements.Point(wall.second.x + 0.004, wall.second.y);
        }
        for (int k = 1; k < 130; k += 9)
            elements.Line(k - 0.0005, 0.5, k - 0.0005, 1.5);
    }

    std::vector<ElementRow> SnapPlan(int threads)
    {
        WorkerCount variable(threads);
        Elements elements;
        const int32_t base = g_ElementCounter;
        BuildPlan(elements);
        EXPECT_EQ(100, SnapAndCleanElements(elements.m_List));
        return RowsOf(elements.m_List, base);
    }

    // The list as rows, ids counted from base.
    static std::vector<ElementRow> RowsOf(const ElementList& list, int32_t base)
    {
        std::vector<ElementRow> rows;
        rows.reserve(list.size());
        for (const CQndElement* element : list)
        {
            const AcGePoint2d s = element->GetStartPoint();
            const AcGePoint2d e = element->GetEndPoint();
            rows.push_back(ElementRow(element->m_Type, s.x, s.y, e.x, e.y, element->m_Bridge,
                                      element->m_Id - base));
        }
        return rows;
    }
};

TEST_F(SnapWorkersTest, StageLeavesTheSameListForAnyNumberOfWorkers)
{
    const std::vector<ElementRow> one = SnapPlan(1);
    // The stage did its work on the plan: corner outlines were added and no
    // point element is left.
    size_t bridges = 0;
    size_t points = 0;
    for (const ElementRow& row : one)
    {
        bridges += std::get<5>(row) ? 1 : 0;
        points += std::get<0>(row) == kPoint ? 1 : 0;
    }
    EXPECT_GT(bridges, 4u * 128u * 128u);
    EXPECT_EQ(0u, points);
    for (int threads : {3, 8})
        EXPECT_TRUE(one == SnapPlan(threads)) << threads << " workers";
}

// Groups of fix points on one spot, from lines and point elements, laid out
// so that the groups straddle the borders of the look-up blocks and chunks.
// Marked are: a point element's fix point on a curve end or on an earlier
// point element, and a curve end that repeats an earlier unmarked curve end
// of another element; ends farther apart than m_ElementalFuzz both stay.
TEST_F(SnapWorkersTest, ManyBlocksOfFixPointsAreMarkedAsTheRuleSays)
{
    const double e = 1e-5; // m_ElementalFuzz
    Elements elements;
    std::vector<FixPoint> records;
    std::vector<bool> expected;
    // Spot k at (3k, 0); a line from each spot to far away keeps its other
    // end alone.
    const int spots = 40000;
    for (int k = 0; k < spots; ++k)
    {
        const double x = 3.0 * k;
        const int kind = k % 4;
        // Every line ends alone at its far end.
        double far = 0.0;
        auto line = [&](double dx, bool marked)
        {
            far += 0.5;
            CQndElement* element = elements.Line(x + dx, 0.0, x + far, 1.0);
            records.push_back(
                MakeFixPoint(element->GetStartPoint(), std::prev(elements.m_List.end())));
            records.push_back(
                MakeFixPoint(element->GetEndPoint(), std::prev(elements.m_List.end())));
            expected.push_back(marked);
            expected.push_back(false);
        };
        auto point = [&](bool marked)
        {
            elements.Point(x, 0.0);
            records.push_back(MakeFixPoint(AcGePoint2d(x, 0.0), std::prev(elements.m_List.end())));
            expected.push_back(marked);
        };
        if (kind == 0)
        {
            // Two ends meeting, a point on them.
            line(0.0, false);
            line(0.0, true);
            point(true);
        }
        else if (kind == 1)
        {
            // Two point elements alone: the later goes.
            point(false);
            point(true);
        }
        else if (kind == 2)
        {
            // A point first, then two ends: the point goes all the same.
            point(true);
            line(0.0, false);
            line(0.5 * e, true);
        }
        else
        {
            // Ends apart by more than m_ElementalFuzz: both stay.
            line(0.0, false);
            line(2.0 * e, false);
        }
    }
    ASSERT_GT(records.size(), 2u * 65536u);
    for (int threads : {1, 4})
    {
        WorkerCount variable(threads);
        std::vector<FixPoint> copy = records;
        EXPECT_EQ(100, MarkRedundantFixPoints(copy));
        std::vector<bool> marks;
        marks.reserve(copy.size());
        for (const FixPoint& record : copy)
            marks.push_back(IsRedundantFixPoint(record));
        ASSERT_EQ(expected.size(), marks.size());
        size_t wrong = 0;
        for (size_t i = 0; i < marks.size(); ++i)
            if (marks[i] != expected[i])
                ++wrong;
        EXPECT_EQ(0u, wrong) << threads << " workers";
    }
}

// Twins far more numerous than one block: of each set the first in the list
// stays, whatever the number of workers; a drawn twin makes the kept bridge
// a drawn element.
TEST_F(SnapWorkersTest, ManyBlocksOfTwinsKeepTheFirstOfEach)
{
    for (int threads : {1, 4})
    {
        WorkerCount variable(threads);
        Elements elements;
        std::vector<int32_t> kept;
        std::vector<bool> keptBridge;
        const int sets = 30000;
        for (int k = 0; k < sets; ++k)
        {
            const double x = 2.0 * k;
            CQndElement* first = elements.Line(x, 0.0, x + 1.0, 0.5);
            kept.push_back(first->m_Id);
            if (k % 3 == 0)
            {
                // A bridge with a drawn reversed twin: the bridge stays, drawn.
                first->m_Bridge = true;
                elements.Line(x + 1.0, 0.5, x, 0.0);
                keptBridge.push_back(false);
            }
            else if (k % 3 == 1)
            {
                // Three twins within the tolerance, the last a bridge.
                elements.Line(x + 4e-4, 0.0, x + 1.0, 0.5);
                elements.Line(x, 4e-4, x + 1.0, 0.5)->m_Bridge = true;
                keptBridge.push_back(false);
            }
            else
            {
                // A bridge whose twin is a bridge stays one.
                first->m_Bridge = true;
                elements.Line(x, 0.0, x + 1.0, 0.5)->m_Bridge = true;
                keptBridge.push_back(true);
            }
        }
        const size_t total = elements.m_List.size();
        ASSERT_GT(total, 65536u);
        EXPECT_EQ(static_cast<int>(total) - sets, RemoveDuplicateElements(elements.m_List, 1e-3));
        std::vector<int32_t> ids;
        std::vector<bool> bridges;
        for (const CQndElement* element : elements.m_List)
        {
            ids.push_back(element->m_Id);
            bridges.push_back(element->m_Bridge);
        }
        EXPECT_TRUE(kept == ids) << threads << " workers";
        EXPECT_TRUE(keptBridge == bridges) << threads << " workers";
    }
}

// Curves of every kind cut through the corner outlines of a large plan: the
// segments of arcs and splines are made on the workers, and the copies an arc
// makes for them take ids. Whatever the number of workers, the stage leaves
// the same list with the same ids and the id counter where one worker leaves
// it; the elements sorted by box area keep their list order among equal
// areas across many sorted runs.
TEST_F(SnapWorkersTest, CurvesCutThroughCornersGiveTheSameListAndIdsForAnyNumberOfWorkers)
{
    auto snap = [](int threads, int32_t& idsTaken)
    {
        WorkerCount variable(threads);
        Elements elements;
        const int32_t base = g_ElementCounter;
        const std::vector<Wall> walls = FloorPlanWalls(90, 90, 1.0, 0.003);
        for (const Wall& wall : walls)
            elements.Line(wall.first, wall.second);
        for (int i = 1; i < 90; ++i)
            for (int j = 1; j < 90; ++j)
            {
                const AcGePoint2d corner(i, j);
                const int kind = (i * 7 + j) % 5;
                if (kind == 0)
                    elements.ArcOf(corner, 0.0025, 0.3, 2.5);
                else if (kind == 1)
                    elements.ArcOf(AcGePoint2d(i + 0.3, j + 0.3), 0.3 * std::sqrt(2.0), 3.5, 4.3);
                else if (kind == 2)
                    elements.Circle(AcGePoint2d(i + 0.5, j + 0.5), 0.2);
                else if (kind == 3)
                    elements.Spline(
                        {AcGePoint2d(i - 0.2, j - 0.01), AcGePoint2d(i - 0.05, j + 0.02),
                         AcGePoint2d(i + 0.05, j - 0.02), AcGePoint2d(i + 0.2, j + 0.01)});
            }
        for (int k = 0; k < 40000; ++k)
            elements.Line(-(k % 7) * 0.5, -2.0 - 0.01 * k, -(k % 7) * 0.5 - 0.4, -2.0 - 0.01 * k);
        EXPECT_EQ(100, SnapAndCleanElements(elements.m_List));
        idsTaken = g_ElementCounter - base;
        return RowsOf(elements.m_List, base);
    };
    int32_t oneTaken = 0;
    const std::vector<ElementRow> one = snap(1, oneTaken);
    // Pieces of the cut curves are in the list: more arcs and splines than
    // were drawn.
    size_t arcs = 0;
    size_t splines = 0;
    for (const ElementRow& row : one)
    {
        arcs += std::get<0>(row) == kArc ? 1 : 0;
        splines += std::get<0>(row) == kNurbs ? 1 : 0;
    }
    EXPECT_GT(arcs, 2u * 89u * 89u / 5u);
    EXPECT_GT(splines, 89u * 89u / 5u);
    // The loose lines (made last, boxes of no area, touching nothing) stay
    // in the order they were drawn.
    int32_t last = 0;
    size_t loose = 0;
    for (const ElementRow& row : one)
        if (std::get<2>(row) < -1.0)
        {
            EXPECT_LT(last, std::get<6>(row));
            last = std::get<6>(row);
            ++loose;
        }
    EXPECT_EQ(40000u, loose);
    for (int threads : {3, 8})
    {
        int32_t taken = 0;
        EXPECT_TRUE(one == snap(threads, taken)) << threads << " workers";
        EXPECT_EQ(oneTaken, taken) << threads << " workers";
    }
}

// Far more lines than one range of the area sort holds, of a few box areas
// each (many of none), beside a small plan whose corners make hulls: the
// lines come out ordered by box area, equal areas in the order they were
// drawn, and every number of workers leaves the same list with the same ids.
TEST_F(SnapWorkersTest, ManyLinesSortedByAreaKeepTheirOrderAmongEqualAreas)
{
    const int lines = 200000;
    auto snap = [&](int threads, std::vector<int32_t>& drawn)
    {
        WorkerCount variable(threads);
        Elements elements;
        const int32_t base = g_ElementCounter;
        for (const Wall& wall : FloorPlanWalls(3, 3, 1.0, 0.003))
            elements.Line(wall.first, wall.second);
        drawn.clear();
        for (int k = 0; k < lines; ++k)
        {
            // One line per unit cell, far from the plan and from each other.
            const double x = 10.0 + k % 500;
            const double y = 10.0 + k / 500;
            const double dx = 0.1 + 0.05 * ((k * 7) % 5);
            const double dy = 0.05 * ((k * 3) % 4);
            drawn.push_back(elements.Line(x, y, x + dx, y + dy)->m_Id - base);
        }
        EXPECT_EQ(100, SnapAndCleanElements(elements.m_List));
        return RowsOf(elements.m_List, base);
    };
    std::vector<int32_t> drawn;
    const std::vector<ElementRow> one = snap(1, drawn);
    // The drawn lines as they come out, with their box areas.
    std::vector<std::pair<double, int32_t>> out;
    size_t bridges = 0;
    for (const ElementRow& row : one)
    {
        if (std::get<1>(row) < 5.0)
        {
            bridges += std::get<5>(row) ? 1 : 0;
            continue;
        }
        const double area = std::fabs(std::get<3>(row) - std::get<1>(row)) *
                            std::fabs(std::get<4>(row) - std::get<2>(row));
        out.push_back(std::make_pair(area, std::get<6>(row)));
    }
    EXPECT_GT(bridges, 0u);
    ASSERT_EQ(static_cast<size_t>(lines), out.size());
    std::vector<std::pair<double, int32_t>> expected;
    for (size_t k = 0; k < out.size(); ++k)
        expected.push_back(std::make_pair(0.0, drawn[k]));
    // The areas by id, then a stable sort of the drawn order by them.
    std::vector<std::pair<int32_t, double>> areaById;
    for (const auto& line : out)
        areaById.push_back(std::make_pair(line.second, line.first));
    std::sort(areaById.begin(), areaById.end());
    for (auto& line : expected)
        line.first =
            std::lower_bound(areaById.begin(), areaById.end(), std::make_pair(line.second, -1.0))
                ->second;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::pair<double, int32_t>& a, const std::pair<double, int32_t>& b)
                     { return a.first < b.first; });
    EXPECT_TRUE(expected == out);
    for (int threads : {3, 8})
    {
        std::vector<int32_t> unused;
        EXPECT_TRUE(one == snap(threads, unused)) << threads << " workers";
    }
}

// Without a hull the stage still takes the point elements out in its last
// walk: over many chunks of a worker's share, whatever the number of
// workers, exactly those go and the lines stay in their order.
TEST_F(SnapWorkersTest, PointElementsGoWithoutHullsForAnyNumberOfWorkers)
{
    const int cells = 30000;
    auto snap = [&](int threads, size_t& drawnLines)
    {
        WorkerCount variable(threads);
        Elements elements;
        const int32_t base = g_ElementCounter;
        drawnLines = 0;
        for (int k = 0; k < cells; ++k)
        {
            const double x = k % 200;
            const double y = k / 200;
            if (k % 5 == 0)
                elements.Point(x + 0.5, y + 0.5);
            else
            {
                elements.Line(x, y, x + 0.3, y + 0.1 * (k % 3));
                ++drawnLines;
            }
        }
        EXPECT_EQ(100, SnapAndCleanElements(elements.m_List));
        return RowsOf(elements.m_List, base);
    };
    size_t drawnLines = 0;
    const std::vector<ElementRow> one = snap(1, drawnLines);
    ASSERT_EQ(drawnLines, one.size());
    for (size_t i = 0; i < one.size(); ++i)
    {
        EXPECT_EQ(kLine, std::get<0>(one[i]));
        if (i > 0)
            EXPECT_LT(std::get<6>(one[i - 1]), std::get<6>(one[i]));
    }
    for (int threads : {3, 8})
    {
        size_t unused = 0;
        EXPECT_TRUE(one == snap(threads, unused)) << threads << " workers";
    }
}

} // namespace

namespace
{

// Thousands of copies on one spot: the first marks all the others, as one
// worker does it, and the look-ups do not list every pair of copies (that
// would take gigabytes here).
TEST_F(SnapWorkersTest, ThousandsOfCopiesOnOneSpotAreMarkedByTheFirst)
{
    const int copies = 40000;
    for (int threads : {1, 4})
    {
        WorkerCount variable(threads);
        Elements lines;
        const int32_t first = lines.Line(0, 0, 1, 1)->m_Id;
        for (int i = 1; i < copies; ++i)
            if (i % 2 == 0)
                lines.Line(0, 0, 1, 1);
            else
                lines.Line(1, 1, 0, 0);
        EXPECT_EQ(copies - 1, RemoveDuplicateElements(lines.m_List, 1e-3)) << threads;
        ASSERT_EQ(1u, lines.m_List.size()) << threads;
        EXPECT_EQ(first, lines.m_List.front()->m_Id) << threads;

        Elements points;
        points.Line(0, 0, 1, 1);
        for (int i = 0; i < copies; ++i)
            points.Point(0, 0);
        std::vector<FixPoint> records;
        for (ElementList::const_iterator it = points.m_List.begin(); it != points.m_List.end();
             ++it)
        {
            std::deque<AcGePoint2d> ends;
            (*it)->GetEndPoints(ends);
            for (const AcGePoint2d& end : ends)
                records.push_back(MakeFixPoint(end, it));
        }
        EXPECT_EQ(100, MarkRedundantFixPoints(records));
        size_t marked = 0;
        for (size_t i = 0; i < records.size(); ++i)
            marked += IsRedundantFixPoint(records[i]) ? 1 : 0;
        // The line's ends stay; every point element on its start goes.
        EXPECT_FALSE(IsRedundantFixPoint(records[0])) << threads;
        EXPECT_FALSE(IsRedundantFixPoint(records[1])) << threads;
        EXPECT_EQ(static_cast<size_t>(copies), marked) << threads;
    }
}

} // namespace

namespace
{

// Spots where many ends crowd together: a square lattice of line ends
// 0.0012 apart (farther than the sub tolerance, so none repeats another),
// each line leaving its spot in its own direction; the middle end of a spot
// has every other end of the spot in its cluster, more than a worker lists.
// Between the spots, ends on one row exactly half the main tolerance apart,
// whose boxes meet at their borders.
void BuildCrowdedSpots(Elements& elements)
{
    for (int spot = 0; spot < 30; ++spot)
    {
        const double cx = 3.0 * (spot % 6);
        const double cy = 3.0 * (spot / 6);
        const int half = spot % 3 == 0 ? 4 : 2;
        for (int i = -half; i <= half; ++i)
            for (int j = -half; j <= half; ++j)
            {
                const double angle = 0.37 * (i * 9 + j) + 0.01 * spot;
                const AcGePoint2d end(cx + 0.0012 * i, cy + 0.0012 * j);
                elements.Line(end, AcGePoint2d(end.x + std::cos(angle), end.y + std::sin(angle)));
            }
    }
    for (int k = 0; k < 40; ++k)
    {
        const double x = 20.0 + 0.005 * k;
        elements.Line(x, 0.0, x + (k % 2 == 0 ? 0.0 : 0.3), -1.0);
    }
}

// The clusters made from the tree's order alone are those the tree itself
// gives, hull for hull: the stage leaves the same list with the same ids,
// on plans with rings, chains, point elements, crossing walls, crowded spots
// and ends tied on the tolerance, for one worker and several.
TEST_F(SnapWorkersTest, ClustersFromTheTreeOrderAreThoseTheTreeGives)
{
    for (int threads : {1, 4})
        for (int plan = 0; plan < 2; ++plan)
        {
            std::vector<ElementRow> results[2];
            int hulls[2] = {0, 0};
            for (int throughTree = 0; throughTree < 2; ++throughTree)
            {
                WorkerCount variable(threads);
                Elements elements;
                const int32_t base = g_ElementCounter;
                if (plan == 0)
                    BuildPlan(elements);
                else
                    BuildCrowdedSpots(elements);
                const int hullsBefore = g_HullCounter;
                g_SnapClustersThroughTree = throughTree != 0;
                const int result = SnapAndCleanElements(elements.m_List);
                g_SnapClustersThroughTree = false;
                EXPECT_EQ(100, result);
                hulls[throughTree] = g_HullCounter - hullsBefore;
                results[throughTree] = RowsOf(elements.m_List, base);
            }
            const std::string what =
                "plan " + std::to_string(plan) + ", " + std::to_string(threads) + " workers";
            EXPECT_GT(hulls[0], plan == 0 ? 128 * 128 : 30) << what;
            EXPECT_EQ(hulls[1], hulls[0]) << what;
            EXPECT_TRUE(results[0] == results[1]) << what;
        }
}

} // namespace
