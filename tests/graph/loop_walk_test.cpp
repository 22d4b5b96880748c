#include "graph_support.h"

#include "services/result_codes.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
class LoopWalkTest : public GraphTest
{
};

struct Walk
{
    std::vector<std::string> steps;
    bool trimmed = false;
    std::string startEdge;
    std::vector<float> keys;
};

Walk WalkOnce(const NodeMap& nodes, WalkMode mode)
{
    LoopChain chain;
    Walk walk;
    CQndBoundaryNode start;
    EXPECT_EQ(TraceNextLoop(nodes, chain, mode, walk.trimmed, start), kResultOk);
    walk.steps = ChainSteps(chain);
    for (LoopChain::right_const_iterator it = chain.right.begin(); it != chain.right.end(); ++it)
        walk.keys.push_back(it->first);
    if (walk.trimmed)
        walk.startEdge = StepText(start);
    return walk;
}

void AddUnitSquare(Elements& e)
{
    e.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 1), AcGePoint2d(0, 1)});
}
} // namespace

TEST_F(LoopWalkTest, SquareIsWalkedClockwiseInBothModes)
{
    Elements e;
    AddUnitSquare(e);
    NodeMap nodes = BuildNodeMap(e.m_List);
    const std::vector<std::string> expected = {"(1,0)->(0,0)", "(0,0)->(0,1)", "(0,1)->(1,1)",
                                               "(1,1)->(1,0)"};
    for (WalkMode mode : {kWalkFace, kWalkOutline})
    {
        Walk walk = WalkOnce(nodes, mode);
        EXPECT_EQ(walk.steps, expected) << "mode " << mode;
        EXPECT_FALSE(walk.trimmed);
        EXPECT_EQ(walk.keys, (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));
    }
    EXPECT_EQ(nodes.size(), 4u) << "walking leaves the map unchanged";
}

TEST_F(LoopWalkTest, SplitRectangleFaceAndOutline)
{
    Elements e;
    e.Line(0, 0, 1, 0);
    e.Line(1, 0, 2, 0);
    e.Line(2, 0, 2, 1);
    e.Line(2, 1, 1, 1);
    e.Line(1, 1, 0, 1);
    e.Line(0, 1, 0, 0);
    e.Line(1, 0, 1, 1); // the middle line
    NodeMap nodes = BuildNodeMap(e.m_List);
    ASSERT_EQ(nodes.size(), 6u);
    EXPECT_EQ(
        WalkOnce(nodes, kWalkFace).steps,
        (std::vector<std::string>{"(1,0)->(0,0)", "(0,0)->(0,1)", "(0,1)->(1,1)", "(1,1)->(1,0)"}));
    EXPECT_EQ(WalkOnce(nodes, kWalkOutline).steps,
              (std::vector<std::string>{"(1,0)->(0,0)", "(0,0)->(0,1)", "(0,1)->(1,1)",
                                        "(1,1)->(2,1)", "(2,1)->(2,0)", "(2,0)->(1,0)"}));
}

TEST_F(LoopWalkTest, FaceTurnsSharpestRightAndOutlineSharpestLeft)
{
    // A cross at (1,0): the walk arrives going east from (0,0); lines leave
    // north, east and south. The far ends are closed by a frame so that
    // nothing dangles.
    Elements e;
    e.Line(0, 0, 1, 0);
    e.Line(1, 0, 1, 1);
    e.Line(1, 0, 2, 0);
    e.Line(1, 0, 1, -1);
    e.Polygon({AcGePoint2d(0, 0), AcGePoint2d(0, -1), AcGePoint2d(1, -1), AcGePoint2d(2, -1),
               AcGePoint2d(2, 0), AcGePoint2d(2, 1), AcGePoint2d(1, 1), AcGePoint2d(0, 1)});
    NodeMap nodes = BuildNodeMap(e.m_List);
    NodeMap::const_iterator from = NodeAt(nodes, AcGePoint2d(0, 0));
    ASSERT_NE(from, nodes.end());
    CQndBoundaryNode east;
    for (const CQndBoundaryNode& entry : from->second)
        if (*entry.m_Element == e.m_List.front())
            east = entry;
    ASSERT_EQ(*east.m_Element, e.m_List.front());

    CQndBoundaryNode next;
    EXPECT_EQ(ChooseNextEdge(nodes, east, kWalkFace, next), kResultOk);
    EXPECT_EQ(StepText(next), "(1,0)->(1,-1)");
    EXPECT_EQ(ChooseNextEdge(nodes, east, kWalkOutline, next), kResultOk);
    EXPECT_EQ(StepText(next), "(1,0)->(1,1)");

    // An unknown mode leaves the step as it was.
    CQndBoundaryNode unchanged = east;
    EXPECT_EQ(ChooseNextEdge(nodes, east, static_cast<WalkMode>(7), unchanged), kResultOk);
    EXPECT_EQ(StepText(unchanged), StepText(east));
}

TEST_F(LoopWalkTest, BarInsideAFaceTrimsTheWalk)
{
    // Square whose right side is split at (4,2), a bar from there to a
    // triangle inside.
    Elements e;
    e.Line(0, 0, 4, 0);
    e.Line(4, 0, 4, 2);
    e.Line(4, 2, 4, 4);
    e.Line(4, 4, 0, 4);
    e.Line(0, 4, 0, 0);
    e.Line(4, 2, 3, 2); // the bar
    e.Polygon({AcGePoint2d(3, 2), AcGePoint2d(1, 3), AcGePoint2d(1, 1)});
    NodeMap nodes = BuildNodeMap(e.m_List);
    Walk walk = WalkOnce(nodes, kWalkFace);
    EXPECT_TRUE(walk.trimmed);
    EXPECT_EQ(walk.startEdge, "(4,2)->(3,2)");
    // The three triangle steps remain, counter-clockwise around the triangle.
    EXPECT_EQ(walk.steps,
              (std::vector<std::string>{"(3,2)->(1,3)", "(1,3)->(1,1)", "(1,1)->(3,2)"}));
    EXPECT_EQ(walk.keys, (std::vector<float>{5.0f, 6.0f, 7.0f}))
        << "the bar's first step has key 4, so keys 0 to 4 are trimmed off";
}

// When the second uppermost edge at the leftmost node is a bar inside the
// face, the walk comes back onto its first element from the other side; that
// is no closed loop but the bar to remove.
TEST_F(LoopWalkTest, BarAtTheStartNodeIsHandedBackNotClosed)
{
    Elements e;
    e.Line(0, 0, 4, 2); // upper side from the leftmost node
    e.Line(4, 2, 4, -2);
    e.Line(4, -2, 0, 0); // lower side
    e.Line(0, 0, 2, 0);  // bar into the face
    e.Polygon({AcGePoint2d(2, 0), AcGePoint2d(3, 0.5), AcGePoint2d(3, -0.5)});
    NodeMap nodes = BuildNodeMap(e.m_List);
    Walk walk = WalkOnce(nodes, kWalkFace);
    EXPECT_TRUE(walk.trimmed);
    EXPECT_EQ(walk.startEdge, "(2,0)->(0,0)");
    ASSERT_FALSE(walk.steps.empty());
    EXPECT_EQ(walk.steps.front(), "(0,0)->(4,2)");

    // Peeled the way the search does it, the bar goes and both faces come out
    // whole: the outer triangle with the inner one as an island.
    FaceWalk peel = WalkFaces(e.m_List);
    EXPECT_TRUE(peel.graphEmpty);
    std::vector<double> areas;
    for (const CQndClosedLoop& loop : peel.loops)
        areas.push_back(loop.m_Area);
    std::sort(areas.begin(), areas.end());
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_NEAR(areas[0], 0.5, 1e-12);
    EXPECT_NEAR(areas[1], 8.0, 1e-12);
}

TEST_F(LoopWalkTest, EqualLeavingAnglesKeepTheLowerElementIdFirst)
{
    // Two lines from (0,0) along +x of different lengths: at (0,0) both leave
    // at the same angle. Each closes its own triangle.
    Elements e;
    CQndElement* shortLine = e.Line(0, 0, 1, 0);
    e.Line(0, 0, 2, 0);
    e.Line(1, 0, 0, 1);
    e.Line(2, 0, 0, 1);
    NodeMap nodes = BuildNodeMap(e.m_List);
    CQndBoundaryNode first, second;
    ChooseStartEdge(nodes, kWalkOutline, first, second);
    // The outline walk leaves along the smallest angle; of the two equal ones
    // the lower id comes first, so the start step's reverse is the short line.
    EXPECT_EQ(*first.m_Element, shortLine);
}

TEST_F(LoopWalkTest, ArrivingElementIsPassedOverAndALowerIdAtAngleZeroIsTaken)
{
    // Two lines between the same two nodes along the same chord: one with the
    // lower id. Arriving along the higher one, the lower lies at angle 0
    // before it: the face rule takes it (with a trace).
    Elements e;
    CQndElement* lower = e.Line(0, 0, 2, 0);
    CQndElement* higher = e.Line(2, 0, 0, 0);
    NodeMap nodes = BuildNodeMap(e.m_List);
    ASSERT_EQ(nodes.size(), 2u);
    NodeMap::const_iterator left = NodeAt(nodes, AcGePoint2d(0, 0));
    CQndBoundaryNode arriving;
    for (const CQndBoundaryNode& entry : left->second)
        if (*entry.m_Element == higher)
            arriving = entry; // from (0,0) to (2,0) along the higher id
    ASSERT_EQ(*arriving.m_Element, higher);
    CQndBoundaryNode next;
    HostOutput out = CaptureHostOutput([&] { ChooseNextEdge(nodes, arriving, kWalkFace, next); });
    EXPECT_EQ(*next.m_Element, lower);
    EXPECT_NE(out.traces.find("Error-55-01"), std::string::npos);
    EXPECT_EQ(out.boxes, "");
}

TEST_F(LoopWalkTest, InconsistentMapsEndTheWalkWithoutSteps)
{
    Elements e;
    AddUnitSquare(e);
    NodeMap nodes = BuildNodeMap(e.m_List);

    NodeMap empty;
    LoopChain chain;
    bool trimmed = true;
    CQndBoundaryNode start;
    HostOutput out =
        CaptureHostOutput([&] { TraceNextLoop(empty, chain, kWalkFace, trimmed, start); });
    EXPECT_TRUE(chain.empty());
    EXPECT_FALSE(trimmed);
    EXPECT_NE(out.boxes.find("Internal Error #107"), std::string::npos);

    out = CaptureHostOutput(
        [&] { TraceNextLoop(nodes, chain, static_cast<WalkMode>(0), trimmed, start); });
    EXPECT_TRUE(chain.empty());
    EXPECT_NE(out.boxes.find("Internal Error #131-1"), std::string::npos);

    // The neighbour without the reverse entry: the second step is known, the
    // first is left as it was, and a walk makes no step.
    NodeMap broken = BuildNodeMap(e.m_List);
    NodeMap::iterator right = broken.find(NodeAt(broken, AcGePoint2d(1, 0))->first);
    for (NodeEdgeSet::iterator it = right->second.begin(); it != right->second.end(); ++it)
        if (it->m_NeighbourId == broken.begin()->first)
        {
            right->second.erase(it);
            break;
        }
    CQndBoundaryNode first, second;
    out = CaptureHostOutput([&] { ChooseStartEdge(broken, kWalkFace, first, second); });
    EXPECT_NE(out.boxes.find("Internal Error #138-1"), std::string::npos);
    EXPECT_TRUE(first.m_NodeRef.empty());
    EXPECT_EQ(StepText(second), "(0,0)->(0,1)");
    out = CaptureHostOutput([&] { TraceNextLoop(broken, chain, kWalkFace, trimmed, start); });
    EXPECT_TRUE(chain.empty());
    EXPECT_FALSE(trimmed);

    // A step towards a node that is not in the map.
    CQndBoundaryNode lost = *nodes.begin()->second.begin();
    lost.m_NeighbourId = 99;
    CQndBoundaryNode next = lost;
    int result = 0;
    out = CaptureHostOutput([&] { result = ChooseNextEdge(nodes, lost, kWalkFace, next); });
    EXPECT_EQ(result, -111);
    EXPECT_EQ(next.m_NeighbourId, 99) << "next stays unchanged";
    EXPECT_NE(out.boxes.find("Internal Error #108"), std::string::npos);
    EXPECT_NE(out.traces.find("Err TrueNode: 99"), std::string::npos);
}

TEST_F(LoopWalkTest, CancelClearsTheChain)
{
    Elements e;
    AddUnitSquare(e);
    NodeMap nodes = BuildNodeMap(e.m_List);
    LoopChain chain;
    bool trimmed = false;
    CQndBoundaryNode start;
    g_AbortRequested = true;
    m_Context->m_StepCounter = kCancelPollInterval - 2; // the second step's poll fires
    int code = 0;
    try
    {
        TraceNextLoop(nodes, chain, kWalkFace, trimmed, start);
    }
    catch (int thrown)
    {
        code = thrown;
    }
    EXPECT_EQ(code, kCancelCode);
    EXPECT_TRUE(chain.empty());
}

TEST_F(LoopWalkTest, EqualAnglesOrderByElementIdInEachRule)
{
    // The walk arrives at (1,0) from (0,0). Two lines leave (1,0) south along
    // one chord and two north along another, each closing a triangle back to
    // (0,0). By angle from the way back the south pair comes first and the
    // north pair last, each pair in ascending element id: the face rule takes
    // the first (lower) south line, the outline rule the last (higher) north
    // line.
    Elements e;
    CQndElement* arriving = e.Line(0, 0, 1, 0);
    CQndElement* southLow = e.Line(1, 0, 1, -1);
    e.Line(1, 0, 1, -2);
    e.Line(1, 0, 1, 1);
    CQndElement* northHigh = e.Line(1, 0, 1, 2);
    for (double y : {-1.0, -2.0, 1.0, 2.0})
        e.Line(0, 0, 1, y);
    NodeMap nodes = BuildNodeMap(e.m_List);
    NodeMap::const_iterator origin = NodeAt(nodes, AcGePoint2d(0, 0));
    ASSERT_NE(origin, nodes.end());
    CQndBoundaryNode current;
    for (const CQndBoundaryNode& entry : origin->second)
        if (*entry.m_Element == arriving)
            current = entry;
    ASSERT_EQ(*current.m_Element, arriving);

    const struct
    {
        WalkMode mode;
        const CQndElement* expected;
    } cases[] = {{kWalkFace, southLow}, {kWalkOutline, northHigh}};
    for (const auto& c : cases)
    {
        CQndBoundaryNode next;
        HostOutput out = CaptureHostOutput(
            [&] { EXPECT_EQ(ChooseNextEdge(nodes, current, c.mode, next), kResultOk); });
        EXPECT_EQ(*next.m_Element, c.expected) << "mode " << c.mode;
        EXPECT_EQ(out.traces.find("Error-55-01"), std::string::npos) << "mode " << c.mode;
    }
}

TEST_F(LoopWalkTest, StartStepsWithEqualUppermostAnglesTakeTheHigherIdOut)
{
    // Two lines leave the leftmost node (0,0) along the same upward chord and
    // a third leaves to the right. The largest angle from -x is shared; the
    // later of the pair (higher id) is the second step, and in face mode the
    // lower one, just before it, decides the first.
    Elements e;
    CQndElement* upLow = e.Line(0, 0, 1, 1);
    CQndElement* upHigh = e.Line(0, 0, 2, 2);
    CQndElement* right = e.Line(0, 0, 3, 0);
    e.Line(1, 1, 3, 0);
    e.Line(2, 2, 3, 0);
    NodeMap nodes = BuildNodeMap(e.m_List);
    CQndBoundaryNode first, second;
    ChooseStartEdge(nodes, kWalkFace, first, second);
    EXPECT_EQ(*second.m_Element, upHigh);
    EXPECT_EQ(*first.m_Element, upLow);
    EXPECT_EQ(StepText(first), "(1,1)->(0,0)");
    ChooseStartEdge(nodes, kWalkOutline, first, second);
    EXPECT_EQ(*second.m_Element, upHigh);
    EXPECT_EQ(*first.m_Element, right) << "the outline decides by the smallest angle";
}

TEST_F(LoopWalkTest, LongFaceWithSpreadIdsAndALateBar)
{
    // A 3000-gon whose element ids lie 4096 apart, with a bar from its
    // rightmost corner to a small triangle inside. The first walk runs half
    // way round, along the bar and round the triangle, and trims at the bar;
    // the peel then finds the triangle and the polygon, each once.
    const int sides = 3000;
    const double radius = 1000.0;
    Elements e;
    std::vector<AcGePoint2d> corners;
    for (int i = 0; i < sides; ++i)
    {
        const double a = kPi - 2.0 * kPi * i / sides;
        corners.push_back(AcGePoint2d(radius * std::cos(a), radius * std::sin(a)));
    }
    e.Polygon(corners);
    CQndElement* bar = e.Line(radius, 0, radius - 10, 0);
    e.Polygon(
        {AcGePoint2d(radius - 10, 0), AcGePoint2d(radius - 20, -5), AcGePoint2d(radius - 20, 5)});
    int32_t id = 1000000;
    for (CQndElement* element : e.m_List)
    {
        element->m_Id = id;
        id += 4096;
    }

    NodeMap nodes = BuildNodeMap(e.m_List);
    ASSERT_EQ(nodes.size(), size_t(sides + 3));
    LoopChain chain;
    bool trimmed = false;
    CQndBoundaryNode start;
    TraceNextLoop(nodes, chain, kWalkFace, trimmed, start);
    EXPECT_TRUE(trimmed);
    EXPECT_EQ(*start.m_Element, bar);
    EXPECT_EQ(StepText(start), "(1000,0)->(990,0)");
    ASSERT_EQ(chain.size(), 3u) << "the triangle's steps after the bar";
    const int barStep = sides / 2 + 1;
    const float barKey = static_cast<float>(barStep);
    EXPECT_EQ(chain.right.begin()->first, barKey + 1.0f);
    EXPECT_EQ(chain.right.rbegin()->first, barKey + 3.0f);
    DestroyNodeMap(nodes);

    FaceWalk peel = WalkFaces(e.m_List);
    EXPECT_TRUE(peel.graphEmpty);
    EXPECT_EQ(peel.trimmedWalks, 1);
    ASSERT_EQ(peel.loops.size(), 2u);
    const double polygonArea = 0.5 * sides * radius * radius * std::sin(2.0 * kPi / sides);
    std::vector<double> areas;
    for (const CQndClosedLoop& loop : peel.loops)
        areas.push_back(loop.m_Area);
    std::sort(areas.begin(), areas.end());
    EXPECT_NEAR(areas[0], 50.0, 1e-9);
    EXPECT_NEAR(areas[1], polygonArea, 1e-4);
    EXPECT_EQ(peel.loops.front().m_Chain.size(), size_t(sides)) << "the polygon comes first";
}

TEST_F(LoopWalkTest, WalkedChainTellsWhetherItsElementsAreLinesAndArcsOnly)
{
    // A square whose left side is a line, an arc or a spline: the walk's
    // chain knows its elements are lines and arcs in the first two only,
    // for the loop's maker, which makes a spline's loop on the spot.
    struct Case
    {
        const char* side;
        bool linesAndArcs;
    };
    for (const Case& c : {Case{"line", true}, Case{"arc", true}, Case{"spline", false}})
    {
        SCOPED_TRACE(c.side);
        Elements e;
        e.Line(0, 0, 1, 0);
        e.Line(1, 0, 1, 1);
        e.Line(1, 1, 0, 1);
        const std::string side = c.side;
        if (side == "line")
            e.Line(0, 1, 0, 0);
        else if (side == "arc")
            e.Arc(AcGePoint2d(0, 1), AcGePoint2d(-0.2, 0.5), AcGePoint2d(0, 0));
        else
            e.Spline({AcGePoint2d(0, 1), AcGePoint2d(-0.3, 0.7), AcGePoint2d(-0.3, 0.3),
                      AcGePoint2d(0, 0)});
        NodeMap nodes = BuildNodeMap(e.m_List);
        LoopChain chain;
        bool trimmed = false;
        CQndBoundaryNode start;
        TraceNextLoop(nodes, chain, kWalkFace, trimmed, start);
        ASSERT_FALSE(trimmed);
        ASSERT_EQ(chain.size(), 4u);
        EXPECT_EQ(chain.KnownLinesAndArcsOnly(), c.linesAndArcs);

        // Taking steps away keeps what is known, handing the steps over
        // carries it, and a step added or a clear forgets it.
        chain.RemoveSteps([](size_t i) { return i == 3; });
        EXPECT_EQ(chain.KnownLinesAndArcsOnly(), c.linesAndArcs);
        LoopChain taken;
        taken.TakeStepsOf(chain);
        EXPECT_EQ(taken.KnownLinesAndArcsOnly(), c.linesAndArcs);
        EXPECT_FALSE(chain.KnownLinesAndArcsOnly());
        const CQndBoundaryNode last = taken.Steps().back().second;
        taken.RemoveSteps([](size_t i) { return i == 2; });
        taken.Append(last, 10.0f);
        EXPECT_FALSE(taken.KnownLinesAndArcsOnly());
        TraceNextLoop(nodes, chain, kWalkFace, trimmed, start);
        chain.clear();
        EXPECT_FALSE(chain.KnownLinesAndArcsOnly());
        DestroyNodeMap(nodes);
    }
}

TEST_F(LoopWalkTest, NearlyEqualAndNearlyFullTurnAnglesFollowTheAngleRule)
{
    // Fans of lines from one node, many within a few rounding steps of each
    // other, of the way back, or of a full turn. Whatever the directions come
    // out as, the face rule takes the smallest angle from the way back (a
    // turn that rounds to a full one counts as 0), the lowest id of equal
    // angles; the outline rule the largest, the highest id of equal angles;
    // a lower id at angle 0 than the arriving element's is traced.
    const double kPi = 3.14159265358979323846;
    const double offsets[] = {1e-17,     -1e-17,         3e-16,       -3e-16,     2e-15,
                              -2e-15,    1e-12,          kPi / 2,     kPi / 2,    kPi / 2 + 2e-16,
                              kPi,       kPi - 2e-16,    kPi + 2e-16, 1.25 * kPi, 1.5 * kPi,
                              1.5 * kPi, 2 * kPi - 1e-15};
    std::mt19937 random(20261213);
    std::uniform_int_distribution<size_t> pickOffset(0, sizeof offsets / sizeof offsets[0] - 1);
    std::uniform_int_distribution<int> spokeCount(2, 9);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int traced = 0, wrapped = 0;
    for (int fan = 0; fan < 300; ++fan)
    {
        const AcGePoint2d center(0.37 + unit(random), 0.81 - unit(random));
        const double back = 2 * kPi * unit(random);
        Elements e;
        // Spokes from the center, one of them the arriving element.
        const int spokes = spokeCount(random);
        const int arrivingAt = static_cast<int>(unit(random) * spokes);
        CQndElement* arriving = nullptr;
        for (int k = 0; k <= spokes; ++k)
        {
            const double angle = k == arrivingAt ? back : back + offsets[pickOffset(random)];
            // Distinct lengths keep the far ends apart.
            const double length = 1.0 + 0.37 * k;
            CQndElement* line = e.Line(center.x, center.y, center.x + length * std::cos(angle),
                                       center.y + length * std::sin(angle));
            if (k == arrivingAt)
                arriving = line;
            // Each spoke goes on to one far node, so that none dangles.
            e.Line(line->GetEndPoint().x, line->GetEndPoint().y, center.x + 100, center.y + 100);
        }
        NodeMap nodes = BuildNodeMap(e.m_List);
        NodeMap::const_iterator hub = NodeAt(nodes, center);
        ASSERT_NE(hub, nodes.end());
        ASSERT_EQ(hub->second.size(), static_cast<size_t>(spokes + 1));

        // Arriving at the hub along the arriving line: its entry at the far end.
        CQndBoundaryNode current, wayBack;
        for (const auto& node : nodes)
            for (const CQndBoundaryNode& entry : node.second)
                if (*entry.m_Element == arriving)
                    (node.first == hub->first ? wayBack : current) = entry;
        ASSERT_EQ(*current.m_Element, arriving);
        const AcGeVector3d reference =
            wayBack.GetDirection(static_cast<short>(1 - wayBack.m_NeighbourEnd));

        const CQndElement* smallest = nullptr;
        const CQndElement* largest = nullptr;
        double smallestAngle = 0, largestAngle = 0;
        bool zeroBefore = false, arrivingSeen = false;
        for (const CQndBoundaryNode& entry : hub->second)
        {
            if (*entry.m_Element == arriving)
            {
                arrivingSeen = true;
                continue;
            }
            const double angle =
                reference.angleTo(entry.GetDirection(static_cast<short>(1 - entry.m_NeighbourEnd)),
                                  AcGeVector3d::kZAxis);
            if (!smallest || angle < smallestAngle)
                smallest = *entry.m_Element, smallestAngle = angle;
            if (!largest || angle >= largestAngle)
                largest = *entry.m_Element, largestAngle = angle;
            zeroBefore = zeroBefore || (!arrivingSeen && angle == 0.0);
        }
        wrapped += smallestAngle == 0.0;
        traced += zeroBefore;

        CQndBoundaryNode next;
        HostOutput out = CaptureHostOutput(
            [&] { EXPECT_EQ(ChooseNextEdge(nodes, current, kWalkFace, next), kResultOk); });
        EXPECT_EQ(*next.m_Element, smallest) << "fan " << fan;
        EXPECT_EQ(out.traces.find("Error-55-01") != std::string::npos, zeroBefore) << "fan " << fan;
        EXPECT_EQ(ChooseNextEdge(nodes, current, kWalkOutline, next), kResultOk);
        EXPECT_EQ(*next.m_Element, largest) << "fan " << fan;
    }
    // The fans reach the cases that matter: turns that round to none, and
    // those ahead of the arriving element.
    EXPECT_GT(wrapped, 0);
    EXPECT_GT(traced, 0);
}

TEST_F(LoopWalkTest, StartStepsOnNearlyEqualAnglesFollowTheAngleRule)
{
    // Fans at the lowest node, many spokes within a few rounding steps of
    // each other. By angle from -x the second step is the last of the
    // largest; the first step is the reverse of the last of the largest of
    // the others (face) or of the first of the smallest (outline).
    const double kPi = 3.14159265358979323846;
    const double bases[] = {-kPi / 2 + 1e-9, -kPi / 4, 0.0, 0.3, kPi / 4, kPi / 2 - 1e-9};
    const double jitters[] = {0.0, 1e-17, -1e-17, 2e-16, -2e-16, 1e-15, -1e-15, 1e-11};
    std::mt19937 random(1213);
    std::uniform_int_distribution<size_t> pickBase(0, sizeof bases / sizeof bases[0] - 1);
    std::uniform_int_distribution<size_t> pickJitter(0, sizeof jitters / sizeof jitters[0] - 1);
    std::uniform_int_distribution<int> spokeCount(2, 9);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int fan = 0; fan < 300; ++fan)
    {
        const AcGePoint2d center(unit(random), unit(random));
        Elements e;
        const int spokes = spokeCount(random);
        for (int k = 0; k < spokes; ++k)
        {
            const double angle = bases[pickBase(random)] + jitters[pickJitter(random)];
            const double length = 1.0 + 0.37 * k;
            CQndElement* line = e.Line(center.x, center.y, center.x + length * std::cos(angle),
                                       center.y + length * std::sin(angle));
            e.Line(line->GetEndPoint().x, line->GetEndPoint().y, center.x + 100, center.y + 100);
        }
        NodeMap nodes = BuildNodeMap(e.m_List);
        ASSERT_FALSE(nodes.empty());
        ASSERT_LT(NodePoint(*nodes.begin()).distanceTo(center), 1e-12) << "fan " << fan;

        const AcGeVector3d reference(-1.0, 0.0, 0.0);
        const NodeEdgeSet& hub = nodes.begin()->second;
        std::vector<double> angles;
        for (const CQndBoundaryNode& entry : hub)
            angles.push_back(
                reference.angleTo(entry.GetDirection(static_cast<short>(1 - entry.m_NeighbourEnd)),
                                  AcGeVector3d::kZAxis));
        const auto lastLargest = [&](size_t skip)
        {
            size_t at = angles.size();
            for (size_t i = 0; i < angles.size(); ++i)
                if (i != skip && (at == angles.size() || angles[i] >= angles[at]))
                    at = i;
            return at;
        };
        const size_t largest = lastLargest(angles.size());
        const size_t nextLargest = lastLargest(largest);
        const size_t smallest =
            static_cast<size_t>(std::min_element(angles.begin(), angles.end()) - angles.begin());
        const CQndElement* const expectedSecond = *hub.begin()[largest].m_Element;
        const struct
        {
            WalkMode mode;
            size_t decider;
        } cases[] = {{kWalkFace, nextLargest}, {kWalkOutline, smallest}};
        for (const auto& c : cases)
        {
            CQndBoundaryNode first, second;
            EXPECT_EQ(ChooseStartEdge(nodes, c.mode, first, second), kResultOk);
            EXPECT_EQ(*second.m_Element, expectedSecond) << "fan " << fan << " mode " << c.mode;
            EXPECT_EQ(*first.m_Element, *hub.begin()[c.decider].m_Element)
                << "fan " << fan << " mode " << c.mode;
        }
    }
}

TEST_F(LoopWalkTest, StartStepsTellWhetherTheLoopIsOfLinesAndArcsOnly)
{
    // A unit square with one side a spline: the bottom or the left side,
    // the two sides at the lowest node that the walk takes as its start
    // steps, or the top side, reached by the turns. Only the square of
    // lines is known to be lines and arcs.
    struct Case
    {
        const char* spline;
        bool linesAndArcs;
    };
    for (const Case& c :
         {Case{"none", true}, Case{"bottom", false}, Case{"left", false}, Case{"top", false}})
    {
        SCOPED_TRACE(c.spline);
        const std::string side = c.spline;
        Elements e;
        if (side == "bottom")
            e.Spline({AcGePoint2d(0, 0), AcGePoint2d(0.3, -0.3), AcGePoint2d(0.7, -0.3),
                      AcGePoint2d(1, 0)});
        else
            e.Line(0, 0, 1, 0);
        e.Line(1, 0, 1, 1);
        if (side == "top")
            e.Spline({AcGePoint2d(1, 1), AcGePoint2d(0.7, 1.3), AcGePoint2d(0.3, 1.3),
                      AcGePoint2d(0, 1)});
        else
            e.Line(1, 1, 0, 1);
        if (side == "left")
            e.Spline({AcGePoint2d(0, 1), AcGePoint2d(-0.3, 0.7), AcGePoint2d(-0.3, 0.3),
                      AcGePoint2d(0, 0)});
        else
            e.Line(0, 1, 0, 0);
        NodeMap nodes = BuildNodeMap(e.m_List);
        LoopChain chain;
        bool trimmed = false;
        CQndBoundaryNode start;
        TraceNextLoop(nodes, chain, kWalkFace, trimmed, start);
        ASSERT_FALSE(trimmed);
        ASSERT_EQ(chain.size(), 4u);
        EXPECT_EQ(chain.KnownLinesAndArcsOnly(), c.linesAndArcs);
        DestroyNodeMap(nodes);
    }
}
