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
#include <sstream>

namespace
{
class WalkReuseTest : public GraphTest
{
};

// One walk as text: trim flag, start edge, every step with key, element and
// arrival node, and the map size after the removal that followed.
std::string WalkText(const LoopChain& chain, bool trimmed, const CQndBoundaryNode& start)
{
    std::ostringstream text;
    text << (trimmed ? "T " : "F ");
    if (trimmed)
        text << "start " << (*start.m_Element)->m_Id << ">" << start.m_NeighbourId << " |";
    for (LoopChain::right_const_iterator it = chain.right.begin(); it != chain.right.end(); ++it)
        text << " " << it->first << ":" << (*it->second.m_Element)->m_Id << ">"
             << it->second.m_NeighbourId;
    return text.str();
}

// One walk of the search's peel and the removal after it, as text; false when
// the walk took nothing away. fresh drops the kept steps first, so the walk
// starts at the lowest node.
bool PeelStep(NodeMap& nodes, bool fresh, std::vector<std::string>& walks, int& trimmedWalks)
{
    if (fresh)
        ForgetLastWalk();
    LoopChain chain;
    CQndBoundaryNode start;
    boost::any nodeRef;
    bool trimmed = false;
    TraceNextLoop(nodes, chain, kWalkFace, trimmed, start);
    if (trimmed)
    {
        ++trimmedWalks;
        if (!chain.empty())
            nodeRef = chain.right.begin()->second.m_NodeRef;
    }
    else if (chain.size() >= 2)
    {
        start = chain.right.find(1.0f)->second;
        nodeRef = start.m_NodeRef;
    }
    std::string text = WalkText(chain, trimmed, start);
    chain.clear();
    if (nodeRef.empty())
    {
        walks.push_back(text + " | end");
        return false;
    }
    RemoveStartEdge(nodes, nodeRef, start);
    walks.push_back(text + " | nodes " + std::to_string(nodes.size()));
    return true;
}

// The search's peel, walk by walk.
std::vector<std::string> Peel(const ElementList& elements, bool fresh, int& trimmedWalks)
{
    std::vector<std::string> walks;
    trimmedWalks = 0;
    NodeMap nodes = BuildNodeMap(elements);
    while (!nodes.empty() && walks.size() < 100000 && PeelStep(nodes, fresh, walks, trimmedWalks))
    {
    }
    DestroyNodeMap(nodes);
    return walks;
}

void ExpectSameAsFreshWalks(const ElementList& elements, int minimumTrims)
{
    int trimsReused = 0;
    int trimsFresh = 0;
    std::vector<std::string> reused = Peel(elements, false, trimsReused);
    std::vector<std::string> fresh = Peel(elements, true, trimsFresh);
    EXPECT_GE(trimsFresh, minimumTrims) << "the fixture must make trimmed walks";
    ASSERT_EQ(reused.size(), fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i)
        ASSERT_EQ(reused[i], fresh[i]) << "walk " << i;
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
        turns[i].alone = Peel(drawings[i].m_List, true, trims);
    }
    for (int i = 0; i < 3; ++i)
        turns[i].nodes = BuildNodeMap(drawings[i].m_List);
    for (size_t round = 0; round < 10000; ++round)
    {
        bool any = false;
        for (Turns& t : turns)
        {
            t.goes = t.goes && !t.nodes.empty() && PeelStep(t.nodes, false, t.walks, t.trims);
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

} // namespace
