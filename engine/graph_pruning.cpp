#include "engine/graph_pruning.h"

#include "geometry/parallel.h"
#include "services/cancel_poll.h"
#include "services/message_box.h"
#include "services/result_codes.h"
#include "win.h"

#include <cstdio>
#include <exception>
#include <vector>

namespace
{
void EraseEmptied(NodeMap& nodes, EmptiedNodeSet& emptied)
{
    for (NodeMap::iterator node : emptied)
        nodes.erase(node);
    emptied.clear();
}

// The point of the node that holds entry: the element's end other than the
// one at the neighbour.
AcGePoint3d PointAtOwnNode(const CQndBoundaryNode& entry)
{
    return entry.GetPoint(static_cast<short>(entry.m_NeighbourEnd == 0 ? 1 : 0));
}
// Erases the entry of edge's element from entries; 0 when there is none.
// The entry that holds the very element is found without reading it; the
// look-up by the element's id is left for an entry of another element
// of that id.
size_t EraseEntryOf(NodeEdgeSet& entries, const CQndBoundaryNode& edge)
{
    NodeEdgeSet::const_iterator at = entries.FindElement(edge.m_Element);
    if (at == entries.end())
        return entries.erase(edge);
    entries.erase(at);
    return 1;
}
} // namespace

namespace
{
// Node ids one worker looks at least.
const size_t kScanChunk = 16384;

// A live node with fewer than two edges, and how many live nodes with more
// come between it and the one before it (or the first node).
struct FewEdgeNode
{
    int m_Id;
    size_t m_LiveBefore;
};

// The live nodes with fewer than two edges, in ascending id, and in
// liveAfter how many live nodes come after the last of them.
std::vector<FewEdgeNode> FewEdgeNodes(const NodeMap& nodes, size_t& liveAfter)
{
    struct Part
    {
        std::vector<FewEdgeNode> m_Nodes;
        // Live nodes after the part's last one with fewer edges.
        size_t m_LiveAfter = 0;
    };
    std::vector<Part> parts(MaxParallelChunks());
    const size_t chunks =
        ParallelChunks(nodes.IdLimit(), kScanChunk,
                       [&nodes, &parts](size_t begin, size_t end, size_t chunk)
                       {
                           Part& part = parts[chunk];
                           size_t live = 0;
                           for (size_t id = begin; id < end; ++id)
                           {
                               const NodeEdgeSet* set = nodes.FindSet(static_cast<int>(id));
                               if (!set)
                                   continue;
                               if (set->size() < 2)
                               {
                                   part.m_Nodes.push_back(FewEdgeNode{static_cast<int>(id), live});
                                   live = 0;
                               }
                               else
                                   ++live;
                           }
                           part.m_LiveAfter = live;
                       });
    std::vector<FewEdgeNode> few;
    liveAfter = 0;
    for (size_t chunk = 0; chunk < chunks; ++chunk)
    {
        Part& part = parts[chunk];
        if (!part.m_Nodes.empty())
        {
            part.m_Nodes.front().m_LiveBefore += liveAfter;
            liveAfter = 0;
        }
        few.insert(few.end(), part.m_Nodes.begin(), part.m_Nodes.end());
        liveAfter += part.m_LiveAfter;
    }
    return few;
}

// The pruning of one chain.
int PruneChain(NodeMap& nodes, NodeMap::iterator node, EmptiedNodeSet& emptied)
{
    for (;;)
    {
        NodeEdgeSet& entries = node->second;
        if (entries.empty())
        {
            emptied.insert(node);
            return kResultOk;
        }
        if (entries.size() >= 2)
            return kResultOk;
        // Read only until the set is cleared below.
        const CQndBoundaryNode& edge = *entries.begin();
        if (edge.m_NeighbourId == node->first)
        {
            // An entry naming its own node has no reverse entry to erase.
            entries.clear();
            emptied.insert(node);
            return kResultOk;
        }
        NodeMap::iterator neighbour = nodes.find(edge.m_NeighbourId);
        if (neighbour == nodes.end())
        {
            ShowWarning(L"Internal Error #116-1");
            return kResultOk;
        }
        // The element's id from the node's own record: the element itself
        // is not read.
        NodeEdgeSet::iterator reverse =
            neighbour->second.FindElementId(entries.ElementIdAt(entries.begin()));
        if (reverse == neighbour->second.end())
        {
            char text[48];
            std::snprintf(text, sizeof text, "\nNode size: <%d>", int(neighbour->second.size()));
            OutputDebugStringA(text);
            ShowWarning(L"Internal Error #115-1");
            return kResultOk;
        }
        entries.clear();
        emptied.insert(node);
        neighbour->second.erase(reverse);
        node = neighbour;
    }
}

// How far ahead of the pruning the records of the next chains' nodes, their
// first entries, and their neighbours' records and entries are asked for.
const size_t kAheadNode = 12;
const size_t kAheadEntry = 8;
const size_t kAheadNeighbour = 4;
const size_t kAheadNeighbourEntries = 2;

// Reads a few chains ahead only what the pruning so far leaves in place: a
// node's set is emptied or loses entries, but keeps its storage until the
// pruning erases the emptied nodes at its end.
void ReadAhead(const NodeMap& nodes, const std::vector<FewEdgeNode>& starts, size_t i)
{
    if (i + kAheadNode < starts.size())
        nodes.Prefetch(starts[i + kAheadNode].m_Id);
    if (i + kAheadEntry < starts.size())
        if (const NodeEdgeSet* set = nodes.FindSet(starts[i + kAheadEntry].m_Id))
            set->Prefetch();
    if (i + kAheadNeighbour < starts.size())
        if (const NodeEdgeSet* set = nodes.FindSet(starts[i + kAheadNeighbour].m_Id))
            if (set->size() == 1)
                nodes.Prefetch(set->begin()->m_NeighbourId);
    if (i + kAheadNeighbourEntries < starts.size())
        if (const NodeEdgeSet* set = nodes.FindSet(starts[i + kAheadNeighbourEntries].m_Id))
            if (set->size() == 1)
                if (const NodeEdgeSet* neighbour = nodes.FindSet(set->begin()->m_NeighbourId))
                    neighbour->Prefetch();
}
} // namespace

int PruneDanglingChain(NodeMap& nodes, NodeMap::iterator node, EmptiedNodeSet& emptied)
{
    return PruneChain(nodes, node, emptied);
}

int PruneDanglingNodes(NodeMap& nodes)
{
    EmptiedNodeSet emptied;
    try
    {
        // A chain can begin only at a node of fewer than two edges. A node
        // of more loses edges only to a chain that runs through it, and that
        // chain goes on through the node once it is left with one: at its
        // turn the node would end the chain at once, or be empty and in
        // emptied already. So the chains begin at the nodes that have fewer
        // than two edges now, found on the workers, in id order. The pass
        // still polls once a live node.
        size_t liveAfter = 0;
        const std::vector<FewEdgeNode> starts = FewEdgeNodes(nodes, liveAfter);
        for (size_t i = 0; i < starts.size(); ++i)
        {
            const FewEdgeNode& few = starts[i];
            // Most chains are one edge long, from a node in id order to a
            // node anywhere: the records of the nodes a few chains ahead
            // and of their neighbours are asked for before they are read.
            ReadAhead(nodes, starts, i);
            for (size_t k = 0; k < few.m_LiveBefore; ++k)
                CancelPoll();
            const NodeMap::iterator node = nodes.find(few.m_Id);
            if (node != nodes.end())
                PruneDanglingChain(nodes, node, emptied);
            CancelPoll();
        }
        for (size_t k = 0; k < liveAfter; ++k)
            CancelPoll();
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            emptied.clear();
            ClearNodeMap(nodes);
            throw;
        }
    }
    catch (...)
    {
        ShowWarning(L"Internal Error #122");
    }
    // Emptied nodes go also when the pass ended early: the walk must never
    // meet a node without edges.
    EraseEmptied(nodes, emptied);
    return kResultOk;
}

namespace
{
// RemoveStartEdge once the reference named base.
int RemoveStartEdgeAt(NodeMap& nodes, NodeMap::iterator base, const CQndBoundaryNode& edge)
{
    NodeMap::iterator other;
    if (!GetNodeRef(edge.m_NodeRef, other))
        return kResultOk;
    if (other == base)
        other = nodes.find(edge.m_NeighbourId);
    bool otherExists = other != nodes.end();
    if (otherExists)
        EraseEntryOf(other->second, edge);
    else
        ShowWarning(L"Internal Error #131-2");
    if (EraseEntryOf(base->second, edge) == 0)
        ShowWarning(L"Internal Error #131-3");

    // A walk takes one start edge away after another: the set's room is
    // kept for the next one on the thread, unless a long chain made it large.
    const size_t kMostKeptEmptied = 4096;
    thread_local EmptiedNodeSet emptied;
    emptied.clear();
    PruneChain(nodes, base, emptied);
    if (otherExists)
        PruneChain(nodes, other, emptied);
    EraseEmptied(nodes, emptied);
    emptied.ShrinkTo(kMostKeptEmptied);
    return kResultOk;
}
} // namespace

int RemoveStartEdge(NodeMap& nodes, const boost::any& nodeRef, const CQndBoundaryNode& edge)
{
    NodeMap::iterator base;
    if (nodes.empty() || !GetNodeRef(nodeRef, base))
        return kResultOk;
    return RemoveStartEdgeAt(nodes, base, edge);
}

int RemoveStartEdge(NodeMap& nodes, const NodeRef& nodeRef, const CQndBoundaryNode& edge)
{
    NodeMap::iterator base;
    if (nodes.empty() || !GetNodeRef(nodeRef, base))
        return kResultOk;
    return RemoveStartEdgeAt(nodes, base, edge);
}

int RemoveOutlineEdges(NodeMap& nodes, const LoopChain& chain)
{
    if (chain.empty())
    {
        ShowWarning(L"Internal Error #338");
        return kResultOk;
    }
    try
    {
        for (LoopChain::right_const_iterator step = chain.right.begin(); step != chain.right.end();
             ++step)
        {
            const NodeRef& ref = step->second.m_NodeRef;
            NodeMap::iterator node;
            if (ref.empty())
                OutputDebugStringA("\nNode Error 112");
            else if (GetNodeRef(ref, node))
            {
                NodeEdgeSet& entries = node->second;
                while (!entries.empty())
                {
                    NodeEdgeSet::iterator edge = entries.begin();
                    NodeMap::iterator neighbour = nodes.find(edge->m_NeighbourId);
                    if (neighbour == nodes.end())
                        ShowWarning(L"Internal Error #334");
                    else if (neighbour == node)
                        ; // a self reference has no second entry
                    else if (neighbour->second.erase(*edge) == 0)
                        ShowWarning(L"Internal Error #335");
                    entries.erase(edge);
                }
            }
            if (g_AbortRequested)
                throw kCancelCode;
        }
        PruneDanglingNodes(nodes);
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            ClearNodeMap(nodes);
            throw;
        }
    }
    catch (...)
    {
        ShowWarning(L"Internal Error #336");
    }
    return kResultOk;
}

int RemoveNodesInside(NodeMap& nodes, const std::list<PointMap>& rings)
{
    while (!nodes.empty())
    {
        const NodeEdgeSet& entries = nodes.begin()->second;
        if (entries.empty())
            return kResultOk;
        AcGePoint3d point = PointAtOwnNode(*entries.begin());
        bool erased = false;
        for (const PointMap& ring : rings)
        {
            if (IsPointInRing(ring, point))
            {
                EraseComponent(nodes);
                erased = true;
                break;
            }
        }
        if (!erased)
            return kResultOk;
    }
    return kResultOk;
}

bool EraseComponent(NodeMap& nodes)
{
    if (nodes.empty())
        return false;
    size_t before = nodes.size();
    // Breadth first; a node is erased as it is reached, so a neighbour that
    // is no longer in the map needs no visit: ids are never reused, and a
    // missing node would be passed over when its turn came.
    std::vector<int> pending;
    size_t next = 0;
    pending.push_back(nodes.begin()->first);
    while (next < pending.size() && !nodes.empty())
    {
        int id = pending[next++];
        NodeMap::iterator node = nodes.find(id);
        if (node == nodes.end())
            continue;
        for (const CQndBoundaryNode& entry : node->second)
            if (entry.m_NeighbourId != id && nodes.count(entry.m_NeighbourId) != 0)
                pending.push_back(entry.m_NeighbourId);
        node->second.clear();
        nodes.erase(node);
    }
    return nodes.size() != before;
}

bool IsPointInRing(const PointMap& ring, const AcGePoint3d& point)
{
    if (ring.empty())
        return false;
    bool inside = false;
    const AcGePoint3d* previous = &ring.rbegin()->second;
    for (PointMap::const_iterator it = ring.begin(); it != ring.end(); ++it)
    {
        const AcGePoint3d& current = it->second;
        double xi = current.x, yi = current.y;
        double xj = previous->x, yj = previous->y;
        if ((point.y < yi) != (point.y < yj) &&
            point.x < (point.y - yi) * (xj - xi) / (yj - yi) + xi)
            inside = !inside;
        previous = &current;
    }
    return inside;
}
