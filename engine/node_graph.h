// The planar graph of element ends that the loop walk runs on. A node is a
// cluster of end points linked by steps shorter than m_SubFuzz; an edge is an
// element whose two ends lie on two different nodes. Node ids follow the
// x-then-y order of the points, so the lowest id is always the leftmost node.
#pragma once
#include "arx.h"
#include "geometry/element.h"

#include <boost/any.hpp>
#include <boost/bimap.hpp>
#include <boost/bimap/set_of.hpp>

#include <map>
#include <set>

// One edge entry, held in the set of one node. Read as a walk step, the entry
// held by node X for element E is the step from X to m_NeighbourId along E.
class CQndBoundaryNode
{
public:
    CQndBoundaryNode() : m_NeighbourId(-1), m_Element(), m_NeighbourEnd(0) {}

    // The element's start point (end 0) or end point (end 1), z = 0.
    AcGePoint3d GetPoint(short end) const;
    // The chord from the element's point at end into the element.
    AcGeVector3d GetDirection(short end) const;

    // NodeMap::iterator of the node whose set holds this entry.
    boost::any m_NodeRef;
    int m_NeighbourId;
    ElementList::const_iterator m_Element;
    // The element's end at the neighbour node: 0 start, 1 end.
    short m_NeighbourEnd;
};

// One entry per element in a node's set, ascending element id.
struct IterSetNodeComp
{
    bool operator()(const CQndBoundaryNode& a, const CQndBoundaryNode& b) const
    {
        return (*a.m_Element)->m_Id < (*b.m_Element)->m_Id;
    }
};

typedef std::set<CQndBoundaryNode, IterSetNodeComp> NodeEdgeSet;
typedef std::map<int, NodeEdgeSet> NodeMap;

// The steps of one walk: left view one step per element, right view the order
// keys 0.0, 1.0, 2.0, ... of the walk.
typedef boost::bimap<boost::bimaps::set_of<CQndBoundaryNode, IterSetNodeComp>,
                     boost::bimaps::set_of<float>>
    LoopChain;

enum WalkMode : int
{
    kWalkOutline = 1,
    kWalkFace = 2
};

// Points in x, then y order; also for records that begin with a point.
struct PointLess
{
    bool operator()(const AcGePoint2d& a, const AcGePoint2d& b) const
    {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    }
    bool operator()(const AcGePoint3d& a, const AcGePoint3d& b) const
    {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    }
    template <class Record> bool operator()(const Record& a, const Record& b) const
    {
        return (*this)(a.m_Point, b.m_Point);
    }
};

// The map of the elements' ends, pruned of self references and dangling
// chains. The elements must outlive the map and stay unchanged while it lives.
// Entries name their node by an iterator of this map: move the map, never copy it.
NodeMap BuildNodeMap(const ElementList& elements);
int DropSelfReferences(NodeMap& nodes);
int ClearNodeMap(NodeMap& nodes);
void DestroyNodeMap(NodeMap& nodes);

// The node a NodeMap::iterator held in an any names; false when the any holds
// anything else.
bool GetNodeRef(const boost::any& ref, NodeMap::iterator& node);
