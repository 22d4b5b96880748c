// The search's walk over whole element lists: every bounded face once, the
// graph emptied, nothing reported.
#include "graph_support.h"

#include <algorithm>

namespace
{
class PeelTest : public GraphTest
{
};

void AddSquare(Elements& e, double x, double y, double side)
{
    e.Polygon({AcGePoint2d(x, y), AcGePoint2d(x + side, y), AcGePoint2d(x + side, y + side),
               AcGePoint2d(x, y + side)});
}

std::vector<double> SortedAreas(const FaceWalk& peel)
{
    std::vector<double> areas;
    for (const CQndClosedLoop& loop : peel.loops)
        areas.push_back(loop.m_Area);
    std::sort(areas.begin(), areas.end());
    return areas;
}

// Shoelace area of a closed outline traced by evaluating each element's
// curve densely, in the given order and direction (independent of the
// element's own samples).
double DenseArea(const std::vector<std::pair<const CQndElement*, bool>>& pieces)
{
    double twice = 0.0;
    AcGePoint2d previous;
    bool started = false;
    for (const auto& piece : pieces)
    {
        AcGeInterval interval = piece.first->GetInterval();
        const int n = 2000;
        for (int i = 0; i <= n; ++i)
        {
            double t = piece.second ? double(i) / n : double(n - i) / n;
            double param =
                interval.lowerBound() + t * (interval.upperBound() - interval.lowerBound());
            AcGePoint2d p = piece.first->m_Curve->evalPoint(param);
            if (started)
                twice += previous.x * p.y - p.x * previous.y;
            previous = p;
            started = true;
        }
    }
    return std::fabs(twice) * 0.5;
}
} // namespace

TEST_F(PeelTest, HandMadeListsGiveEachFaceOnce)
{
    struct Case
    {
        const char* name;
        std::function<void(Elements&)> build;
        std::vector<double> areas; // ascending
        double tolerance;
    };
    const std::vector<Case> cases = {
        {"square", [](Elements& e) { AddSquare(e, 0, 0, 1); }, {1.0}, 1e-12},
        {"two squares sharing an edge",
         [](Elements& e)
         {
             AddSquare(e, 0, 0, 1);
             e.Line(1, 0, 2, 0);
             e.Line(2, 0, 2, 1);
             e.Line(2, 1, 1, 1);
         },
         {1.0, 1.0},
         1e-12},
        {"square with a dangling line and a self-referencing arc",
         [](Elements& e)
         {
             AddSquare(e, 0, 0, 1);
             e.Line(1, 1, 3, 2);
             e.Line(0.5, 0.5, 0.7, 0.4); // free inside
             // Nearly a full circle from corner (1,0): both ends in one node.
             const double gap = CFuzzData::m_ElementalFuzz * 0.1;
             e.ArcOf(AcGePoint2d(1, -0.5), 0.5, kPi / 2 + gap, kPi / 2 + 2 * kPi - gap);
         },
         {1.0},
         1e-12},
        {"figure eight through one node",
         [](Elements& e)
         {
             AddSquare(e, 0, 0, 1);
             AddSquare(e, 1, 1, 1);
         },
         {1.0, 1.0},
         1e-12},
        {"nested squares",
         [](Elements& e)
         {
             AddSquare(e, 0, 0, 8);
             AddSquare(e, 2, 2, 4);
             AddSquare(e, 3, 3, 2);
         },
         {4.0, 16.0, 64.0},
         1e-12},
        {"circle split into two arcs with a chord",
         [](Elements& e)
         {
             e.ArcOf(AcGePoint2d(0, 0), 1, 0, kPi);
             e.ArcOf(AcGePoint2d(0, 0), 1, kPi, 2 * kPi);
             e.Line(-1, 0, 1, 0);
         },
         {kPi / 2, kPi / 2},
         1e-4},
        {"arcs and lines meeting tangentially",
         [](Elements& e)
         {
             // Quarter circle about (0,1) from (0,0) to (1,1), tangent to the
             // x axis at (0,0), with lines closing a face on each side.
             e.ArcOf(AcGePoint2d(0, 1), 1, 1.5 * kPi, 2 * kPi);
             e.Line(0, 0, 2, 0);
             e.Line(2, 0, 1, 1);
             e.Line(0, 0, 0, 1);
             e.Line(0, 1, 1, 1);
             // A stadium: two half circles joined by tangent lines.
             e.ArcOf(AcGePoint2d(12, 0), 1, -kPi / 2, kPi / 2);
             e.Line(12, 1, 10, 1);
             e.ArcOf(AcGePoint2d(10, 0), 1, kPi / 2, 1.5 * kPi);
             e.Line(10, -1, 12, -1);
         },
         {1.5 - kPi / 4, kPi / 4, 4 + kPi},
         1e-4},
    };
    for (const Case& c : cases)
    {
        Elements e;
        c.build(e);
        FaceWalk peel;
        HostOutput out = CaptureHostOutput([&] { peel = WalkFaces(e.m_List); });
        EXPECT_TRUE(peel.graphEmpty) << c.name;
        EXPECT_EQ(out.boxes, "") << c.name;
        std::vector<double> areas = SortedAreas(peel);
        ASSERT_EQ(areas.size(), c.areas.size()) << c.name;
        for (size_t i = 0; i < areas.size(); ++i)
            EXPECT_NEAR(areas[i], c.areas[i], c.tolerance) << c.name << " loop " << i;
        for (const CQndClosedLoop& loop : peel.loops)
        {
            EXPECT_TRUE(bg::within(BoostPoint(loop.m_InteriorPoint.x, loop.m_InteriorPoint.y),
                                   loop.m_Polygon))
                << c.name;
            EXPECT_LE(loop.m_BoxMin.x, loop.m_BoxMax.x);
            EXPECT_LE(loop.m_BoxMin.y, loop.m_BoxMax.y);
        }
    }
}

TEST_F(PeelTest, FigureEightWalksTwoLoopsThroughTheSharedNode)
{
    Elements e;
    AddSquare(e, 0, 0, 1);
    AddSquare(e, 1, 1, 1);
    FaceWalk peel = WalkFaces(e.m_List);
    ASSERT_EQ(peel.loops.size(), 2u);
    int throughShared = 0;
    for (const CQndClosedLoop& loop : peel.loops)
    {
        EXPECT_EQ(loop.m_Chain.size(), 4u);
        for (const AcGePoint2d& p : ChainDepartures(loop.m_Chain))
            throughShared += p == AcGePoint2d(1, 1);
    }
    EXPECT_EQ(throughShared, 2);
    EXPECT_EQ(peel.trimmedWalks, 0);
}

TEST_F(PeelTest, LongSplineChainIsOneLoopFollowingTheCurves)
{
    // Forty cubic splines around a wobbly ring, every other one reversed, so
    // that the walk runs half of them against their direction.
    Elements e;
    const int pieces = 40;
    std::vector<std::pair<const CQndElement*, bool>> outline;
    auto at = [](double a, double r) { return AcGePoint2d(r * std::cos(a), r * std::sin(a)); };
    for (int i = 0; i < pieces; ++i)
    {
        double a0 = 2 * kPi * i / pieces, a1 = 2 * kPi * (i + 1) / pieces;
        if (i == pieces - 1)
            a1 = 0.0;
        double step = 2 * kPi / pieces;
        std::vector<AcGePoint2d> control{at(a0, 10), at(a0 + step / 3, 11 + (i % 3)),
                                         at(a0 + 2 * step / 3, 9), at(a1, 10)};
        bool reversed = i % 2 == 1;
        if (reversed)
            std::reverse(control.begin(), control.end());
        outline.push_back(std::make_pair(e.Spline(control), !reversed));
    }
    FaceWalk peel;
    HostOutput out = CaptureHostOutput([&] { peel = WalkFaces(e.m_List); });
    EXPECT_EQ(out.boxes, "");
    EXPECT_TRUE(peel.graphEmpty);
    ASSERT_EQ(peel.loops.size(), 1u);
    const CQndClosedLoop& loop = peel.loops.front();
    EXPECT_EQ(loop.m_Chain.size(), size_t(pieces));
    const double expected = DenseArea(outline);
    EXPECT_NEAR(loop.m_Area, expected, expected * 2e-3);
    EXPECT_TRUE(
        bg::within(BoostPoint(loop.m_InteriorPoint.x, loop.m_InteriorPoint.y), loop.m_Polygon));
}
