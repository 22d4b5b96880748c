// Changes to a NodeMap that keep the loop walk finding closed loops from the
// lowest node: pruning dangling chains, peeling the start edge of a walked
// face, cutting a walked outline away, and erasing groups inside outlines.
#pragma once
#include "engine/node_graph.h"
#include "engine/outline_points.h"

#include <algorithm>
#include <list>
#include <vector>

// Nodes emptied by a pruning, in id order; erased from the map together.
struct NodeIterIdLess
{
    bool operator()(const NodeMap::iterator& a, const NodeMap::iterator& b) const
    {
        return a->first < b->first;
    }
};
// A set of nodes with the interface of an ordered set, kept as an array that
// is put in id order, each node once, when it is read: a pruning collects
// nodes one by one and reads them once at the end.
class EmptiedNodeSet
{
public:
    typedef std::vector<NodeMap::iterator>::const_iterator const_iterator;
    typedef const_iterator iterator;

    void insert(const NodeMap::iterator& node)
    {
        m_Nodes.push_back(node);
        m_Ordered = m_Nodes.size() <= 1;
    }
    const_iterator begin() const
    {
        Order();
        return m_Nodes.begin();
    }
    const_iterator end() const
    {
        Order();
        return m_Nodes.end();
    }
    size_t size() const
    {
        Order();
        return m_Nodes.size();
    }
    bool empty() const { return m_Nodes.empty(); }
    size_t count(const NodeMap::iterator& node) const
    {
        Order();
        return std::binary_search(m_Nodes.begin(), m_Nodes.end(), node, NodeIterIdLess()) ? 1 : 0;
    }
    void clear()
    {
        m_Nodes.clear();
        m_Ordered = true;
    }
    // Empties the set and gives its room back once it holds room for more
    // than most nodes.
    void ShrinkTo(size_t most)
    {
        if (m_Nodes.capacity() > most)
            std::vector<NodeMap::iterator>().swap(m_Nodes);
        clear();
    }

private:
    void Order() const
    {
        if (m_Ordered)
            return;
        std::sort(m_Nodes.begin(), m_Nodes.end(), NodeIterIdLess());
        m_Nodes.erase(std::unique(m_Nodes.begin(), m_Nodes.end()), m_Nodes.end());
        m_Ordered = true;
    }
    mutable std::vector<NodeMap::iterator> m_Nodes;
    mutable bool m_Ordered = true;
};

int PruneDanglingChain(NodeMap& nodes, NodeMap::iterator node, EmptiedNodeSet& emptied);
int PruneDanglingNodes(NodeMap& nodes);
int RemoveStartEdge(NodeMap& nodes, const boost::any& nodeRef, const CQndBoundaryNode& edge);
int RemoveStartEdge(NodeMap& nodes, const NodeRef& nodeRef, const CQndBoundaryNode& edge);
int RemoveOutlineEdges(NodeMap& nodes, const LoopChain& chain);
int RemoveNodesInside(NodeMap& nodes, const std::list<PointMap>& rings);
bool EraseComponent(NodeMap& nodes);
bool IsPointInRing(const PointMap& ring, const AcGePoint3d& point);
