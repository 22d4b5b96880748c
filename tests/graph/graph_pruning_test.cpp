#include "graph_support.h"

#include "services/result_codes.h"

#include <set>
#include <vector>

namespace
{
class GraphPruningTest : public GraphTest
{
};

void AddSquare(Elements& e, double x, double y, double side)
{
    e.Polygon({AcGePoint2d(x, y), AcGePoint2d(x + side, y), AcGePoint2d(x + side, y + side),
               AcGePoint2d(x, y + side)});
}

PointMap Ring(const std::vector<AcGePoint2d>& corners)
{
    PointMap ring;
    int key = 0;
    for (const AcGePoint2d& p : corners)
        ring[key++] = AcGePoint3d(p.x, p.y, 0.0);
    return ring;
}

std::set<int> Ids(const NodeMap& nodes)
{
    std::set<int> ids;
    for (const NodeMap::value_type& node : nodes)
        ids.insert(node.first);
    return ids;
}
} // namespace

TEST_F(GraphPruningTest, PruneDanglingNodesEatsTailsUpToTheFirstBranch)
{
    Elements e;
    AddSquare(e, 0, 0, 1);
    NodeMap nodes = BuildNodeMap(e.m_List);
    ASSERT_EQ(nodes.size(), 4u);
    // Hang a two-line tail from corner (1,1) after the build, through the
    // same entries the builder makes.
    Elements tail;
    tail.Line(1, 1, 2, 2);
    tail.Line(2, 2, 3, 2);
    NodeMap::iterator corner = nodes.find(NodeAt(nodes, AcGePoint2d(1, 1))->first);
    NodeMap::iterator middle = nodes.insert(std::make_pair(100, NodeEdgeSet())).first;
    NodeMap::iterator end = nodes.insert(std::make_pair(101, NodeEdgeSet())).first;
    NodeMap::iterator lonely = nodes.insert(std::make_pair(102, NodeEdgeSet())).first;
    auto link = [](NodeMap::iterator a, NodeMap::iterator b, ElementList::const_iterator element)
    {
        CQndBoundaryNode ab;
        ab.m_NodeRef = a;
        ab.m_NeighbourId = b->first;
        ab.m_Element = element;
        ab.m_NeighbourEnd = 1;
        a->second.insert(ab);
        CQndBoundaryNode ba = ab;
        ba.m_NodeRef = b;
        ba.m_NeighbourId = a->first;
        ba.m_NeighbourEnd = 0;
        b->second.insert(ba);
    };
    link(corner, middle, tail.m_List.begin());
    link(middle, end, std::next(tail.m_List.begin()));
    (void)lonely;

    HostOutput out = CaptureHostOutput([&] { EXPECT_EQ(PruneDanglingNodes(nodes), kResultOk); });
    EXPECT_EQ(out.boxes, "");
    EXPECT_EQ(nodes.size(), 4u) << "tail nodes and the node without edges are erased";
    EXPECT_EQ(nodes.count(100) + nodes.count(101) + nodes.count(102), 0u);
    EXPECT_EQ(corner->second.size(), 2u);
}

TEST_F(GraphPruningTest, RemovingTheStartEdgeOfASquareEmptiesTheMap)
{
    Elements e;
    AddSquare(e, 0, 0, 1);
    NodeMap nodes = BuildNodeMap(e.m_List);
    LoopChain chain;
    bool trimmed = false;
    CQndBoundaryNode start;
    TraceNextLoop(nodes, chain, kWalkFace, trimmed, start);
    ASSERT_EQ(chain.size(), 4u);
    const CQndBoundaryNode step1 = chain.right.find(1.0f)->second;
    EXPECT_EQ(RemoveStartEdge(nodes, step1.m_NodeRef, step1), kResultOk);
    EXPECT_TRUE(nodes.empty());
}

TEST_F(GraphPruningTest, TwoSquaresSharingASidePeelLeftFirst)
{
    Elements e;
    AddSquare(e, 0, 0, 1);
    e.Line(1, 0, 2, 0);
    e.Line(2, 0, 2, 1);
    e.Line(2, 1, 1, 1);
    NodeMap nodes = BuildNodeMap(e.m_List);
    LoopChain chain;
    bool trimmed = false;
    CQndBoundaryNode start;
    TraceNextLoop(nodes, chain, kWalkFace, trimmed, start);
    ASSERT_EQ(ChainSteps(chain).front(), "(1,0)->(0,0)");
    const CQndBoundaryNode step1 = chain.right.find(1.0f)->second;
    RemoveStartEdge(nodes, step1.m_NodeRef, step1);
    // Only the right square remains, shared side included.
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_NE(NodeAt(nodes, AcGePoint2d(1, 0)), nodes.end());
    EXPECT_NE(NodeAt(nodes, AcGePoint2d(2, 1)), nodes.end());
    EXPECT_EQ(NodeAt(nodes, AcGePoint2d(0, 0)), nodes.end());
    TraceNextLoop(nodes, chain, kWalkFace, trimmed, start);
    EXPECT_EQ(chain.size(), 4u);
    EXPECT_FALSE(trimmed);
}

TEST_F(GraphPruningTest, RemoveStartEdgeIgnoresRefsThatNameNoNode)
{
    Elements e;
    AddSquare(e, 0, 0, 1);
    NodeMap nodes = BuildNodeMap(e.m_List);
    const CQndBoundaryNode edge = *nodes.begin()->second.begin();
    HostOutput out = CaptureHostOutput(
        [&]
        {
            RemoveStartEdge(nodes, boost::any(), edge);
            RemoveStartEdge(nodes, boost::any(42), edge);
        });
    EXPECT_EQ(nodes.size(), 4u);
    EXPECT_EQ(out.boxes, "");

    // The far node missing: warned, the removal goes on at the base.
    CQndBoundaryNode lost = edge;
    lost.m_NeighbourId = 77;
    out = CaptureHostOutput([&] { RemoveStartEdge(nodes, edge.m_NodeRef, lost); });
    EXPECT_NE(out.boxes.find("Internal Error #131-2"), std::string::npos);
}

TEST_F(GraphPruningTest, RemoveOutlineEdgesCutsTheWalkedGroupOnly)
{
    // Two touching squares (one group) and a separate square on the right.
    Elements e;
    AddSquare(e, 0, 0, 1);
    e.Line(1, 0, 2, 0);
    e.Line(2, 0, 2, 1);
    e.Line(2, 1, 1, 1);
    AddSquare(e, 5, 0, 1);
    NodeMap nodes = BuildNodeMap(e.m_List);
    LoopChain chain;
    bool trimmed = false;
    CQndBoundaryNode start;
    TraceNextLoop(nodes, chain, kWalkOutline, trimmed, start);
    ASSERT_EQ(chain.size(), 6u);
    EXPECT_EQ(RemoveOutlineEdges(nodes, chain), kResultOk);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_NE(NodeAt(nodes, AcGePoint2d(5, 0)), nodes.end());

    HostOutput out = CaptureHostOutput([&] { RemoveOutlineEdges(nodes, LoopChain()); });
    EXPECT_NE(out.boxes.find("Internal Error #338"), std::string::npos);
    EXPECT_EQ(nodes.size(), 4u);
}

TEST_F(GraphPruningTest, RemoveOutlineEdgesStopsOnTheAbortFlag)
{
    Elements e;
    AddSquare(e, 0, 0, 1);
    NodeMap nodes = BuildNodeMap(e.m_List);
    LoopChain chain;
    bool trimmed = false;
    CQndBoundaryNode start;
    TraceNextLoop(nodes, chain, kWalkOutline, trimmed, start);
    g_AbortRequested = true; // tested directly, whatever the step counter says
    m_Context->m_StepCounter = 0;
    int code = 0;
    try
    {
        RemoveOutlineEdges(nodes, chain);
    }
    catch (int thrown)
    {
        code = thrown;
    }
    EXPECT_EQ(code, kCancelCode);
    EXPECT_TRUE(nodes.empty()) << "the map is cleared on cancel";
}

TEST_F(GraphPruningTest, RemoveNodesInsideTestsOnlyTheLowestGroup)
{
    Elements e;
    AddSquare(e, 0, 0, 1);  // lowest node, outside the ring
    AddSquare(e, 10, 0, 1); // inside the ring
    NodeMap nodes = BuildNodeMap(e.m_List);
    std::list<PointMap> rings{
        Ring({AcGePoint2d(9, -1), AcGePoint2d(12, -1), AcGePoint2d(12, 2), AcGePoint2d(9, 2)})};
    RemoveNodesInside(nodes, rings);
    EXPECT_EQ(nodes.size(), 8u) << "the group inside stays: only the lowest group is tested";

    // With the ring around the lower group too, both go, one after the other.
    rings.push_front(
        Ring({AcGePoint2d(-1, -1), AcGePoint2d(2, -1), AcGePoint2d(2, 2), AcGePoint2d(-1, 2)}));
    RemoveNodesInside(nodes, rings);
    EXPECT_TRUE(nodes.empty());
}

TEST_F(GraphPruningTest, EraseComponentTakesTheLowestNodesGroup)
{
    Elements e;
    AddSquare(e, 0, 0, 1);
    AddSquare(e, 0.25, 0.25, 0.5); // inside, touching nothing: a group of its own
    AddSquare(e, 3, 3, 1);
    NodeMap nodes = BuildNodeMap(e.m_List);
    ASSERT_EQ(nodes.size(), 12u);
    std::set<int> before = Ids(nodes);
    EXPECT_TRUE(EraseComponent(nodes));
    EXPECT_EQ(nodes.size(), 8u);
    EXPECT_EQ(before.count(nodes.begin()->first), 1u);
    EXPECT_TRUE(EraseComponent(nodes));
    EXPECT_TRUE(EraseComponent(nodes));
    EXPECT_TRUE(nodes.empty());
    EXPECT_FALSE(EraseComponent(nodes));
}

// Prunings that meet one emptied node more than once erase it once; the set
// reads in id order whatever the order the nodes were met in.
TEST_F(GraphPruningTest, EmptiedNodesAreCollectedOnceInIdOrder)
{
    NodeMap nodes;
    for (int id : {7, 3, 5, 9})
        nodes.insert(std::make_pair(id, NodeEdgeSet()));
    EmptiedNodeSet emptied;
    for (int id : {7, 3, 7, 5, 3})
        PruneDanglingChain(nodes, nodes.find(id), emptied);
    std::vector<int> ids;
    for (NodeMap::iterator node : emptied)
        ids.push_back(node->first);
    EXPECT_EQ(ids, (std::vector<int>{3, 5, 7}));
    EXPECT_EQ(emptied.count(nodes.find(5)), 1u);
    EXPECT_EQ(emptied.count(nodes.find(9)), 0u);
    PruneDanglingChain(nodes, nodes.find(9), emptied);
    EXPECT_EQ(emptied.size(), 4u);
}

TEST_F(GraphPruningTest, PointInRingByCrossingNumber)
{
    const PointMap square =
        Ring({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 1), AcGePoint2d(0, 1)});
    const PointMap u =
        Ring({AcGePoint2d(0, 0), AcGePoint2d(3, 0), AcGePoint2d(3, 4), AcGePoint2d(2, 4),
              AcGePoint2d(2, 1), AcGePoint2d(1, 1), AcGePoint2d(1, 4), AcGePoint2d(0, 4)});
    struct Case
    {
        const PointMap* ring;
        AcGePoint3d point;
        bool inside;
    };
    const PointMap empty;
    const std::vector<Case> cases = {
        {&square, AcGePoint3d(-0.5, 0.5, 0), false}, {&square, AcGePoint3d(0.5, 0.5, 0), true},
        {&square, AcGePoint3d(1.5, 0.5, 0), false},  {&square, AcGePoint3d(0.5, 1.5, 0), false},
        {&empty, AcGePoint3d(0, 0, 0), false},       {&u, AcGePoint3d(1.5, 2, 0), false},
        {&u, AcGePoint3d(0.5, 2, 0), true},          {&u, AcGePoint3d(2.5, 3.9, 0), true},
        {&u, AcGePoint3d(1.5, 0.5, 0), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPointInRing(*c.ring, c.point), c.inside)
            << "(" << c.point.x << "," << c.point.y << ")";
}

TEST_F(GraphPruningTest, RemoveStartEdgeErasesTheEntriesOfTheEdgesElementId)
{
    // The edge handed over names the walked element itself, or another
    // element of the same id (as a copy of the list would): either way the
    // entries of that id go at both nodes, and the square empties.
    for (bool twin : {false, true})
    {
        SCOPED_TRACE(twin);
        Elements e;
        AddSquare(e, 0, 0, 1);
        NodeMap nodes = BuildNodeMap(e.m_List);
        LoopChain chain;
        bool trimmed = false;
        CQndBoundaryNode start;
        TraceNextLoop(nodes, chain, kWalkFace, trimmed, start);
        ASSERT_EQ(chain.size(), 4u);
        CQndBoundaryNode step1 = chain.right.find(1.0f)->second;
        const NodeEdgeSet& own = NodeMap::Named(step1.m_NodeRef)->second;
        EXPECT_NE(own.FindElement(step1.m_Element), own.end());
        Elements copies;
        if (twin)
        {
            CQndElement* copy = copies.Line(0, 0, 1, 0);
            copy->m_Id = (*step1.m_Element)->m_Id;
            step1.m_Element = copies.m_List.begin();
            EXPECT_EQ(own.FindElement(step1.m_Element), own.end());
        }
        HostOutput out = CaptureHostOutput(
            [&] { EXPECT_EQ(RemoveStartEdge(nodes, step1.m_NodeRef, step1), kResultOk); });
        EXPECT_EQ(out.boxes, "");
        EXPECT_TRUE(nodes.empty());
    }
}
