// The library's extreme-point search (point on surface) trips a false
// uninitialised-value warning; the state applies where its header is read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry.hpp>
#include <boost/geometry/algorithms/point_on_surface.hpp>
#pragma GCC diagnostic pop

#include "engine/closed_loop.h"

#include "geometry/fuzz_data.h"
#include "geometry/parallel.h"
#include "geometry/prefetch.h"
#include "services/message_box.h"
#include "services/result_codes.h"
#include "services/settings_data.h"
#include "win.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>

namespace
{
const double kPi = 3.141592653589793;
// Outline points a thread keeps room for between loops.
const size_t kMostKeptPoints = 4096;

AcGePoint2d ToAcGe(const BoostPoint& p)
{
    return AcGePoint2d(bg::get<0>(p), bg::get<1>(p));
}

bool BoostPointLess(const BoostPoint& a, const BoostPoint& b)
{
    return PointLess()(ToAcGe(a), ToAcGe(b));
}

// Point on surface, or false when the polygon has no surface to offer one.
bool PointOnSurface(const LoopPolygon& polygon, AcGePoint2d& result)
{
    // Fewer than three distinct corners offer no surface to search.
    if (polygon.outer().size() < 4)
        return false;
    try
    {
        BoostPoint p(0.0, 0.0);
        bg::point_on_surface(polygon, p);
        result = ToAcGe(p);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}
} // namespace

CQndClosedLoop::CQndClosedLoop(LoopChain& chain) : CQndClosedLoop(chain, OutlineLater())
{
    MakeOutline();
}

CQndClosedLoop::CQndClosedLoop(LoopChain& chain, OutlineLater)
    : m_Area(0.0), m_Element(nullptr), m_Created(false)
{
    if (chain.size() < 2)
        return;
    m_Chain.TakeStepsOf(chain);
    // A step of a line gives one point, and the ring closes with the first.
    m_Polygon.outer().reserve(m_Chain.size() + 1);
}

void CQndClosedLoop::MakeOutline()
{
    if (m_Chain.size() < 2)
    {
        ShowWarning(L"Error 222-13");
        return;
    }
    {
        // The outline points of one loop after another, in one array per
        // thread; a very long outline gives its room back.
        thread_local std::vector<AcGePoint3d> points;
        points.clear();
        points.reserve(m_Chain.size() + 1);
        struct GiveBack
        {
            std::vector<AcGePoint3d>& m_Points;
            ~GiveBack()
            {
                if (m_Points.capacity() > kMostKeptPoints)
                    std::vector<AcGePoint3d>().swap(m_Points);
            }
        } giveBack{points};
        DiscretizeChain(m_Chain, points);
        // The face walk traces clockwise; reversed, the ring runs counter-clockwise.
        LoopRing& ring = m_Polygon.outer();
        ring.reserve(points.size() + 1);
        for (std::vector<AcGePoint3d>::const_reverse_iterator it = points.rbegin();
             it != points.rend(); ++it)
            ring.push_back(BoostPoint(it->x, it->y));
        if (!ring.empty())
        {
            BoostPoint first = ring.front();
            ring.push_back(first);
        }
    }
    // The polygon keeps describing the full chain; only the output sees the merge.
    if (g_Settings && g_Settings->m_OptimizeBoundary > 0)
        MergeCollinearElements(m_Chain, m_MergedElements);
    m_Area = bg::area(m_Polygon);
    BoostBox box;
    bg::envelope(m_Polygon, box);
    m_BoxMin = ToAcGe(box.min_corner());
    m_BoxMax = ToAcGe(box.max_corner());
    ComputeInteriorPoint();
}

CQndClosedLoop::CQndClosedLoop(CQndElement* element)
    : m_Area(0.0), m_Element(nullptr), m_Created(false)
{
    if (element && element->m_Type == kCircle)
    {
        m_Element = element;
        PointMap points;
        GetCircleDivisionPoints(*element, points);
        if (points.empty())
            OutputDebugStringA("\nCritical Error TmpPointMap!");
        CopyPointMapToRing(points, m_Polygon.outer(), true);
        const AcGeCircArc2d* circle = static_cast<const AcGeCircArc2d*>(element->m_Curve);
        m_Area = std::pow(circle->radius(), 2) * kPi;
        m_InteriorPoint = circle->center();
        m_BoxMin = element->m_BoxMin;
        m_BoxMax = element->m_BoxMax;
    }
    else if (element && element->IsClosed())
    {
        m_Element = element;
        std::deque<AcGePoint2d> samples;
        element->GetSamplePoints(samples);
        m_Polygon.outer().reserve(samples.size() + 1);
        for (const AcGePoint2d& p : samples)
            m_Polygon.outer().push_back(BoostPoint(p.x, p.y));
        bg::correct(m_Polygon);
        m_Area = bg::area(m_Polygon);
        PointOnSurface(m_Polygon, m_InteriorPoint);
        m_BoxMin = element->m_BoxMin;
        m_BoxMax = element->m_BoxMax;
    }
    else
        ShowWarning(L"Error 222-14");
}

CQndClosedLoop::CQndClosedLoop(const CQndClosedLoop& other)
    : m_Area(other.m_Area), m_BoxMin(other.m_BoxMin), m_BoxMax(other.m_BoxMax),
      m_InteriorPoint(other.m_InteriorPoint), m_Element(other.m_Element),
      m_Polygon(other.m_Polygon), m_Chain(other.m_Chain), m_IslandOutlines(other.m_IslandOutlines),
      m_MergedElements(other.m_MergedElements), m_Created(other.m_Created)
{
}

CQndClosedLoop& CQndClosedLoop::operator=(const CQndClosedLoop& other)
{
    if (this != &other)
    {
        m_Islands.clear();
        m_Polygon = other.m_Polygon;
        m_Chain = other.m_Chain;
        m_IslandOutlines = other.m_IslandOutlines;
        m_Element = other.m_Element;
        m_Area = other.m_Area;
        m_InteriorPoint = other.m_InteriorPoint;
        m_BoxMin = other.m_BoxMin;
        m_BoxMax = other.m_BoxMax;
        m_MergedElements = other.m_MergedElements;
        m_Created = other.m_Created;
    }
    return *this;
}

CQndClosedLoop::CQndClosedLoop(CQndClosedLoop&& other)
    : m_Area(other.m_Area), m_BoxMin(other.m_BoxMin), m_BoxMax(other.m_BoxMax),
      m_InteriorPoint(other.m_InteriorPoint), m_Element(other.m_Element),
      m_Polygon(std::move(other.m_Polygon)), m_IslandOutlines(std::move(other.m_IslandOutlines)),
      m_MergedElements(std::move(other.m_MergedElements)), m_Created(other.m_Created)
{
    m_Chain.swap(other.m_Chain);
}

CQndClosedLoop& CQndClosedLoop::operator=(CQndClosedLoop&& other)
{
    if (this != &other)
    {
        m_Islands.clear();
        m_Polygon = std::move(other.m_Polygon);
        m_Chain.clear();
        m_Chain.swap(other.m_Chain);
        m_IslandOutlines = std::move(other.m_IslandOutlines);
        m_Element = other.m_Element;
        m_Area = other.m_Area;
        m_InteriorPoint = other.m_InteriorPoint;
        m_BoxMin = other.m_BoxMin;
        m_BoxMax = other.m_BoxMax;
        m_MergedElements = std::move(other.m_MergedElements);
        m_Created = other.m_Created;
    }
    return *this;
}

CQndClosedLoop::~CQndClosedLoop() {}

namespace
{
// The crossings of the mid line with the ring when every crossing is a proper
// one: no corner lies on the line, so each edge that changes side crosses it
// once inside, and the same segment intersection the polygon overlay applies
// to that pair gives the point. False when a corner lies on the line.
bool ProperCrossings(const BoostSegment& line, const LoopRing& ring,
                     std::vector<BoostPoint>& crossings)
{
    const double y = bg::get<1>(line.first);
    for (const BoostPoint& p : ring)
        if (bg::get<1>(p) == y)
            return false;
    for (size_t i = 0; i + 1 < ring.size(); ++i)
    {
        const BoostPoint& a = ring[i];
        const BoostPoint& b = ring[i + 1];
        if ((bg::get<1>(a) < y) != (bg::get<1>(b) < y))
            bg::intersection(line, BoostSegment(a, b), crossings);
    }
    return true;
}
} // namespace

void CQndClosedLoop::ComputeInteriorPoint()
{
    const double y = (m_BoxMin.y + m_BoxMax.y) * 0.5;
    const BoostPoint from(m_BoxMin.x - CFuzzData::m_MainFuzz, y);
    const BoostPoint to(m_BoxMax.x + CFuzzData::m_MainFuzz, y);
    // The crossings of one loop after another, in one array per thread: a
    // loop most often has two of them.
    thread_local std::vector<BoostPoint> crossings;
    crossings.clear();
    struct GiveBack
    {
        std::vector<BoostPoint>& m_Crossings;
        ~GiveBack()
        {
            if (m_Crossings.capacity() > kMostKeptPoints)
                std::vector<BoostPoint>().swap(m_Crossings);
        }
    } giveBack{crossings};
    try
    {
        // A corner on the line, or a line that does not reach past the box,
        // needs the overlay's handling of touching turns.
        const bool pastBox = bg::get<0>(from) < m_BoxMin.x && bg::get<0>(to) > m_BoxMax.x;
        if (!pastBox || !ProperCrossings(BoostSegment(from, to), m_Polygon.outer(), crossings))
        {
            crossings.clear();
            bg::model::linestring<BoostPoint> line;
            line.push_back(from);
            line.push_back(to);
            bg::intersection(line, m_Polygon, crossings);
        }
    }
    catch (const std::exception&)
    {
        crossings.clear();
    }
    if (crossings.size() >= 2)
    {
        std::sort(crossings.begin(), crossings.end(), BoostPointLess);
        BoostPoint mid((bg::get<0>(crossings[0]) + bg::get<0>(crossings[1])) * 0.5,
                       (bg::get<1>(crossings[0]) + bg::get<1>(crossings[1])) * 0.5);
        // The first two crossings bound an inside stretch unless the mid line
        // only grazes a vertex there; such a midpoint would lie outside.
        if (bg::within(mid, m_Polygon))
        {
            m_InteriorPoint = ToAcGe(mid);
            return;
        }
    }
    PointOnSurface(m_Polygon, m_InteriorPoint);
}

namespace
{
template <class Ring> int CopyPoints(const PointMap& points, Ring& ring, bool forward)
{
    if (forward)
    {
        for (PointMap::const_iterator it = points.begin(); it != points.end(); ++it)
            ring.push_back(BoostPoint(it->second.x, it->second.y));
    }
    else
    {
        for (PointMap::const_reverse_iterator it = points.rbegin(); it != points.rend(); ++it)
            ring.push_back(BoostPoint(it->second.x, it->second.y));
    }
    if (!ring.empty())
    {
        BoostPoint first = ring.front();
        ring.push_back(first);
    }
    return kResultOk;
}
} // namespace

int CopyPointMapToRing(const PointMap& points, BoostRing& ring, bool forward)
{
    return CopyPoints(points, ring, forward);
}

int CopyPointMapToRing(const PointMap& points, LoopRing& ring, bool forward)
{
    ring.reserve(ring.size() + points.size() + 1);
    return CopyPoints(points, ring, forward);
}

bool LoopAreaLess(const CQndClosedLoop& a, const CQndClosedLoop& b)
{
    return a.m_Area < b.m_Area;
}

bool ElementIdLess(const CQndElement* a, const CQndElement* b)
{
    return a->m_Id < b->m_Id;
}

bool IsDrawnArea(const CQndClosedLoop& loop)
{
    // Fewer than three distinct corners bound nothing, and their interior
    // point would be the origin's.
    if (loop.m_Polygon.outer().size() < 4 || !std::isfinite(loop.m_Area))
        return false;
    if (0.5 * loop.m_BoxMin.distanceTo(loop.m_BoxMax) <= CFuzzData::m_MainFuzz)
        return false;
    if (loop.m_Element != nullptr)
        return true;
    for (const LoopChain::Relation& step : loop.m_Chain.right)
        if (!(*step.second.m_Element)->m_Bridge)
            return true;
    for (const ElementList::const_iterator& merged : loop.m_MergedElements)
        if (!(*merged)->m_Bridge)
            return true;
    return false;
}

namespace
{
// Chains handed to the workers at once: enough to keep them busy, few enough
// that the pending steps take little room.
const size_t kLoopBatch = 4096;
// Loops one worker makes at least.
const size_t kLoopChunk = 64;

// A chain of lines and arcs gives its loop without any message: only sampled
// curves can warn while the outline is made.
bool MakesLoopQuietly(const LoopChain& chain)
{
    if (chain.size() < 2)
        return false;
    // As the walk found them: the elements need not be read again.
    if (chain.KnownLinesAndArcsOnly())
        return true;
    for (const LoopChain::Relation& step : chain.Steps())
    {
        const ElementType type = (*step.second.m_Element)->m_Type;
        if (type != kLine && type != kArc)
            return false;
    }
    return true;
}
} // namespace

namespace
{
// Loops for the chains, their outlines not made yet, appended to loops on
// the calling thread; the chains are left empty.
void AddLoopsOf(std::vector<LoopChain>& chains, LoopList& loops)
{
    for (LoopChain& chain : chains)
        loops.emplace_back(chain, CQndClosedLoop::OutlineLater());
    chains.clear();
}

// How many loops ahead of the one being made the links of the steps'
// elements, and the elements themselves, are asked for.
const size_t kLinksAhead = 4;
const size_t kElementsAhead = 2;

void PrefetchLinks(const CQndClosedLoop& loop)
{
    for (const LoopChain::Relation& step : loop.m_Chain.Steps())
        PrefetchLine(&*step.second.m_Element);
}

void PrefetchElements(const CQndClosedLoop& loop)
{
    for (const LoopChain::Relation& step : loop.m_Chain.Steps())
        PrefetchBytes(*step.second.m_Element, sizeof(CQndElement));
}

// Makes the outlines of the loops on the workers, a chunk of at least
// kLoopChunk loops each, and then drops those that are no drawn area. On a
// thread that runs chunks itself (the batch's helper) it runs there alone.
void MakeLoops(LoopList& loops)
{
    std::vector<LoopList::iterator> made;
    made.reserve(loops.size());
    for (LoopList::iterator loop = loops.begin(); loop != loops.end(); ++loop)
        made.push_back(loop);
    std::vector<char> drawn(made.size(), 0);
    ParallelChunks(made.size(), kLoopChunk,
                   [&made, &drawn](size_t begin, size_t end, size_t)
                   {
                       // The steps' elements lie all over the element pool:
                       // the links of the loops a few ahead are asked for,
                       // then, once they are in, the elements they lead to.
                       for (size_t i = begin; i < std::min(end, begin + kLinksAhead); ++i)
                           PrefetchLinks(*made[i]);
                       for (size_t i = begin; i < std::min(end, begin + kElementsAhead); ++i)
                           PrefetchElements(*made[i]);
                       for (size_t i = begin; i < end; ++i)
                       {
                           if (i + kLinksAhead < end)
                               PrefetchLinks(*made[i + kLinksAhead]);
                           if (i + kElementsAhead < end)
                               PrefetchElements(*made[i + kElementsAhead]);
                           made[i]->MakeOutline();
                           drawn[i] = IsDrawnArea(*made[i]) ? 1 : 0;
                       }
                   });
    for (size_t i = 0; i < made.size(); ++i)
        if (!drawn[i])
            loops.erase(made[i]);
}
} // namespace

LoopBatch::~LoopBatch()
{
    // A batch no worker has taken is dropped with the ones not handed over.
    m_Helper.reset();
}

void LoopBatch::Add(LoopChain& chain)
{
    if (!MakesLoopQuietly(chain))
    {
        Flush();
        m_Loops.emplace_back(chain);
        chain.clear();
        if (!IsDrawnArea(m_Loops.back()))
            m_Loops.pop_back();
        return;
    }
    if (m_Pending.empty())
        m_Pending.reserve(kLoopBatch);
    m_Pending.emplace_back();
    m_Pending.back().TakeStepsOf(chain);
    if (m_Pending.size() >= kLoopBatch)
        HandOver();
}

void LoopBatch::MakeBeside(void* context)
{
    LoopBatch& batch = *static_cast<LoopBatch*>(context);
    // Polls on a step counter of its own, and its phases leave the walk's
    // thread out; the worker's own state is put back for its next call.
    int steps = 0;
    int*& slot = WorkerStepCounter();
    int* const savedSlot = slot;
    slot = &steps;
    int& lent = LentWorkers();
    const int savedLent = lent;
    lent = batch.m_BesideLent;
    try
    {
        MakeLoops(batch.m_BesideLoops);
    }
    catch (...)
    {
        batch.m_BesideError = std::current_exception();
    }
    lent = savedLent;
    slot = savedSlot;
}

void LoopBatch::HandOver()
{
    Collect();
    // Inside a parallel phase, or on one worker, the batch is made here.
    if (!WorkersAtHand())
    {
        Flush();
        return;
    }
    AddLoopsOf(m_Pending, m_BesideLoops);
    // The walk goes on on the calling thread; the batch takes the other
    // workers.
    m_BesideLent = LentWorkers() + 1;
    try
    {
        m_Helper.reset(new parallel_detail::HelperCall(1, &LoopBatch::MakeBeside, this));
    }
    catch (...)
    {
        // Not even room to offer it: the batch is made here.
        MakeLoops(m_BesideLoops);
        m_Loops.splice(m_Loops.end(), m_BesideLoops);
    }
}

void LoopBatch::Collect()
{
    if (!m_Helper)
        return;
    const bool takenBack = m_Helper->Finish() != 0;
    m_Helper.reset();
    if (takenBack)
    {
        // No worker took the batch by now: it is made here.
        try
        {
            MakeLoops(m_BesideLoops);
        }
        catch (...)
        {
            m_BesideLoops.clear();
            throw;
        }
        m_Loops.splice(m_Loops.end(), m_BesideLoops);
        return;
    }
    std::exception_ptr error = m_BesideError;
    m_BesideError = nullptr;
    if (error)
    {
        m_BesideLoops.clear();
        std::rethrow_exception(error);
    }
    m_Loops.splice(m_Loops.end(), m_BesideLoops);
}

void LoopBatch::Flush()
{
    Collect();
    if (m_Pending.empty())
        return;
    // The loops are made here, their outlines on the workers.
    LoopList made;
    AddLoopsOf(m_Pending, made);
    MakeLoops(made);
    m_Loops.splice(m_Loops.end(), made);
}
