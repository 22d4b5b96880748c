#include "graph_support.h"

#include "engine/chain_discretization.h"
#include "services/result_codes.h"

#include <algorithm>
#include <cmath>

namespace
{
class ChainDiscretizationTest : public GraphTest
{
};

// The face walk of a list that holds one face.
LoopChain WalkOnlyFace(const ElementList& elements, NodeMap& nodes)
{
    nodes = BuildNodeMap(elements);
    LoopChain chain;
    bool trimmed = false;
    CQndBoundaryNode start;
    TraceNextLoop(nodes, chain, kWalkFace, trimmed, start);
    EXPECT_FALSE(trimmed);
    return chain;
}

std::vector<float> Keys(const LoopChain& chain)
{
    std::vector<float> keys;
    for (LoopChain::right_const_iterator it = chain.right.begin(); it != chain.right.end(); ++it)
        keys.push_back(it->first);
    return keys;
}

// A closed fan: the two steps under test from (0,0) via p to q, closed back
// to (0,0) by lines far below, so the walk keeps them consecutive.
void AddTwoLinesAndFrame(Elements& e, const AcGePoint2d& p, const AcGePoint2d& q)
{
    e.Line(0, 0, p.x, p.y);
    e.Line(p.x, p.y, q.x, q.y);
    e.Line(q.x, q.y, q.x, -10);
    e.Line(q.x, -10, 0, -10);
    e.Line(0, -10, 0, 0);
}
} // namespace

TEST_F(ChainDiscretizationTest, LinesGiveTheirDeparturePoints)
{
    Elements e;
    e.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(2, 0), AcGePoint2d(2, 1),
               AcGePoint2d(0, 1)});
    NodeMap nodes;
    LoopChain chain = WalkOnlyFace(e.m_List, nodes);
    PointMap points;
    EXPECT_EQ(DiscretizeChain(chain, points), kResultOk);
    ASSERT_EQ(points.size(), 5u);
    std::vector<AcGePoint2d> got;
    for (const PointMap::value_type& p : points)
    {
        EXPECT_EQ(p.second.z, 0.0);
        got.push_back(AcGePoint2d(p.second.x, p.second.y));
    }
    EXPECT_EQ(got,
              (std::vector<AcGePoint2d>{AcGePoint2d(1, 0), AcGePoint2d(0, 0), AcGePoint2d(0, 1),
                                        AcGePoint2d(2, 1), AcGePoint2d(2, 0)}));
    EXPECT_EQ(points.begin()->first, 0);
    EXPECT_EQ(points.rbegin()->first, 4);
}

// Two lines of length about 5 meet at (5, h): the merged line would run from
// (0,0) to (10,0) and drop the joint h off it. Lines merge only when they turn
// by less than the codirectional tolerance and the joint stays within
// m_SubFuzz of the merged line, however long the lines are.
TEST_F(ChainDiscretizationTest, MergesLinesOnlyWhenTheDroppedJointStaysOnTheMergedLine)
{
    const double tol = CFuzzData::m_CodirectionalFuzz;
    const double sub = CFuzzData::m_SubFuzz;
    ASSERT_GT(tol, 0.0);
    ASSERT_GT(sub, 0.0);
    struct Case
    {
        const char* name;
        double h;
        size_t steps;
    };
    // The frame adds three steps; the pair under test merges into one or not.
    const std::vector<Case> cases = {
        {"straight", 0.0, 4},
        {"joint at half the sub tolerance", 0.5 * sub, 4},
        {"joint at twice the sub tolerance", 2.0 * sub, 5},
        {"turn of twice the codirectional tolerance", 5.0 * std::tan(tol), 5},
    };
    for (const Case& c : cases)
    {
        if (c.h < 3 * sub)
            ASSERT_LT(2 * std::atan(c.h / 5), tol) << c.name << ": the turn alone would merge";
        Elements e;
        AddTwoLinesAndFrame(e, AcGePoint2d(5, c.h), AcGePoint2d(10, 0));
        NodeMap nodes;
        LoopChain chain = WalkOnlyFace(e.m_List, nodes);
        ASSERT_EQ(chain.size(), 5u) << c.name;
        MergedElementList merged;
        EXPECT_EQ(MergeCollinearElements(chain, merged), kResultOk);
        EXPECT_EQ(chain.size(), c.steps) << c.name;
        EXPECT_EQ(merged.size(), 5 - c.steps) << c.name;
    }
}

// The walk runs along a line against its drawn direction as often as with it:
// the pair merges, or keeps its joint, the same way whichever way each of the
// two lines was drawn.
TEST_F(ChainDiscretizationTest, MergeOfTwoLinesDoesNotDependOnTheirDrawnDirections)
{
    const double sub = CFuzzData::m_SubFuzz;
    ASSERT_GT(sub, 0.0);
    for (double h : {0.0, 2.0 * sub})
        for (int reversed = 0; reversed < 4; ++reversed)
        {
            const AcGePoint2d p(5, h);
            const AcGePoint2d q(10, 0);
            Elements e;
            if (reversed & 1)
                e.Line(p.x, p.y, 0, 0);
            else
                e.Line(0, 0, p.x, p.y);
            if (reversed & 2)
                e.Line(q.x, q.y, p.x, p.y);
            else
                e.Line(p.x, p.y, q.x, q.y);
            e.Line(q.x, q.y, q.x, -10);
            e.Line(q.x, -10, 0, -10);
            e.Line(0, -10, 0, 0);
            NodeMap nodes;
            LoopChain chain = WalkOnlyFace(e.m_List, nodes);
            ASSERT_EQ(chain.size(), 5u) << "h " << h << " reversed " << reversed;
            MergedElementList merged;
            MergeCollinearElements(chain, merged);
            EXPECT_EQ(chain.size(), h == 0.0 ? 4u : 5u) << "h " << h << " reversed " << reversed;
            EXPECT_EQ(merged.size(), h == 0.0 ? 1u : 0u) << "h " << h << " reversed " << reversed;
        }
}

// A run of many short steps may each turn a little; what counts is every
// dropped joint against the one line that replaces them.
TEST_F(ChainDiscretizationTest, MergeChecksEveryJointOfARunAgainstTheWholeRun)
{
    const double sub = CFuzzData::m_SubFuzz;
    // Joints on an arc of sagitta 3 sub over (0,0)-(10,0): each turn is tiny
    // and each joint is within sub of the chord through its neighbours, but
    // the middle ones are 3 sub off the line through the whole run.
    Elements e;
    const int n = 10;
    AcGePoint2d previous(0, 0);
    for (int i = 1; i <= n; ++i)
    {
        const double x = 10.0 * i / n;
        const AcGePoint2d next(x, 3 * sub * 4 * (x / 10) * (1 - x / 10));
        e.Line(previous.x, previous.y, next.x, next.y);
        previous = next;
    }
    e.Line(10, 0, 10, -10);
    e.Line(10, -10, 0, -10);
    e.Line(0, -10, 0, 0);
    NodeMap nodes;
    LoopChain chain = WalkOnlyFace(e.m_List, nodes);
    ASSERT_EQ(chain.size(), size_t(n + 3));
    MergedElementList merged;
    MergeCollinearElements(chain, merged);
    std::vector<AcGePoint3d> points;
    DiscretizeChain(chain, points);
    // Whatever was merged, no original joint lies farther than sub from the
    // outline that is left.
    ASSERT_GE(points.size(), 3u);
    for (int i = 1; i < n; ++i)
    {
        const double x = 10.0 * i / n;
        const AcGePoint2d joint(x, 3 * sub * 4 * (x / 10) * (1 - x / 10));
        double nearest = 1e300;
        for (size_t k = 0; k < points.size(); ++k)
        {
            const AcGePoint3d& a = points[k];
            const AcGePoint3d& b = points[(k + 1) % points.size()];
            nearest = std::min(
                nearest,
                AcGeLineSeg2d(AcGePoint2d(a.x, a.y), AcGePoint2d(b.x, b.y)).distanceTo(joint));
        }
        EXPECT_LE(nearest, sub) << "joint " << i;
    }
    EXPECT_GT(merged.size(), 0u) << "joints near the ends of the run still merge";
}

TEST_F(ChainDiscretizationTest, MergeKeepsTheFirstOfARunAndClosesOverTheEnd)
{
    // Square with the bottom split at (0.5, 0): the walk starts with
    // (0.5,0)->(0,0) and ends with (1,0)->(0.5,0), which continues into it.
    Elements e;
    e.Polygon({AcGePoint2d(0, 0), AcGePoint2d(0, 1), AcGePoint2d(1, 1), AcGePoint2d(1, 0),
               AcGePoint2d(0.5, 0)});
    NodeMap nodes;
    LoopChain chain = WalkOnlyFace(e.m_List, nodes);
    ASSERT_EQ(ChainSteps(chain).front(), "(0.5,0)->(0,0)");
    ASSERT_EQ(ChainSteps(chain).back(), "(1,0)->(0.5,0)");
    const CQndElement* first = *chain.right.begin()->second.m_Element;
    MergedElementList merged;
    MergeCollinearElements(chain, merged);
    EXPECT_EQ(Keys(chain), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}))
        << "the first step goes, the last survives";
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(*merged.front(), first);

    // A run of three collinear lines collapses into its first.
    Elements run;
    run.Polygon({AcGePoint2d(0, 0), AcGePoint2d(0, 1), AcGePoint2d(3, 1), AcGePoint2d(3, 0),
                 AcGePoint2d(2, 0), AcGePoint2d(1, 0)});
    NodeMap runNodes;
    LoopChain runChain = WalkOnlyFace(run.m_List, runNodes);
    merged.clear();
    MergeCollinearElements(runChain, merged);
    EXPECT_EQ(runChain.size(), 4u);
    EXPECT_EQ(merged.size(), 2u);
}

TEST_F(ChainDiscretizationTest, ArcsMergeOnlyWithCentresStrictlyCloserThanTheFuzz)
{
    // Dyadic values so that a centre distance of exactly f is exact.
    UseMainTolerance(0.5);
    CFuzzData::m_ElementalFuzz = 0.25;
    const double f = CFuzzData::m_ElementalFuzz;
    struct Case
    {
        double offset;
        size_t steps;
    };
    for (const Case& c : {Case{0.0, 1}, Case{0.5 * f, 1}, Case{f, 2}})
    {
        // Upper half circle about (0,0) and, below, an arc between the same
        // ends about (0, offset).
        Elements e;
        e.ArcOf(AcGePoint2d(0, 0), 10, 0, kPi);
        const double radius = std::hypot(10.0, c.offset);
        const double tilt = std::atan2(c.offset, 10.0);
        e.ArcOf(AcGePoint2d(0, c.offset), radius, kPi + tilt, 2 * kPi - tilt);
        NodeMap nodes;
        LoopChain chain = WalkOnlyFace(e.m_List, nodes);
        ASSERT_EQ(chain.size(), 2u) << c.offset;
        MergedElementList merged;
        MergeCollinearElements(chain, merged);
        EXPECT_EQ(chain.size(), c.steps) << "centre offset " << c.offset;
    }
}

TEST_F(ChainDiscretizationTest, CircleOfTwoHalvesMergesIntoOneStepOfTheWholeCircle)
{
    Elements e;
    e.ArcOf(AcGePoint2d(1, 2), 3, 0, kPi);
    e.ArcOf(AcGePoint2d(1, 2), 3, kPi, 2 * kPi);
    NodeMap nodes;
    LoopChain chain = WalkOnlyFace(e.m_List, nodes);
    ASSERT_EQ(chain.size(), 2u);
    PointMap before;
    DiscretizeChain(chain, before);
    MergedElementList merged;
    MergeCollinearElements(chain, merged);
    ASSERT_EQ(chain.size(), 1u);
    PointMap after;
    DiscretizeChain(chain, after);
    PointMap circle;
    GetCircleDivisionPoints(**chain.right.begin()->second.m_Element, circle);
    ASSERT_GT(circle.size(), 8u);
    ASSERT_EQ(after.size(), circle.size());
    for (const PointMap::value_type& p : after)
    {
        EXPECT_NEAR(AcGePoint2d(p.second.x, p.second.y).distanceTo(AcGePoint2d(1, 2)), 3.0, 1e-9);
        EXPECT_EQ(p.second.x, circle[p.first].x);
    }
    // Before the merge both halves contribute their points, each once.
    for (const PointMap::value_type& p : before)
        EXPECT_NEAR(AcGePoint2d(p.second.x, p.second.y).distanceTo(AcGePoint2d(1, 2)), 3.0, 1e-9);
    EXPECT_GT(before.size(), 8u);
}

TEST_F(ChainDiscretizationTest, LineAndArcNeverMerge)
{
    // A half disc: the arc over the top and the diameter below; the arc's
    // chord at the join is along the diameter.
    Elements e;
    e.ArcOf(AcGePoint2d(0, 0), 1, 0, kPi);
    e.Line(-1, 0, 1, 0);
    NodeMap nodes;
    LoopChain chain = WalkOnlyFace(e.m_List, nodes);
    ASSERT_EQ(chain.size(), 2u);
    MergedElementList merged;
    MergeCollinearElements(chain, merged);
    EXPECT_EQ(chain.size(), 2u);
    EXPECT_TRUE(merged.empty());
}

TEST_F(ChainDiscretizationTest, ArcPointsRunInTheWalkDirection)
{
    // The walk runs the arc clockwise, against its parameter.
    Elements e;
    e.ArcOf(AcGePoint2d(0, 0), 1, 0, kPi);
    e.Line(-1, 0, 1, 0);
    NodeMap nodes;
    LoopChain chain = WalkOnlyFace(e.m_List, nodes);
    PointMap points;
    DiscretizeChain(chain, points);
    ASSERT_GT(points.size(), 4u);
    std::vector<AcGePoint2d> got;
    for (const PointMap::value_type& p : points)
        got.push_back(AcGePoint2d(p.second.x, p.second.y));
    // (1,0)->(-1,0) along the line first, then from (-1,0) over the top.
    EXPECT_EQ(got[0], AcGePoint2d(1, 0));
    EXPECT_NEAR(got[1].x, -1.0, 1e-12);
    for (size_t i = 2; i < got.size(); ++i)
        EXPECT_GT(got[i].x, got[i - 1].x) << i;
    EXPECT_LT(got.back().x, 1.0) << "the arrival point is the next step's";
}

TEST_F(ChainDiscretizationTest, SplineWalkedAgainstItsDirectionGivesSamplesReversed)
{
    // The spline runs from (4,0) to (0,0) over a bump; the face walk runs it
    // from (0,0) to (4,0).
    Elements e;
    CQndElement* spline =
        e.Spline({AcGePoint2d(4, 0), AcGePoint2d(3, 2), AcGePoint2d(1, 2), AcGePoint2d(0, 0)});
    e.Line(0, 0, 4, 0);
    std::deque<AcGePoint2d> samples;
    spline->GetSamplePoints(samples);
    ASSERT_GT(samples.size(), 3u);
    NodeMap nodes;
    LoopChain chain = WalkOnlyFace(e.m_List, nodes);
    ASSERT_EQ(ChainSteps(chain)[1], "(0,0)->(4,0)");
    ASSERT_NE(ChainSteps(chain)[0].find("(4,0)->(0,0)"), std::string::npos);
    PointMap points;
    DiscretizeChain(chain, points);
    // The line's departure, then every sample but the one at (4,0), from the
    // sample at (0,0) on.
    ASSERT_EQ(points.size(), samples.size());
    size_t k = 1;
    for (auto it = samples.rbegin(); it != std::prev(samples.rend()); ++it, ++k)
        EXPECT_EQ(AcGePoint2d(points[k].x, points[k].y), *it) << k;
}

TEST_F(ChainDiscretizationTest, CancelInTheMergeEmptiesTheChain)
{
    Elements e;
    e.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(2, 0), AcGePoint2d(2, 1),
               AcGePoint2d(0, 1)});
    NodeMap nodes;
    LoopChain chain = WalkOnlyFace(e.m_List, nodes);
    g_AbortRequested = true;
    m_Context->m_StepCounter = kCancelPollInterval - 1;
    MergedElementList merged;
    int code = 0;
    try
    {
        MergeCollinearElements(chain, merged);
    }
    catch (int thrown)
    {
        code = thrown;
    }
    EXPECT_EQ(code, kCancelCode);
    EXPECT_TRUE(chain.empty());
}

TEST_F(ChainDiscretizationTest, MergeOverTheChainsEndKeepsTheAbsorbedArcInTheOutline)
{
    // A half disc of radius 10 whose arc is drawn in two pieces, turned a
    // quarter at a time so that in some turn the walk starts within the arc:
    // then the arc that ends the chain absorbs the one that starts it, and
    // the outline (what the island rings are built of) must still run over
    // both, not along a chord in place of the absorbed one.
    const double radius = 10.0;
    const double halfDisc = kPi * radius * radius / 2;
    int wrapped = 0;
    for (int turn = 0; turn < 4; ++turn)
    {
        SCOPED_TRACE(turn);
        const double a = turn * kPi / 2;
        const AcGePoint2d centre(0, 0);
        Elements e;
        e.ArcOf(centre, radius, a, a + 0.4 * kPi);
        e.ArcOf(centre, radius, a + 0.4 * kPi, a + kPi);
        e.Line(radius * std::cos(a), radius * std::sin(a), -radius * std::cos(a),
               -radius * std::sin(a));
        NodeMap nodes;
        LoopChain chain = WalkOnlyFace(e.m_List, nodes);
        ASSERT_EQ(3u, chain.size());
        const bool wrap = (*chain.right.begin()->second.m_Element)->m_Type == kArc &&
                          (*chain.right.rbegin()->second.m_Element)->m_Type == kArc;
        wrapped += wrap;
        MergedElementList merged;
        MergeCollinearElements(chain, merged);
        ASSERT_EQ(2u, chain.size());
        PointMap points;
        DiscretizeChain(chain, points);
        double twice = 0.0;
        AcGePoint3d previous = points.rbegin()->second;
        for (const PointMap::value_type& p : points)
        {
            const double r = AcGePoint2d(p.second.x, p.second.y).distanceTo(centre);
            const double side = std::fabs(p.second.x * std::sin(a) - p.second.y * std::cos(a));
            EXPECT_TRUE(std::fabs(r - radius) < 1e-9 || side < 1e-9)
                << "point " << p.second.x << ", " << p.second.y << " is off the drawn curves";
            twice += previous.x * p.second.y - p.second.x * previous.y;
            previous = p.second;
        }
        // Every division point on the arc: the polygon misses only the thin
        // segments between its sides and the arc.
        EXPECT_NEAR(halfDisc, std::fabs(twice) / 2, 0.01 * halfDisc) << (wrap ? "wrapped" : "");
    }
    EXPECT_GT(wrapped, 0) << "no turn starts the walk within the arc";
}
