// Which loops are islands of which, and the island outlines a loop's output
// leaves out.
#include "pipeline_support.h"

#include "engine/islands.h"
#include "support/thread_starts.h"
#include "support/worker_count.h"
#include "geometry/fuzz_data.h"
#include "geometry/parallel.h"
#include "services/settings_data.h"

#include <algorithm>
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
        for (CQndElement* element : m_Circles)
            delete element;
        PipelineTest::TearDown();
    }
    // A loop of one circle element, which the fixture deletes at the end.
    void AddCircleLoop(std::list<CQndClosedLoop>& loops, double x, double y, double r)
    {
        m_Circles.push_back(new CQndElement(new AcGeCircArc2d(AcGePoint2d(x, y), r), kCircle));
        loops.push_back(CQndClosedLoop(m_Circles.back()));
    }
    // A fresh drawing of 6 x 6 rooms, each with islands of one kind: a
    // circle, two touching cells, a frame with a square in it, or a ring of
    // arcs around a slot.
    void FreshDrawingForIslands()
    {
        m_Engine.reset();
        m_Drawing.reset();
        m_Drawing.reset(new tolvane_test::DrawingBuilder);
        m_Db = m_Drawing->db();
        const int rooms = 6;
        for (int i = 0; i <= rooms; ++i)
        {
            Append(NewLine(0, 10 * i, 10 * rooms, 10 * i));
            Append(NewLine(10 * i, 0, 10 * i, 10 * rooms));
        }
        for (int k = 0; k < rooms * rooms; ++k)
        {
            const double x = 10 * (k % rooms), y = 10 * (k / rooms);
            switch (k % 4)
            {
            case 0:
                Append(new AcDbCircle(AcGePoint3d(x + 5, y + 5, 0), AcGeVector3d::kZAxis,
                                      1.0 + 0.1 * k / rooms));
                break;
            case 1:
                Append(NewPolyline({{x + 2, y + 2}, {x + 6, y + 2}, {x + 6, y + 4}, {x + 2, y + 4}},
                                   true));
                Append(NewLine(x + 4, y + 2, x + 4, y + 4));
                break;
            case 2:
                AddSquare(x + 1, y + 1, 7);
                AddSquare(x + 3, y + 3, 2);
                break;
            default:
            {
                AcDbPolyline* slot = NewPolyline(
                    {{x + 2, y + 4}, {x + 8, y + 4}, {x + 8, y + 6}, {x + 2, y + 6}}, true);
                slot->setBulgeAt(1, 1.0);
                slot->setBulgeAt(3, 1.0);
                Append(slot);
                break;
            }
            }
        }
    }
    std::vector<AcDbObjectId> m_Before;
    std::unique_ptr<CDivData> m_Engine;
    ElementList m_Circles;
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

TEST_F(IslandsTest, TouchingIslandsOfManyElementsGiveOneOutlineAroundBoth)
{
    // The same two cells with a zigzag of 300 steps for the top, so that the
    // islands bring hundreds of elements, the middle line in both: the
    // outline runs once around all of them and leaves the middle line out.
    AddSquare(0, 0, 10);
    const int steps = 300;
    std::vector<AcGePoint2d> ring = {AcGePoint2d(2, 2), AcGePoint2d(6, 2)};
    for (int k = 0; k <= steps; ++k)
        ring.push_back(AcGePoint2d(6.0 - 4.0 * k / steps, k % 2 == 1 ? 4.005 : 4.0));
    Append(NewPolyline(ring, true));
    Append(NewLine(4, 2, 4, 4));
    for (int optimize : {1, 0})
    {
        SCOPED_TRACE(optimize);
        g_Settings->m_OptimizeBoundary = optimize;
        Search();
        ASSERT_EQ(3u, m_Engine->m_Loops.size());
        CQndClosedLoop& outer = m_Engine->m_Loops.back();
        EXPECT_EQ(2u, outer.m_Islands.size());
        ASSERT_EQ(1u, outer.m_IslandOutlines.size());
        const VertexList& outline = outer.m_IslandOutlines.front();
        // The zigzag's vertices and the two lower corners; without the
        // optimisation the bottom keeps the middle line's end as well.
        EXPECT_EQ(size_t(steps + 1 + 2 + (optimize ? 0 : 1)), outline.size());
        for (const AcGePoint3d& vertex : outline)
            EXPECT_TRUE(vertex.y == 2 || vertex.y >= 4 || vertex.x == 2 || vertex.x == 6)
                << vertex.x << "," << vertex.y;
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

// Behind more than 64 loops of smaller area the candidates come from the
// grid of interior points, which must leave out the equal circle placed
// before the other one just as the plain scan does.
TEST_F(IslandsTest, EqualAreasBehindManySmallerLoopsAreNeverIslandsOfEachOther)
{
    AddSquare(0, 0, 10);
    Search();
    ElementList elements;
    std::list<CQndClosedLoop> loops;
    const auto addCircle = [&](double x, double y, double r)
    {
        elements.push_back(new CQndElement(new AcGeCircArc2d(AcGePoint2d(x, y), r), kCircle));
        loops.push_back(CQndClosedLoop(elements.back()));
    };
    for (int k = 0; k < 80; ++k)
        addCircle(1000.0 + 2.0 * k, 1000.0, 0.1);
    addCircle(0, 0, 3);
    addCircle(1, 0, 3);
    addCircle(0, 0, 10);
    EXPECT_EQ(kResultOk, DetectIslands(loops));
    ASSERT_EQ(83u, loops.size());
    const std::list<CQndClosedLoop>::iterator big = std::prev(loops.end()), second = std::prev(big),
                                              first = std::prev(second);
    EXPECT_TRUE(first->m_Islands.empty());
    EXPECT_TRUE(second->m_Islands.empty());
    ASSERT_EQ(2u, big->m_Islands.size());
    for (const auto& island : big->m_Islands)
        EXPECT_NEAR(3.0, std::sqrt(island->m_Area / 3.14159265358979323846), 0.05);
    loops.clear();
    for (CQndElement* element : elements)
        delete element;
}

// A loop with a long outline and many candidates in its box: the islands
// are exactly the candidates bg::within puts inside the outline, also those
// on a vertex, on an edge or a hair beside one, and where the outline winds
// round twice.
TEST_F(IslandsTest, CandidatesOfALongOutlineAreThoseWithinIt)
{
    const double kPi = 3.14159265358979323846;
    // A star of 200 points, once or twice round.
    auto star = [&](int turns)
    {
        LoopRing ring;
        const int points = 200;
        for (int t = 0; t < turns; ++t)
            for (int k = 0; k < points; ++k)
            {
                const double angle = 2.0 * kPi * k / points;
                const double radius = k % 2 == 0 ? 50.0 : 20.0 + 0.1 * (k % 7);
                ring.push_back(BoostPoint(radius * std::cos(angle), radius * std::sin(angle)));
            }
        ring.push_back(ring.front());
        return ring;
    };
    for (int turns : {1, 2})
    {
        SCOPED_TRACE(turns);
        const LoopRing ring = star(turns);
        std::vector<BoostPoint> probes;
        for (int i = 0; i <= 40; ++i)
            for (int j = 0; j <= 40; ++j)
                probes.push_back(BoostPoint(-52.0 + 2.6 * i, -52.0 + 2.6 * j));
        for (size_t k = 0; k + 1 < ring.size(); k += 3)
        {
            const BoostPoint& a = ring[k];
            const BoostPoint& b = ring[k + 1];
            const double mx = 0.5 * (a.get<0>() + b.get<0>());
            const double my = 0.5 * (a.get<1>() + b.get<1>());
            probes.push_back(a);
            probes.push_back(BoostPoint(mx, my));
            probes.push_back(BoostPoint(mx + 1e-13, my));
            probes.push_back(BoostPoint(mx, my - 1e-13));
            probes.push_back(BoostPoint(a.get<0>(), my));
        }
        ElementList elements;
        std::list<CQndClosedLoop> loops;
        for (const BoostPoint& p : probes)
        {
            elements.push_back(new CQndElement(
                new AcGeCircArc2d(AcGePoint2d(p.get<0>(), p.get<1>()), 1e-4), kCircle));
            loops.push_back(CQndClosedLoop(elements.back()));
            loops.back().m_InteriorPoint.set(p.get<0>(), p.get<1>());
            loops.back().m_Area = 1.0;
        }
        elements.push_back(new CQndElement(new AcGeCircArc2d(AcGePoint2d(0, 0), 50.0), kCircle));
        loops.push_back(CQndClosedLoop(elements.back()));
        CQndClosedLoop& big = loops.back();
        big.m_Polygon.outer().assign(ring.begin(), ring.end());
        big.m_Area = 1e6;
        big.m_BoxMin.set(-60, -60);
        big.m_BoxMax.set(60, 60);

        std::vector<std::pair<double, double>> expected;
        for (const BoostPoint& p : probes)
            if (bg::within(p, big.m_Polygon))
                expected.push_back(std::make_pair(p.get<0>(), p.get<1>()));
        // Some of every kind: the check below cannot pass by chance.
        ASSERT_GT(expected.size(), 100u);
        ASSERT_LT(expected.size(), probes.size() - 100);

        EXPECT_EQ(kResultOk, DetectIslands(loops));
        std::vector<std::pair<double, double>> claimed;
        for (const auto& island : loops.back().m_Islands)
            claimed.push_back(std::make_pair(island->m_InteriorPoint.x, island->m_InteriorPoint.y));
        std::sort(expected.begin(), expected.end());
        std::sort(claimed.begin(), claimed.end());
        EXPECT_EQ(expected, claimed);
        loops.clear();
        for (CQndElement* element : elements)
            delete element;
    }
}

TEST_F(IslandsTest, FewCandidatesOfAShortOutlineAreThoseWithinIt)
{
    // Short outlines, a few candidates at a time: corners, points on and a
    // hair off the edges, points level with corners, and points around.
    // DetectIslands claims exactly those bg::within puts inside.
    const std::vector<std::vector<BoostPoint>> shapes = {
        {{0, 0}, {10, 0}, {4, 7}},
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
        {{0, 0}, {8, 0}, {8, 3}, {3, 3}, {3, 8}, {0, 8}},
        {{0, 0}, {12, 0.001}, {0, 0.002}},
        {{0, 0}, {6, 3}, {12, 0}, {12, 6}, {6, 3.5}, {0, 6}},
        {{-1e6, -1e6}, {1e6 + 0.5, -1e6}, {1e6, 1e6 + 0.25}, {-1e6, 1e6}},
    };
    size_t inside = 0, outside = 0;
    for (size_t s = 0; s < shapes.size(); ++s)
    {
        SCOPED_TRACE(s);
        // Counter-clockwise and closed, as the loops' rings are.
        LoopRing ring(shapes[s].begin(), shapes[s].end());
        ring.push_back(ring.front());
        LoopPolygon polygon;
        polygon.outer() = ring;
        bg::correct(polygon);
        BoostBox box;
        bg::envelope(polygon, box);
        const double w = box.max_corner().get<0>() - box.min_corner().get<0>();
        const double h = box.max_corner().get<1>() - box.min_corner().get<1>();
        std::vector<BoostPoint> probes;
        for (size_t k = 0; k + 1 < polygon.outer().size(); ++k)
        {
            const BoostPoint& a = polygon.outer()[k];
            const BoostPoint& b = polygon.outer()[k + 1];
            const double mx = 0.5 * (a.get<0>() + b.get<0>());
            const double my = 0.5 * (a.get<1>() + b.get<1>());
            const double hair = 1e-13 * (1.0 + std::fabs(mx) + std::fabs(my));
            for (const BoostPoint& p :
                 {a, BoostPoint(mx, my), BoostPoint(mx + hair, my), BoostPoint(mx, my - hair),
                  BoostPoint(a.get<0>() + w * 0.25, a.get<1>())})
                probes.push_back(p);
        }
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j)
                probes.push_back(BoostPoint(box.min_corner().get<0>() + w * (0.1 + 0.2 * i),
                                            box.min_corner().get<1>() + h * (0.1 + 0.2 * j)));
        const size_t kAtOnce = 7;
        for (size_t first = 0; first < probes.size(); first += kAtOnce)
        {
            ElementList elements;
            std::list<CQndClosedLoop> loops;
            std::vector<std::pair<double, double>> expected;
            for (size_t k = first; k < std::min(probes.size(), first + kAtOnce); ++k)
            {
                const BoostPoint& p = probes[k];
                elements.push_back(new CQndElement(
                    new AcGeCircArc2d(AcGePoint2d(p.get<0>(), p.get<1>()), 1e-9), kCircle));
                loops.push_back(CQndClosedLoop(elements.back()));
                loops.back().m_InteriorPoint.set(p.get<0>(), p.get<1>());
                loops.back().m_Area = 1.0;
                if (bg::within(p, polygon))
                    expected.push_back(std::make_pair(p.get<0>(), p.get<1>()));
            }
            inside += expected.size();
            outside += loops.size() - expected.size();
            elements.push_back(new CQndElement(new AcGeCircArc2d(AcGePoint2d(0, 0), 1.0), kCircle));
            loops.push_back(CQndClosedLoop(elements.back()));
            CQndClosedLoop& shape = loops.back();
            shape.m_Polygon = polygon;
            shape.m_Area = 1e13;
            shape.m_BoxMin.set(box.min_corner().get<0>(), box.min_corner().get<1>());
            shape.m_BoxMax.set(box.max_corner().get<0>(), box.max_corner().get<1>());

            EXPECT_EQ(kResultOk, DetectIslands(loops));
            std::vector<std::pair<double, double>> claimed;
            for (const auto& island : loops.back().m_Islands)
                claimed.push_back(
                    std::make_pair(island->m_InteriorPoint.x, island->m_InteriorPoint.y));
            std::sort(expected.begin(), expected.end());
            std::sort(claimed.begin(), claimed.end());
            EXPECT_EQ(expected, claimed) << "probes from " << first;
            loops.clear();
            for (CQndElement* element : elements)
                delete element;
        }
    }
    // Both answers came up often: the checks above cannot pass by chance.
    EXPECT_GT(inside, 40u);
    EXPECT_GT(outside, 80u);
}

TEST_F(IslandsTest, EmptyListAndDetectionOffReportNone)
{
    std::list<CQndClosedLoop> none;
    EXPECT_EQ(kResultNone, DetectIslands(none));
}

namespace
{
// The centre of every island of every loop, loop by loop in list order and
// island by island in claim order.
std::vector<std::vector<AcGePoint2d>> IslandCentres(const std::list<CQndClosedLoop>& loops)
{
    std::vector<std::vector<AcGePoint2d>> centres;
    for (const CQndClosedLoop& loop : loops)
    {
        centres.push_back(std::vector<AcGePoint2d>());
        for (const auto& island : loop.m_Islands)
            centres.back().push_back(island->m_InteriorPoint);
    }
    return centres;
}
} // namespace

TEST_F(IslandsTest, ClaimsAreTheSameOnOneAndOnSeveralWorkers)
{
    // Rings of a circle in a circle, all inside one big circle: the small
    // circles are claimed, and leave the tree, before the big one claims the
    // rings, so that the big one's islands come in the order of a tree that
    // has changed since its candidates were tested.
    AddSquare(0, 0, 10);
    Search();
    auto claim = [&](int workers)
    {
        WorkerCount scoped(workers);
        std::list<CQndClosedLoop> loops;
        AddCircleLoop(loops, 0, 0, 100);
        for (int k = 0; k < 12; ++k)
        {
            const double x = 60.0 * std::cos(k * 0.5), y = 60.0 * std::sin(k * 0.5);
            AddCircleLoop(loops, x, y, 2.0 + 0.01 * k);
            // Every third ring is left empty.
            if (k % 3 != 0)
                AddCircleLoop(loops, x, y, 0.5 + 0.01 * k);
        }
        EXPECT_EQ(kResultOk, DetectIslands(loops));
        return IslandCentres(loops);
    };
    const std::vector<std::vector<AcGePoint2d>> one = claim(1);
    ASSERT_EQ(8u + 12u + 1u, one.size());
    // Smallest first: the inner circles claim nothing, the rings claim their
    // inner circles, the big circle the twelve rings.
    size_t inner = 0;
    for (size_t i = 0; i < 8; ++i)
        EXPECT_TRUE(one[i].empty()) << i;
    for (size_t i = 8; i < 20; ++i)
    {
        EXPECT_LE(one[i].size(), 1u) << i;
        inner += one[i].size();
    }
    EXPECT_EQ(8u, inner);
    EXPECT_EQ(12u, one[20].size());
    for (int workers : {2, 5})
    {
        SCOPED_TRACE(workers);
        EXPECT_EQ(one, claim(workers));
    }
}

TEST_F(IslandsTest, ManySmallLoopsEachClaimTheirOwnIsland)
{
    // Rows of rings (a circle with a smaller one inside) within one large
    // circle: each ring's box holds only its own inner circle and a few
    // neighbours' points, the large circle's box all of them. Every ring
    // claims exactly its inner circle, the large circle exactly the rings,
    // on one worker and on several. There are more smaller loops than are
    // scanned one by one, so the large circle's candidates come from the
    // tree, which is first wanted then, on the workers, after the rings'
    // claims have taken their inner circles out.
    const double kPi = 3.14159265358979323846;
    AddSquare(0, 0, 10);
    Search();
    const int side = 48;
    for (int workers : {1, 3, 8})
    {
        SCOPED_TRACE(workers);
        WorkerCount scoped(workers);
        std::list<CQndClosedLoop> loops;
        AddCircleLoop(loops, 0, 0, 1000);
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j)
            {
                // Spacing just above the rings' diameter: neighbouring boxes
                // nearly touch, so a ring's box reaches into the cells of
                // the points next to it.
                const double x = -200.0 + 8.5 * i, y = -200.0 + 8.5 * j + 0.01 * i;
                AddCircleLoop(loops, x, y, 4.0);
                AddCircleLoop(loops, x + 0.3, y - 0.2, 1.0 + 0.0001 * (i + side * j));
            }
        ASSERT_EQ(kResultOk, DetectIslands(loops));
        size_t rings = 0;
        for (const CQndClosedLoop& loop : loops)
        {
            if (loop.m_Area < 4.0 * kPi * 1.01)
                EXPECT_TRUE(loop.m_Islands.empty());
            else if (loop.m_Area < 20.0 * kPi)
            {
                ++rings;
                ASSERT_EQ(1u, loop.m_Islands.size());
                const AcGePoint2d inner = loop.m_Islands.front()->m_InteriorPoint;
                EXPECT_LT(inner.distanceTo(loop.m_InteriorPoint), 4.0);
                EXPECT_LT(loop.m_Islands.front()->m_Area, 4.0 * kPi * 1.01);
            }
            else
            {
                EXPECT_EQ(size_t(side * side), loop.m_Islands.size());
                for (const auto& island : loop.m_Islands)
                    EXPECT_NEAR(16.0 * kPi, island->m_Area, 0.5);
            }
        }
        EXPECT_EQ(size_t(side * side), rings);
    }
}

TEST_F(IslandsTest, OutlinesAreTheSameOnOneAndOnSeveralWorkers)
{
    // Rooms with islands of every kind: circles, touching cells and a frame
    // with a square in it, so that loops with islands take different times.
    std::vector<int32_t> taken;
    auto run = [&](int workers)
    {
        WorkerCount scoped(workers);
        FreshDrawingForIslands();
        const int32_t before = g_ElementCounter;
        Search();
        // The arcs' outlines make elements on the way: as many ids are taken
        // on any number of workers.
        taken.push_back(g_ElementCounter - before);
        std::vector<std::vector<VertexList>> outlines;
        std::vector<std::vector<AcGePoint2d>> centres = IslandCentres(m_Engine->m_Loops);
        for (const CQndClosedLoop& loop : m_Engine->m_Loops)
            outlines.push_back(loop.m_IslandOutlines);
        return std::make_pair(centres, outlines);
    };
    const auto one = run(1);
    size_t withOutlines = 0;
    for (const std::vector<VertexList>& outlines : one.second)
        withOutlines += outlines.empty() ? 0 : 1;
    EXPECT_GE(withOutlines, 20u);
    const auto five = run(5);
    EXPECT_EQ(one.first, five.first);
    ASSERT_EQ(one.second.size(), five.second.size());
    for (size_t i = 0; i < one.second.size(); ++i)
        EXPECT_EQ(one.second[i], five.second[i]) << "loop " << i;
    ASSERT_EQ(2u, taken.size());
    EXPECT_EQ(taken[0], taken[1]);
}

namespace
{
// Every loop's islands by claiming loop by loop over the whole list: in
// ascending area, a loop takes the loops of strictly smaller area not taken
// yet whose interior point bg::within puts inside its polygon. The islands
// of each loop (in ascending area) as sorted interior points.
std::vector<std::vector<std::pair<double, double>>>
ClaimedByHand(const std::list<CQndClosedLoop>& loops)
{
    std::vector<const CQndClosedLoop*> order;
    for (const CQndClosedLoop& loop : loops)
        order.push_back(&loop);
    std::stable_sort(order.begin(), order.end(),
                     [](const CQndClosedLoop* a, const CQndClosedLoop* b)
                     { return a->m_Area < b->m_Area; });
    std::vector<char> taken(order.size(), 0);
    std::vector<std::vector<std::pair<double, double>>> islands(order.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        const CQndClosedLoop& loop = *order[i];
        for (size_t j = 0; j < order.size(); ++j)
        {
            const CQndClosedLoop& other = *order[j];
            if (taken[j] || !(other.m_Area < loop.m_Area))
                continue;
            const AcGePoint2d& p = other.m_InteriorPoint;
            if (p.x < loop.m_BoxMin.x || p.x > loop.m_BoxMax.x || p.y < loop.m_BoxMin.y ||
                p.y > loop.m_BoxMax.y || !bg::within(BoostPoint(p.x, p.y), loop.m_Polygon))
                continue;
            taken[j] = 1;
            islands[i].push_back(std::make_pair(p.x, p.y));
        }
        std::sort(islands[i].begin(), islands[i].end());
    }
    return islands;
}

// The islands DetectIslands gave, in the same form.
std::vector<std::vector<std::pair<double, double>>>
ClaimedIslands(const std::list<CQndClosedLoop>& loops)
{
    std::vector<std::vector<std::pair<double, double>>> islands;
    for (const CQndClosedLoop& loop : loops)
    {
        islands.push_back(std::vector<std::pair<double, double>>());
        for (const auto& island : loop.m_Islands)
            islands.back().push_back(
                std::make_pair(island->m_InteriorPoint.x, island->m_InteriorPoint.y));
        std::sort(islands.back().begin(), islands.back().end());
    }
    return islands;
}
} // namespace

TEST_F(IslandsTest, ThinLoopsOfTinyAreaAndLoopsOverThousandsClaimAsOneByOne)
{
    // Thousands of small circles, a few specks smaller still, slivers of tiny
    // area whose boxes span the whole drawing, and large circles over
    // thousands of loops: the slivers may claim only the specks, however many
    // circles their boxes hold, and the large circles see thousands of
    // smaller loops. Every loop's islands are those of claiming loop by loop,
    // on one worker and on several.
    AddSquare(0, 0, 10);
    Search();
    std::list<CQndClosedLoop> loops;
    const int side = 72;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            AddCircleLoop(loops, 10.0 * i + 0.01 * j, 10.0 * j, 1.0 + 1e-5 * (i * side + j));
    // Specks on the slivers' diagonal and beside it, and one that two
    // slivers could both claim.
    for (int k = 0; k < 20; ++k)
    {
        const double at = 35.0 * k + 12.5;
        AddCircleLoop(loops, at, k % 2 == 0 ? at : at + 4.0, 0.01);
    }
    // Slivers along the diagonal with areas set by hand: three smaller than
    // the circles' and larger than the specks', two of them the same, and
    // one amid the circles' areas, which may claim the circles of smaller
    // area on its way as well.
    const struct
    {
        double area, offset;
    } slivers[] = {{0.5, 0.0}, {0.5, 0.2}, {0.25, -0.2}, {3.17, 0.1}};
    for (const auto& s : slivers)
    {
        AddCircleLoop(loops, -50.0, -50.0, 0.5);
        CQndClosedLoop& sliver = loops.back();
        LoopRing& ring = sliver.m_Polygon.outer();
        ring.clear();
        const double d = s.offset;
        ring.push_back(BoostPoint(0.0 + d, -1.0 + d));
        ring.push_back(BoostPoint(-1.0 + d, 0.0 + d));
        ring.push_back(BoostPoint(720.0 + d, 721.0 + d));
        ring.push_back(BoostPoint(721.0 + d, 720.0 + d));
        ring.push_back(ring.front());
        bg::correct(sliver.m_Polygon);
        sliver.m_Area = s.area;
        sliver.m_BoxMin.set(-1.0 + d, -1.0 + d);
        sliver.m_BoxMax.set(721.0 + d, 721.0 + d);
        sliver.m_InteriorPoint.set(360.5 + d, 360.0 + d);
    }
    // Large circles over much of the drawing.
    AddCircleLoop(loops, 200.0, 200.0, 190.0);
    AddCircleLoop(loops, 360.0, 360.0, 330.0);
    AddCircleLoop(loops, 360.0, 360.0, 600.0);
    const std::vector<std::vector<std::pair<double, double>>> expected = ClaimedByHand(loops);
    // The check below cannot pass by chance: the first slivers (after the
    // specks) claim specks, the one amid the circles claims circles, the
    // largest circles claim thousands.
    size_t most = 0, sliversWithSpecks = 0, midSliver = 0;
    for (const auto& islands : expected)
        most = std::max(most, islands.size());
    for (size_t i = 20; i < 23; ++i)
        sliversWithSpecks += expected[i].empty() ? 0 : 1;
    for (const CQndClosedLoop& loop : loops)
        midSliver += loop.m_Area < 3.17 ? 1 : 0;
    EXPECT_GT(most, 2000u);
    EXPECT_GE(sliversWithSpecks, 2u);
    EXPECT_GE(expected[midSliver].size(), 5u);
    for (int workers : {1, 3})
    {
        SCOPED_TRACE(workers);
        WorkerCount scoped(workers);
        for (CQndClosedLoop& loop : loops)
            loop.m_Islands.clear();
        // Left over from before: the list is filled afresh.
        std::vector<CQndClosedLoop*> withIslands(3, &loops.front());
        const size_t threads = ThreadsStarted();
        const size_t engineWorkers = EngineWorkerThreadsStarted();
        ASSERT_EQ(kResultOk, DetectIslands(loops, withIslands));
        // The relinking and the tree made beside the tests run on the
        // engine's workers, as the tests do.
        EXPECT_EQ(EngineWorkerThreadsStarted() - engineWorkers, ThreadsStarted() - threads);
        EXPECT_EQ(expected, ClaimedIslands(loops));
        // The loops given islands, in list order, and no other.
        std::vector<CQndClosedLoop*> listed;
        for (CQndClosedLoop& loop : loops)
            if (!loop.m_Islands.empty())
                listed.push_back(&loop);
        EXPECT_GE(listed.size(), 5u);
        EXPECT_EQ(listed, withIslands);
    }
}

TEST_F(IslandsTest, ManyLoopsOfFewAreasKeepTheirListOrderWithinEachArea)
{
    // More loops than one run of the workers' sort, with ten areas only (one
    // of them -0 beside 0, negative ones, a tiny negative one of reduced
    // precision, and an infinite one): the list comes out by ascending area,
    // loops of one area in the order they had, on one worker and on several;
    // with a NaN area among them the order is that of one worker too.
    AddSquare(0, 0, 10);
    Search();
    g_Settings->m_IslandDetection = 0;
    ElementList elements;
    elements.push_back(new CQndElement(new AcGeCircArc2d(AcGePoint2d(0, 0), 1.0), kCircle));
    const CQndClosedLoop prototype(elements.back());
    const double areas[] = {5.0,    -0.0, 2.0, 0.0,  7.5,      2.0,
                            1e-300, 5.0,  3.0, -4.0, HUGE_VAL, -1e-310};
    const int count = 40000;
    auto sorted = [&](int workers, bool withNaN)
    {
        WorkerCount scoped(workers);
        std::list<CQndClosedLoop> loops;
        for (int i = 0; i < count; ++i)
        {
            loops.push_back(prototype);
            loops.back().m_Area = withNaN && i == count / 3 ? std::nan("") : areas[(i * 7) % 12];
            loops.back().m_InteriorPoint.set(i, 0.0);
        }
        EXPECT_EQ(kResultNone, DetectIslands(loops));
        std::vector<std::pair<double, int>> order;
        for (const CQndClosedLoop& loop : loops)
            order.push_back(std::make_pair(loop.m_Area, static_cast<int>(loop.m_InteriorPoint.x)));
        return order;
    };
    const std::vector<std::pair<double, int>> one = sorted(1, false);
    ASSERT_EQ(size_t(count), one.size());
    for (size_t k = 1; k < one.size(); ++k)
    {
        ASSERT_LE(one[k - 1].first, one[k].first) << k;
        if (one[k - 1].first == one[k].first)
            ASSERT_LT(one[k - 1].second, one[k].second) << k;
    }
    EXPECT_EQ(one, sorted(4, false));
    const std::vector<std::pair<double, int>> oneWithNaN = sorted(1, true);
    const std::vector<std::pair<double, int>> fourWithNaN = sorted(4, true);
    ASSERT_EQ(oneWithNaN.size(), fourWithNaN.size());
    for (size_t k = 0; k < oneWithNaN.size(); ++k)
        ASSERT_EQ(oneWithNaN[k].second, fourWithNaN[k].second) << k;
    for (CQndElement* element : elements)
        delete element;
}
