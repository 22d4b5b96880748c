#include "graph_support.h"

#include "services/result_codes.h"
#include "support/worker_count.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <set>
#include <vector>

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

// The element ids of a node's entries, in set order.
std::vector<int32_t> EntryIds(const NodeEdgeSet& set)
{
    std::vector<int32_t> ids;
    for (const CQndBoundaryNode& entry : set)
        ids.push_back((*entry.m_Element)->m_Id);
    return ids;
}

// Vertex (i, j) of a lattice of uneven spacing, so that the chords between
// vertices are no round numbers.
AcGePoint2d Lattice(int i, int j)
{
    return AcGePoint2d(i * 1.37 + 0.011 * j * j, j * 0.91 + 0.007 * i);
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

TEST_F(NodeGraphTest, WalkRecordsMadeWithTheMapAgreeWithTheirEntries)
{
    // 40 x 40 rooms, more nodes than one block of the map holds, with the
    // walls drawn one way and the other, and an arc closing a face on the
    // right, whose nodes get their records only when a walk needs them.
    Elements e;
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j < 40; ++j)
        {
            if ((i + j) % 2 == 0)
                e.Line(Lattice(i, j), Lattice(i, j + 1));
            else
                e.Line(Lattice(i, j + 1), Lattice(i, j));
            if ((i * 7 + j) % 3 == 0)
                e.Line(Lattice(j, i), Lattice(j + 1, i));
            else
                e.Line(Lattice(j + 1, i), Lattice(j, i));
        }
    const AcGePoint2d a = Lattice(40, 10), b = Lattice(40, 11);
    e.Arc(a, AcGePoint2d(a.x + 0.4, (a.y + b.y) / 2), b);
    for (int workers : {1, 3})
    {
        SCOPED_TRACE(workers);
        WorkerCount scoped(workers);
        NodeMap nodes = BuildNodeMap(e.m_List);
        ASSERT_EQ(nodes.size(), 41u * 41u);
        size_t filled = 0;
        for (const NodeMap::value_type& node : nodes)
        {
            const NodeRun<WalkHalfEdge>& half = node.second.HalfEdges();
            bool curved = false;
            for (const CQndBoundaryNode& entry : node.second)
                curved = curved || (*entry.m_Element)->m_Type != kLine;
            if (half.empty())
            {
                EXPECT_TRUE(curved) << "node " << node.first << " of lines only has no records";
                continue;
            }
            ++filled;
            ASSERT_EQ(half.size(), node.second.size()) << "node " << node.first;
            size_t i = 0;
            for (const CQndBoundaryNode& entry : node.second)
            {
                const AcGeVector3d leaving =
                    entry.GetDirection(static_cast<short>(1 - entry.m_NeighbourEnd));
                EXPECT_EQ(half[i].m_ElementId, (*entry.m_Element)->m_Id);
                // Exactly the chord the element gives: the walk's angles
                // must not move by a rounding.
                EXPECT_EQ(half[i].m_LeavingX, leaving.x) << "node " << node.first;
                EXPECT_EQ(half[i].m_LeavingY, leaving.y) << "node " << node.first;
                EXPECT_EQ(half[i].m_NextFace, WalkHalfEdge::kUnknown);
                EXPECT_EQ(half[i].m_NextOutline, WalkHalfEdge::kUnknown);
                ++i;
            }
        }
        EXPECT_EQ(filled, nodes.size() - 2) << "all but the arc's two nodes";
        DestroyNodeMap(nodes);
    }
}

TEST_F(NodeGraphTest, NodesOfOneBlockKeepTheirEntriesWhileOthersGrowAndGo)
{
    // Nodes of a built map share storage; a node that takes more entries
    // than it was built with moves to storage of its own, and the shared
    // storage lives until its last node is erased.
    Elements e;
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            e.Line(Lattice(i, j), Lattice(i, j + 1));
            e.Line(Lattice(j, i), Lattice(j + 1, i));
        }
    NodeMap nodes = BuildNodeMap(e.m_List);
    ASSERT_EQ(nodes.size(), 16u);
    std::vector<std::pair<int, std::vector<int32_t>>> expected;
    for (const NodeMap::value_type& node : nodes)
        expected.emplace_back(node.first, EntryIds(node.second));

    // Node 5, inside the grid, takes the entries of node 0 as well.
    const int grown = 5;
    NodeMap::iterator target = nodes.find(grown);
    ASSERT_NE(target, nodes.end());
    ASSERT_EQ(target->second.size(), 4u);
    std::vector<int32_t> grownIds = EntryIds(target->second);
    for (const CQndBoundaryNode& entry : nodes.find(0)->second)
    {
        CQndBoundaryNode copy = entry;
        copy.m_NodeRef = target;
        EXPECT_TRUE(target->second.insert(copy).second);
        grownIds.push_back((*entry.m_Element)->m_Id);
    }
    std::sort(grownIds.begin(), grownIds.end());
    EXPECT_EQ(EntryIds(target->second), grownIds);

    // Every other node goes, one by one, lowest first; the rest keep their
    // entries throughout.
    for (const auto& node : expected)
    {
        if (node.first == grown)
            continue;
        EXPECT_EQ(nodes.erase(node.first), 1u);
        for (const auto& left : expected)
        {
            NodeMap::const_iterator it = nodes.find(left.first);
            if (it == nodes.end())
                continue;
            EXPECT_EQ(EntryIds(it->second), left.first == grown ? grownIds : left.second)
                << "node " << left.first << " after node " << node.first << " went";
        }
    }
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(EntryIds(nodes.begin()->second), grownIds);

    // The grown node going first leaves the others intact as well.
    NodeMap again = BuildNodeMap(e.m_List);
    NodeMap::iterator first = again.find(grown);
    CQndBoundaryNode extra = *again.find(0)->second.begin();
    extra.m_NodeRef = first;
    EXPECT_TRUE(first->second.insert(extra).second);
    again.erase(grown);
    for (const auto& node : expected)
        if (node.first != grown)
        {
            ASSERT_NE(again.find(node.first), again.end());
            EXPECT_EQ(EntryIds(again.find(node.first)->second), node.second);
        }
    DestroyNodeMap(again);
    DestroyNodeMap(nodes);
}

TEST_F(NodeGraphTest, LookUpsAgreeWithAndWithoutTheWalkRecords)
{
    // A fan of seven spokes from one centre, drawn in an order that is not
    // the order of their ids at the centre, with a rim: the centre's set,
    // made by the map, holds the walk's records, which a look-up reads for
    // the element ids; a copy holds the entries only and reads the elements.
    Elements e;
    std::vector<const CQndElement*> spokes;
    for (int k : {3, 0, 5, 1, 6, 2, 4})
    {
        const double angle = 2 * 3.141592653589793 * k / 7;
        spokes.push_back(e.Line(AcGePoint2d(0, 0), AcGePoint2d(std::cos(angle), std::sin(angle))));
    }
    for (int k = 0; k < 7; ++k)
    {
        const double a = 2 * 3.141592653589793 * k / 7, b = 2 * 3.141592653589793 * (k + 1) / 7;
        e.Line(AcGePoint2d(std::cos(a), std::sin(a)), AcGePoint2d(std::cos(b), std::sin(b)));
    }
    // An element of the rim: in no set of the centre, with an id above
    // every spoke's.
    const ElementList::const_iterator rim = std::prev(e.m_List.end());
    NodeMap nodes = BuildNodeMap(e.m_List);
    NodeMap::const_iterator centre = NodeAt(nodes, AcGePoint2d(0, 0));
    ASSERT_NE(centre, nodes.end());
    const NodeEdgeSet& held = centre->second;
    ASSERT_EQ(held.size(), 7u);
    ASSERT_EQ(held.HalfEdges().size(), held.size()) << "the map made the walk's records";
    const NodeEdgeSet copy(held);
    ASSERT_TRUE(copy.HalfEdges().empty());
    // Keys: every entry of the centre, every entry of its neighbours (the
    // spokes again, from their other end, and the rim, at no place of the
    // centre's set), and the rim's element at the end of all ids.
    std::vector<CQndBoundaryNode> keys(held.begin(), held.end());
    for (const CQndBoundaryNode& entry : held)
        for (const CQndBoundaryNode& other : nodes.find(entry.m_NeighbourId)->second)
            keys.push_back(other);
    CQndBoundaryNode last;
    last.m_Element = rim;
    keys.push_back(last);
    size_t found = 0;
    for (const CQndBoundaryNode& key : keys)
    {
        const int32_t id = (*key.m_Element)->m_Id;
        SCOPED_TRACE(id);
        const size_t heldAt = static_cast<size_t>(held.find(key) - held.begin());
        EXPECT_EQ(heldAt, static_cast<size_t>(copy.find(key) - copy.begin()));
        EXPECT_EQ(static_cast<size_t>(held.lower_bound(key) - held.begin()),
                  static_cast<size_t>(copy.lower_bound(key) - copy.begin()));
        EXPECT_EQ(held.count(key), copy.count(key));
        // The look-up by id alone finds the same entry in both.
        EXPECT_EQ(static_cast<size_t>(held.FindElementId(id) - held.begin()), heldAt);
        EXPECT_EQ(static_cast<size_t>(copy.FindElementId(id) - copy.begin()), heldAt);
        if (heldAt < held.size())
        {
            ++found;
            EXPECT_EQ((*held.begin()[heldAt].m_Element)->m_Id, id);
            EXPECT_EQ(held.ElementIdAt(held.begin() + heldAt), id);
            EXPECT_EQ(copy.ElementIdAt(copy.begin() + heldAt), id);
        }
    }
    EXPECT_EQ(found, 7u + 7u) << "each spoke as the centre's entry and from its rim end";
    EXPECT_TRUE(std::find(spokes.begin(), spokes.end(), *rim) == spokes.end());
    DestroyNodeMap(nodes);
}

TEST_F(NodeGraphTest, PruningOfTheBuiltMapLeavesTheTwoCoreOfTheDrawing)
{
    // A comb on the left (rows hanging off one spine), a tree of more than
    // two blocks of the map, joined by one edge to a random lattice on the
    // right, with some walls drawn twice and some drawn as arcs; enough
    // blocks that several workers prune. The pruning must leave the
    // drawing's two-core: the vertices with two edges or more to vertices
    // that stay, found here by taking such vertices away until none is
    // left. Chains meet from both sides and whole blocks go.
    const int columns = 100, rows = 100, combColumns = 25;
    // Columns apart by more than a row's slant: the comb's nodes come first.
    auto at = [](int i, int j) { return AcGePoint2d(i * 1.37 + 0.0011 * j, j * 0.91 + 0.007 * i); };
    auto vertex = [](int i, int j) { return size_t(i * rows + j); };
    struct Edge
    {
        size_t a, b;
        CQndElement* element;
    };
    std::vector<Edge> edges;
    Elements e;
    std::mt19937 random(20261214u);
    auto add = [&](int i1, int j1, int i2, int j2)
    {
        const AcGePoint2d a = at(i1, j1), b = at(i2, j2);
        CQndElement* element = nullptr;
        if (random() % 7 == 0)
            element = e.Arc(a, AcGePoint2d((a.x + b.x) / 2 + 0.05, (a.y + b.y) / 2 + 0.05), b);
        else
            element = e.Line(a, b);
        edges.push_back(Edge{vertex(i1, j1), vertex(i2, j2), element});
        if (random() % 20 == 0)
            edges.push_back(Edge{vertex(i2, j2), vertex(i1, j1), e.Line(b, a)});
    };
    for (int j = 0; j + 1 < rows; ++j)
        add(0, j, 0, j + 1);
    for (int i = 0; i + 1 < combColumns; ++i)
        for (int j = 0; j < rows; ++j)
            add(i, j, i + 1, j);
    add(combColumns - 1, 0, combColumns, 0);
    for (int i = combColumns; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
        {
            if (i + 1 < columns && random() % 2 == 0)
                add(i, j, i + 1, j);
            if (j + 1 < rows && random() % 2 == 0)
                add(i, j, i, j + 1);
        }

    const size_t vertices = size_t(columns * rows);
    std::vector<std::vector<size_t>> incident(vertices);
    for (size_t k = 0; k < edges.size(); ++k)
    {
        incident[edges[k].a].push_back(k);
        incident[edges[k].b].push_back(k);
    }
    std::vector<size_t> degree(vertices);
    std::vector<size_t> pending;
    for (size_t v = 0; v < vertices; ++v)
    {
        degree[v] = incident[v].size();
        if (degree[v] < 2)
            pending.push_back(v);
    }
    std::vector<bool> stays(vertices, true);
    while (!pending.empty())
    {
        const size_t v = pending.back();
        pending.pop_back();
        if (!stays[v])
            continue;
        stays[v] = false;
        for (size_t k : incident[v])
        {
            const size_t other = edges[k].a == v ? edges[k].b : edges[k].a;
            if (stays[other] && --degree[other] < 2)
                pending.push_back(other);
        }
    }
    // The element ids of each vertex's edges in the two-core, ascending.
    std::vector<std::vector<int32_t>> expected(vertices);
    for (const Edge& edge : edges)
        if (stays[edge.a] && stays[edge.b])
        {
            expected[edge.a].push_back(edge.element->m_Id);
            expected[edge.b].push_back(edge.element->m_Id);
        }
    size_t expectedNodes = 0;
    for (size_t v = 0; v < vertices; ++v)
    {
        std::sort(expected[v].begin(), expected[v].end());
        expectedNodes += stays[v] ? 1 : 0;
    }
    ASSERT_GT(expectedNodes, 2000u);
    ASSERT_LT(expectedNodes, size_t(columns - combColumns) * rows);

    for (int workers : {1, 3})
    {
        SCOPED_TRACE(workers);
        WorkerCount scoped(workers);
        NodeMap nodes = BuildNodeMap(e.m_List);
        EXPECT_EQ(nodes.size(), expectedNodes);
        ExpectConsistent(nodes);
        size_t withRecords = 0;
        for (const NodeMap::value_type& node : nodes)
        {
            // The lattice vertex of the node: its columns and rows are far
            // apart for the rounding.
            const AcGePoint2d p = NodePoint(node);
            const int i = static_cast<int>(std::lround(p.x / 1.37));
            const int j = static_cast<int>(std::lround((p.y - 0.007 * i) / 0.91));
            ASSERT_TRUE(i >= 0 && i < columns && j >= 0 && j < rows) << "node " << node.first;
            ASSERT_LT(at(i, j).distanceTo(p), 1e-6) << "node " << node.first;
            EXPECT_TRUE(stays[vertex(i, j)]) << "node " << node.first;
            EXPECT_EQ(EntryIds(node.second), expected[vertex(i, j)]) << "node " << node.first;
            // Records, where a node has them, for the entries left only.
            const NodeRun<WalkHalfEdge>& half = node.second.HalfEdges();
            if (half.empty())
                continue;
            ++withRecords;
            ASSERT_EQ(half.size(), node.second.size()) << "node " << node.first;
            size_t k = 0;
            for (const CQndBoundaryNode& entry : node.second)
            {
                EXPECT_EQ((*entry.m_Element)->m_Type, kLine) << "node " << node.first;
                const AcGeVector3d leaving =
                    entry.GetDirection(static_cast<short>(1 - entry.m_NeighbourEnd));
                EXPECT_EQ(half[k].m_ElementId, (*entry.m_Element)->m_Id);
                EXPECT_EQ(half[k].m_LeavingX, leaving.x) << "node " << node.first;
                EXPECT_EQ(half[k].m_LeavingY, leaving.y) << "node " << node.first;
                EXPECT_EQ(half[k].m_NextFace, WalkHalfEdge::kUnknown);
                ++k;
            }
        }
        EXPECT_GT(withRecords, expectedNodes / 2);
        DestroyNodeMap(nodes);
    }
}

TEST_F(NodeGraphTest, EndsAtOnePointFormOneNodeHoweverManyTheyAre)
{
    // A wheel: spokes from the hub to a rim of many points, the rim closed
    // by its own lines. The hub's ends are one long run of equal points in
    // the middle of the x order, longer than the share of the points one
    // worker reads, so that the run begins with one worker and ends with
    // another; every rim point has three ends.
    const int spokes = 40000;
    const double radius = 1000.0;
    Elements e;
    std::vector<AcGePoint2d> rim;
    for (int k = 0; k < spokes; ++k)
    {
        // Off the axes: no rim point shares the hub's x.
        const double a = 2.0 * kPi * (k + 0.37) / spokes;
        rim.push_back(AcGePoint2d(radius * std::cos(a), radius * std::sin(a)));
    }
    std::set<int32_t> spokeIds;
    for (const AcGePoint2d& p : rim)
        spokeIds.insert(e.Line(AcGePoint2d(0, 0), p)->m_Id);
    e.Polygon(rim);
    for (int workers : {1, 3})
    {
        SCOPED_TRACE(workers);
        WorkerCount scoped(workers);
        NodeMap nodes = BuildNodeMap(e.m_List);
        ASSERT_EQ(nodes.size(), size_t(spokes + 1));
        NodeMap::const_iterator hub = NodeAt(nodes, AcGePoint2d(0, 0));
        ASSERT_NE(hub, nodes.end());
        const std::vector<int32_t> ids = EntryIds(hub->second);
        EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()), spokeIds);
        EXPECT_EQ(ids.size(), spokeIds.size());
        // Ids follow the points' x-then-y order.
        size_t leftOfHub = 0;
        for (const AcGePoint2d& p : rim)
            leftOfHub += p.x < 0.0 ? 1 : 0;
        EXPECT_EQ(hub->first, int(leftOfHub));
        AcGePoint2d previous;
        bool first = true;
        for (const NodeMap::value_type& node : nodes)
        {
            if (node.first != hub->first)
                EXPECT_EQ(node.second.size(), 3u) << "node " << node.first;
            const AcGePoint2d p = NodePoint(node);
            if (!first)
                EXPECT_TRUE(PointLess()(previous, p)) << "node " << node.first;
            previous = p;
            first = false;
        }
        DestroyNodeMap(nodes);
    }
}
