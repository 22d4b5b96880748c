#include "graph_support.h"

#include "services/result_codes.h"

#include <set>

namespace
{
class NodeGraphTest : public GraphTest
{
};

// Every edge held twice, the two entries naming each other's node, no entry
// naming its own node, every node with two entries or more, and each entry's
// m_NeighbourEnd naming the element's end at the neighbour.
void ExpectConsistent(const NodeMap& nodes)
{
    for (const NodeMap::value_type& node : nodes)
    {
        EXPECT_GE(node.second.size(), 2u) << "node " << node.first;
        for (const CQndBoundaryNode& entry : node.second)
        {
            NodeMap::iterator own;
            ASSERT_TRUE(GetNodeRef(entry.m_NodeRef, own));
            EXPECT_EQ(own->first, node.first);
            EXPECT_NE(entry.m_NeighbourId, node.first);
            NodeMap::const_iterator neighbour = nodes.find(entry.m_NeighbourId);
            ASSERT_NE(neighbour, nodes.end());
            NodeEdgeSet::const_iterator reverse = neighbour->second.find(entry);
            ASSERT_NE(reverse, neighbour->second.end());
            EXPECT_EQ(reverse->m_NeighbourId, node.first);
            EXPECT_EQ(reverse->m_NeighbourEnd, 1 - entry.m_NeighbourEnd);
            AcGePoint3d arrival = entry.GetPoint(entry.m_NeighbourEnd);
            EXPECT_LT(NodePoint(*neighbour).distanceTo(AcGePoint2d(arrival.x, arrival.y)),
                      2 * CFuzzData::m_ElementalFuzz);
        }
    }
}

size_t EntryCount(const NodeMap& nodes)
{
    size_t count = 0;
    for (const NodeMap::value_type& node : nodes)
        count += node.second.size();
    return count;
}
} // namespace

TEST_F(NodeGraphTest, EmptyAndPointOnlyListsGiveAnEmptyMap)
{
    Elements none;
    EXPECT_TRUE(BuildNodeMap(none.m_List).empty());

    Elements points;
    points.Add(new CQndElement(AcGePoint2d(0, 0)));
    points.Add(new CQndElement(AcGePoint2d(1, 1)));
    HostOutput out = CaptureHostOutput([&] { EXPECT_TRUE(BuildNodeMap(points.m_List).empty()); });
    EXPECT_EQ(CountOf(out.traces, "--- Element Type: 3"), 2);
    EXPECT_EQ(out.boxes, "");
}

TEST_F(NodeGraphTest, TriangleGivesThreeMirroredNodes)
{
    Elements e;
    e.Line(0, 0, 4, 0);
    e.Line(4, 0, 2, 3);
    e.Line(0, 0, 2, 3); // runs against the walk direction of the other two
    NodeMap nodes = BuildNodeMap(e.m_List);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(EntryCount(nodes), 6u);
    ExpectConsistent(nodes);
    // Ids follow x, then y.
    EXPECT_LT(NodePoint(*NodeAt(nodes, AcGePoint2d(0, 0))).x, 1e-12);
    EXPECT_EQ(NodeAt(nodes, AcGePoint2d(0, 0))->first, 0);
    EXPECT_EQ(NodeAt(nodes, AcGePoint2d(2, 3))->first, 1);
    EXPECT_EQ(NodeAt(nodes, AcGePoint2d(4, 0))->first, 2);
    DestroyNodeMap(nodes);
    EXPECT_TRUE(nodes.empty());
}

// Elements without ends are passed over wherever they stand in the list; the
// edges of the others still name their own elements and nodes.
TEST_F(NodeGraphTest, ElementsWithoutEndsAmongTheLinesLeaveTheEdgesIntact)
{
    Elements e;
    e.Add(new CQndElement(AcGePoint2d(9, 9)));
    CQndElement* bottom = e.Line(0, 0, 4, 0);
    e.Add(new CQndElement(AcGePoint2d(1, 1)));
    e.Add(new CQndElement(AcGePoint2d(2, 2)));
    CQndElement* right = e.Line(4, 0, 2, 3);
    CQndElement* left = e.Line(0, 0, 2, 3);
    e.Add(new CQndElement(AcGePoint2d(3, 3)));
    NodeMap nodes;
    HostOutput out = CaptureHostOutput([&] { nodes = BuildNodeMap(e.m_List); });
    EXPECT_EQ(CountOf(out.traces, "--- Element Type: 3"), 4);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(EntryCount(nodes), 6u);
    ExpectConsistent(nodes);
    const struct
    {
        AcGePoint2d at;
        std::vector<const CQndElement*> elements; // ascending id
    } expected[] = {{AcGePoint2d(0, 0), {bottom, left}},
                    {AcGePoint2d(2, 3), {right, left}},
                    {AcGePoint2d(4, 0), {bottom, right}}};
    for (const auto& node : expected)
    {
        NodeMap::const_iterator it = NodeAt(nodes, node.at);
        ASSERT_NE(it, nodes.end());
        std::vector<const CQndElement*> held;
        for (const CQndBoundaryNode& entry : it->second)
            held.push_back(*entry.m_Element);
        EXPECT_EQ(held, node.elements) << "node at " << node.at.x << "," << node.at.y;
    }
    DestroyNodeMap(nodes);
}

TEST_F(NodeGraphTest, NodeIdsFollowPointOrderWithLowestYFirst)
{
    Elements e;
    e.Polygon({AcGePoint2d(0, 5), AcGePoint2d(0, 1), AcGePoint2d(3, 1), AcGePoint2d(3, 5)});
    NodeMap nodes = BuildNodeMap(e.m_List);
    ASSERT_EQ(nodes.size(), 4u);
    std::vector<AcGePoint2d> seeds;
    for (const NodeMap::value_type& node : nodes)
        seeds.push_back(NodePoint(node));
    EXPECT_TRUE(std::is_sorted(seeds.begin(), seeds.end(), PointLess()));
    EXPECT_EQ(NodeAt(nodes, AcGePoint2d(0, 1))->first, nodes.begin()->first);
}

// Ends are clustered around the first unclustered end in point order, within
// m_ElementalFuzz inclusive, and not transitively.
TEST_F(NodeGraphTest, EndsChainedWithinTheFuzzFormOneNode)
{
    // Dyadic values, so that a distance of exactly f survives the grid's
    // change of frame.
    UseMainTolerance(0.5);
    CFuzzData::m_ElementalFuzz = 0.25;
    const double f = CFuzzData::m_ElementalFuzz;
    // Triangles meet near the origin: A ends at 0 and at f, C at 0 and 0.6 f,
    // B has both ends at 1.2 f (within f of 0.6 f and of f, not of 0), and D
    // both at 2.3 f, more than f from every other end. Crossings that close
    // are one point to the passes, so A, B and C share one node; D does not.
    Elements e;
    e.Line(0, 0, 100, 40); // A
    e.Line(100, 40, 50, 80);
    e.Line(50, 80, f, 0);
    e.Line(0.6 * f, 0, -100, 40); // C
    e.Line(-100, 40, -100, -40);
    e.Line(-100, -40, 0, 0);
    e.Line(1.2 * f, 0, 100, -40); // B
    e.Line(100, -40, 50, -80);
    e.Line(50, -80, 1.2 * f, 0);
    e.Line(2.3 * f, 0, 100, -120); // D
    e.Line(100, -120, 60, -160);
    e.Line(60, -160, 2.3 * f, 0);
    NodeMap nodes = BuildNodeMap(e.m_List);
    ExpectConsistent(nodes);
    EXPECT_EQ(nodes.size(), 10u);
    // The node an element end at p belongs to.
    auto nodeHolding = [&nodes](const AcGePoint2d& p) -> NodeMap::const_iterator
    {
        for (NodeMap::const_iterator it = nodes.begin(); it != nodes.end(); ++it)
            for (const CQndBoundaryNode& entry : it->second)
            {
                const AcGePoint3d at = entry.GetPoint(short(1 - entry.m_NeighbourEnd));
                if (AcGePoint2d(at.x, at.y).distanceTo(p) < 1e-9)
                    return it;
            }
        return nodes.end();
    };
    NodeMap::const_iterator centre = nodeHolding(AcGePoint2d(0, 0));
    NodeMap::const_iterator apart = nodeHolding(AcGePoint2d(2.3 * f, 0));
    ASSERT_NE(centre, nodes.end());
    ASSERT_NE(apart, nodes.end());
    for (double x : {0.6, 1.0, 1.2})
        EXPECT_EQ(nodeHolding(AcGePoint2d(x * f, 0)), centre) << x;
    EXPECT_EQ(centre->second.size(), 6u) << "the ends of A, B and C";
    EXPECT_EQ(apart->second.size(), 2u) << "2.3 f forms its own node";
    EXPECT_EQ(apart->first, centre->first + 1) << "ids follow the points' order";
}

TEST_F(NodeGraphTest, ClosedAndCollapsedElementsStayOutOfTheMap)
{
    Elements e;
    e.Polygon({AcGePoint2d(0, 0), AcGePoint2d(2, 0), AcGePoint2d(2, 2), AcGePoint2d(0, 2)});
    e.Circle(AcGePoint2d(1, 1), 0.5);
    const double tiny = CFuzzData::m_ElementalFuzz * 0.5;
    e.Line(2, 2, 2 + tiny, 2); // both ends fall into the corner node
    HostOutput out;
    NodeMap nodes;
    out = CaptureHostOutput([&] { nodes = BuildNodeMap(e.m_List); });
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(EntryCount(nodes), 8u);
    ExpectConsistent(nodes);
    EXPECT_EQ(CountOf(out.traces, "CriticalNode Error1!"), 2);
    EXPECT_EQ(out.boxes, "");
}

TEST_F(NodeGraphTest, PruningLeavesOnlyCycles)
{
    struct Case
    {
        const char* name;
        std::function<void(Elements&)> build;
        size_t nodes;
    };
    const std::vector<Case> cases = {
        {"tree",
         [](Elements& e)
         {
             e.Line(0, 0, 1, 0);
             e.Line(1, 0, 2, 1);
             e.Line(1, 0, 2, -1);
             e.Line(2, 1, 3, 1);
         },
         0},
        {"single free line", [](Elements& e) { e.Line(0, 0, 1, 0); }, 0},
        {"square with a two-line tail",
         [](Elements& e)
         {
             e.Polygon(
                 {AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 1), AcGePoint2d(0, 1)});
             e.Line(1, 1, 2, 2);
             e.Line(2, 2, 3, 2);
         },
         4},
        {"square with an inner dangle and a far piece",
         [](Elements& e)
         {
             e.Polygon(
                 {AcGePoint2d(0, 0), AcGePoint2d(4, 0), AcGePoint2d(4, 4), AcGePoint2d(0, 4)});
             e.Line(0, 0, 2, 2);
             e.Line(10, 10, 11, 11);
         },
         4},
    };
    for (const Case& c : cases)
    {
        Elements e;
        c.build(e);
        NodeMap nodes = BuildNodeMap(e.m_List);
        EXPECT_EQ(nodes.size(), c.nodes) << c.name;
        ExpectConsistent(nodes);
    }
}

TEST_F(NodeGraphTest, DirectionIsTheChordIntoTheElement)
{
    Elements e;
    CQndElement* line = e.Line(1, 1, 4, 5);
    // Quarter circle of radius 2 about the origin, counter-clockwise from +x.
    CQndElement* arc = e.ArcOf(AcGePoint2d(0, 0), 2, 0, kPi / 2);
    CQndBoundaryNode step;
    step.m_Element = std::next(e.m_List.begin(), 0);
    ASSERT_EQ(*step.m_Element, line);
    AcGeVector3d d0 = step.GetDirection(0), d1 = step.GetDirection(1);
    EXPECT_NEAR(d0.x, 3, 1e-12);
    EXPECT_NEAR(d0.y, 4, 1e-12);
    EXPECT_NEAR(d1.x, -3, 1e-12);
    EXPECT_NEAR(d1.y, -4, 1e-12);
    EXPECT_EQ(step.GetPoint(1).y, 5.0);
    EXPECT_EQ(step.GetPoint(7), AcGePoint3d::kOrigin);

    step.m_Element = std::next(e.m_List.begin(), 1);
    ASSERT_EQ(*step.m_Element, arc);
    // From (2,0) to the point at a quarter of the interval (pi/8), and from
    // (0,2) to the point at three quarters (3pi/8).
    AcGeVector3d a0 = step.GetDirection(0), a1 = step.GetDirection(1);
    EXPECT_NEAR(a0.x, 2 * std::cos(kPi / 8) - 2, 1e-9);
    EXPECT_NEAR(a0.y, 2 * std::sin(kPi / 8), 1e-9);
    EXPECT_NEAR(a1.x, 2 * std::cos(3 * kPi / 8), 1e-9);
    EXPECT_NEAR(a1.y, 2 * std::sin(3 * kPi / 8) - 2, 1e-9);
    EXPECT_EQ(a0.z, 0.0);
}

TEST_F(NodeGraphTest, DropSelfReferencesErasesEntriesNamingTheirOwnNode)
{
    Elements e;
    e.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(0, 1)});
    NodeMap nodes = BuildNodeMap(e.m_List);
    ASSERT_EQ(nodes.size(), 3u);
    // Turn one entry of node 0 into a self reference by hand.
    NodeEdgeSet& set0 = nodes.begin()->second;
    CQndBoundaryNode entry = *set0.begin();
    set0.erase(set0.begin());
    entry.m_NeighbourId = nodes.begin()->first;
    set0.insert(entry);
    EXPECT_EQ(DropSelfReferences(nodes), kResultOk);
    EXPECT_EQ(nodes.begin()->second.size(), 1u);
    for (const NodeMap::value_type& node : nodes)
        for (const CQndBoundaryNode& entry : node.second)
            EXPECT_NE(entry.m_NeighbourId, node.first);
    EXPECT_EQ(ClearNodeMap(nodes), kResultOk);
    EXPECT_TRUE(nodes.empty());
}
