// The search: from the prepared curves of the selection to the closed loops
// and their islands. The curves are brought onto one work plane and into the
// XY plane, the tolerances come from their lengths, the geometry core turns
// them into a clean arrangement of elements, and the node graph is walked
// face by face.
#include "engine/div_data.h"

#include "arx.h"
#include "engine/curve_adapter.h"
#include "engine/database_services.h"
#include "engine/element_building.h"
#include "engine/graph_pruning.h"
#include "engine/islands.h"
#include "engine/loop_walk.h"
#include "engine/node_graph.h"
#include "engine/work_plane.h"
#include "geometry/duplicate_removal.h"
#include "geometry/element_passes.h"
#include "geometry/element_pool.h"
#include "geometry/element_split.h"
#include "geometry/fuzz_data.h"
#include "geometry/intersection_stage.h"
#include "geometry/parallel.h"
#include "geometry/phase_clock.h"
#include "geometry/snap_and_clean.h"
#include "geometry/unmade_storage.h"
#include "services/app_context.h"
#include "services/cancel_poll.h"
#include "services/format_double.h"
#include "services/message_box.h"
#include "services/message_ids.h"
#include "services/result_codes.h"
#include "services/settings_data.h"
#include "win.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
typedef std::multimap<int32_t, AcGePlane> PlaneVoteTable;

// The plane through its own origin with the normal turned upwards; a plane
// whose normal already points up (or lies in XY) stays.
AcGePlane TurnedUp(const AcGePlane& plane)
{
    if (plane.normal().z < 0.0)
        return AcGePlane(plane.pointOnPlane(), -plane.normal());
    return plane;
}

// Moves, in list order, every curve of `from` that lies on the plane to the
// end of `to`.
void MoveCurvesOnPlane(MapEntryList& from, MapEntryList& to, const AcGePlane& plane)
{
    for (MapEntryList::iterator it = from.begin(); it != from.end();)
    {
        MapEntryList::iterator next = it;
        ++next;
        if (IsCurveOnPlane((*it)->second, plane))
            to.splice(to.end(), from, it);
        it = next;
    }
}

// The probes of the curves, by their place among the relations kept. Their
// storage is not cleared first: each probe is made once, by the worker that
// reads its curve, so a million of them are not cleared on this thread and
// then written again.
typedef std::vector<CQndPlaneProbe, UnmadeItemsAllocator<CQndPlaneProbe>> PlaneProbes;

void SetProbe(PlaneProbes& probes, std::size_t i, const CQndPlaneProbe& probe)
{
    new (&probes[i]) CQndPlaneProbe(probe);
}

// Fewer curves than this are not worth starting a worker for.
const std::size_t kCurvesPerWorker = 8192;

// A line: the commonest curve of a selection. Its queries read its own fields
// only and, while its points are finite, trace nothing, so the front steps
// hand lines to the workers.
bool IsLine(const AcRxObject* curve)
{
    return curve != NULL && curve->isA() == AcDbLine::desc();
}

// Calls work(i) for every i below count, each on its own item. On one worker
// in order; on more, the items for which onWorkers(i) holds run on the
// workers, and the others, whose traces must come in order, on this thread
// after them, in order.
template <class OnWorkers, class Work>
void ForEachCurve(std::size_t count, OnWorkers onWorkers, Work work)
{
    if (count < 2 * kCurvesPerWorker || !WorkersAtHand())
    {
        for (std::size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::vector<char> later(count, 0);
    ParallelChunks(count, kCurvesPerWorker,
                   [&](std::size_t begin, std::size_t end, std::size_t)
                   {
                       for (std::size_t i = begin; i < end; ++i)
                       {
                           if (onWorkers(i))
                               work(i);
                           else
                               later[i] = 1;
                       }
                   });
    for (std::size_t i = 0; i < count; ++i)
        if (later[i])
            work(i);
}

// Probes the curves at the places order names, in that order, that have no
// probe yet (probed[k] is 0 for them).
void ProbeCurves(const std::vector<AcDbEntity*>& curves, const std::vector<char>& probed,
                 const std::vector<std::size_t>& order, PlaneProbes& probes)
{
    ForEachCurve(
        order.size(),
        [&](std::size_t i) { return probed[order[i]] != 0 || IsLine(curves[order[i]]); },
        [&](std::size_t i)
        {
            const std::size_t k = order[i];
            if (!probed[k])
                SetProbe(probes, k, GetPlaneProbe(curves[k]));
        });
}

void AlignCurves(const MapEntryList& curves, const AcGeVector3d& normal)
{
    for (MapEntryList::const_iterator it = curves.begin(); it != curves.end(); ++it)
        AlignCurveNormal((*it)->second, normal);
}

void AlignCurves(const std::vector<AcRxObject*>& curves, const AcGeVector3d& normal)
{
    ForEachCurve(
        curves.size(), [&](std::size_t i) { return IsLine(curves[i]); },
        [&](std::size_t i) { AlignCurveNormal(curves[i], normal); });
}

// What the steps after the work plane read of every curve, read while the
// curve is at hand, one item per curve in order: its length as the
// tolerances count it, and the ends of a line.
struct CurveReadings
{
    std::vector<double, UnmadeItemsAllocator<double>> m_Lengths;
    std::vector<CQndLineEnds, UnmadeItemsAllocator<CQndLineEnds>> m_Ends;
};

// Maps the curves into the XY plane, when normal is given turning each one's
// normal to it first, and reads them there.
void MapCurvesToXY(const std::vector<AcRxObject*>& curves, const AcGePlane& plane,
                   const AcGeVector3d* normal, CurveReadings& readings)
{
    // One matrix for all: building it costs as much as a transform.
    const AcGeMatrix3d toXY = GetPlaneToXYTransform(plane);
    readings.m_Lengths.resize(curves.size());
    readings.m_Ends.resize(curves.size());
    ForEachCurve(
        curves.size(), [&](std::size_t i) { return IsLine(curves[i]); },
        [&](std::size_t i)
        {
            AcRxObject* curve = curves[i];
            if (normal != NULL)
                AlignCurveNormal(curve, *normal);
            TransformCurveBy(curve, toXY);
            new (&readings.m_Lengths[i]) double(MeasurePlainCurveLength(curve));
            new (&readings.m_Ends[i]) CQndLineEnds(ReadLineEnds(curve));
        });
}

void ReleaseSources(ElementList& elements)
{
    for (ElementList::iterator it = elements.begin(); it != elements.end(); ++it)
        (*it)->ReleaseSource();
}
} // namespace

// Step 1: self-intersecting splines are replaced by their pieces. The pieces
// join the map under the spline's source id after the walk, so the walk never
// meets a curve it made itself.
static void SplitSplinesOfMap(EntityMap& map)
{
    std::list<EntityMap::left_iterator> marked;
    std::list<std::pair<AcDbObjectId, AcDbEntity*>> pieces;
    for (EntityMap::left_iterator it = map.left.begin(); it != map.left.end(); ++it)
    {
        AcDbEntity* curve = it->second;
        if (curve == NULL || !curve->isKindOf(AcDbSpline::desc()))
            continue;
        CurveList made;
        SplitSelfIntersectingSpline(curve, made);
        if (made.empty())
            continue;
        marked.push_back(it);
        for (CurveList::iterator piece = made.begin(); piece != made.end(); ++piece)
        {
            AcDbEntity* entity = AcDbEntity::cast(*piece);
            if (entity != NULL)
                pieces.push_back(std::make_pair(it->first, entity));
            else
                delete *piece;
        }
    }
    for (std::list<EntityMap::left_iterator>::iterator it = marked.begin(); it != marked.end();
         ++it)
    {
        delete (*it)->second;
        map.left.erase(*it);
    }
    for (std::list<std::pair<AcDbObjectId, AcDbEntity*>>::iterator it = pieces.begin();
         it != pieces.end(); ++it)
        map.insert(EntityMap::value_type(it->first, it->second));
}

// Step 2: the layer that receives the output.
static void ChooseOutputLayer(AcDbObjectId& layerId)
{
    layerId = AcDbObjectId::kNull;
    if (g_Settings != NULL)
    {
        if (g_Settings->m_LayerMode == kLayerCurrent)
        {
            AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
            if (db != NULL)
            {
                layerId = db->clayer();
                if (!layerId.isNull())
                    MakeLayerUsable(layerId);
            }
        }
        else if (g_Settings->m_LayerMode == kLayerFavorite)
            FindOrCreateLayer(g_Settings->GetFavoriteLayer(), layerId);
    }
    if (layerId.isNull())
        FindOrCreateLayer(g_ProductName, layerId);
}

// The relations of the map in map order, each with whether its curve is an
// arc or a circle and whether its plane probe is at the same place of the
// probes: walking the map itself costs a cache miss or two a step.
struct MapEntries
{
    std::vector<EntityMap::left_iterator> m_Entries;
    std::vector<AcDbEntity*> m_Curves;
    std::vector<char> m_Round;
    std::vector<char> m_Probed;

    // Empty, with room for most relations.
    void Restart(std::size_t most)
    {
        m_Entries.clear();
        m_Curves.clear();
        m_Round.clear();
        m_Probed.clear();
        m_Entries.reserve(most);
        m_Curves.reserve(most);
        m_Round.reserve(most);
        m_Probed.reserve(most);
    }

    void Add(EntityMap::left_iterator entry, AcDbEntity* curve, bool round, bool probed)
    {
        m_Entries.push_back(entry);
        m_Curves.push_back(curve);
        m_Round.push_back(round);
        m_Probed.push_back(probed);
    }

    // Empty, its memory given back.
    void Free()
    {
        std::vector<EntityMap::left_iterator>().swap(m_Entries);
        std::vector<AcDbEntity*>().swap(m_Curves);
        std::vector<char>().swap(m_Round);
        std::vector<char>().swap(m_Probed);
    }
};

// Step 4: the plane that carries most curves; among equal counts the one
// found last. An int other than the cancel code ends the vote early. The
// candidates are the curves at the places order names, in its order; their
// probes spare reading every curve's points again in every round. allOnFirst
// tells whether the first round found every other candidate on its plane,
// the plane the vote then gives.
static AcGePlane VoteWorkPlane(const std::vector<AcDbEntity*>& curves, const PlaneProbes& probes,
                               const std::vector<std::size_t>& order, bool& allOnFirst)
{
    allOnFirst = false;
    std::vector<std::size_t> copy(order);
    std::vector<std::size_t> kept;
    // Whether each candidate of a round is off its plane, when the round is
    // shared among the workers.
    std::vector<char> off;
    PlaneVoteTable table;
    try
    {
        bool first = true;
        while (!copy.empty())
        {
            AcGePlane plane;
            GetCurvePlane(curves[copy.front()], plane);
            int32_t count = 1;
            // The curves off this plane stay, in order, for the next rounds.
            kept.clear();
            const std::size_t tested = copy.size() - 1;
            if (tested >= 2 * kCurvesPerWorker && WorkersAtHand())
            {
                off.assign(tested, 0);
                ParallelChunks(tested, kCurvesPerWorker,
                               [&](std::size_t begin, std::size_t end, std::size_t)
                               {
                                   for (std::size_t i = begin; i < end; ++i)
                                       off[i] = !IsProbeOnPlane(probes[copy[i + 1]], plane);
                               });
                for (std::size_t i = 0; i < tested; ++i)
                {
                    if (off[i])
                        kept.push_back(copy[i + 1]);
                    else
                        ++count;
                }
            }
            else
            {
                for (std::size_t i = 1; i < copy.size(); ++i)
                {
                    if (IsProbeOnPlane(probes[copy[i]], plane))
                        ++count;
                    else
                        kept.push_back(copy[i]);
                }
            }
            // multimap inserts after equal keys, so the last of a tie is last.
            table.insert(PlaneVoteTable::value_type(count, plane));
            allOnFirst = first && kept.empty();
            first = false;
            copy.swap(kept);
            CancelPoll();
        }
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            copy.clear();
            table.clear();
            throw;
        }
    }
    AcGePlane plane;
    if (!table.empty())
        plane = (--table.end())->second;
    return plane;
}

// Step 5: the candidates on the work plane, whose curves go to onPlane, and
// those off it, whose relations go to offPlane; both in candidate order.
// When the vote's first round found all but the first candidate on the plane
// it gave, only that one is tested again.
static void SplitByWorkPlane(const MapEntries& kept, const std::vector<std::size_t>& order,
                             const PlaneProbes& probes, const AcGePlane& plane, bool allOnFirst,
                             std::vector<AcRxObject*>& onPlane, MapEntryList& offPlane)
{
    onPlane.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        const std::size_t k = order[i];
        if ((allOnFirst && i > 0) || IsProbeOnPlane(probes[k], plane))
            onPlane.push_back(kept.m_Curves[k]);
        else
            offPlane.push_back(kept.m_Entries[k]);
    }
}

// Step 6: the curves off the work plane, group by group, projected onto it;
// their relations are appended to projected, group after group.
static void ProjectOffPlaneGroups(EntityMap& map, MapEntryList& candidates, MapEntryList& projected,
                                  const AcGePlane& workPlane)
{
    while (!candidates.empty())
    {
        DropNonPlanarCurves(candidates);
        MapEntryList group;
        AcGePlane groupPlane;
        if (!candidates.empty())
        {
            GetGroupPlane(candidates, groupPlane);
            MoveCurvesOnPlane(candidates, group, groupPlane);
            // A group plane that holds not even the curve it came from would
            // leave the list as it was; that curve takes no part.
            if (group.empty())
                candidates.pop_front();
        }
        groupPlane = TurnedUp(groupPlane);
        AlignCurves(group, groupPlane.normal());
        for (MapEntryList::iterator it = group.begin(); it != group.end(); ++it)
        {
            AcDbCurve* curve = AcDbCurve::cast((*it)->second);
            if (curve == NULL)
                continue;
            AcDbCurve* projected = NULL;
            const Acad::ErrorStatus status = curve->getOrthoProjectedCurve(workPlane, projected);
            if (status == Acad::eOk && projected != NULL)
            {
                delete curve;
                map.left.replace_data(*it, projected);
            }
            else
            {
                delete projected;
                OutputDebugStringA(
                    boost::str(boost::format("\ngetOrthoProjectedCurve Error: (%d)") % int(status))
                        .c_str());
            }
        }
        projected.splice(projected.end(), group);
    }
}

// Coordinates beyond this make squares, areas and grid sizes overflow; a
// curve whose whole extent is below its inverse makes them underflow to zero.
static const double kCoordinateLimit = 1e100;

static bool IsInRange(const AcGePoint3d& p)
{
    return std::fabs(p.x) <= kCoordinateLimit && std::fabs(p.y) <= kCoordinateLimit &&
           std::fabs(p.z) <= kCoordinateLimit;
}

// A quarter of the limit: a point between two such points, however rounded,
// is in range.
static bool IsWellInRange(const AcGePoint3d& p)
{
    const double limit = kCoordinateLimit / 4.0;
    return std::fabs(p.x) <= limit && std::fabs(p.y) <= limit && std::fabs(p.z) <= limit;
}

static bool IsLengthInRange(double length)
{
    return length <= kCoordinateLimit && !(length > 0.0 && length < 1.0 / kCoordinateLimit);
}

// A curve the search can work with: its extents, points along it and its
// length are finite numbers whose squares neither overflow nor underflow. A
// curve of no extent at all is left to the passes, which drop it as tiny.
static bool IsCurveInRange(const AcDbEntity* curve)
{
    if (curve == NULL)
        return true;
    AcDbExtents extents;
    if (curve->getGeomExtents(extents) == Acad::eOk)
    {
        const AcGePoint3d low = extents.minPoint();
        const AcGePoint3d high = extents.maxPoint();
        if (!IsInRange(low) || !IsInRange(high))
            return false;
        const double size = std::max(high.x - low.x, high.y - low.y);
        if (size > 0.0 && size < 1.0 / kCoordinateLimit)
            return false;
        // Every point of a line lies between its end points: well inside the
        // limits, they need not be read one by one.
        if (IsLine(curve) && IsWellInRange(low) && IsWellInRange(high))
            return IsLengthInRange(GetCurveLength(curve));
    }
    else if (AcDbCurve::cast(curve) != NULL)
    {
        // A curve without extents has numbers its host cannot work with.
        return false;
    }
    if (const AcDbCurve* c = AcDbCurve::cast(curve))
    {
        // Points along it, for curves whose extents skip what is not a number.
        double startParam = 0.0, endParam = 0.0;
        if (c->getStartParam(startParam) == Acad::eOk && c->getEndParam(endParam) == Acad::eOk)
            for (int i = 0; i <= 8; ++i)
            {
                AcGePoint3d p;
                if (c->getPointAtParam(startParam + (endParam - startParam) * i / 8, p) ==
                        Acad::eOk &&
                    !IsInRange(p))
                    return false;
            }
    }
    return IsLengthInRange(GetCurveLength(curve));
}

static bool IsFinitePoint(const AcGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// IsCurveInRange and GetPlaneProbe of a line, read from its end points at
// once: a million lines are not asked the same things again and again through
// the curve interface. 1 when in range, with its probe made; 0 when out of
// range; -1 when its ends are too far out for the shortcut, and the line is
// to be asked as any curve is.
static int CheckLineAndProbe(const AcDbLine* line, CQndPlaneProbe& probe)
{
    const AcGePoint3d start = line->startPoint();
    const AcGePoint3d end = line->endPoint();
    // A line with ends that are not numbers has no extents.
    if (!IsFinitePoint(start) || !IsFinitePoint(end))
        return 0;
    const AcGePoint3d low(std::min(start.x, end.x), std::min(start.y, end.y),
                          std::min(start.z, end.z));
    const AcGePoint3d high(std::max(start.x, end.x), std::max(start.y, end.y),
                           std::max(start.z, end.z));
    if (!IsInRange(low) || !IsInRange(high))
        return 0;
    const double size = std::max(high.x - low.x, high.y - low.y);
    if (size > 0.0 && size < 1.0 / kCoordinateLimit)
        return 0;
    if (!IsWellInRange(low) || !IsWellInRange(high))
        return -1;
    const double length = start.distanceTo(end);
    if (!IsLengthInRange(length))
        return 0;
    probe.m_Start = start;
    probe.m_End = end;
    // The point at half its length, as the line gives it.
    if (length == 0.0)
        probe.m_Mid = start;
    else
    {
        const double param = length * 0.5;
        probe.m_Mid = start + (end - start) * (param / length);
        if (param >= length)
            probe.m_Mid = end;
    }
    return 1;
}

static bool IsArcOrCircle(const AcRxObject* curve)
{
    return curve != NULL && (curve->isA() == AcDbArc::desc() || curve->isA() == AcDbCircle::desc());
}

// Every relation of the map, in its order.
static void ListMapEntries(EntityMap& map, MapEntries& listed)
{
    listed.Restart(map.size());
    for (EntityMap::left_iterator it = map.left.begin(); it != map.left.end(); ++it)
        listed.Add(it, it->second, IsArcOrCircle(it->second), false);
}

// Deletes the curves out of range and takes them out of the map; their number.
// kept receives the relations that stay; splines tells whether a spline stays.
// The lines that stay are probed on the way, each probe at its relation's
// place in kept; probes holds a place for every relation of the map.
static int LeaveOutCurvesOutOfRange(EntityMap& map, MapEntries& kept, bool& splines,
                                    PlaneProbes& probes)
{
    std::vector<EntityMap::left_iterator> entries;
    std::vector<AcDbEntity*> curves;
    entries.reserve(map.size());
    curves.reserve(map.size());
    for (EntityMap::left_iterator it = map.left.begin(); it != map.left.end(); ++it)
    {
        entries.push_back(it);
        curves.push_back(it->second);
    }
    enum : char
    {
        kInRange = 1,
        kSpline = 2,
        kRound = 4,
        kProbed = 8
    };
    std::vector<char> found(entries.size(), 0);
    ForEachCurve(
        entries.size(), [&](std::size_t i) { return IsLine(curves[i]); },
        [&](std::size_t i)
        {
            const AcDbEntity* curve = curves[i];
            if (IsLine(curve))
            {
                CQndPlaneProbe probe;
                const int checked = CheckLineAndProbe(static_cast<const AcDbLine*>(curve), probe);
                if (checked >= 0)
                {
                    if (checked > 0)
                        SetProbe(probes, i, probe);
                    found[i] = checked > 0 ? kInRange | kProbed : 0;
                    return;
                }
            }
            char flags = IsCurveInRange(curve) ? kInRange : 0;
            if (curve != NULL && !IsLine(curve))
            {
                if (curve->isKindOf(AcDbSpline::desc()))
                    flags |= kSpline;
                if (IsArcOrCircle(curve))
                    flags |= kRound;
            }
            else if (curve != NULL && (flags & kInRange))
            {
                // Its points are at hand now: a line in range traces nothing
                // when it is probed.
                SetProbe(probes, i, GetPlaneProbe(curve));
                flags |= kProbed;
            }
            found[i] = flags;
        });
    int count = 0;
    splines = false;
    bool allKept = true;
    for (std::size_t i = 0; i < entries.size() && allKept; ++i)
        allKept = (found[i] & kInRange) != 0;
    if (allKept)
    {
        // Nothing to leave out: the lists made for the check are kept as
        // they are, and every probe is at its place already.
        kept.m_Entries.swap(entries);
        kept.m_Curves.swap(curves);
        const std::size_t size = kept.m_Entries.size();
        kept.m_Round.resize(size);
        kept.m_Probed.resize(size);
        for (std::size_t i = 0; i < size; ++i)
        {
            splines = splines || (found[i] & kSpline) != 0;
            kept.m_Round[i] = (found[i] & kRound) != 0;
            kept.m_Probed[i] = (found[i] & kProbed) != 0;
        }
        return 0;
    }
    kept.Restart(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        if (found[i] & kInRange)
        {
            splines = splines || (found[i] & kSpline) != 0;
            const bool probed = (found[i] & kProbed) != 0;
            if (probed && kept.m_Entries.size() != i)
                SetProbe(probes, kept.m_Entries.size(), probes[i]);
            kept.Add(entries[i], curves[i], (found[i] & kRound) != 0, probed);
        }
        else
        {
            delete curves[i];
            map.left.erase(entries[i]);
            ++count;
        }
    }
    return count;
}

static void WalkFacesInto(LoopBatch& made, NodeMap& nodes, LoopChain& chain);

// Step 11: the faces of the element graph, one walk at a time; each walk
// takes away at least one edge, so the map empties.
static void WalkFaces(ElementList& elements, std::list<CQndClosedLoop>& loops, NodeMap& nodes,
                      LoopChain& chain)
{
    nodes = BuildNodeMap(elements);
    // The loops' outlines, areas and boxes are made on the workers.
    LoopBatch made(loops);
    try
    {
        WalkFacesInto(made, nodes, chain);
        made.Flush();
    }
    catch (int code)
    {
        // Only a cancel leaves nothing behind.
        if (code != kCancelCode)
            made.Flush();
        throw;
    }
}

// The walks of WalkFaces, each loop handed to made.
static void WalkFacesInto(LoopBatch& made, NodeMap& nodes, LoopChain& chain)
{
    while (!nodes.empty())
    {
        CQndBoundaryNode start;
        NodeRef nodeRef;
        bool trimmed = false;
        // A trimmed walk makes no loop: of the steps after its repeated one
        // only the first one's node is needed, so they are not copied out.
        TraceNextLoopHead(nodes, chain, kWalkFace, trimmed, start, nodeRef);
        if (!trimmed && chain.size() >= 2)
        {
            LoopChain::right_iterator second = chain.right.find(1.0f);
            if (second == chain.right.end())
            {
                second = chain.right.begin();
                ++second;
            }
            start = second->second;
            nodeRef = start.m_NodeRef;
            // The inside of a ring that only closes a gap, or a speck within
            // the tolerance of one point, is no area of the drawing: made
            // keeps only drawn areas.
            made.Add(chain);
        }
        else
            chain.clear();
        // Nothing to take away: the same walk would come back for ever.
        if (nodeRef.empty())
            break;
        RemoveStartEdge(nodes, nodeRef, start);
        CancelPoll();
    }
}

namespace
{
// Searches of fewer elements than this, after the intersections, run on one
// worker. At a thousand random segments (some 6,500 elements) eight workers
// were no faster than one on an idle machine; at ten thousand (some 70,000)
// they took a third less time.
const double kSmallSearchElements = 16384.0;

bool IsSmallSearch(double elements)
{
    return elements < kSmallSearchElements;
}

// How many elements the intersections are likely to leave of these: each
// crossing splits two. Segments of lengths a and b thrown at random into an
// area A cross with the chance 2ab / (pi A), so n elements of total length L
// cross some L^2 / (pi A) times. Only a small input is estimated: a large
// one is not small whatever it gives.
double EstimateSplitElements(const ElementList& elements)
{
    const double count = double(elements.size());
    if (!IsSmallSearch(count) || elements.empty())
        return count;
    double length = 0.0;
    AcGePoint2d low = elements.front()->m_BoxMin;
    AcGePoint2d high = elements.front()->m_BoxMax;
    for (const CQndElement* element : elements)
    {
        length += element->m_Length;
        low.x = std::min(low.x, element->m_BoxMin.x);
        low.y = std::min(low.y, element->m_BoxMin.y);
        high.x = std::max(high.x, element->m_BoxMax.x);
        high.y = std::max(high.y, element->m_BoxMax.y);
    }
    const double area = (high.x - low.x) * (high.y - low.y);
    // No area (all on one line, say) or numbers out of range: not small.
    if (!(area > 0.0) || !std::isfinite(length))
        return kSmallSearchElements;
    const double kPi = 3.14159265358979323846;
    return count + 2.0 * length * length / (kPi * area);
}
} // namespace

int CDivData::FindBoundaries()
{
    // The phases' worker threads stay between them until the search ends.
    const KeepEngineWorkers keepWorkers;
    CPhaseClock clock;
    // A small search runs on this thread alone: starting and joining the
    // workers of every phase costs more than they save on it. Until the
    // intersections are made that is judged by how many elements they are
    // likely to make, afterwards by how many they made.
    std::unique_ptr<EngineWorkerLimit> workers;
    // A small search also keeps its freed pages: giving them back costs more
    // than they are worth, and taking them again costs page faults.
    bool small = false;
    // Nothing selected: nothing to vote on, no tolerance to derive, and no
    // layer worth creating.
    if (m_MainMap.empty())
    {
        m_Loops.clear();
        ShowWarningById(kMsgNoClosedArea);
        return kResultOk;
    }
    // The relations that stay, while they are those of the map, in its order,
    // and the plane probes of their curves.
    MapEntries kept;
    PlaneProbes probes;
    try
    {
        bool splines = false;
        probes.resize(m_MainMap.size());
        const int leftOut = LeaveOutCurvesOutOfRange(m_MainMap, kept, splines, probes);
        if (leftOut > 0)
        {
            ShowWarning(FormatText(L"Error 102-7: %d curve(s) too large, too small or not "
                                   L"finite to process left out.",
                                   leftOut));
            if (m_MainMap.empty())
            {
                m_Loops.clear();
                return kResultOk;
            }
        }
        if (splines)
        {
            // The map is not what was probed: its curves are probed again.
            PlaneProbes().swap(probes);
            SplitSplinesOfMap(m_MainMap);
            ListMapEntries(m_MainMap, kept);
            probes.resize(kept.m_Entries.size());
        }
        ChooseOutputLayer(m_LayerId);
        clock.EndPhase("curves");
    }
    catch (...)
    {
        // The worker must not end by an exception: the search ends here and
        // leaves nothing behind.
        OutputDebugStringA("\nSearch failed before the work plane");
        m_Loops.clear();
        ResetMainMap();
        return kResultOk;
    }

    CurveList curves;
    try
    {
        AcGePlane workPlane;
        // The curves on the work plane, in candidate order, and the relations
        // of the candidates off it.
        std::vector<AcRxObject*> onPlaneCurves;
        MapEntryList offPlane;
        {
            // The candidates: arcs and circles first, in reverse map order,
            // then the rest in map order; by their places in kept.
            std::vector<std::size_t> order;
            {
                const std::size_t count = kept.m_Entries.size();
                std::size_t rounds = 0;
                for (std::size_t i = 0; i < count; ++i)
                    rounds += kept.m_Round[i] ? 1 : 0;
                order.resize(count);
                std::size_t round = rounds;
                std::size_t rest = rounds;
                bool unprobed = false;
                for (std::size_t i = 0; i < count; ++i)
                {
                    order[kept.m_Round[i] ? --round : rest++] = i;
                    unprobed = unprobed || !kept.m_Probed[i];
                }
                if (unprobed)
                    ProbeCurves(kept.m_Curves, kept.m_Probed, order, probes);
            }
            bool allOnFirst = false;
            workPlane = VoteWorkPlane(kept.m_Curves, probes, order, allOnFirst);
            SplitByWorkPlane(kept, order, probes, workPlane, allOnFirst, onPlaneCurves, offPlane);
            PlaneProbes().swap(probes);
            kept.Free();
        }
        workPlane = TurnedUp(workPlane);
        const AcGeVector3d normal = workPlane.normal();
        // With no curve off the plane nothing comes between turning the
        // normals of the curves and mapping them into XY: one pass does both.
        const bool alignOnMap = offPlane.empty();
        if (!alignOnMap)
            AlignCurves(onPlaneCurves, normal);

        MapEntryList projected;
        ProjectOffPlaneGroups(m_MainMap, offPlane, projected, workPlane);

        g_WorkPlane = workPlane;
        m_WorkPlane = workPlane;
        // The groups projected onto the plane follow the curves on it.
        for (MapEntryList::const_iterator it = projected.begin(); it != projected.end(); ++it)
            onPlaneCurves.push_back((*it)->second);
        projected.clear();
        CurveReadings readings;
        MapCurvesToXY(onPlaneCurves, workPlane, alignOnMap ? &normal : NULL, readings);
        clock.EndPhase("plane");

        CFuzzData fuzz(onPlaneCurves, readings.m_Lengths.data());
        if (fuzz.m_Result == kResultNone)
            ShowWarning(L"Critical FUZZ error.");
        readings.m_Lengths = decltype(readings.m_Lengths)();
        clock.EndPhase("tolerances");

        try
        {
            // The curves list takes only the curves whose elements link to
            // them: lines are made of the ends read.
            BuildElements(onPlaneCurves, readings.m_Ends.data(), curves, m_Elements);
            readings.m_Ends = decltype(readings.m_Ends)();
            std::vector<AcRxObject*>().swap(onPlaneCurves);
            workers.reset(
                new EngineWorkerLimit(IsSmallSearch(EstimateSplitElements(m_Elements)) ? 1 : 0));
            clock.EndPhase("elements");
            SplitElementsAtIntersections(m_Elements);
            // The limit before is gone before the next one saves it.
            workers.reset();
            small = IsSmallSearch(double(m_Elements.size()));
            workers.reset(new EngineWorkerLimit(small ? 1 : 0));
            // The stage's scratch data is freed by now, and its pages are kept:
            // the snap takes about as much again at once, and pages given back
            // here would only be faulted in and cleared again, with no lower
            // peak for it.
            clock.EndPhase("intersections");
            MoveClosedElements(m_Elements, m_ClosedElements);
            RemoveCoincidentClosedElements(m_ClosedElements);
            clock.EndPhase("closed");
            SnapAndCleanElements(m_Elements);
            clock.EndPhase("snap");
        }
        catch (int code)
        {
            if (code == kCancelCode)
            {
                DeleteElements(m_ClosedElements);
                DeleteElements(m_Elements);
                throw;
            }
        }

        m_Loops.clear();
        for (ElementList::iterator it = m_ClosedElements.begin(); it != m_ClosedElements.end();
             ++it)
        {
            m_Loops.emplace_back(*it);
            if (!IsDrawnArea(m_Loops.back()))
                m_Loops.pop_back();
        }
        // Links go before the list they point into.
        ReleaseSources(m_Elements);
        ReleaseSources(m_ClosedElements);
        curves.clear();
        // Nothing reads the copied curves after this: they go before the
        // walk and the islands make their own data.
        ResetMainMap();
        // The copied curves were made on the command thread: their pages are
        // of no use to this thread's heap until they go back to the system.
        if (!small)
            element_pool::GiveBackFreeMemory();

        NodeMap nodes;
        LoopChain chain;
        try
        {
            WalkFaces(m_Elements, m_Loops, nodes, chain);
            // The walk has emptied the graph; its storage goes before the
            // islands build theirs.
            DestroyNodeMap(nodes);
            if (!small)
                element_pool::GiveBackFreeMemory();
            clock.EndPhase("walk");
            if (!m_Loops.empty())
            {
                std::vector<CQndClosedLoop*> withIslands;
                DetectIslands(m_Loops, withIslands);
                if (g_Settings != NULL && g_Settings->m_IslandDetection > 0)
                    BuildAllIslandOutlines(withIslands);
            }
            else
                ShowWarningById(kMsgNoClosedArea);
            DestroyNodeMap(nodes);
            // The islands' scratch data and the walk's spare chains are gone:
            // their pages go back before the objects are made.
            if (!small)
                element_pool::GiveBackFreeMemory();
            clock.EndPhase("islands");
        }
        catch (int code)
        {
            chain.clear();
            DestroyNodeMap(nodes);
            if (code == kCancelCode)
            {
                m_Loops.clear();
                throw;
            }
        }

        ResetMainMap();
        clock.EndAll("search");
        return kResultOk;
    }
    catch (int code)
    {
        // The cancel code, or a stray int from a callee: either way the search
        // ends here and leaves nothing behind.
        if (code == kCancelCode)
        {
            OutputDebugStringA("\nTHROW 2\n");
            // Whatever stage it came from, nothing of the search is of use.
            m_Loops.clear();
            DeleteElements(m_ClosedElements);
            DeleteElements(m_Elements);
        }
    }
    catch (const std::exception& e)
    {
        // A worker thread must not end by an exception; what the failed search
        // made is of no use.
        OutputDebugStringA(boost::str(boost::format("\nSearch failed: %s") % e.what()).c_str());
        m_Loops.clear();
        DeleteElements(m_ClosedElements);
        DeleteElements(m_Elements);
    }
    catch (...)
    {
        OutputDebugStringA("\nSearch failed");
        m_Loops.clear();
        DeleteElements(m_ClosedElements);
        DeleteElements(m_Elements);
    }
    curves.clear();
    // Elements may still link to the curves about to go.
    ReleaseSources(m_Elements);
    ReleaseSources(m_ClosedElements);
    ResetMainMap();
    return kResultOk;
}
