// Island detection over an R*-tree of interior points, and the outlines of
// the islands that a loop's output leaves out.
// The R*-tree's reinsertion trips a false uninitialised-value warning in the
// standard heap it sorts with; it is instantiated in this file.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "engine/islands.h"

#include "engine/chain_discretization.h"
#include "engine/graph_pruning.h"
#include "engine/loop_output.h"
#include "engine/loop_walk.h"
#include "engine/node_graph.h"
#include "services/cancel_poll.h"
#include "services/result_codes.h"
#include "services/settings_data.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace
{
typedef std::list<CQndClosedLoop>::iterator LoopRef;
// (interior point, the slot of the array that holds the loop's position).
typedef std::pair<BoostPoint, LoopRef*> IslandEntry;
typedef bgi::rtree<IslandEntry, bgi::rstar<16, 4, 4, 32>> IslandTree;

bool SameElementId(const CQndElement* a, const CQndElement* b)
{
    return a->m_Id == b->m_Id;
}
} // namespace

int DetectIslands(std::list<CQndClosedLoop>& loops)
{
    if (loops.empty())
        return kResultNone;
    loops.sort(LoopAreaLess);
    if (g_Settings == NULL || g_Settings->m_IslandDetection <= 0)
        return kResultNone;

    // Filled once and never grown: the tree's values point into it.
    std::vector<LoopRef> refs;
    refs.reserve(loops.size());
    for (LoopRef it = loops.begin(); it != loops.end(); ++it)
        refs.push_back(it);
    std::vector<IslandEntry> entries;
    entries.reserve(refs.size());
    for (std::vector<LoopRef>::iterator it = refs.begin(); it != refs.end(); ++it)
        entries.push_back(
            IslandEntry(BoostPoint((*it)->m_InteriorPoint.x, (*it)->m_InteriorPoint.y), &*it));
    IslandTree tree(entries.begin(), entries.end());

    // Smallest first: a loop's own islands are claimed, and leave the tree,
    // before any larger loop around it looks. The result vectors are reused
    // from loop to loop.
    std::vector<IslandEntry> found;
    std::vector<IslandEntry> claimed;
    for (LoopRef loop = loops.begin(); loop != loops.end(); ++loop)
    {
        const BoostBox box(BoostPoint(loop->m_BoxMin.x, loop->m_BoxMin.y),
                           BoostPoint(loop->m_BoxMax.x, loop->m_BoxMax.y));
        found.clear();
        claimed.clear();
        tree.query(bgi::intersects(box), std::back_inserter(found));
        for (std::vector<IslandEntry>::iterator it = found.begin(); it != found.end(); ++it)
        {
            const LoopRef candidate = *it->second;
            if (candidate == loop || !(loop->m_Area > candidate->m_Area))
                continue;
            if (!bg::within(it->first, loop->m_Polygon))
                continue;
            loop->m_Islands.push_back(candidate);
            claimed.push_back(*it);
        }
        for (std::vector<IslandEntry>::iterator it = claimed.begin(); it != claimed.end(); ++it)
            tree.remove(*it);
    }
    return kResultOk;
}

int BuildIslandOutlines(CQndClosedLoop& loop)
{
    std::vector<CQndElement*> closedIslands;
    // Not owning: the elements stay the engine's.
    ElementList elements;
    for (std::vector<LoopRef>::iterator it = loop.m_Islands.begin(); it != loop.m_Islands.end();
         ++it)
    {
        const CQndClosedLoop& island = **it;
        if (island.m_Element != NULL)
        {
            closedIslands.push_back(island.m_Element);
            continue;
        }
        for (LoopChain::left_const_iterator step = island.m_Chain.left.begin();
             step != island.m_Chain.left.end(); ++step)
            elements.push_back(*step->first.m_Element);
        for (MergedElementList::const_iterator merged = island.m_MergedElements.begin();
             merged != island.m_MergedElements.end(); ++merged)
            elements.push_back(**merged);
    }

    for (std::vector<CQndElement*>::iterator it = closedIslands.begin(); it != closedIslands.end();
         ++it)
    {
        loop.m_IslandOutlines.push_back(VertexList());
        (*it)->GetExtremePoints(loop.m_IslandOutlines.back());
    }

    // Touching islands share elements; each goes into the graph once.
    elements.sort(ElementIdLess);
    elements.unique(SameElementId);
    NodeMap nodes = BuildNodeMap(elements);
    if (nodes.empty())
        return kResultOk;

    const bool optimize = g_Settings != NULL && g_Settings->m_OptimizeBoundary > 0;
    std::list<PointMap> outlines;
    LoopChain chain;
    VertexList vertices;
    while (!nodes.empty())
    {
        bool trimmed = false;
        CQndBoundaryNode startEdge;
        TraceNextLoop(nodes, chain, kWalkOutline, trimmed, startEdge);
        // An empty walk takes nothing away, so it would only come back.
        if (chain.empty())
            break;
        RemoveOutlineEdges(nodes, chain);
        if (optimize)
        {
            MergedElementList scratch;
            MergeCollinearElements(chain, scratch);
        }
        if (chain.size() > 1)
        {
            outlines.push_back(PointMap());
            DiscretizeChain(chain, outlines.back());
            ChainToPolylineVertices(chain, vertices);
        }
        else if (chain.size() == 1)
        {
            const CQndElement* element = *chain.left.begin()->first.m_Element;
            outlines.push_back(PointMap());
            GetCircleDivisionPoints(*element, outlines.back());
            element->GetExtremePoints(vertices);
        }
        if (!vertices.empty())
        {
            loop.m_IslandOutlines.push_back(VertexList());
            loop.m_IslandOutlines.back().swap(vertices);
        }
        chain.clear();
        RemoveNodesInside(nodes, outlines);
        if (g_AbortRequested)
            throw kCancelCode;
    }
    DestroyNodeMap(nodes);
    return kResultOk;
}
