// One closed boundary of a search: a face of the element graph (its walked
// chain) or one closed element taken whole. Besides the exact boundary it
// carries a polygon approximation from which area, box, interior point and
// every containment test are computed.
#pragma once
#include "arx.h"
#include "engine/chain_discretization.h"
#include "engine/node_graph.h"
#include "engine/outline_points.h"
#include "geometry/element.h"
#include "geometry/geometry_types.h"
#include "geometry/parallel.h"

#include <exception>
#include <list>
#include <memory>
#include <vector>

// The outline polygon of a loop: the shared ring model, its points and inner
// rings held in arrays, so that a loop's polygon is one allocation.
typedef bg::model::ring<BoostPoint, false, true, std::vector> LoopRing;
typedef bg::model::polygon<BoostPoint, false, true, std::vector, std::vector> LoopPolygon;

class CQndClosedLoop
{
public:
    // Takes the chain's steps over; the caller's chain is left empty.
    explicit CQndClosedLoop(LoopChain& chain);
    // Takes the chain's steps over and makes room for its outline on the
    // calling thread, whose heap then holds the loop; MakeOutline, on any
    // thread, makes the rest. Together the two make what the one above does.
    struct OutlineLater
    {
    };
    CQndClosedLoop(LoopChain& chain, OutlineLater);
    void MakeOutline();
    // A circle, closed spline or closed ellipse; the element is not owned.
    explicit CQndClosedLoop(CQndElement* element);
    // Islands are not copied: they refer to the list the source lives in.
    CQndClosedLoop(const CQndClosedLoop& other);
    CQndClosedLoop& operator=(const CQndClosedLoop& other);
    // A loop appended to a list from a temporary takes its steps and polygon
    // over instead of copying them; islands stay behind as with a copy.
    CQndClosedLoop(CQndClosedLoop&& other);
    CQndClosedLoop& operator=(CQndClosedLoop&& other);
    ~CQndClosedLoop();

    // First what the islands' passes over every loop read: in a list node
    // they then share the cache line of the node's links.
    double m_Area;
    AcGePoint2d m_BoxMin;
    AcGePoint2d m_BoxMax;
    AcGePoint2d m_InteriorPoint;
    CQndElement* m_Element;
    LoopPolygon m_Polygon;
    // Direct islands: positions in the engine's loop list, not owned. Kept
    // in an array: most loops have none, and an empty array costs nothing.
    std::vector<std::list<CQndClosedLoop>::iterator> m_Islands;
    LoopChain m_Chain;
    // One vertex list per island outline, in the order they were found.
    std::vector<VertexList> m_IslandOutlines;
    MergedElementList m_MergedElements;
    bool m_Created;

private:
    void ComputeInteriorPoint();
};

typedef std::list<CQndClosedLoop> LoopList;

// The loops of walked faces, made on the engine's workers: chains handed over
// in walk order come out as loops appended to the list in that order, each
// kept only when IsDrawnArea holds, as if each had been made on the spot. A
// chain whose loop could show a message (one with a curve the outline is
// sampled from) is made on the spot, after the ones before it, so that
// messages keep their order. With more than one worker a full batch is made
// on one of the engine's workers while the caller goes on walking, and its loops are
// appended before any later ones. Loops not yet made when the object goes are
// dropped.
class LoopBatch
{
public:
    explicit LoopBatch(LoopList& loops) : m_Loops(loops) {}
    LoopBatch(const LoopBatch&) = delete;
    LoopBatch& operator=(const LoopBatch&) = delete;
    ~LoopBatch();

    // Takes the chain's steps over; the caller's chain is left empty.
    void Add(LoopChain& chain);
    // Makes the loops of the chains handed over so far and appends them.
    void Flush();

private:
    // Hands the pending chains to a worker, or makes them here.
    void HandOver();
    // The batch beside the walk, run by the worker that takes it.
    static void MakeBeside(void* batch);
    // Waits for the helper's batch and appends its loops; rethrows what the
    // helper threw instead.
    void Collect();

    LoopList& m_Loops;
    std::vector<LoopChain> m_Pending;
    // The loops of the batch a worker makes, and what it threw: the caller
    // reads them only once the worker is done with them. The caller makes them
    // with room for their outlines before the helper starts, so that the
    // loops, which outlive the walk, take the room the walk gives back
    // instead of growing the helper's heap.
    LoopList m_BesideLoops;
    std::exception_ptr m_BesideError;
    // The workers lent to the batch beside, counting the walk's own thread.
    int m_BesideLent = 0;
    // Offered while a batch is beside; gone first, before what it uses.
    std::unique_ptr<parallel_detail::HelperCall> m_Helper;
};

// Appends the points (ascending keys when forward, else descending) and closes
// the ring with its first point.
int CopyPointMapToRing(const PointMap& points, BoostRing& ring, bool forward);
int CopyPointMapToRing(const PointMap& points, LoopRing& ring, bool forward);
bool LoopAreaLess(const CQndClosedLoop& a, const CQndClosedLoop& b);
// False for a walked loop that the drawing does not bound: one made only of
// hull edges and bridges, or one that lies within the main tolerance of a
// single point.
bool IsDrawnArea(const CQndClosedLoop& loop);
bool ElementIdLess(const CQndElement* a, const CQndElement* b);
