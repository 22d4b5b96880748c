#include "graph_support.h"

#include "engine/chain_discretization.h"

#include <boost/geometry/algorithms/within.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
class ClosedLoopTest : public GraphTest
{
};

// The one loop of a list that encloses a single face.
CQndClosedLoop SingleFace(const ElementList& elements)
{
    FaceWalk peel = WalkFaces(elements);
    EXPECT_TRUE(peel.graphEmpty);
    EXPECT_EQ(peel.loops.size(), 1u);
    return peel.loops.front();
}

std::vector<AcGePoint2d> RingPoints(const CQndClosedLoop& loop)
{
    std::vector<AcGePoint2d> points;
    for (const BoostPoint& p : loop.m_Polygon.outer())
        points.push_back(AcGePoint2d(bg::get<0>(p), bg::get<1>(p)));
    return points;
}

bool StrictlyInside(const CQndClosedLoop& loop)
{
    return bg::within(BoostPoint(loop.m_InteriorPoint.x, loop.m_InteriorPoint.y), loop.m_Polygon);
}
} // namespace

TEST_F(ClosedLoopTest, WalkedUnitSquare)
{
    Elements e;
    e.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 1), AcGePoint2d(0, 1)});
    CQndClosedLoop loop = SingleFace(e.m_List);
    EXPECT_EQ(RingPoints(loop),
              (std::vector<AcGePoint2d>{AcGePoint2d(1, 1), AcGePoint2d(0, 1), AcGePoint2d(0, 0),
                                        AcGePoint2d(1, 0), AcGePoint2d(1, 1)}));
    EXPECT_DOUBLE_EQ(loop.m_Area, 1.0);
    EXPECT_EQ(loop.m_BoxMin, AcGePoint2d(0, 0));
    EXPECT_EQ(loop.m_BoxMax, AcGePoint2d(1, 1));
    EXPECT_NEAR(loop.m_InteriorPoint.x, 0.5, 1e-12);
    EXPECT_NEAR(loop.m_InteriorPoint.y, 0.5, 1e-12);
    EXPECT_EQ(loop.m_Chain.size(), 4u);
    EXPECT_EQ(loop.m_Element, nullptr);
    EXPECT_FALSE(loop.m_Created);
}

TEST_F(ClosedLoopTest, InteriorPointLiesInsideAwkwardOutlines)
{
    struct Case
    {
        const char* name;
        std::vector<AcGePoint2d> corners;
        double area;
    };
    const std::vector<Case> cases = {
        // The box centre (1.5, 2) lies outside; the mid line's first two
        // crossings bound the left leg.
        {"U shape",
         {AcGePoint2d(0, 0), AcGePoint2d(3, 0), AcGePoint2d(3, 4), AcGePoint2d(2, 4),
          AcGePoint2d(2, 1), AcGePoint2d(1, 1), AcGePoint2d(1, 4), AcGePoint2d(0, 4)},
         9.0},
        {"thin sliver", {AcGePoint2d(0, 0), AcGePoint2d(10, 0), AcGePoint2d(10, 0.002)}, 0.01},
        // The mid line only grazes the tip of the notch before it enters the
        // outline: the midpoint of the first two crossings would lie outside.
        {"notch touching the mid line",
         {AcGePoint2d(2, 0), AcGePoint2d(4, 0), AcGePoint2d(4, 4), AcGePoint2d(0, 4),
          AcGePoint2d(1, 2), AcGePoint2d(2, 3.5)},
         10.25},
    };
    for (const Case& c : cases)
    {
        Elements e;
        e.Polygon(c.corners);
        CQndClosedLoop loop = SingleFace(e.m_List);
        EXPECT_NEAR(loop.m_Area, c.area, 1e-9) << c.name;
        EXPECT_TRUE(StrictlyInside(loop))
            << c.name << ": (" << loop.m_InteriorPoint.x << ", " << loop.m_InteriorPoint.y << ")";
    }
    Elements u;
    u.Polygon(cases[0].corners);
    CQndClosedLoop loop = SingleFace(u.m_List);
    EXPECT_NEAR(loop.m_InteriorPoint.x, 0.5, 1e-9);
    EXPECT_NEAR(loop.m_InteriorPoint.y, 2.0, 1e-12);
}

// The interior point is the midpoint of the first two crossings of the box's
// mid line with the polygon, as the polygon overlay computes them, to the
// last bit: islands are decided by it. Random star outlines, some with a
// corner put on the mid line, and outlines with arcs.
TEST_F(ClosedLoopTest, InteriorPointMatchesTheOverlayCrossingsExactly)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int onLine = 0;
    for (int n = 0; n < 300; ++n)
    {
        Elements e;
        const int corners = 3 + n % 17;
        std::vector<AcGePoint2d> outline;
        for (int i = 0; i < corners; ++i)
        {
            const double a = -2.0 * kPi * (i + 0.2 + 0.6 * unit(random)) / corners;
            const double r = 1.0 + 9.0 * unit(random);
            outline.push_back(AcGePoint2d(100.0 + r * std::cos(a), 50.0 + r * std::sin(a)));
        }
        if (n % 3 == 0)
        {
            // A corner at the height of the box's middle.
            double low = outline[0].y, high = outline[0].y;
            for (const AcGePoint2d& p : outline)
            {
                low = std::min(low, p.y);
                high = std::max(high, p.y);
            }
            outline[corners / 2].y = (low + high) * 0.5;
        }
        if (n % 5 == 0)
        {
            e.ArcOf(AcGePoint2d(100, 50), 20.0, 0.25 * kPi, 0.75 * kPi);
            e.Line(100 + 20 * std::cos(0.75 * kPi), 50 + 20 * std::sin(0.75 * kPi), 100, 50);
            e.Line(100, 50, 100 + 20 * std::cos(0.25 * kPi), 50 + 20 * std::sin(0.25 * kPi));
        }
        else
            e.Polygon(outline);
        FaceWalk peel = WalkFaces(e.m_List);
        ASSERT_EQ(peel.loops.size(), 1u) << "outline " << n;
        const CQndClosedLoop& loop = peel.loops.front();

        const double y = (loop.m_BoxMin.y + loop.m_BoxMax.y) * 0.5;
        bg::model::linestring<BoostPoint> line;
        line.push_back(BoostPoint(loop.m_BoxMin.x - CFuzzData::m_MainFuzz, y));
        line.push_back(BoostPoint(loop.m_BoxMax.x + CFuzzData::m_MainFuzz, y));
        std::vector<BoostPoint> crossings;
        bg::intersection(line, loop.m_Polygon, crossings);
        for (const BoostPoint& p : loop.m_Polygon.outer())
            onLine += bg::get<1>(p) == y;
        ASSERT_GE(crossings.size(), 2u) << "outline " << n;
        std::sort(crossings.begin(), crossings.end(),
                  [](const BoostPoint& a, const BoostPoint& b)
                  {
                      return PointLess()(AcGePoint2d(bg::get<0>(a), bg::get<1>(a)),
                                         AcGePoint2d(bg::get<0>(b), bg::get<1>(b)));
                  });
        const BoostPoint mid((bg::get<0>(crossings[0]) + bg::get<0>(crossings[1])) * 0.5,
                             (bg::get<1>(crossings[0]) + bg::get<1>(crossings[1])) * 0.5);
        if (!bg::within(mid, loop.m_Polygon))
            continue; // point on surface: not the crossings' business
        EXPECT_EQ(loop.m_InteriorPoint.x, bg::get<0>(mid)) << "outline " << n;
        EXPECT_EQ(loop.m_InteriorPoint.y, bg::get<1>(mid)) << "outline " << n;
    }
    EXPECT_GT(onLine, 50) << "the fixture must put corners on the mid line";
}

TEST_F(ClosedLoopTest, CircleLoopTakesAreaCentreAndBoxFromTheCircle)
{
    Elements e;
    CQndElement* circle = e.Circle(AcGePoint2d(5, -3), 2.0);
    CQndClosedLoop loop(circle);
    EXPECT_EQ(loop.m_Element, circle);
    EXPECT_DOUBLE_EQ(loop.m_Area, 12.566370614359172);
    EXPECT_EQ(loop.m_InteriorPoint, AcGePoint2d(5, -3));
    EXPECT_EQ(loop.m_BoxMin, circle->m_BoxMin);
    EXPECT_EQ(loop.m_BoxMax, circle->m_BoxMax);
    ASSERT_GT(loop.m_Polygon.outer().size(), 8u);
    EXPECT_TRUE(bg::equals(loop.m_Polygon.outer().front(), loop.m_Polygon.outer().back()));
    EXPECT_NEAR(bg::area(loop.m_Polygon), loop.m_Area, 1e-3) << "counter-clockwise ring";
}

TEST_F(ClosedLoopTest, ClosedSplineLoopIsCorrectedToPositiveArea)
{
    Elements e;
    // Clockwise control polygon closing on itself.
    CQndElement* spline = e.Spline({AcGePoint2d(0, 0), AcGePoint2d(0, 4), AcGePoint2d(4, 4),
                                    AcGePoint2d(4, 0), AcGePoint2d(0, 0)});
    ASSERT_TRUE(spline->IsClosed());
    CQndClosedLoop loop(spline);
    EXPECT_EQ(loop.m_Element, spline);
    EXPECT_GT(loop.m_Area, 1.0);
    EXPECT_TRUE(StrictlyInside(loop));
    EXPECT_EQ(loop.m_BoxMin, spline->m_BoxMin);
}

TEST_F(ClosedLoopTest, RefusedInputsGiveEmptyLoopsWithAWarning)
{
    LoopChain one;
    Elements e;
    e.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 1)});
    CQndBoundaryNode step;
    step.m_Element = e.m_List.begin();
    one.insert(LoopChain::value_type(step, 0.0f));
    HostOutput out = CaptureHostOutput(
        [&]
        {
            CQndClosedLoop fromChain(one);
            EXPECT_EQ(fromChain.m_Area, 0.0);
            EXPECT_TRUE(fromChain.m_Polygon.outer().empty());
            EXPECT_TRUE(fromChain.m_Chain.empty());
            CQndClosedLoop fromLine(e.m_List.front());
            EXPECT_EQ(fromLine.m_Element, nullptr);
            EXPECT_EQ(fromLine.m_Area, 0.0);
        });
    EXPECT_EQ(CountOf(out.boxes, "Error 222-13"), 1);
    EXPECT_EQ(CountOf(out.boxes, "Error 222-14"), 1);
}

TEST_F(ClosedLoopTest, OptimisationShortensTheChainButNotThePolygon)
{
    g_Settings->m_OptimizeBoundary = 1;
    // A 2 x 1 rectangle traced as six segments: bottom and top split in two.
    Elements e;
    e.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(2, 0), AcGePoint2d(2, 1),
               AcGePoint2d(1, 1), AcGePoint2d(0, 1)});
    CQndClosedLoop loop = SingleFace(e.m_List);
    EXPECT_EQ(loop.m_Polygon.outer().size(), 7u);
    EXPECT_DOUBLE_EQ(loop.m_Area, 2.0);
    EXPECT_EQ(loop.m_Chain.size(), 4u);
    EXPECT_EQ(loop.m_MergedElements.size(), 2u);
}

TEST_F(ClosedLoopTest, CopyLeavesIslandsBehind)
{
    Elements e;
    e.Polygon({AcGePoint2d(0, 0), AcGePoint2d(3, 0), AcGePoint2d(3, 3), AcGePoint2d(0, 3)});
    e.Polygon({AcGePoint2d(1, 1), AcGePoint2d(2, 1), AcGePoint2d(2, 2), AcGePoint2d(1, 2)});
    FaceWalk peel = WalkFaces(e.m_List);
    ASSERT_EQ(peel.loops.size(), 2u);
    LoopList::iterator outer = peel.loops.begin();
    LoopList::iterator inner = std::next(outer);
    if (outer->m_Area < inner->m_Area)
        std::swap(outer, inner);
    outer->m_Islands.push_back(inner);
    outer->m_Created = true;
    CQndClosedLoop copy(*outer);
    EXPECT_TRUE(copy.m_Islands.empty());
    EXPECT_EQ(copy.m_Area, outer->m_Area);
    EXPECT_EQ(copy.m_Chain.size(), outer->m_Chain.size());
    EXPECT_TRUE(copy.m_Created);
    EXPECT_TRUE(bg::equals(copy.m_Polygon, outer->m_Polygon));
}

// Appending a temporary, as the search does, moves it: the target holds what
// the source held, except the islands.
TEST_F(ClosedLoopTest, MoveTakesTheLoopOverAndLeavesIslandsBehind)
{
    Elements e;
    e.Polygon({AcGePoint2d(0, 0), AcGePoint2d(3, 0), AcGePoint2d(3, 3), AcGePoint2d(0, 3)});
    e.Polygon({AcGePoint2d(1, 1), AcGePoint2d(2, 1), AcGePoint2d(2, 2), AcGePoint2d(1, 2)});
    FaceWalk peel = WalkFaces(e.m_List);
    ASSERT_EQ(peel.loops.size(), 2u);
    LoopList::iterator outer = peel.loops.begin();
    LoopList::iterator inner = std::next(outer);
    if (outer->m_Area < inner->m_Area)
        std::swap(outer, inner);
    outer->m_Islands.push_back(inner);
    outer->m_IslandOutlines.push_back(VertexList(2));
    outer->m_Created = true;
    const CQndClosedLoop copy(*outer);
    const std::vector<std::string> steps = ChainSteps(outer->m_Chain);

    CQndClosedLoop moved(std::move(*outer));
    EXPECT_TRUE(outer->m_Chain.empty()) << "the steps went over, not copied";
    EXPECT_TRUE(moved.m_Islands.empty());
    EXPECT_EQ(ChainSteps(moved.m_Chain), steps);

    // Assigned over a loop that had islands of its own.
    CQndClosedLoop assigned(*inner);
    assigned.m_Islands.push_back(inner);
    assigned = std::move(moved);
    // The moved-from loop is what this checks.
    EXPECT_TRUE(moved.m_Chain.empty()); // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(assigned.m_Islands.empty());
    EXPECT_EQ(ChainSteps(assigned.m_Chain), steps);
    EXPECT_TRUE(bg::equals(assigned.m_Polygon, copy.m_Polygon));
    EXPECT_EQ(assigned.m_IslandOutlines.size(), 1u);
    EXPECT_EQ(assigned.m_Area, copy.m_Area);
    EXPECT_EQ(assigned.m_InteriorPoint, copy.m_InteriorPoint);
    EXPECT_EQ(assigned.m_BoxMin, copy.m_BoxMin);
    EXPECT_EQ(assigned.m_BoxMax, copy.m_BoxMax);
    EXPECT_TRUE(assigned.m_Created);
}

TEST_F(ClosedLoopTest, CopyPointMapToRingClosesInEitherOrder)
{
    PointMap points{
        {0, AcGePoint3d(0, 0, 0)}, {1, AcGePoint3d(1, 0, 0)}, {2, AcGePoint3d(0, 1, 0)}};
    BoostRing forward, backward, none;
    CopyPointMapToRing(points, forward, true);
    CopyPointMapToRing(points, backward, false);
    CopyPointMapToRing(PointMap(), none, true);
    ASSERT_EQ(forward.size(), 4u);
    ASSERT_EQ(backward.size(), 4u);
    EXPECT_EQ(bg::get<0>(forward[1]), 1.0);
    EXPECT_EQ(bg::get<1>(backward[0]), 1.0) << "the highest key comes first";
    EXPECT_EQ(bg::get<0>(backward[1]), 1.0);
    EXPECT_TRUE(bg::equals(forward.front(), forward.back()));
    EXPECT_TRUE(bg::equals(backward.front(), backward.back()));
    EXPECT_TRUE(none.empty());
}
