#include "engine/node_graph.h"

#include "engine/graph_pruning.h"
#include "engine/loop_walk.h"
#include "geometry/fuzz_data.h"
#include "geometry/point_grid.h"
#include "shell/cancel_poll.h"
#include "shell/message_box.h"
#include "shell/result_codes.h"
#include "win.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <list>
#include <vector>

namespace
{
// One end of one element while the ends are clustered into nodes.
struct EndRecord
{
    int m_NodeId;
    ElementList::const_iterator m_Element;
    short m_End;
};
typedef std::list<EndRecord> EndRecordList;
// One record per element, keyed by the element's identity.
typedef std::map<const CQndElement*, EndRecordList::iterator> EndRecordIndex;

bool IsFinitePoint(const AcGePoint2d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

void Trace(const char* text)
{
    OutputDebugStringA(text);
}

// Creates the node when missing and gives it the entry of one element end.
void AddEntry(NodeMap& nodes, int nodeId, int neighbourId, ElementList::const_iterator element,
              short neighbourEnd)
{
    NodeMap::iterator node = nodes.insert(std::make_pair(nodeId, NodeEdgeSet())).first;
    CQndBoundaryNode entry;
    entry.m_NodeRef = node;
    entry.m_NeighbourId = neighbourId;
    entry.m_Element = element;
    entry.m_NeighbourEnd = neighbourEnd;
    node->second.insert(entry);
}

// Gives every end record the id of the node it falls into.
void ClusterEnds(std::vector<GridPoint>& points)
{
    if (points.empty())
        return;
    CQndPointGrid grid(points);
    std::vector<GridPoint> query(1);
    std::list<GridPointList> results;
    int nodeCounter = 0;
    for (const GridPoint& point : points)
    {
        EndRecordList::iterator seed = boost::any_cast<EndRecordList::iterator>(point.m_Payload);
        if (seed->m_NodeId == -1)
        {
            query[0].m_Point = point.m_Point;
            grid.SetQueryPoints(query);
            grid.QueryAll(results, CFuzzData::m_ElementalFuzz);
            // The seed is its own node even when the grid cannot find it again.
            seed->m_NodeId = nodeCounter;
            for (const GridPointList& hits : results)
                for (const GridPoint* hit : hits)
                {
                    EndRecordList::iterator record =
                        boost::any_cast<EndRecordList::iterator>(hit->m_Payload);
                    if (record->m_NodeId == -1)
                        record->m_NodeId = nodeCounter;
                }
            ++nodeCounter;
        }
        CancelPoll();
    }
    results.clear();
    grid.Clear();
}

// Turns the paired end records into the two entries of each edge.
void PairEnds(const std::vector<GridPoint>& points, NodeMap& nodes)
{
    EndRecordIndex starts;
    EndRecordIndex ends;
    for (const GridPoint& point : points)
    {
        EndRecordList::iterator record = boost::any_cast<EndRecordList::iterator>(point.m_Payload);
        (record->m_End == 0 ? starts : ends)[*record->m_Element] = record;
        CancelPoll();
    }
    for (EndRecordIndex::iterator s = starts.begin(); s != starts.end();)
    {
        EndRecordIndex::iterator e = ends.find(s->first);
        if (e == ends.end())
        {
            ShowWarning(L"Error 19.001");
            throw kCancelCode;
        }
        const EndRecord& start = *s->second;
        const EndRecord& end = *e->second;
        if (start.m_NodeId == -1 || end.m_NodeId == -1)
        {
            // Clustering ended early: an unclustered end makes no edge.
            ends.erase(e);
            s = starts.erase(s);
        }
        else if (start.m_NodeId == end.m_NodeId)
        {
            // A closed element, or one shorter than the clustering distance.
            Trace("\nCriticalNode Error1!");
            ends.erase(e);
            s = starts.erase(s);
        }
        else
        {
            AddEntry(nodes, start.m_NodeId, end.m_NodeId, start.m_Element, 1);
            ++s;
        }
        CancelPoll();
    }
    for (EndRecordIndex::iterator e = ends.begin(); e != ends.end(); ++e)
    {
        EndRecordIndex::iterator s = starts.find(e->first);
        if (s == starts.end())
        {
            ShowWarning(L"Error 19.002");
            throw kCancelCode;
        }
        const EndRecord& start = *s->second;
        const EndRecord& end = *e->second;
        if (start.m_NodeId == end.m_NodeId)
            Trace("\nCriticalNode Error2!");
        else
            AddEntry(nodes, end.m_NodeId, start.m_NodeId, end.m_Element, 0);
        CancelPoll();
    }
}
} // namespace

AcGePoint3d CQndBoundaryNode::GetPoint(short end) const
{
    if (end != 0 && end != 1)
        return AcGePoint3d::kOrigin;
    const CQndElement* element = *m_Element;
    AcGePoint2d p = end == 0 ? element->GetStartPoint() : element->GetEndPoint();
    return AcGePoint3d(p.x, p.y, 0.0);
}

AcGeVector3d CQndBoundaryNode::GetDirection(short end) const
{
    const CQndElement* element = *m_Element;
    AcGePoint3d from = GetPoint(end);
    AcGePoint2d to;
    switch (element->m_Type)
    {
    case kLine:
        to = end == 0 ? element->GetEndPoint() : element->GetStartPoint();
        break;
    case kArc:
    case kNurbs:
    case kEllipse:
    {
        // A chord to a quarter of the way in: it orders curved edges at a node
        // without tangents, which a NURBS curve may not give reliably.
        AcGeInterval interval = element->GetInterval();
        double lower = interval.lowerBound();
        double length = interval.upperBound() - lower;
        to = element->GetPointAtParam(lower + (end == 0 ? 0.25 : 0.75) * length);
        break;
    }
    default:
        return AcGeVector3d(0.0, 0.0, 0.0);
    }
    return AcGeVector3d(to.x - from.x, to.y - from.y, 0.0);
}

bool GetNodeRef(const boost::any& ref, NodeMap::iterator& node)
{
    const NodeMap::iterator* held = boost::any_cast<NodeMap::iterator>(&ref);
    if (!held)
        return false;
    node = *held;
    return true;
}

NodeMap BuildNodeMap(const ElementList& elements)
{
    ForgetLastWalk();
    NodeMap nodes;
    if (elements.empty())
        return nodes;

    EndRecordList records;
    std::vector<GridPoint> points;
    points.reserve(elements.size() * 2);
    for (ElementList::const_iterator it = elements.begin(); it != elements.end(); ++it)
    {
        std::deque<AcGePoint2d> ends;
        if ((*it)->GetEndPoints(ends) != kResultOk)
        {
            char text[64];
            std::snprintf(text, sizeof text, "\n--- Element Type: %d", int((*it)->m_Type));
            Trace(text);
            continue;
        }
        // An element without curve has no ends, and a non-finite end would
        // break the point order; neither can become an edge.
        if (ends.empty() || !IsFinitePoint(ends.front()) || !IsFinitePoint(ends.back()))
            continue;
        records.push_front(EndRecord{-1, it, 0});
        GridPoint start;
        start.m_Point = ends.front();
        start.m_Payload = records.begin();
        records.push_front(EndRecord{-1, it, 1});
        GridPoint end;
        end.m_Point = ends.back();
        end.m_Payload = records.begin();
        points.push_back(start);
        points.push_back(end);
    }
    std::sort(points.begin(), points.end(), PointLess());

    try
    {
        try
        {
            ClusterEnds(points);
        }
        catch (int code)
        {
            if (code == kCancelCode)
                throw;
        }
        try
        {
            PairEnds(points, nodes);
        }
        catch (int code)
        {
            if (code == kCancelCode)
                throw;
        }
    }
    catch (int)
    {
        points.clear();
        records.clear();
        ClearNodeMap(nodes);
        throw;
    }
    points.clear();
    points.shrink_to_fit();
    records.clear();

    DropSelfReferences(nodes);
    PruneDanglingNodes(nodes);
    return nodes;
}

int DropSelfReferences(NodeMap& nodes)
{
    ForgetLastWalk();
    try
    {
        for (NodeMap::iterator node = nodes.begin(); node != nodes.end(); ++node)
        {
            NodeEdgeSet& entries = node->second;
            for (NodeEdgeSet::iterator e = entries.begin(); e != entries.end();)
            {
                if (e->m_NeighbourId == node->first)
                    e = entries.erase(e);
                else
                    ++e;
            }
            CancelPoll();
        }
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            ClearNodeMap(nodes);
            throw;
        }
    }
    return kResultOk;
}

int ClearNodeMap(NodeMap& nodes)
{
    ForgetLastWalk();
    for (NodeMap::iterator node = nodes.begin(); node != nodes.end();)
    {
        node->second.clear();
        node = nodes.erase(node);
    }
    return kResultOk;
}

void DestroyNodeMap(NodeMap& nodes)
{
    ClearNodeMap(nodes);
    NodeMap().swap(nodes);
}
