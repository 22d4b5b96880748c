// A walk after a start edge removal takes over the unchanged steps of the
// trimmed walk before it. Every walk of a peel must come out exactly as a
// walk started afresh on the same map would: same steps with the same keys,
// same trim, same start edge.
#include "graph_support.h"

#include "geometry/duplicate_removal.h"
#include "geometry/element_passes.h"
#include "geometry/intersection_stage.h"

#include <cmath>
#include <random>
#include <set>
#include <sstream>

namespace
{
class WalkReuseTest : public GraphTest
{
};

// One walk as text: trim flag, start edge, every step with key, element and
// arrival node. For a caller that reads only the head of a trimmed walk, the
// steps after the repeated one give way to the node of the first of them.
std::string WalkText(const LoopChain& chain, bool trimmed, const CQndBoundaryNode& start, bool head,
                     const boost::any& restRef)
{
    std::ostringstream text;
    text << (trimmed ? "T " : "F ");
    if (trimmed)
        text << "start " << (*start.m_Element)->m_Id << ">" << start.m_NeighbourId << " |";
    if (trimmed && head)
    {
        NodeMap::iterator rest;
        text << " rest " << (GetNodeRef(restRef, rest) ? rest->first : -1);
        return text.str();
    }
    for (LoopChain::right_const_iterator it = chain.right.begin(); it != chain.right.end(); ++it)
        text << " " << it->first << ":" << (*it->second.m_Element)->m_Id << ">"
             << it->second.m_NeighbourId;
    return text.str();
}

// The walk step by step through the public choice of the start and of each
// next step, which keep nothing between walks: what every walk must match.
void ReferenceWalk(const NodeMap& nodes, LoopChain& chain, bool& trimmed, CQndBoundaryNode& start)
{
    chain.clear();
    trimmed = false;
    CQndBoundaryNode first, second;
    ChooseStartEdge(nodes, kWalkFace, first, second);
    if (first.m_NodeRef.empty() || second.m_NodeRef.empty())
        return;
    chain.insert(LoopChain::value_type(first, 0.0f));
    CQndBoundaryNode repeated = second;
    if (chain.insert(LoopChain::value_type(second, 1.0f)).second)
    {
        CQndBoundaryNode current = second;
        for (float key = 2.0f;; key += 1.0f)
        {
            CQndBoundaryNode next = current;
            ChooseNextEdge(nodes, current, kWalkFace, next);
            if (!chain.insert(LoopChain::value_type(next, key)).second)
            {
                repeated = next;
                break;
            }
            current = next;
        }
    }
    LoopChain::left_const_iterator g = chain.left.find(repeated);
    // Back onto the first element against its direction: a bar, not a loop.
    if (g->second == 0.0f && repeated.m_NeighbourId == first.m_NeighbourId)
        return;
    start = g->first;
    trimmed = true;
    const float last = g->second;
    while (!chain.empty() && chain.right.begin()->first <= last)
        chain.right.erase(chain.right.begin());
}

enum class WalkKind
{
    kReference,
    kKept,
    kHead,
    // The head walk with the reference held plainly, as the search holds it.
    kPlainHead
};

// One walk of the search's peel and the removal after it, as text; false when
// the walk took nothing away.
bool PeelStep(NodeMap& nodes, WalkKind kind, std::vector<std::string>& walks, int& trimmedWalks,
              bool head)
{
    LoopChain chain;
    CQndBoundaryNode start;
    boost::any nodeRef;
    boost::any restRef;
    bool trimmed = false;
    if (kind == WalkKind::kReference)
        ReferenceWalk(nodes, chain, trimmed, start);
    else if (kind == WalkKind::kKept)
        TraceNextLoop(nodes, chain, kWalkFace, trimmed, start);
    else if (kind == WalkKind::kHead)
        TraceNextLoopHead(nodes, chain, kWalkFace, trimmed, start, restRef);
    else
    {
        NodeRef plain;
        TraceNextLoopHead(nodes, chain, kWalkFace, trimmed, start, plain);
        if (!plain.empty())
            restRef = plain;
    }
    const bool headKind = kind == WalkKind::kHead || kind == WalkKind::kPlainHead;
    if (trimmed)
    {
        ++trimmedWalks;
        if (headKind)
            nodeRef = restRef;
        else if (!chain.empty())
            nodeRef = chain.right.begin()->second.m_NodeRef;
        if (headKind)
            EXPECT_TRUE(chain.empty()) << "a trimmed head walk copies no steps";
        else
            restRef = nodeRef;
    }
    else if (chain.size() >= 2)
    {
        start = chain.right.find(1.0f)->second;
        nodeRef = start.m_NodeRef;
    }
    std::string text = WalkText(chain, trimmed, start, head, restRef);
    chain.clear();
    if (nodeRef.empty())
    {
        walks.push_back(text + " | end");
        return false;
    }
    if (kind == WalkKind::kPlainHead)
        RemoveStartEdge(nodes, *boost::any_cast<NodeRef>(&nodeRef), start);
    else
        RemoveStartEdge(nodes, nodeRef, start);
    walks.push_back(text + " | nodes " + std::to_string(nodes.size()));
    return true;
}

// The search's peel, walk by walk.
std::vector<std::string> Peel(const ElementList& elements, WalkKind kind, int& trimmedWalks,
                              bool head = false)
{
    std::vector<std::string> walks;
    trimmedWalks = 0;
    NodeMap nodes = BuildNodeMap(elements);
    while (!nodes.empty() && walks.size() < 100000 &&
           PeelStep(nodes, kind, walks, trimmedWalks, head))
    {
    }
    DestroyNodeMap(nodes);
    return walks;
}

// Every walk of a peel comes out as the reference walk on the same map: with
// the steps the walk keeps between walks, and, for the head of the walk that
// the search reads, without copying the steps of a trimmed walk.
void ExpectSameAsFreshWalks(const ElementList& elements, int minimumTrims)
{
    int trimsKept = 0;
    int trimsFresh = 0;
    int trimsHead = 0;
    int trimsFreshHead = 0;
    std::vector<std::string> kept = Peel(elements, WalkKind::kKept, trimsKept);
    std::vector<std::string> fresh = Peel(elements, WalkKind::kReference, trimsFresh);
    EXPECT_GE(trimsFresh, minimumTrims) << "the fixture must make trimmed walks";
    ASSERT_EQ(kept.size(), fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i)
        ASSERT_EQ(kept[i], fresh[i]) << "walk " << i;
    std::vector<std::string> head = Peel(elements, WalkKind::kHead, trimsHead, true);
    std::vector<std::string> freshHead = Peel(elements, WalkKind::kReference, trimsFreshHead, true);
    ASSERT_EQ(head.size(), freshHead.size());
    for (size_t i = 0; i < freshHead.size(); ++i)
        ASSERT_EQ(head[i], freshHead[i]) << "head walk " << i;
    std::vector<std::string> plainHead = Peel(elements, WalkKind::kPlainHead, trimsHead, true);
    ASSERT_EQ(plainHead.size(), freshHead.size());
    for (size_t i = 0; i < freshHead.size(); ++i)
        ASSERT_EQ(plainHead[i], freshHead[i]) << "plain head walk " << i;
}

void Square(Elements& e, double x, double y, double side)
{
    e.Polygon({AcGePoint2d(x, y), AcGePoint2d(x + side, y), AcGePoint2d(x + side, y + side),
               AcGePoint2d(x, y + side)});
}

// A 40 x 20 room whose floor is cut into unit lines; every fourth floor node
// holds a bar of two lines up to a small square. The face walk meets the bars
// one after the other; removing a bar's upper line prunes its lower line,
// which the walk took before, and the floor node it hangs from.
void BarsAlongTheFloor(Elements& e)
{
    for (int x = 0; x < 40; ++x)
        e.Line(x, 0, x + 1, 0);
    e.Line(40, 0, 40, 20);
    e.Line(40, 20, 0, 20);
    e.Line(0, 20, 0, 0);
    for (int x = 4; x < 40; x += 4)
    {
        e.Line(x, 0, x, 1);
        e.Line(x, 1, x, 2);
        Square(e, x, 2, 1);
    }
}

TEST_F(WalkReuseTest, BarsAlongTheFloorOfOneFace)
{
    Elements e;
    BarsAlongTheFloor(e);
    ExpectSameAsFreshWalks(e.m_List, 9);
}

// Squares that touch the floor at one corner make the walk pass that node
// twice; bars hang from such nodes and from the squares, so a removal can
// change a node the walk already passed earlier.
void BarsAtNodesPassedTwice(Elements& e)
{
    e.Polygon({AcGePoint2d(0, 0), AcGePoint2d(10, 0), AcGePoint2d(20, 0), AcGePoint2d(30, 0),
               AcGePoint2d(30, 20), AcGePoint2d(0, 20)});
    // Diamonds standing on the floor nodes (10,0) and (20,0).
    e.Polygon({AcGePoint2d(10, 0), AcGePoint2d(12, 2), AcGePoint2d(10, 4), AcGePoint2d(8, 2)});
    e.Polygon({AcGePoint2d(20, 0), AcGePoint2d(22, 2), AcGePoint2d(20, 4), AcGePoint2d(18, 2)});
    // A bar straight up from the floor node into the first diamond's top,
    // one from a diamond's side to a square, one from the second floor node
    // to a square beside its diamond.
    e.Line(10, 4, 10, 7);
    Square(e, 10, 7, 2);
    e.Line(22, 2, 25, 2);
    Square(e, 25, 2, 2);
    e.Line(20, 0, 14, 3);
    Square(e, 13, 3, 1);
}

TEST_F(WalkReuseTest, BarsAtNodesTheWalkPassesTwice)
{
    Elements e;
    BarsAtNodesPassedTwice(e);
    ExpectSameAsFreshWalks(e.m_List, 3);
}

// The output of the intersection stage on random segments: many faces with
// trees and bridged groups inside them.
TEST_F(WalkReuseTest, RandomSegmentsAfterTheIntersectionStage)
{
    for (unsigned seed : {3u, 11u, 29u})
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const int count = 700;
        const double side = 600.0 * std::sqrt(count / 2000.0);
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> position(0.0, side);
        std::uniform_real_distribution<double> length(10.0, 60.0);
        std::uniform_real_distribution<double> angle(0.0, 2 * kPi);
        Elements e;
        for (int i = 0; i < count; ++i)
        {
            const double x = position(random);
            const double y = position(random);
            const double l = length(random);
            const double a = angle(random);
            e.Line(x, y, x + l * std::cos(a), y + l * std::sin(a));
        }
        SplitElementsAtIntersections(e.m_List);
        ElementList closed;
        MoveClosedElements(e.m_List, closed);
        RemoveDuplicateElements(e.m_List, CFuzzData::m_SubFuzz);
        ExpectSameAsFreshWalks(e.m_List, 5);
        DeleteElements(closed);
    }
}

// Maps peeled in turns, one walk each: what the walk keeps between walks
// belongs to one map, and a walk on another must neither use nor lose it. Two
// of the maps are built from copies of one drawing, so they stay alike in
// everything but identity.
TEST_F(WalkReuseTest, MapsPeeledInTurnsWalkAsEachAlone)
{
    Elements drawings[3];
    BarsAlongTheFloor(drawings[0]);
    BarsAlongTheFloor(drawings[1]);
    BarsAtNodesPassedTwice(drawings[2]);
    struct Turns
    {
        NodeMap nodes;
        std::vector<std::string> walks;
        std::vector<std::string> alone;
        int trims = 0;
        bool goes = true;
    } turns[3];
    for (int i = 0; i < 3; ++i)
    {
        int trims = 0;
        turns[i].alone = Peel(drawings[i].m_List, WalkKind::kReference, trims);
    }
    for (int i = 0; i < 3; ++i)
        turns[i].nodes = BuildNodeMap(drawings[i].m_List);
    for (size_t round = 0; round < 10000; ++round)
    {
        bool any = false;
        for (Turns& t : turns)
        {
            t.goes = t.goes && !t.nodes.empty() &&
                     PeelStep(t.nodes, WalkKind::kKept, t.walks, t.trims, false);
            any = any || t.goes;
        }
        if (!any)
            break;
    }
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_GE(turns[i].trims, 3) << "map " << i;
        EXPECT_EQ(turns[i].walks, turns[i].alone) << "map " << i;
        DestroyNodeMap(turns[i].nodes);
    }
}

// Erases both entries of the element straight from the node sets, as no
// operation of the engine would.
void CutByHand(NodeMap& nodes, int32_t elementId)
{
    for (NodeMap::value_type& node : nodes)
        for (NodeEdgeSet::iterator it = node.second.begin(); it != node.second.end();)
            it = (*it->m_Element)->m_Id == elementId ? node.second.erase(it) : std::next(it);
}

// Changes made to a map by hand, through its node sets, between walks: the map
// tells the walk, which takes over no step that left a changed node and keeps
// no turn it chose there before the change. The same change on a map that was
// never walked gives the walks to match.
TEST_F(WalkReuseTest, ChangesByHandBetweenWalksAreSeen)
{
    Elements e;
    BarsAlongTheFloor(e);
    // The floor piece from (38,0) to (39,0), which the first walk passes on
    // its way west to the first bar.
    const int32_t floorPiece = (*std::next(e.m_List.begin(), 38))->m_Id;
    NodeMap walked = BuildNodeMap(e.m_List);
    NodeMap untouched = BuildNodeMap(e.m_List);
    LoopChain chain;
    CQndBoundaryNode start;
    bool trimmed = false;
    TraceNextLoop(walked, chain, kWalkFace, trimmed, start);
    ASSERT_TRUE(trimmed);
    const uint64_t changesBefore = walked.State().m_Changes;
    CutByHand(walked, floorPiece);
    CutByHand(untouched, floorPiece);
    EXPECT_GT(walked.State().m_Changes, changesBefore) << "the cut moves the change counter";

    std::vector<std::string> afterCut, reference;
    int trimsAfterCut = 0;
    int trimsReference = 0;
    while (!walked.empty() && afterCut.size() < 10000 &&
           PeelStep(walked, WalkKind::kKept, afterCut, trimsAfterCut, false))
    {
    }
    while (!untouched.empty() && reference.size() < 10000 &&
           PeelStep(untouched, WalkKind::kReference, reference, trimsReference, false))
    {
    }
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(afterCut, reference);
    DestroyNodeMap(walked);
    DestroyNodeMap(untouched);
}

// One walk without node ids, which a map built anew numbers differently: trim
// flag, start edge element, and every step's key and element.
std::string WalkByElements(const LoopChain& chain, bool trimmed, const CQndBoundaryNode& start)
{
    std::ostringstream text;
    text << (trimmed ? "T " : "F ");
    if (trimmed)
        text << "start " << (*start.m_Element)->m_Id << " |";
    for (LoopChain::right_const_iterator it = chain.right.begin(); it != chain.right.end(); ++it)
        text << " " << it->first << ":" << (*it->second.m_Element)->m_Id;
    return text.str();
}

// The elements a map still holds, in list order.
ElementList ElementsLeft(const NodeMap& nodes, const ElementList& all)
{
    std::set<const CQndElement*> held;
    for (const NodeMap::value_type& node : nodes)
        for (const CQndBoundaryNode& entry : node.second)
            held.insert(*entry.m_Element);
    ElementList left;
    for (CQndElement* element : all)
        if (held.count(element) != 0)
            left.push_back(element);
    return left;
}

// Peels one map as the search does, and before every walk builds a second
// map from the elements the first still holds: a map that no walk and no
// removal has touched. Whatever the first map keeps for its walks (the turn
// chosen at each node, the directions of its entries, the steps of a trimmed
// walk) must give the walk the second one gives.
void ExpectSameAsMapsBuiltAnew(const ElementList& elements, int minimumTrims)
{
    NodeMap nodes = BuildNodeMap(elements);
    int trims = 0;
    int walks = 0;
    while (!nodes.empty() && walks < 100000)
    {
        ++walks;
        const ElementList left = ElementsLeft(nodes, elements);
        NodeMap anew = BuildNodeMap(left);
        LoopChain chain, chainAnew;
        CQndBoundaryNode start, startAnew;
        bool trimmed = false, trimmedAnew = false;
        TraceNextLoop(anew, chainAnew, kWalkFace, trimmedAnew, startAnew);
        TraceNextLoop(nodes, chain, kWalkFace, trimmed, start);
        ASSERT_EQ(WalkByElements(chain, trimmed, start),
                  WalkByElements(chainAnew, trimmedAnew, startAnew))
            << "walk " << walks;
        DestroyNodeMap(anew);
        boost::any nodeRef;
        if (trimmed)
        {
            ++trims;
            if (!chain.empty())
                nodeRef = chain.right.begin()->second.m_NodeRef;
        }
        else if (chain.size() >= 2)
        {
            start = chain.right.find(1.0f)->second;
            nodeRef = start.m_NodeRef;
        }
        if (nodeRef.empty())
            break;
        RemoveStartEdge(nodes, nodeRef, start);
    }
    EXPECT_TRUE(nodes.empty()) << "the peel takes every edge away";
    EXPECT_GE(trims, minimumTrims) << "the fixture must make trimmed walks";
    DestroyNodeMap(nodes);
}

// Removals change the fans at the nodes of bars, of pruned chains and of the
// start edges; a node keeps what its walk record knew of its other entries.
TEST_F(WalkReuseTest, WalksMatchMapsBuiltAnewFromTheElementsLeft)
{
    {
        SCOPED_TRACE("bars along the floor");
        Elements e;
        BarsAlongTheFloor(e);
        ExpectSameAsMapsBuiltAnew(e.m_List, 9);
    }
    {
        SCOPED_TRACE("bars at nodes passed twice");
        Elements e;
        BarsAtNodesPassedTwice(e);
        ExpectSameAsMapsBuiltAnew(e.m_List, 3);
    }
    {
        // Lines of a fan through one node, each removal leaving the node
        // with one entry fewer and the next walk turning there again.
        SCOPED_TRACE("fan of triangles at one node");
        Elements e;
        const int spokes = 12;
        for (int i = 0; i < spokes; ++i)
        {
            const double a = 2 * kPi * i / spokes;
            const double b = 2 * kPi * (i + 1) / spokes;
            e.Line(0, 0, 10 * std::cos(a), 10 * std::sin(a));
            e.Line(10 * std::cos(a), 10 * std::sin(a), 10 * std::cos(b), 10 * std::sin(b));
        }
        ExpectSameAsMapsBuiltAnew(e.m_List, 0);
    }
}

} // namespace
