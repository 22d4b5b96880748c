// Changes to a NodeMap that keep the loop walk finding closed loops from the
// lowest node: pruning dangling chains, peeling the start edge of a walked
// face, cutting a walked outline away, and erasing groups inside outlines.
#pragma once
#include "engine/node_graph.h"
#include "engine/outline_points.h"

#include <list>
#include <set>

// Nodes emptied by a pruning, in id order; erased from the map together.
struct NodeIterIdLess
{
    bool operator()(const NodeMap::iterator& a, const NodeMap::iterator& b) const
    {
        return a->first < b->first;
    }
};
typedef std::set<NodeMap::iterator, NodeIterIdLess> EmptiedNodeSet;

int PruneDanglingChain(NodeMap& nodes, NodeMap::iterator node, EmptiedNodeSet& emptied);
int PruneDanglingNodes(NodeMap& nodes);
int RemoveStartEdge(NodeMap& nodes, const boost::any& nodeRef, const CQndBoundaryNode& edge);
int RemoveOutlineEdges(NodeMap& nodes, const LoopChain& chain);
int RemoveNodesInside(NodeMap& nodes, const std::list<PointMap>& rings);
bool EraseComponent(NodeMap& nodes);
bool IsPointInRing(const PointMap& ring, const AcGePoint3d& point);
